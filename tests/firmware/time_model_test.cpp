// The time model against the firmware's own clock: Sprinter in simavr stamps
// every line it takes with its simulated time, and M400 holds the next line
// until every move has run. The first 2,000 lines of three shared models of
// different kinds (long infill, short outline moves, many layer changes) are
// printed between two M400s, with the firmware's acceleration as configured
// and with its jerk limits raised above every speed (no slowing at corners,
// so moves run at their feed rate: acceleration off in the firmware's sense).
// Homing is left out of the jobs: the model counts it as nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "FirmwareRun.h"
#include "ScratchFolder.h"
#include "SharedModels.h"
#include "gcode/LinkCheck.h"
#include "gcode/ProgramTime.h"

namespace {

constexpr long kJobLines = 2000;
constexpr int kPrintTimeoutMs = 280000;
const char* const kNoAcceleration = "M205 X1000 Z100 E1000";

SimulatorTools Tools() { return {CORVANE_FIRMWARE_SIM, CORVANE_RELAY}; }

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct TimedJob {
    std::string path;
    std::string text;
    long firstWait = -1, lastWait = -1;  // job lines of the two M400s
};

// Slices the model with the default settings plus `settings`, then writes the
// first kJobLines command lines (no comments, no empty lines, no homing)
// between two M400s, with `prefix` lines first.
bool MakeTimedJob(const std::string& model, const std::string& settings, const std::vector<std::string>& prefix,
                  const std::string& dir, TimedJob& job, std::string& error, long jobLines = kJobLines)
{
    std::ofstream(dir + "/s.xml") << "<?xml version=\"1.0\" ?>\n<root>\n<ProcessController " << settings
                                  << "/>\n</root>\n";
    const std::string command = "cd '" + dir + "' && '" CORVANE_BINARY "' -t -s s.xml -i '" + model +
                                "' -o sliced.gcode > slice.out 2>&1";
    if (std::system(command.c_str()) != 0) {
        error = "slicing " + model + " failed";
        return false;
    }
    std::istringstream sliced(ReadAll(dir + "/sliced.gcode"));
    std::vector<std::string> lines = {"G21", "G90", "G92 E0"};
    lines.insert(lines.end(), prefix.begin(), prefix.end());
    job.firstWait = static_cast<long>(lines.size());
    lines.push_back("M400");
    long taken = 0;
    for (std::string line; taken < jobLines && std::getline(sliced, line);) {
        line = line.substr(0, line.find(';'));
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.pop_back();
        if (line.empty() || line.compare(0, 3, "G28") == 0)
            continue;
        lines.push_back(line);
        ++taken;
    }
    if (taken < jobLines) {
        error = model + " gives only " + std::to_string(taken) + " command lines";
        return false;
    }
    job.lastWait = static_cast<long>(lines.size());
    lines.push_back("M400");
    lines.push_back("G90");  // taken once the motion before it has ended
    job.text.clear();
    for (const std::string& l : lines)
        job.text += l + "\n";
    job.path = dir + "/job.gcode";
    std::ofstream(job.path) << job.text;
    return true;
}

// The simulated time at which the firmware took job line n, or -1.
double SimulatedTime(const RunRecord& run, long n)
{
    for (const ExecEntry& e : run.exec) {
        if (!e.executed || !e.number || *e.number != n)
            continue;
        const size_t at = e.text.rfind(" @");
        return at == std::string::npos ? -1 : std::strtod(e.text.c_str() + at + 2, nullptr);
    }
    return -1;
}

class SimulatedClock : public ScratchFolderTest {
protected:
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        if (!SharedModelsPresent())
            GTEST_SKIP() << "no ../shared beside the checkout; skipped";
        std::string missing;
        if (!Tools().Present(&missing))
            GTEST_SKIP() << missing << "; build the simulators with ../shared/firmware-sim/build.sh "
                         << CORVANE_FIRMWARE_SIM << " (scripts/test.sh does); skipped";
        setenv("FIRMWARE_SIM_TIMES", "1", 1);  // the simulator inherits it
    }
    void TearDown() override
    {
        unsetenv("FIRMWARE_SIM_TIMES");
        ScratchFolderTest::TearDown();
    }

