// The figures of the Print tab's progress area, without a window.
#include <gtest/gtest.h>

#include <cmath>

#include "app/PrintMonitor.h"

// Feeds firmware replies, samples and line counts with made-up times to the parser, the
// temperature history and the progress text. Every time is passed in as an argument, so no clock
// is read and the expected figures are exact.
TEST(PrintMonitor, TemperatureReportsOfBothFirmwares)
{
    const float none = NAN;
    struct Case {
        const char* text;
        bool parsed;
        float extruder, extruderTarget, bed, bedTarget;
    } cases[] = {
        {"ok T:201.5 @:0 B:60.2", true, 201.5f, none, 60.2f, none},       // Sprinter's answer to M105
        {"T:201.5/210.0 B:60.0/65.0", true, 201.5f, 210, 60, 65},         // Teacup's, with targets
        {"T:185", true, 185, none, none, none},                            // a bare report while heating
        {"ok", false, none, none, none, none},
        {"Unknown command: TT:5", false, none, none, none, none},           // "T:" inside a word
        {"ok T:abc B:20", false, none, none, none, none},
    };
    // NAN marks a value that was not reported, and it never equals itself, so two of them have to
    // be matched explicitly.
    auto same = [](float a, float b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (const Case& c : cases) {
        // Fresh for each case, so that no value left from an earlier reply can satisfy a check.
        TemperatureReport r{};
        EXPECT_EQ(ParseTemperatureReport(c.text, r), c.parsed) << c.text;
        if (!c.parsed)
            continue;
        EXPECT_TRUE(same(r.extruder, c.extruder)) << c.text;
        EXPECT_TRUE(same(r.extruderTarget, c.extruderTarget)) << c.text;
        EXPECT_TRUE(same(r.bed, c.bed)) << c.text;
        EXPECT_TRUE(same(r.bedTarget, c.bedTarget)) << c.text;
    }
}

TEST(PrintMonitor, TheHistoryKeepsTenMinutesAndTheLastTargets)
{
    TemperatureHistory h;
    h.SetExtruderTarget(200);
    TemperatureReport r{};
    for (int second = 0; second <= 900; second += 3) {
        ASSERT_TRUE(ParseTemperatureReport("ok T:" + std::to_string(20 + second / 10) + " B:40", r));
        h.Add(second, r);
    }
    ASSERT_FALSE(h.Samples().empty());
    EXPECT_GE(h.Samples().front().time, 900 - TemperatureHistory::kSpanSeconds);
    // Samples come 3 seconds apart, so the oldest one kept lies at most one step after the
    // cut-off.
    EXPECT_LE(h.Samples().front().time, 900 - TemperatureHistory::kSpanSeconds + 3);
    EXPECT_FLOAT_EQ(h.Samples().back().extruderTarget, 200) << "the control's target";
    EXPECT_TRUE(std::isnan(h.Samples().back().bedTarget)) << "never set, never reported";
    ASSERT_TRUE(ParseTemperatureReport("T:100/150 B:40/55", r));
    h.Add(903, r);
    EXPECT_FLOAT_EQ(h.Samples().back().extruderTarget, 150) << "the firmware's own target wins";
    EXPECT_FLOAT_EQ(h.Samples().back().bedTarget, 55);
}

TEST(PrintMonitor, ProgressTextFromTheLineRate)
{
    PrintProgress p;
    EXPECT_EQ(p.Text(0), "No print");
    p.Start(100, 1000);
    EXPECT_EQ(p.Text(100.5), "Line 0 of 1000 (0 %), elapsed 0:00:00, left --:--");
    p.Update(160, 250);  // 250 lines in a minute: 750 more take three
    EXPECT_EQ(p.Text(160), "Line 250 of 1000 (25 %), elapsed 0:01:00, left 0:03:00");
    // The time left follows the rate at the last Update: 240 seconds in all, ending at 340. Only
    // the elapsed time keeps running.
    EXPECT_EQ(p.Text(3700), "Line 250 of 1000 (25 %), elapsed 1:00:00, left 0:00:00") << "never below zero";
    // Finish freezes the elapsed time at 200 - 100 = 100 seconds, whatever time Text is given
    // later.
    p.Finish(200, false);
    EXPECT_EQ(p.Text(500), "Line 250 of 1000 (25 %), elapsed 0:01:40, left --:--") << "stopped short";
    p.Start(0, 10);
    // No Update came before this, so success alone has to bring the count to the full 10 lines.
    p.Finish(7, true);
    EXPECT_EQ(p.Text(99), "Line 10 of 10 (100 %), elapsed 0:00:07, left 0:00:00");
}
