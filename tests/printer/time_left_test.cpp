// The time left of a print from the model's times of its lines, scaled by
// the pace the print has kept, and how the print job hands the model its lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "PrinterRig.h"
#include "printer/PrintTimeLeft.h"

TEST(PrintTimeLeft, ModelTimeOfTheLinesLeftScaledByThePace)
{
    // Four lines of 100 s each in the model.
    const std::vector<double> model = {100, 200, 300, 400};
    struct Case {
        const char* what;
        size_t done;
        double elapsed, left;
    } cases[] = {
        {"nothing done yet", 0, 0, 400},
        {"on the model's pace", 2, 200, 200},
        // 300 s for 200 s of the model: (300 + 30) / (200 + 30) of the rest.
        {"slower than the model", 2, 300, 200 * 330.0 / 230.0},
        {"faster than the model", 2, 100, 200 * 130.0 / 230.0},
        // The first lines' pace is taken with a grain of salt.
        {"early lines answered fast", 1, 1, 300 * 31.0 / 130.0},
        {"everything done", 4, 500, 0},
        {"more done than the model knows", 9, 500, 0},
    };
    for (const Case& c : cases) {
        const PrintTimes t = EstimatePrintTimes(model, c.done, c.elapsed);
        EXPECT_TRUE(t.known) << c.what;
        EXPECT_NEAR(t.left, c.left, 1e-9) << c.what;
        EXPECT_EQ(t.elapsed, c.elapsed) << c.what;
    }
    EXPECT_FALSE(EstimatePrintTimes({}, 3, 10).known) << "no model";
}

TEST(PrintTimeLeft, TextWithTheFinishAsClockTime)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "UTC", 1);
    tzset();
    PrintTimes t;
    t.known = true;
    t.elapsed = 65;
    t.left = 3600 + 59.6;
    // 1970-01-01 10:30 UTC plus 1:01:00 left.
    EXPECT_EQ(PrintTimesText(t, 10.5 * 3600), "elapsed 0:01:05, left 1:01:00, done at 11:30");
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(PrintTimeLeft, PrintAsksTheModelForItsQueuedLinesAndCountsAnsweredOnes)
{
    FakeFirmwareOptions silent;
    silent.silent = true;  // the test plays the firmware
    PrinterRig rig(std::make_shared<FakeFirmware>(silent));
    std::string modelled;
    rig.control.lineTimes = [&](const std::string& text) {
        modelled = text;
        return std::vector<double>{1, 1, 2, 3, 4};
    };
    rig.timers.AdvanceTo(1000);
    ASSERT_TRUE(rig.ConnectScripted(2));
    rig.result.SetText("; start\nG21\n\nG1 X1 ; move\n;skip\nG1 X2\nG1 X3\n");
    ASSERT_TRUE(rig.control.BeginPrintJob());
    EXPECT_EQ(modelled, "G21\n\nG1 X1 ; move\nG1 X2\nG1 X3\n") << "the lines as queued, comment lines left out";
    EXPECT_EQ(rig.serial.QueuedLines(), 5);
    EXPECT_FALSE(rig.serial.PrintTimesNow().known) << "nothing sent yet: the three commands before owe answers";

    rig.Feed("ok\r\nok\r\nok\r\n");  // the commands before the print
    rig.Feed("ok\r\nok\r\n");        // G21 and G1 X1: lines 0 to 2 of the queue are done
    rig.timers.AdvanceTo(11000);
    const PrintTimes t = rig.serial.PrintTimesNow();
    ASSERT_TRUE(t.known);
    EXPECT_NEAR(t.elapsed, 10, 1e-9);
    EXPECT_NEAR(t.left, (4 - 2) * (10 + 30.0) / (2 + 30.0), 1e-9);
}