    RunRecord Print(const TimedJob& job, int speedFactor, long baud = 115200, bool paced = false)
    {
        RunOptions options;
        options.firmware = Firmware::Sprinter;
        options.host = {CORVANE_BINARY, "-t", "--print", job.path, "--port", "{port}", "--speed", std::to_string(baud)};
        options.timeoutMs = kPrintTimeoutMs;
        options.sprinterSpeedFactor = speedFactor;
        options.linkBaud = paced ? baud : 0;
        return RunOnSimulator(Tools(), options, dir);
    }
};

struct ModelCase {
    const char* name;
    const char* model;
    const char* settings;
    bool acceleration;
};

void PrintTo(const ModelCase& c, std::ostream* out) { *out << c.name; }

class ModelAgainstFirmware : public SimulatedClock, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelAgainstFirmware, WithinFivePercentOfTheSimulatedClock)
{
    const ModelCase& c = GetParam();
    TimedJob job;
    std::string error;
    const std::vector<std::string> prefix =
        c.acceleration ? std::vector<std::string>{} : std::vector<std::string>{kNoAcceleration};
    ASSERT_TRUE(MakeTimedJob(SharedModelPath(c.model), c.settings, prefix, dir, job, error)) << error;

    MotionLimits limits;
    if (!c.acceleration) {
        limits.jerkXY = 1000;
        limits.jerkZ = 100;
        limits.jerkE = 1000;
    }
    const ProgramTime time = EstimateProgramTime(job.text, limits);
    const double modelled = time.SecondsUntil(job.lastWait + 1) - time.SecondsUntil(job.firstWait + 1);

    const RunRecord run = Print(job, 0);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_EQ(run.exitCode, 0) << "the print did not finish";
    const double start = SimulatedTime(run, job.firstWait + 1);
    const double end = SimulatedTime(run, job.lastWait + 1);
    ASSERT_GE(start, 0) << "no time stamp on the line after the first M400";
    ASSERT_GT(end, start) << "no time stamp on the line after the last M400";
    const double simulated = end - start;
    std::printf("%s: model %.2f s, firmware %.2f s (%+.2f %%), %zu layers\n", c.name, modelled, simulated,
                100 * (modelled - simulated) / simulated, time.layers.size());
    EXPECT_NEAR(modelled, simulated, 0.05 * simulated);
}

INSTANTIATE_TEST_SUITE_P(
    Sprinter, ModelAgainstFirmware,
    ::testing::Values(ModelCase{"CubeInfill", "xyz_cube.stl", "", true},
                      ModelCase{"CubeInfillNoAcceleration", "xyz_cube.stl", "", false},
                      ModelCase{"GearOutlines", "gearwheel.stl", "", true},
                      ModelCase{"GearOutlinesNoAcceleration", "gearwheel.stl", "", false},
                      ModelCase{"ScrewLayers", "m3x10_screw.stl", "LayerThickness=\"0.1\"", true},
                      ModelCase{"ScrewLayersNoAcceleration", "m3x10_screw.stl", "LayerThickness=\"0.1\"", false}),
    [](const ::testing::TestParamInfo<ModelCase>& param) { return std::string(param.param.name); });

// The head-less progress line's time left, at a quarter, half and three
// quarters of a print in real time, against the time the print then took
// until "Print done" (the last line waits for every move to end).
TEST_F(SimulatedClock, TimeLeftWithinTenPercentOfWhatRemained)
{
    TimedJob job;
    std::string error;
    ASSERT_TRUE(MakeTimedJob(SharedModelPath("gearwheel.stl"), "", {}, dir, job, error)) << error;
    const RunRecord run = Print(job, 1);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_EQ(run.exitCode, 0) << "the print did not finish";
    double doneMs = -1;
    for (const TimedLine& l : run.hostErr)
        if (l.text == "Print done")
            doneMs = l.ms;
    ASSERT_GT(doneMs, 0) << "no \"Print done\"";

    const std::regex progress(R"(^Printing: (\d+)%, line \d+ of \d+, elapsed \d+:\d\d:\d\d, left (\d+):(\d\d):(\d\d), done at \d\d:\d\d$)");
    int checked = 0;
    for (int target : {25, 50, 75}) {
        for (const TimedLine& l : run.hostErr) {
            std::smatch m;
            if (!std::regex_match(l.text, m, progress) || std::stoi(m[1]) < target)
                continue;
            const double shown = std::stoi(m[2]) * 3600 + std::stoi(m[3]) * 60 + std::stoi(m[4]);
            const double remained = (doneMs - l.ms) / 1000;
            std::printf("at %s%%: left %.0f s shown, %.1f s remained\n", m[1].str().c_str(), shown, remained);
            EXPECT_NEAR(shown, remained, 0.1 * remained) << l.text;
            ++checked;
            break;
        }
    }
    EXPECT_EQ(checked, 3) << "progress lines with the time left at 25, 50 and 75 %";
}

