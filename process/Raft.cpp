// The raft: a few layers of hatched lines on a rectangle a little larger than
// the project's footprint, printed before the first model layer.
#include <algorithm>
#include <cmath>

#include "gcode/AddLine.h"
#include "process/ProcessController.h"
#include "process/StageSettings.h"
#include "slicer/HatchHit.h"

void ProcessController::MakeRaft(float& z)
{
    const float R = RaftSize;
    const Vector3f& O = PrintOffset;
    const float x0 = Min.x - R + O.x, y0 = Min.y - R + O.y;
    const float x1 = Max.x + R + O.x, y1 = Max.y + R + O.y;
    // The hatch turns about the half size of the box moved by the offset.
    const Vector2f c((Max.x - Min.x) / 2 + O.x, (Max.y - Min.y) / 2 + O.y);
    const float D = std::sqrt(2.0f) * (std::max(x1, y1) - std::min(x0, y0)) * 0.5f;
    const Vector2f edges[4][2] = {{{x0, y0}, {x0, y1}},   // left
                                  {{x1, y1}, {x0, y1}},   // top
                                  {{x1, y1}, {x1, y0}},   // right
                                  {{x0, y0}, {x1, y0}}};  // bottom

    const EmissionSettings settings = MakeEmissionSettings(*this);
    std::vector<Command>& commands = gcode.commands;
    float raftE = 0;
    const int layers = RaftBaseLayerCount + RaftInterfaceLayerCount;
    for (int i = 0; i < layers; ++i) {
        const bool base = i < RaftBaseLayerCount;
        const float angle = (RaftRotation + RaftRotationPrLayer * static_cast<float>(i)) / 180.0f *
                            static_cast<float>(M_PI);
        const Vector2f d(std::cos(angle), std::sin(angle));
        const Vector2f p(-std::sin(angle), std::cos(angle));
        const float distance = base ? RaftBaseDistance : RaftInterfaceDistance;
        const float factor = base ? RaftMaterialPrDistanceRatio : RaftInterfaceMaterialPrDistanceRatio;
        bool reversed = false;
        // Where the layer ends: the end of its last printed line. The hatch
        // runs well past the rectangle, so the end of a last line that missed
        // it can lie off the bed, and the layer's "Move Z" there would be
        // dropped as outside the volume, printing the next layer at the same
        // height. The centre stands in for a layer that printed nothing.
        Vector2f lastEnd = c;
        for (float t = -D; t < D; t += distance) {
            Vector2f P = c + d * D + p * t;
            Vector2f Q = c - d * D + p * t;
            if (reversed)
                std::swap(P, Q);
            HatchHit hits[4];
            int count = 0;
            for (const auto& edge : edges) {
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
            AddLine(Vector3f(hits[0].point.x, hits[0].point.y, z), Vector3f(hits[1].point.x, hits[1].point.y, z),
                    factor, commands, z, settings, emission, raftE);
            reversed = !reversed;
            lastEnd = hits[1].point;
        }
        Command feed(CommandKind::FeedRateOnly, Vector3f(lastEnd.x, lastEnd.y, z), MinPrintSpeedZ, raftE);
        feed.comment = "Move Z";
        commands.push_back(feed);
        z += (base ? RaftBaseThickness : RaftInterfaceThickness) * LayerThickness;
        Command up(CommandKind::LayerChange, Vector3f(lastEnd.x, lastEnd.y, z), MinPrintSpeedZ, raftE);
        up.comment = "Move Z";
        commands.push_back(up);
    }
    Command reset(CommandKind::AxisReset, Vector3f(-1, -1, -1), 0.0f, 0.0f);
    reset.comment = "Reset E for the remaining print";
    commands.push_back(reset);
}
