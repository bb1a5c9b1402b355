// The raft: a few layers of hatched lines on a rectangle a little larger than
// the project's footprint, printed before the first model layer.
#include <algorithm>
#include <cmath>

#include "gcode/AddLine.h"
#include "process/ProcessController.h"
#include "slicer/HatchHit.h"
#include "geometry/Angles.h"

namespace {

// The hatch of every raft layer runs from -D to D across the rectangle.
float RaftHalfLength(float x0, float y0, float x1, float y1)
{
    return std::sqrt(2.0f) * (std::max(x1, y1) - std::min(x0, y0)) * 0.5f;
}

// Hatch lines of one layer: t = -D + k * distance for every k with t < D.
// Counted as a whole number, since a float t stops moving once the gap
// between floats near D exceeds the step, and the loop would never end.
double HatchLineCount(float D, float distance)
{
    if (!(D > 0) || !(distance > 0))
        return 0;
    return std::ceil(2.0 * double(D) / double(distance));
}

}  // namespace

double ProcessController::RaftLineCount() const
{
    // The offset the conversion will use: the margin and the raft's border.
    const float R = RaftSize;
    const float ox = PrintMargin.x + R, oy = PrintMargin.y + R;
    const float D = RaftHalfLength(Min.x - R + ox, Min.y - R + oy, Max.x + R + ox, Max.y + R + oy);
    const double base = std::max(0, RaftBaseLayerCount);
    const double interface = std::max(0, RaftInterfaceLayerCount);
    return base * HatchLineCount(D, RaftBaseDistance) + interface * HatchLineCount(D, RaftInterfaceDistance);
}

namespace {

// The rectangle a raft covers and how its hatch turns.
struct RaftArea {
    Vector2f edges[4][2];
    Vector2f center;  // the hatch turns about the half size of the box moved by the offset
    float halfLength;
};

// Hatches one raft layer at height z across the area, every other line
// reversed; returns where the layer ends: the end of its last printed line.
// The hatch runs well past the rectangle, so the end of a last line that
// missed it can lie off the bed, and the layer's "Move Z" there would be
// dropped as outside the volume, printing the next layer at the same height.
// The centre stands in for a layer that printed nothing.
Vector2f HatchRaftLayer(const RaftArea& area, float angle, float distance, float factor, float z,
                        const EmissionSettings& settings, EmissionState& emission, float& raftE,
                        std::vector<Command>& commands)
{
    const Vector2f d(std::cos(angle), std::sin(angle));
    const Vector2f p(-std::sin(angle), std::cos(angle));
    const float D = area.halfLength;
    bool reversed = false;
    Vector2f lastEnd = area.center;
    const double lines = HatchLineCount(D, distance);
    for (long long k = 0; k < lines; ++k) {
        const float t = static_cast<float>(-double(D) + double(k) * double(distance));
        Vector2f P = area.center + d * D + p * t;
        Vector2f Q = area.center - d * D + p * t;
        if (reversed)
            std::swap(P, Q);
        HatchHit hits[4];
        int count = 0;
        for (const auto& edge : area.edges) {
            HatchHit hit;
            if (HatchLineHitsEdge(P, Q, edge[0], edge[1], hit))
                hits[count++] = hit;
        }
        // A line through a corner meets two edges in one point: it only
        // touches the raft, prints nothing and keeps the direction.
        const bool crosses = count == 2 && !HatchPointsEqual(hits[0].point, hits[1].point);
        if (!crosses)
            continue;
        if (hits[1].d < hits[0].d)
            std::swap(hits[0], hits[1]);
        AddLine(Vector3f(hits[0].point.x, hits[0].point.y, z), Vector3f(hits[1].point.x, hits[1].point.y, z), factor,
                commands, z, settings, emission, raftE);
        reversed = !reversed;
        lastEnd = hits[1].point;
    }
    return lastEnd;
}

}  // namespace

void ProcessController::MakeRaft(const Settings& s, float& z)
{
    const float R = s.RaftSize;
    const Vector3f& O = PrintOffset;
    const float x0 = Min.x - R + O.x, y0 = Min.y - R + O.y;
    const float x1 = Max.x + R + O.x, y1 = Max.y + R + O.y;
    const RaftArea area{{{{x0, y0}, {x0, y1}},   // left
                         {{x1, y1}, {x0, y1}},   // top
                         {{x1, y1}, {x1, y0}},   // right
                         {{x0, y0}, {x1, y0}}},  // bottom
                        Vector2f((Max.x - Min.x) / 2 + O.x, (Max.y - Min.y) / 2 + O.y),
                        RaftHalfLength(x0, y0, x1, y1)};

    const EmissionSettings settings(s);
    std::vector<Command>& commands = gcode.commands;
    float raftE = 0;
    const long long layers = static_cast<long long>(s.RaftBaseLayerCount) + s.RaftInterfaceLayerCount;
    for (int i = 0; i < layers; ++i) {
        const bool base = i < s.RaftBaseLayerCount;
        const float angle = (s.RaftRotation + s.RaftRotationPrLayer * static_cast<float>(i)) / 180.0f *
                            kPiF;
        const Vector2f lastEnd = HatchRaftLayer(area, angle, base ? s.RaftBaseDistance : s.RaftInterfaceDistance,
                                                base ? s.RaftMaterialPrDistanceRatio
                                                     : s.RaftInterfaceMaterialPrDistanceRatio,
                                                z, settings, emission, raftE, commands);
        Command feed(CommandKind::FeedRateOnly, Vector3f(lastEnd.x, lastEnd.y, z), s.MinPrintSpeedZ, raftE);
        feed.comment = "Move Z";
        commands.push_back(feed);
        z += (base ? s.RaftBaseThickness : s.RaftInterfaceThickness) * s.LayerThickness;
        Command up(CommandKind::LayerChange, Vector3f(lastEnd.x, lastEnd.y, z), s.MinPrintSpeedZ, raftE);
        up.comment = "Move Z";
        commands.push_back(up);
    }
    Command reset(CommandKind::AxisReset, Vector3f(-1, -1, -1), 0.0f, 0.0f);
    reset.comment = "Reset E for the remaining print";
    commands.push_back(reset);
}
