#include "ui/draw/GCodeDrawing.h"

#include <cstring>
#include <algorithm>

#include "geometry/Color.h"

namespace {

RGBA Scaled(const RGBColor& c, float l) { return {c.r * l, c.g * l, c.b * l, 1}; }

// Heights closer than this are one layer.
constexpr float kLayerTolerance = 0.001f;
// Layers below the one shown keep this much of their colour.
constexpr float kBelowBrightness = 0.3f;

RGBA Dimmed(const RGBA& c) { return {c.r * kBelowBrightness, c.g * kBelowBrightness, c.b * kBelowBrightness, 1}; }

// Where the head is before command `first`: the same bookkeeping as the
// drawing loop, so a drawing that starts later starts at the head and not at
// the bed's corner.
Vector3f PositionBefore(const std::vector<Command>& commands, size_t first)
{
    Vector3f pos(0, 0, 0);
    for (size_t i = 0; i < first; ++i)
        if (commands[i].kind != CommandKind::ExtrusionStart && commands[i].kind != CommandKind::ExtrusionStop)
            pos = commands[i].where;
    return pos;
}

// Consecutive lines of one width share a batch, so the drawing order of the
// program is kept while a whole layer goes out in one call.
DrawBatch& BatchOfWidth(DrawList& list, float width)
{
    // Only the last batch is looked at, so a return to an earlier width opens a new batch instead
    // of reordering lines. The returned reference is good only until the next batch is added,
    // which may move the vector's storage.
    if (list.batches.empty() || list.batches.back().size != width) {
        DrawBatch b;
        b.primitive = DrawBatch::Lines;
        b.size = width;
        list.Add(std::move(b));
    }
    return list.batches.back();
}

}  // namespace

GCodeDrawing BuildGCodeDrawing(const GCode& program, const DrawSettings& s)
{
    GCodeDrawing out;
    const std::vector<Command>& commands = program.commands;
    const size_t n = commands.size();
    // Fractions outside 0..1 (a hand-edited settings file) are clamped, as
    // the length estimate does, rather than used as indices.
    const long first = long(std::clamp(s.GCodeDrawStart, 0.0f, 1.0f) * float(n));
    const long end = long(std::clamp(s.GCodeDrawEnd, 0.0f, 1.0f) * float(n));
    out.first = first > 0 ? size_t(first) : 0;
    out.end = end > 0 ? std::min(size_t(end), n) : 0;

    const RGBColor extrude = HSVtoRGB(s.GCodeExtrudeHue, s.GCodeExtrudeSat, s.GCodeExtrudeVal);
    const RGBColor move = HSVtoRGB(s.GCodeMoveHue, s.GCodeMoveSat, s.GCodeMoveVal);
    const RGBA red{1, 0, 0, 1}, green{0, 1, 0, 1}, rapid{0.75f, 0, 0, 1};

    Vector3f pos = PositionBefore(commands, out.first);
    // The length matches the program's estimate, which counts from the origin.
    Vector3f measuredFrom(0, 0, 0);
    bool extruderOn = false;
    const bool oneLayer = s.GCodeLayerZ >= 0;
    // Above the layer shown: nothing; below it: dimmed.
    auto hidden = [&](const Command& c) { return oneLayer && c.where.z > s.GCodeLayerZ + kLayerTolerance; };
    auto shade = [&](const Command& c, RGBA colour) {
        return oneLayer && c.where.z < s.GCodeLayerZ - kLayerTolerance ? Dimmed(colour) : colour;
    };
    RGBA previous{0, 0, 0, 1};
    float lastE = 0;
    double length = 0;
    if (out.first < out.end) {
        // Two vertices per move at most; reserve once for big programs.
        DrawBatch& b = BatchOfWidth(out.list, 3);
        b.positions.reserve((out.end - out.first) * 6);
        b.colors.reserve((out.end - out.first) * 8);
    }
    for (size_t i = out.first; i < out.end; ++i) {
        const Command& c = commands[i];
        const bool last = i + 1 == out.end;
        switch (c.kind) {
        case CommandKind::RapidMove: {
            if (s.ShowTravelMoves && !hidden(c)) {
                DrawBatch& b = BatchOfWidth(out.list, 1);
                b.Add(pos, shade(c, rapid));
                b.Add(c.where, shade(c, rapid));
            }
            length += (c.where - measuredFrom).length();
            break;
        }
        case CommandKind::LinearMove: {
            RGBA colour;
            const bool travel = c.e == lastE;
            if (!travel) {
                const float l = s.LuminanceShowsSpeed ? c.f / s.MaxPrintSpeedXY : 1.0f;
                colour = Scaled(extrude, l);
            } else {
                const float l = s.LuminanceShowsSpeed ? c.f / s.MaxPrintSpeedXY * 0.5f : 1.0f;
                colour = Scaled(move, l);
            }
            if (!s.LuminanceShowsSpeed)
                previous = colour;
            if ((s.ShowTravelMoves || !travel) && !hidden(c)) {
                DrawBatch& b = BatchOfWidth(out.list, 3);
                b.Add(pos, last ? red : shade(c, previous));
                b.Add(c.where, last ? red : shade(c, colour));
            }
            previous = colour;
            lastE = c.e;
            length += (c.where - measuredFrom).length();
            break;
        }
        case CommandKind::FullLinearMove: {
            RGBA colour = extruderOn ? Scaled(extrude, 1) : Scaled(move, 1);
            if (last)
                colour = green;
            if ((s.ShowTravelMoves || extruderOn) && !hidden(c)) {
                DrawBatch& b = BatchOfWidth(out.list, 3);
                b.Add(pos, last ? colour : shade(c, colour));
                b.Add(c.where, last ? colour : shade(c, colour));
            }
            previous = colour;
            lastE = c.e;
            length += (c.where - measuredFrom).length();
            break;
        }
        case CommandKind::ExtrusionStart:
        case CommandKind::LayerChange:
        case CommandKind::FeedRateOnly:
            extruderOn = true;
            break;
        case CommandKind::ExtrusionStop:
            extruderOn = false;
            break;
        default:
            break;
        }
        if (c.kind != CommandKind::ExtrusionStart && c.kind != CommandKind::ExtrusionStop)
            pos = measuredFrom = c.where;
    }
    if (!out.list.batches.empty() && out.list.batches.front().Empty())
        out.list.batches.erase(out.list.batches.begin());
    out.pathLength = length;

    out.list.Add(std::move(BoxDrawing(program.Min, program.Max).batches.front()));
    return out;
}

