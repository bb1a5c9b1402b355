#include "gcode/AddLine.h"

namespace {

// Appends moves for one segment and keeps lastEmitted and E in step.
class SegmentWriter {
public:
    SegmentWriter(std::vector<Command>& commands, const EmissionSettings& settings,
                  EmissionState& state, float& E, float factor)
        : m_commands(commands), m_settings(settings), m_state(state), m_E(E), m_factor(factor) {}

    // The material needed from the last emitted position to p.
    float AmountTo(const Vector3f& p) const
    {
        return (p - m_state.lastEmitted.where).length() * m_factor;
    }

    void Advance(float amount) { m_E = m_settings.UseIncrementalEcode ? m_E + amount : amount; }

    void Append(CommandKind kind, const Vector3f& where, float f, float e)
    {
        m_commands.emplace_back(kind, where, f, e);
        m_state.lastEmitted = m_commands.back();
    }

    void Move(const Vector3f& where, float f) { Append(CommandKind::LinearMove, where, f, m_E); }

    float E() const { return m_E; }

private:
    std::vector<Command>& m_commands;
    const EmissionSettings& m_settings;
    EmissionState& m_state;
    float& m_E;
    float m_factor;
};

// Starts slow, reaches full speed after d millimetres, and slows down over the
// last d millimetres; a segment shorter than 2d only reaches the speed planned
// for its middle. Each move's F is the speed wanted at its end.
void WriteAccelerated(SegmentWriter& w, const Vector3f& from, const Vector3f& to, float len,
                      const EmissionSettings& s)
{
    const float d = s.DistanceToReachFullSpeed;
    const float minSpeed = s.MinPrintSpeedXY;
    const float maxSpeed = s.MaxPrintSpeedXY;
    w.Append(CommandKind::FeedRateOnly, from, minSpeed, s.UseIncrementalEcode ? w.E() : 0.0f);
    if (2.0f * d > len) {
        Vector3f mid = (from + to) * 0.5f;
        float amount = w.AmountTo(mid);
        w.Advance(amount);
        w.Move(mid, minSpeed + (maxSpeed - minSpeed) * (len * 0.5f / d));
        w.Advance(amount);
        w.Move(to, minSpeed);
        return;
    }
    Vector3f dir = (to - from).getNormalized();
    Vector3f rampEnd = from + dir * d;
    w.Advance(w.AmountTo(rampEnd));
    w.Move(rampEnd, maxSpeed);
    Vector3f brakeStart = to - dir * d;
    w.Advance(w.AmountTo(brakeStart));
    w.Move(brakeStart, maxSpeed);
    w.Advance(w.AmountTo(to));
    w.Move(to, minSpeed);
}

// The extruder is switched off for the travel to the start and on for the
// segment itself; E stays as it is.
void Write3D(SegmentWriter& w, const Vector3f& from, const Vector3f& to, const EmissionSettings& s)
{
    w.Append(CommandKind::ExtrusionStop, from, 0.0f, w.E());
    w.Append(CommandKind::FullLinearMove, from, s.MinPrintSpeedXY, w.E());
    w.Append(CommandKind::ExtrusionStart, from, 0.0f, w.E());
    w.Append(CommandKind::FullLinearMove, to, s.MinPrintSpeedXY, w.E());
    w.Append(CommandKind::ExtrusionStop, to, 0.0f, w.E());
}

void WritePlain(SegmentWriter& w, const Vector3f& from, const Vector3f& to, float layerZ,
                const EmissionSettings& s, const EmissionState& state)
{
    if (state.lastEmitted.f != s.MaxPrintSpeedXY)
        w.Append(CommandKind::FeedRateOnly, Vector3f(from.x, from.y, layerZ), s.MaxPrintSpeedXY, w.E());
    w.Advance(w.AmountTo(to));
    w.Move(to, s.MaxPrintSpeedXY);
}

}  // namespace

void AddLine(const Vector3f& from, const Vector3f& to, float factor,
             std::vector<Command>& commands, float layerZ, const EmissionSettings& settings,
             EmissionState& state, float& E)
{
    float len = (to - from).length();
    if (len < 0.05f)
        return;
    state.lastEmitted.where = from;
    SegmentWriter writer(commands, settings, state, E, factor);
    if (settings.EnableAcceleration)
        WriteAccelerated(writer, from, to, len, settings);
    else if (settings.Use3DGcode)
        Write3D(writer, from, to, settings);
    else
        WritePlain(writer, from, to, layerZ, settings, state);
}
