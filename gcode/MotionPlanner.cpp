#include "gcode/MotionPlanner.h"

#include <algorithm>
#include <cmath>

namespace {

// Stepper facts of the firmware the limits come from. They decide which tiny
// moves are dropped, the step-rate ceiling and which axis's acceleration cap
// binds; a board with other steps per mm moves the estimate very little.
constexpr double kStepsPerMm[4] = {80.0, 80.0, 2560.0, 700.0};
constexpr long kDropSteps = 5;              // moves of at most this many steps are joined to the next
constexpr double kMaxStepRate = 30000.0;    // steps a second of the busiest axis
constexpr double kRetractFeedRate = 100.0;  // E limit of a retract and the move after it
constexpr double kMinimumPlannerSpeed = 0.05;
constexpr double kResetJunctionSpeed = 0.1;  // the first move after a position reset
constexpr size_t kPlannerBlocks = 16;       // the firmware's ring; one slot stays free
constexpr size_t kSlowdownBelow = kPlannerBlocks / 2;
// The firmware plans as far ahead as its ring holds: when a move starts, the
// moves queued behind it must be able to stop at the end of the last one.
constexpr size_t kLookAhead = kPlannerBlocks - 2;
// Moves planned in one piece; beyond it all but the last kKeep are settled.
// Nothing reaches back further than the look-ahead.
constexpr size_t kPlanWindow = 512;
constexpr size_t kKeep = 64;

double MaxReachable(double acceleration, double speed, double distance)
{
    return std::sqrt(speed * speed + 2.0 * acceleration * distance);
}

}  // namespace

double TrapezoidSeconds(double length, double entry, double nominal, double exit, double acceleration)
{
    if (length <= 0 || nominal <= 0)
        return 0;
    if (!(acceleration > 0) || std::isinf(acceleration))
        return length / nominal;
    entry = std::min(entry, nominal);
    exit = std::min(exit, nominal);
    const double accelerating = (nominal * nominal - entry * entry) / (2 * acceleration);
    const double braking = (nominal * nominal - exit * exit) / (2 * acceleration);
    if (accelerating + braking <= length)
        return (nominal - entry) / acceleration + (nominal - exit) / acceleration +
               (length - accelerating - braking) / nominal;
    // No cruise: accelerate to the peak the length allows, then brake.
    const double peak = std::sqrt(std::max(0.0, (2 * acceleration * length + entry * entry + exit * exit) / 2));
    return std::max(0.0, peak - entry) / acceleration + std::max(0.0, peak - exit) / acceleration;
}

