// Whole conversions of real models, checked by reading the written text back.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "SharedModels.h"
#include "app/AppController.h"
#include "gcode/CommandParser.h"

namespace {

struct TextMove {
    Vector3f to;
    float e;  // -1: no E word
};

// The G1 moves of the text with their positions, as a printer would follow them.
std::vector<TextMove> MovesOf(const std::string& text)
{
    std::vector<TextMove> moves;
    std::istringstream in(text);
    Vector3f at(0, 0, 0);
    float e = 0;
    for (std::string line; std::getline(in, line);) {
        const std::string code = line.substr(0, line.find(';'));
        if (code.rfind("G1 ", 0) != 0)
            continue;
        std::vector<Command> parsed;
        ParseLine(code, at, parsed);
        const size_t ePos = code.find(" E");
        const float lineE = ePos == std::string::npos ? -1.0f : ParseFloat(code.substr(ePos + 2));
        if (!parsed.empty())
            moves.push_back({at, lineE});
        if (lineE >= 0)
            e = lineE;
    }
    (void)e;
    return moves;
}

TEST(EndToEnd, CleanModelsGivePrintablePrograms)
{
    REQUIRE_SHARED_MODELS();
    // The models without open edges, each fitting the default build volume.
    for (const char* name : {"xyz_cube.stl", "hinge.stl", "gearwheel.stl", "tardis.stl", "x_end_idler.stl",
                             "m3x10_screw.stl", "extruder_body.stl"}) {
        SCOPED_TRACE(name);
        AppController c;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(c.ReadStl(SharedModelPath(name)));
        ASSERT_TRUE(c.ConvertToGCode());
        testing::internal::GetCapturedStdout();
        const std::string& text = c.console.result.Ref();
        const ProcessController& p = c.process;

        EXPECT_EQ(text.rfind(p.GCodeStartText + "\n", 0), 0u) << "start text first";
        EXPECT_EQ(text.substr(text.size() - p.GCodeEndText.size() - 1), p.GCodeEndText + "\n") << "end text last";
        EXPECT_EQ(p.lastRemovedOutsideBox, 0u) << "nothing of the model lies outside the volume";

        // One layer change per layer, rising by the layer thickness.
        std::vector<float> layers;
        for (const Command& cmd : p.gcode.commands)
            if (cmd.kind == CommandKind::LayerChange)
                layers.push_back(cmd.where.z);
        size_t expected = 0;
        for (float z = 0.2f; z < p.Max.z; z += 0.4f)  // the heights add up in float
            ++expected;
        EXPECT_EQ(layers.size(), expected);
        for (size_t i = 1; i < layers.size(); ++i)
            EXPECT_NEAR(layers[i] - layers[i - 1], 0.4f, 1e-3);

        // Every move inside the volume; E only grows, and by no more than the
        // path it is laid along (E is path length with the default factor).
        const std::vector<TextMove> moves = MovesOf(text);
        ASSERT_GT(moves.size(), 100u);
        float lastE = 0;
        Vector3f from(0, 0, 0);
        size_t badE = 0;
        for (const TextMove& m : moves) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_GE(m.to[j], 0.0f);
                EXPECT_LE(m.to[j], p.m_fVolume[j]);
            }
            if (m.e >= 0) {
                EXPECT_GE(m.e, lastE);
                // Six significant digits round E to 1e-5 of its size, and a travel
                // under 0.05 mm is not written, so its segment starts that far off.
                if (m.e - lastE > (m.to - from).length() * 1.001f + 1e-5f * (m.e + lastE) + 0.06f)
                    ++badE;
                lastE = m.e;
            }
            from = m.to;
        }
        EXPECT_EQ(badE, 0u) << "moves extruding more than their own length";
    }
}

}  // namespace
