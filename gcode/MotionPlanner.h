#pragma once
#include <cstddef>
#include <vector>

// The limits of the printer's motion planner, in the firmware's own units
// (mm/s, mm/s^2, degrees C a second). The defaults are a Sprinter board's.
struct MotionLimits {
    double acceleration = 1000.0;         // moves with X, Y or Z
    double retractAcceleration = 2000.0;  // moves of the extruder alone
    double jerkXY = 20.0;                 // speed change allowed at a corner without slowing
    double jerkZ = 0.4;
    double jerkE = 5.0;
    double maxAcceleration[4] = {5000.0, 5000.0, 50.0, 5000.0};  // X, Y, Z, E
    double maxFeedRate[4] = {400.0, 400.0, 2.0, 45.0};           // X, Y, Z, E
    double hotendHeatingRate = 10.0;
    double bedHeatingRate = 2.8;
};

// One straight move as the planner sees it: the axis deltas in mm and the
// speed asked for in mm/s.
struct PlannedMove {
    double delta[4] = {0, 0, 0, 0};  // X, Y, Z, E
    double feedRate = 0;
};

// Plans moves the way a grbl-descended firmware (Sprinter, Marlin of its
// time) does: a trapezoid of constant acceleration per move, the speed at
// each corner limited by the jerk allowed between the two moves' axis speeds,
// per-axis caps on speed and acceleration, and a full stop wherever the
// program waits for the moves to finish. Moves are added in order; Flush
// plans what was added since the last flush and returns each move's seconds.
class MotionPlanner {
public:
    explicit MotionPlanner(const MotionLimits& limits) : m_limits(limits) {}

    // False when the move is too short for the stepper to take (the firmware
    // drops it and the distance is carried into the next move).
    bool Add(const PlannedMove& move);
    // The firmware forgets the speed of the last move (a position reset).
    void ResetSpeed();
    // The moves since the last flush end at rest; their seconds, in order.
    const std::vector<double>& Flush();
    size_t Pending() const { return m_blocks.size(); }

private:
    struct Block {
        double millimeters = 0;
        double nominalSpeed = 0;
        double acceleration = 0;
        double maxEntry = 0;
        double entry = 0;
        double speed[4] = {0, 0, 0, 0};
    };

    void Plan();
    void Settle(size_t count);

    MotionLimits m_limits;
    std::vector<Block> m_blocks;
    std::vector<double> m_times;    // seconds of the settled moves since the last flush
    std::vector<double> m_flushed;
    bool m_entryFixed = false;      // the first block's entry was set by a settled move
    double m_carry[4] = {0, 0, 0, 0};   // deltas of dropped moves, added to the next
    double m_previousSpeed[4] = {0, 0, 0, 0};
    double m_previousNominal = 0;
    bool m_speedReset = false;
    bool m_retracted = false;  // the last E motion ran backwards: the retract speed limit holds
    size_t m_sinceStop = 0;    // moves planned since the planner last ran empty
};

// Seconds a move of `length` mm takes from `entry` to `exit` speed with a
// cruise speed of `nominal` and the acceleration `acceleration`.
double TrapezoidSeconds(double length, double entry, double nominal, double exit, double acceleration);