bool MotionPlanner::Add(const PlannedMove& move)
{
    double delta[4];
    long steps[4];
    long stepEvents = 0;
    for (int i = 0; i < 4; ++i) {
        delta[i] = move.delta[i] + m_carry[i];
        steps[i] = static_cast<long>(std::fabs(delta[i]) * kStepsPerMm[i] + 0.5);
        stepEvents = std::max(stepEvents, steps[i]);
    }
    if (stepEvents <= kDropSteps) {
        std::copy(delta, delta + 4, m_carry);
        return false;
    }
    std::fill(m_carry, m_carry + 4, 0.0);

    double maxE = m_limits.maxFeedRate[3];
    if (delta[3] < 0 && steps[3] > 0) {
        maxE = kRetractFeedRate;
        m_retracted = true;
    } else if (m_retracted) {
        maxE = kRetractFeedRate;
        if (steps[3] > 0)
            m_retracted = false;
    }

    // The firmware slows moves down while its queue is short, so that it
    // does not stop at a corner waiting for the next line.
    const size_t queued = std::min(m_sinceStop, kPlannerBlocks - 1);
    double feed = move.feedRate;
    if (queued > 1 && queued < kSlowdownBelow)
        feed = feed * static_cast<double>(queued) / static_cast<double>(kSlowdownBelow);

    const bool extruderOnly = steps[0] <= kDropSteps && steps[1] <= kDropSteps && steps[2] <= kDropSteps;
    Block b;
    b.millimeters = extruderOnly ? std::fabs(delta[3])
                                 : std::sqrt(delta[0] * delta[0] + delta[1] * delta[1] + delta[2] * delta[2]);
    if (!(b.millimeters > 0) || !(feed > 0)) {
        // Nothing the stepper can time; the firmware would divide by zero here.
        return false;
    }
    const double perSecond = feed / b.millimeters;
    b.nominalSpeed = feed;
    double factor = 1.0;
    for (int i = 0; i < 4; ++i) {
        b.speed[i] = delta[i] * perSecond;
        const double cap = i == 3 ? maxE : m_limits.maxFeedRate[i];
        if (cap > 0 && std::fabs(b.speed[i]) > cap)
            factor = std::min(factor, cap / std::fabs(b.speed[i]));
    }
    const double stepRate = static_cast<double>(stepEvents) * perSecond * factor;
    if (stepRate > kMaxStepRate)
        factor *= kMaxStepRate / stepRate;
    if (factor < 1.0) {
        for (double& s : b.speed)
            s *= factor;
        b.nominalSpeed *= factor;
    }

    // Acceleration in steps of the busiest axis, as the firmware keeps it:
    // an axis over its cap sets the whole move's acceleration to that cap.
    const double stepsPerMm = static_cast<double>(stepEvents) / b.millimeters;
    double accelerationSteps;
    if (steps[0] == 0 && steps[1] == 0 && steps[2] == 0) {
        accelerationSteps = std::ceil(m_limits.retractAcceleration * stepsPerMm);
    } else {
        accelerationSteps = std::ceil(m_limits.acceleration * stepsPerMm);
        const double events = static_cast<double>(stepEvents);
        for (int i : {0, 1, 3, 2}) {
            const double axisCap = m_limits.maxAcceleration[i] * kStepsPerMm[i];
            if (accelerationSteps * static_cast<double>(steps[i]) > axisCap * events)
                accelerationSteps = axisCap;
        }
    }
    b.acceleration = accelerationSteps / stepsPerMm;

    double junction = m_limits.jerkXY / 2;
    if (std::fabs(b.speed[2]) > m_limits.jerkZ / 2)
        junction = std::min(junction, m_limits.jerkZ / 2);
    if (std::fabs(b.speed[3]) > m_limits.jerkE / 2)
        junction = std::min(junction, m_limits.jerkE / 2);
    if (m_speedReset) {
        junction = kResetJunctionSpeed;
        m_speedReset = false;
    }
    junction = std::min(junction, b.nominalSpeed);
    if (queued > 1 && m_previousNominal > 0.0001) {
        double jerkFactor = 1.0;
        const double dx = b.speed[0] - m_previousSpeed[0];
        const double dy = b.speed[1] - m_previousSpeed[1];
        const double jerk = std::sqrt(dx * dx + dy * dy);
        if (jerk > m_limits.jerkXY)
            jerkFactor = m_limits.jerkXY / jerk;
        const double dz = std::fabs(b.speed[2] - m_previousSpeed[2]);
        if (dz > m_limits.jerkZ)
            jerkFactor = std::min(jerkFactor, m_limits.jerkZ / dz);
        const double de = std::fabs(b.speed[3] - m_previousSpeed[3]);
        if (de > m_limits.jerkE)
            jerkFactor = std::min(jerkFactor, m_limits.jerkE / de);
        junction = std::min(m_previousNominal, b.nominalSpeed * jerkFactor);
    }
    b.maxEntry = junction;
    b.entry = std::min(junction, MaxReachable(b.acceleration, kMinimumPlannerSpeed, b.millimeters));

    std::copy(b.speed, b.speed + 4, m_previousSpeed);
    m_previousNominal = b.nominalSpeed;
    ++m_sinceStop;
    m_blocks.push_back(b);
    if (m_blocks.size() >= kPlanWindow)
        Settle(kPlanWindow - kKeep);
    return true;
}

void MotionPlanner::ResetSpeed()
{
    std::fill(m_previousSpeed, m_previousSpeed + 4, 0.0);
    m_previousNominal = 0;
    m_speedReset = true;
}

void MotionPlanner::Plan()
{
    const size_t n = m_blocks.size();
    // Backwards: each move must be able to brake to the next one's entry,
    // and to a stop within the moves the firmware holds behind it.
    double next = kMinimumPlannerSpeed;
    double ahead = 0;  // mm of this move and the kLookAhead - 1 after it
    for (size_t i = n; i-- > 0;) {
        Block& b = m_blocks[i];
        ahead += b.millimeters;
        if (i + kLookAhead < n)
            ahead -= m_blocks[i + kLookAhead].millimeters;
        if (i == 0 && m_entryFixed)
            break;
        const double stop = MaxReachable(b.acceleration, kMinimumPlannerSpeed, ahead);
        b.entry = std::min({b.maxEntry, stop, MaxReachable(b.acceleration, next, b.millimeters)});
        next = b.entry;
    }
    // Forwards: and able to speed up to it from its own entry.
    for (size_t i = 0; i + 1 < n; ++i) {
        const Block& b = m_blocks[i];
        m_blocks[i + 1].entry = std::min(m_blocks[i + 1].entry, MaxReachable(b.acceleration, b.entry, b.millimeters));
    }
}

void MotionPlanner::Settle(size_t count)
{
    Plan();
    for (size_t i = 0; i < count; ++i) {
        const Block& b = m_blocks[i];
        const double exit = i + 1 < m_blocks.size() ? m_blocks[i + 1].entry : kMinimumPlannerSpeed;
        m_times.push_back(TrapezoidSeconds(b.millimeters, b.entry, b.nominalSpeed, exit, b.acceleration));
    }
    m_blocks.erase(m_blocks.begin(), m_blocks.begin() + static_cast<std::ptrdiff_t>(count));
    // The first move left has its entry from the settled one before it.
    m_entryFixed = !m_blocks.empty();
}

const std::vector<double>& MotionPlanner::Flush()
{
    if (!m_blocks.empty())
        Settle(m_blocks.size());
    m_entryFixed = false;
    m_sinceStop = 0;
    m_flushed.swap(m_times);
    m_times.clear();
    return m_flushed;
}
