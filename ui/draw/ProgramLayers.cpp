/*
 * Walks the program once, tracking the extruder through both styles of command, collects the z of
 * each extruding move at or above zero, then sorts and thins the result.
 */
#include "ui/draw/ProgramLayers.h"

#include <algorithm>
#include <cmath>

std::vector<float> ProgramLayerHeights(const GCode& program)
{
    std::vector<float> heights;
    float lastE = 0;
    bool extruderOn = false;
    for (const Command& c : program.commands) {
        bool extrudes = false;
        switch (c.kind) {
        case CommandKind::LinearMove: extrudes = c.e != lastE; lastE = c.e; break;
        case CommandKind::FullLinearMove: extrudes = extruderOn; lastE = c.e; break;
        case CommandKind::ExtrusionStart:
        case CommandKind::LayerChange:
        case CommandKind::FeedRateOnly: extruderOn = true; break;
        case CommandKind::ExtrusionStop: extruderOn = false; break;
        default: break;
        }
        // Comparing with the last height alone drops repeats within a layer; a return to an
        // earlier one, as in 0.2, 0.4, 0.2, is merged after the sort.
        if (extrudes && c.where.z >= 0 && (heights.empty() || std::fabs(heights.back() - c.where.z) > 0.001f))
            heights.push_back(c.where.z);
    }
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end(),
                              [](float a, float b) { return std::fabs(a - b) <= 0.001f; }),
                  heights.end());
    return heights;
}