// The link check against a print at 19200 baud, the host's bytes carried at
// that pace and the firmware in real time, over the first 600 lines of the
// hinge (its first layers' outlines outrun the link): over the runs of moves
// it finds starved, the firmware takes the lines at the link's pace, not the
// moves'. With the merging key on it finds none, and the same layers go at
// the moves' pace.
TEST_F(SimulatedClock, LinkCheckAgreesWithA19200BaudPrint)
{
    constexpr int kBaud = 19200;
    constexpr long kLines = 600;
    TimedJob job;
    std::string error;
    ASSERT_TRUE(MakeTimedJob(SharedModelPath("hinge.stl"), "", {}, dir, job, error, kLines)) << error;
    const ProgramTime time = EstimateProgramTime(job.text, MotionLimits{});
    const std::vector<LinkStretch> stretches = FindLinkStretches(job.text, time, kBaud);
    ASSERT_FALSE(stretches.empty()) << "the hinge's outlines outrun 19200 baud";
    const LinkStretch& s = stretches.front();
    const std::vector<size_t> bytes = WireBytes(job.text);

    const RunRecord run = Print(job, 1, kBaud, true);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_EQ(run.exitCode, 0) << "the print did not finish";
    // The firmware takes a line while up to 22 lines are ahead of it (6 in its
    // command buffer, 16 in its planner): a run's first lines are taken while
    // the moves before them still run, so each run counts from its 24th line.
    constexpr size_t kHeld = 24;
    double taken = 0, wire = 0, moves = 0;
    size_t lines = 0;
    for (auto [first, end] : StarvedRuns(job.text, time, kBaud)) {
        if (first < s.firstLine || end > s.endLine || end - first < kHeld + 8)
            continue;
        first += kHeld;
        taken += SimulatedTime(run, static_cast<long>(end)) - SimulatedTime(run, static_cast<long>(first));
        for (size_t i = first; i < end; ++i)
            wire += bytes[i] * 10.0 / kBaud;
        moves += time.SecondsUntil(end) - time.SecondsUntil(first);
        lines += end - first;
    }
    std::printf("%s; %zu starved lines: firmware %.2f s, link %.2f s, moves %.2f s\n", LinkStretchText(s).c_str(),
                lines, taken, wire, moves);
    ASSERT_GT(lines, 50u);
    EXPECT_GE(taken, 0.9 * wire) << "the link's pace";
    EXPECT_GT(taken, 1.2 * moves) << "not the moves' pace";

    TimedJob merged;
    ASSERT_TRUE(MakeTimedJob(SharedModelPath("hinge.stl"), "MergeSegmentsForLink=\"1\"", {}, dir, merged, error,
                             kLines))
        << error;
    const ProgramTime mergedTime = EstimateProgramTime(merged.text, MotionLimits{});
    EXPECT_TRUE(FindLinkStretches(merged.text, mergedTime, kBaud).empty());
    ASSERT_GT(mergedTime.layers.size(), s.lastLayer);
    const size_t first = mergedTime.layers[s.firstLayer].firstLine;
    const size_t end = std::min<size_t>(mergedTime.layers[s.lastLayer].endLine, merged.lastWait);
    const double mergedMoves = mergedTime.SecondsUntil(end) - mergedTime.SecondsUntil(first);
    const RunRecord mergedRun = Print(merged, 1, kBaud, true);
    ASSERT_TRUE(mergedRun.failure.empty()) << mergedRun.failure;
    ASSERT_EQ(mergedRun.exitCode, 0) << "the merged print did not finish";
    const double mergedTaken = SimulatedTime(mergedRun, static_cast<long>(end)) -
                               SimulatedTime(mergedRun, static_cast<long>(first));
    std::printf("merged, lines %zu-%zu: firmware %.2f s, moves %.2f s\n", first, end, mergedTaken, mergedMoves);
    EXPECT_NEAR(mergedTaken, mergedMoves, 0.1 * mergedMoves) << "the moves' pace";
}

}  // namespace
