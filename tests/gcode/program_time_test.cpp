#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gcode/ProgramTime.h"

namespace {

double Seconds(const std::string& text, const MotionLimits& limits = {})
{
    return EstimateProgramTime(text, limits).seconds;
}

// No limit on speed changes: each move runs at its feed rate from end to end.
MotionLimits NoAcceleration()
{
    MotionLimits limits;
    limits.jerkXY = limits.jerkZ = limits.jerkE = 1e12;
    limits.acceleration = limits.retractAcceleration = 1e12;
    for (double& a : limits.maxAcceleration)
        a = 1e12;
    return limits;
}

}  // namespace

TEST(TrapezoidSeconds, CruiseTriangleAndDegenerateMoves)
{
    struct Case {
        const char* what;
        double length, entry, nominal, exit, acceleration, seconds;
    } cases[] = {
        // 0 -> 100 mm/s in 5 mm, 90 mm at 100 mm/s, 5 mm back to 0.
        {"reaches its cruise speed", 100, 0, 100, 0, 1000, 0.1 + 0.9 + 0.1},
        // 2 mm cannot reach 100 mm/s at 1000 mm/s^2: the peak is sqrt(2000) mm/s.
        {"too short to cruise", 2, 0, 100, 0, 1000, 2 * std::sqrt(2000.0) / 1000},
        {"starts and ends at speed", 10, 100, 100, 100, 1000, 0.1},
        {"no acceleration limit", 10, 0, 50, 0, HUGE_VAL, 0.2},
        {"nothing to move", 0, 0, 50, 0, 1000, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TrapezoidSeconds(c.length, c.entry, c.nominal, c.exit, c.acceleration), c.seconds, 1e-9)
            << c.what;
}

TEST(ProgramTime, SingleMoveStartsAtHalfTheJerkAndEndsAtRest)
{
    // From rest the firmware starts at jerkXY / 2 = 10 mm/s and stops at its
    // minimum planner speed 0.05 mm/s.
    const double accelerating = (100.0 * 100 - 10 * 10) / 2000;
    const double braking = (100.0 * 100 - 0.05 * 0.05) / 2000;
    const double expected = 0.09 + 0.09995 + (100 - accelerating - braking) / 100;
    EXPECT_NEAR(Seconds("G1 X100 F6000\n"), expected, 1e-6);
}

TEST(ProgramTime, CornersCostTimeStraightJunctionsDoNot)
{
    // 100 pieces of 1 mm in a straight line run through at nearly full speed
    // (only the first few, while the firmware's queue fills, are slower); a
    // zigzag of the same 100 mm must slow to 14 mm/s at every corner.
    std::string straight = "G1 F6000\n", zigzag = "G1 F6000\n";
    for (int i = 1; i <= 100; ++i) {
        straight += "G1 X" + std::to_string(i) + "\n";
        zigzag += "G1 X" + std::to_string(i * 0.7071) + " Y" + std::to_string(i % 2 ? 0.7071 : 0) + "\n";
    }
    const double one = Seconds("G1 X100 F6000\n");
    EXPECT_GE(Seconds(straight), one);
    EXPECT_LT(Seconds(straight), 1.15 * one);
    EXPECT_GT(Seconds(zigzag), 3 * Seconds(straight));
    // Without acceleration limits the corners cost nothing.
    EXPECT_NEAR(Seconds(zigzag, NoAcceleration()), Seconds(straight, NoAcceleration()), 1e-3);
}

TEST(ProgramTime, FirstMovesAfterAStopRunSlowerWhileTheQueueFills)
{
    // With fewer than 8 moves queued, and more than one, the firmware scales
    // the feed rate by queued / 8. Ten moves of 10 mm at 10 mm/s from rest.
    std::string program = "G1 F600\n";
    for (int i = 1; i <= 10; ++i)
        program += "G1 X" + std::to_string(i * 10) + "\n";
    double expected = 4;
    for (int queued = 2; queued < 8; ++queued)
        expected += 8.0 / queued;
    EXPECT_NEAR(Seconds(program, NoAcceleration()), expected, 1e-6);
    // A wait empties the queue: the slow start comes again.
    EXPECT_NEAR(Seconds(program + "M400\nG92 X0\n" + program, NoAcceleration()), 2 * expected, 1e-6);
}

TEST(ProgramTime, AxisLimitsCapSpeedAndAcceleration)
{
    struct Case {
        const char* what;
        const char* program;
        double low, high;
    } cases[] = {
        // Z at most 2 mm/s and 50 mm/s^2: 10 mm take just over 5 s.
        {"Z feed rate cap", "G1 Z10 F600\n", 5.0, 5.1},
        // The extruder alone at 30 mm/s, its retract acceleration 2000 mm/s^2.
        {"extruder alone", "G1 E30 F1800\n", 1.0, 1.02},
        // Asked for 100 mm/s, the extruder gets 45, and its 700 steps a mm at
        // 30000 steps/s make that 42.9 mm/s.
        {"E feed rate cap and step rate", "G1 E45 F6000\n", 1.05, 1.08},
        // X at 400 mm/s would need 32000 steps/s; the stepper gives 30000 (375 mm/s).
        {"step rate ceiling", "G1 X375 F30000\n", 1.35, 1.45},
    };
    for (const Case& c : cases) {
        const double s = Seconds(c.program);
        EXPECT_GE(s, c.low) << c.what;
        EXPECT_LE(s, c.high) << c.what;
    }
}

TEST(ProgramTime, WaitsHomingAndPositionResets)
{
    struct Case {
        const char* what;
        const char* program;
        double seconds;
    } cases[] = {
        {"hotend from room temperature at 10 degrees a second", "M109 S200\n", 17.8},
        {"bed at 2.8 degrees a second", "M190 S50\n", 10.0},
        {"already hot", "M109 S200\nM109 S200\n", 17.8},
        {"cooling is not waited for", "M109 S200\nM109 S150\n", 17.8},
        {"heating meanwhile", "M104 S200\nG4 S10\nM109 S200\n", 17.8},
        {"dwell in milliseconds and seconds", "G4 P500\nG4 S2\n", 2.5},
        {"homing counts as nothing", "G28\nG28 X0 Y0\n", 0},
        {"comments and unknown commands", "; G1 X100\nM106 S255\nG1 F3000 ; G1 X100\n", 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Seconds(c.program), c.seconds, 1e-6) << c.what;

    // Homing and G92 set the position: the next move is measured from there.
    const MotionLimits flat = NoAcceleration();
    EXPECT_NEAR(Seconds("G1 X100 F6000\nG28\nG1 X10\n", flat), 1.1, 1e-6);
    EXPECT_NEAR(Seconds("G1 X100 F6000\nG92 X0\nG1 X10\n", flat), 1.1, 1e-6);
    EXPECT_NEAR(Seconds("G91\nG1 X10 F600\nG1 X10\n", flat), 2.0, 1e-6);
    // A feed rate is a whole number of mm/min to the firmware.
    EXPECT_NEAR(Seconds("G1 X60 F60.9\n", flat), 60.0, 1e-6);
}

TEST(ProgramTime, TinyMovesAreCarriedIntoTheNextOne)
{
    // 0.01 mm is less than one step of 80 a mm: the firmware joins such moves
    // until they make a step count it takes.
    // Seven of 0.01 mm make the first move of six steps the firmware takes.
    std::string tiny = "G1 F600\n", joined = "G1 F600\n";
    for (int i = 1; i <= 98; ++i)
        tiny += "G1 X" + std::to_string(i * 0.01) + "\n";
    for (int i = 1; i <= 14; ++i)
        joined += "G1 X" + std::to_string(i * 0.07) + "\n";
    EXPECT_GT(Seconds(tiny, NoAcceleration()), 0.098);
    EXPECT_NEAR(Seconds(tiny, NoAcceleration()), Seconds(joined, NoAcceleration()), 1e-6);
}

TEST(ProgramTime, LinesLayersAndFilament)
{
    // Eight moves before the layers fill the firmware's queue, so that the
    // layers' moves run at their feed rates.
    const std::string warmUp = "G1 X1 F600\nG1 X0\nG1 X1\nG1 X0\nG1 X1\nG1 X0\nG1 X1\nG1 X0\n";
    const std::string program =
        "G21\n"
        "M109 S100\n"            // 7.8 s
        + warmUp +
        "G1 Z0.4 F120\n"         // layer 1
        "G1 X10 E10 F600\n"      // 1 s
        "G1 X0 E20\n"            // 1 s
        "G1 Z0.8 F120\n"         // layer 2
        "G1 X10 E25 F600\n"      // 1 s
        "G92 E0\n"
        "G1 X0 E-1\n"            // 1 s, 1 mm back
        "G1 Z0.4\n";             // down again: no new layer
    const ProgramTime t = EstimateProgramTime(program, NoAcceleration());
    ASSERT_EQ(t.lineEnd.size(), 18u);
    for (size_t i = 1; i < t.lineEnd.size(); ++i)
        EXPECT_GE(t.lineEnd[i], t.lineEnd[i - 1]);
    EXPECT_NEAR(t.heatingSeconds, 7.8, 1e-6);
    EXPECT_NEAR(t.filament, 24.0, 1e-9);
    ASSERT_EQ(t.layers.size(), 2u);
    EXPECT_NEAR(t.layers[0].z, 0.4, 1e-9);
    EXPECT_EQ(t.layers[0].firstLine, 10u);
    EXPECT_EQ(t.layers[0].endLine, 13u);
    EXPECT_NEAR(t.layers[0].seconds, 0.2 + 2.0, 1e-6);
    EXPECT_NEAR(t.layers[1].seconds, 0.2 + 2.0 + 0.2, 1e-6);
    const double before = t.SecondsUntil(10);
    EXPECT_GT(before, 7.8 + 0.8);
    EXPECT_NEAR(t.seconds, before + 2.2 + 2.4, 1e-6);
    EXPECT_NEAR(t.SecondsAfter(13), 2.4, 1e-6);
    EXPECT_NEAR(t.SecondsAfter(0), t.seconds, 1e-9);
    EXPECT_EQ(t.SecondsAfter(100), 0.0);
    // Without a final line feed the last line still counts.
    EXPECT_EQ(EstimateProgramTime("G1 X1\nG1 X2", {}).lineEnd.size(), 2u);
}

TEST(ProgramTime, ClockAndEstimateTexts)
{
    struct Case {
        double seconds;
        const char* text;
    } cases[] = {{0, "0:00:00"}, {59.5, "0:01:00"}, {3599.4, "0:59:59"}, {25 * 3600 + 61, "25:01:01"}, {-3, "0:00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(DurationText(c.seconds), c.text) << c.seconds;

    ProgramTime t;
    t.seconds = 3725;
    t.filament = 1000;  // 3 mm filament: 7.07 cm^3, 8.77 g at 1.24 g/cm^3
    EXPECT_EQ(EstimateLine(t, 3.0, 1.24), "Estimated print time: 1:02:05, filament 1000 mm (8.8 g)");
}

TEST(ProgramTime, TheSameOnAnyNumberOfThreads)
{
    // 200 layers of a square outline in 0.5 mm pieces and a few long infill
    // lines: 60,000 lines, split between threads in many places.
    std::string program = "G21\nG90\nM109 S200\nG92 E0\n";
    double e = 0;
    for (int layer = 1; layer <= 200; ++layer) {
        program += "G1 Z" + std::to_string(0.3 * layer) + " F120\n";
        for (int i = 0; i <= 240; ++i) {
            const double t = i * 0.5;
            const double x = t < 30 ? t : (t < 60 ? 30 : (t < 90 ? 90 - t : 0));
            const double y = t < 30 ? 0 : (t < 60 ? t - 30 : (t < 90 ? 30 : 120 - t));
            e += 0.5;
            program += "G1 X" + std::to_string(x) + " Y" + std::to_string(y) + " E" + std::to_string(e) + " F2300\n";
        }
        for (int i = 0; i < 15; ++i) {
            e += 30;
            program += "G1 X" + std::to_string(i % 2 ? 0 : 30) + " Y" + std::to_string(2 * i) + " E" +
                       std::to_string(e) + "\n";
        }
        program += "; layer " + std::to_string(layer) + " done\n";
    }
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"absolute moves", program},
        {"a heating wait late in the program", program + "M109 S210\nG1 X5\n"},
        {"relative E", "M83\n" + program},
    };
    for (const Case& c : cases) {
        const ProgramTime one = EstimateProgramTime(c.text, MotionLimits{}, 1);
        const ProgramTime many = EstimateProgramTime(c.text, MotionLimits{}, 8);
        ASSERT_EQ(one.lineEnd.size(), many.lineEnd.size()) << c.what;
        ASSERT_GT(one.lineEnd.size(), 50000u) << c.what;
        EXPECT_NEAR(many.seconds, one.seconds, 1e-6 * one.seconds) << c.what;
        double worst = 0;
        for (size_t i = 0; i < one.lineEnd.size(); ++i)
            worst = std::max(worst, std::fabs(many.lineEnd[i] - one.lineEnd[i]));
        EXPECT_LT(worst, 1e-6 * one.seconds) << c.what;
        EXPECT_NEAR(many.filament, one.filament, 1e-9 * one.filament) << c.what;
        EXPECT_EQ(many.heatingSeconds, one.heatingSeconds) << c.what;
        ASSERT_EQ(many.layers.size(), one.layers.size()) << c.what;
        for (size_t i = 0; i < one.layers.size(); ++i)
            EXPECT_EQ(many.layers[i].firstLine, one.layers[i].firstLine) << c.what;
    }
}
