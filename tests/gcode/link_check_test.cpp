#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "gcode/LinkCheck.h"
#include "printer/WireLine.h"

namespace {

// Layer 1 and 3: long moves; layer 2: `shortMoves` moves of 0.3 mm at 40 mm/s
// (7.5 ms each), far shorter than a line takes at 19200 baud.
std::string ThreeLayers(int shortMoves)
{
    std::string text = "G21\nG1 Z0.4 F120\n";
    char line[80];
    for (int i = 0; i < 30; ++i) {
        std::snprintf(line, sizeof line, "G1 X%d Y%d E%d F2400\n", i % 2 ? 60 : 10, 10 + i, i + 1);
        text += line;
    }
    text += "G1 Z0.8 F120\n";
    for (int i = 0; i < shortMoves; ++i) {
        std::snprintf(line, sizeof line, "G1 X%.1f Y40 E%.2f F2400\n", 10 + 0.3 * (i + 1), 31 + 0.3 * i);
        text += line;
    }
    text += "G1 Z1.2 F120\n";
    for (int i = 0; i < 30; ++i) {
        std::snprintf(line, sizeof line, "G1 X%d Y%d E%d F2400\n", i % 2 ? 60 : 10, 10 + i, 200 + i);
        text += line;
    }
    return text;
}

}  // namespace

TEST(LinkCheck, WireBytesAreWhatThePrinterSends)
{
    const std::string text = "G21\n; comment\n\nG1 X10.5 Y3 ; move\n   \nM104 S200\nG1 X1";
    const std::vector<size_t> bytes = WireBytes(text);
    ASSERT_EQ(bytes.size(), 7u);
    const std::vector<std::string> sent = {"G21", "G1 X10.5 Y3", "M104 S200", "G1 X1"};
    const std::vector<size_t> sentAt = {0, 3, 5, 6};
    for (size_t k = 0; k < sent.size(); ++k)
        EXPECT_EQ(bytes[sentAt[k]], MakeNumberedLine(sent[k], static_cast<int>(k), 1.0, 1.0).size() + 2) << sent[k];
    for (size_t unsent : {1u, 2u, 4u})
        EXPECT_EQ(bytes[unsent], 0u) << "line " << unsent << " is not sent";
}

TEST(LinkCheck, NamesTheLayerWhoseMovesOutrunTheLink)
{
    const std::string text = ThreeLayers(200);
    const ProgramTime time = EstimateProgramTime(text, MotionLimits{});
    ASSERT_EQ(time.layers.size(), 3u);
    const std::vector<LinkStretch> stretches = FindLinkStretches(text, time, 19200);
    ASSERT_EQ(stretches.size(), 1u);
    const LinkStretch& s = stretches[0];
    EXPECT_EQ(s.firstLayer, 1u);
    EXPECT_EQ(s.lastLayer, 1u);
    EXPECT_GE(s.moves, 190u);
    EXPECT_GE(s.firstLine, time.layers[1].firstLine);
    EXPECT_LE(s.endLine, time.layers[1].endLine);
    // Lines like " N45 G1 X23.5 Y40 E46.90 F2400 *123" and CR LF, 37 bytes:
    // 1920 bytes a second carry 52 of them.
    EXPECT_NEAR(s.linesPerSecond, 1920.0 / 37, 2);
    // In a straight line at 40 mm/s, 0.3 mm pieces go by 133 a second.
    EXPECT_NEAR(s.movesPerSecond, 133, 15);
    char expected[120];
    std::snprintf(expected, sizeof expected, "Layer 2: %.0f moves a second, the link carries %.0f", s.movesPerSecond,
                  s.linesPerSecond);
    EXPECT_EQ(LinkStretchText(s), expected);

    EXPECT_TRUE(FindLinkStretches(text, time, 115200).empty()) << "six times the baud carries them";
    // Fewer short moves than the firmware holds queued: the queue bridges them.
    const std::string brief = ThreeLayers(10);
    EXPECT_TRUE(FindLinkStretches(brief, EstimateProgramTime(brief, MotionLimits{}), 19200).empty());
    EXPECT_TRUE(FindLinkStretches(text, time, 0).empty()) << "no baud rate, no link to check";
}

TEST(LinkCheck, NeighbouringLayersMakeOneStretch)
{
    LinkStretch s;
    s.firstLayer = 11;
    s.lastLayer = 39;
    s.movesPerSecond = 76.4;
    s.linesPerSecond = 48.2;
    EXPECT_EQ(LinkStretchText(s), "Layers 12\xE2\x80\x93" "40: 76 moves a second, the link carries 48");

    // Short moves in layers 1 and 2 both: one stretch over both.
    std::string shortRun;
    char line[80];
    for (int i = 0; i < 100; ++i) {
        std::snprintf(line, sizeof line, "G1 X%.1f Y40 E%.2f F2400\n", 10 + 0.3 * (i + 1), 300 + 0.3 * i);
        shortRun += line;
    }
    const std::string text = "G1 Z0.4 F120\n" + shortRun + "G1 Z0.8 F120\nG1 X10 Y40\n" + shortRun;
    const ProgramTime time = EstimateProgramTime(text, MotionLimits{});
    const std::vector<LinkStretch> stretches = FindLinkStretches(text, time, 19200);
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_EQ(stretches[0].firstLayer, 0u);
    EXPECT_EQ(stretches[0].lastLayer, 1u);
}