bool GCodeDrawingKey::operator==(const GCodeDrawingKey& o) const
{
    return count == o.count && contents == o.contents && drawStart == o.drawStart && drawEnd == o.drawEnd &&
           maxSpeed == o.maxSpeed && luminance == o.luminance && std::memcmp(colours, o.colours, sizeof colours) == 0 &&
           min == o.min && max == o.max && travel == o.travel && layerZ == o.layerZ;
}

GCodeDrawingKey KeyOf(const GCode& program, const DrawSettings& s)
{
    GCodeDrawingKey k;
    k.count = program.commands.size();
    // A conversion refills the same vector, often to the same length, so the
    // contents decide; hashing a million commands costs a few milliseconds.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](uint32_t v) { h = (h ^ v) * 1099511628211ull; };
    auto bits = [](float f) { uint32_t u; std::memcpy(&u, &f, sizeof u); return u; };
    for (const Command& c : program.commands) {
        mix(uint32_t(c.kind));
        mix(bits(c.where.x));
        mix(bits(c.where.y));
        mix(bits(c.where.z));
        mix(bits(c.f));
        mix(bits(c.e));
    }
    k.contents = h;
    k.drawStart = s.GCodeDrawStart;
    k.drawEnd = s.GCodeDrawEnd;
    k.maxSpeed = s.MaxPrintSpeedXY;
    k.luminance = s.LuminanceShowsSpeed;
    const float c[6] = {s.GCodeExtrudeHue, s.GCodeExtrudeSat, s.GCodeExtrudeVal,
                        s.GCodeMoveHue, s.GCodeMoveSat, s.GCodeMoveVal};
    std::memcpy(k.colours, c, sizeof c);
    k.min = program.Min;
    k.max = program.Max;
    k.travel = s.ShowTravelMoves;
    k.layerZ = s.GCodeLayerZ;
    return k;
}
