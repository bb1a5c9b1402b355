// A print on real firmware stopped at a seeded line (the firmware's power cut,
// the host killed, the port closed), then taken up again with --resume on a
// fresh firmware. Judged from the new firmware's own log: the prologue, then
// exactly the job's lines from the first line of the chosen layer to the end,
// each once and in order, and that layer at or before the last line the
// stopped print got executed, at most one layer before it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>

#include "FirmwareRun.h"
#include "RunChecks.h"
#include "ScratchFolder.h"
#include "SharedModels.h"
#include "SimulatorJob.h"

namespace {

constexpr long kJobLines = 2000;

SimulatorTools Tools() { return {CORVANE_FIRMWARE_SIM, CORVANE_RELAY}; }

std::vector<std::string> ReadLines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// " N12 G1 X1 Y2 *57" as the firmware logged it -> "G1 X1 Y2".
std::string CommandOf(const std::string& logged)
{
    std::string text = logged;
    const size_t n = text.find('N');
    if (n == std::string::npos)
        return text;
    const size_t space = text.find(' ', n);
    text = space == std::string::npos ? "" : text.substr(space + 1);
    const size_t star = text.rfind(" *");
    if (star != std::string::npos)
        text = text.substr(0, star);
    return text;
}

struct StopCase {
    const char* name;
    Firmware firmware;
    RunOptions::Victim victim;
    unsigned seed;
    double resumeDamage = 0;  // lines of the resumed print damaged on the wire
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class SimulatorResume : public ScratchFolderTest, public ::testing::WithParamInterface<StopCase> {
protected:
    static void SetUpTestSuite()
    {
        s_why.clear();
        if (!SharedModelsPresent()) {
            s_why = "no ../shared beside the checkout; skipped";
            return;
        }
        std::string missing;
        if (!Tools().Present(&missing)) {
            s_why = missing + "; build the simulators with ../shared/firmware-sim/build.sh " CORVANE_FIRMWARE_SIM
                    " (scripts/test.sh does); skipped";
            return;
        }
        char pattern[] = "/tmp/corvane-resume-job-XXXXXX";
        s_jobDir = mkdtemp(pattern) ? pattern : "";
        std::string error;
        if (s_jobDir.empty() || !MakeMoveJob(CORVANE_BINARY, SharedModelPath("gearwheel.stl"), kJobLines, s_jobDir,
                                             s_job, error))
            s_jobError = "no job: " + error;
    }
    static void TearDownTestSuite()
    {
        if (!s_jobDir.empty())
            std::system(("rm -rf '" + s_jobDir + "'").c_str());
        s_jobDir.clear();
    }
    void SetUp() override
    {
        ScratchFolderTest::SetUp();
        if (!s_why.empty())
            GTEST_SKIP() << s_why;
        ASSERT_TRUE(s_jobError.empty()) << s_jobError;
        // A job file and a state folder of this test's own: the journal is
        // found where a user's would be, one per job file.
        job = Path("job.gcode");
        WriteText(job, ReadText(s_job));
        setenv("XDG_STATE_HOME", Path("state").c_str(), 1);
        for (const char* sub : {"first", "second"})
            ASSERT_EQ(mkdir(Path(sub).c_str(), 0755), 0);
    }

    RunRecord Run(Firmware firmware, std::vector<std::string> extra, const std::string& where,
                  std::optional<long> stopAt = std::nullopt, RunOptions::Victim victim = RunOptions::Victim::Firmware,
                  double damage = 0)
    {
        RunOptions options;
        options.firmware = firmware;
        options.damageFraction = damage;
        options.seed = 17;
        options.host = {CORVANE_BINARY, "-t", "--print", job, "--port", "{port}", "--speed", "115200"};
        options.host.insert(options.host.end(), extra.begin(), extra.end());
        options.timeoutMs = 150000;
        options.killFirmwareAtLine = stopAt;
        options.victim = victim;
        return RunOnSimulator(Tools(), options, Path(where));
    }

    std::string job;
    static std::string s_why, s_jobDir, s_job, s_jobError;
};
std::string SimulatorResume::s_why, SimulatorResume::s_jobDir, SimulatorResume::s_job, SimulatorResume::s_jobError;

TEST_P(SimulatorResume, ResumesFromTheLayerItStoppedIn)
{
    const StopCase& c = GetParam();
    const std::vector<std::string> lines = ReadLines(job);
    ASSERT_EQ(static_cast<long>(lines.size()), kJobLines);
    // This job changes height only between layers: a layer begins at each Z word.
    std::vector<long> layerStarts;
    for (long i = 0; i < kJobLines; ++i)
        if (std::regex_search(lines[i], std::regex(" Z[0-9.]")))
            layerStarts.push_back(i);
    ASSERT_GE(layerStarts.size(), 3u);
    auto layerOf = [&](long line) {
        return static_cast<long>(std::upper_bound(layerStarts.begin(), layerStarts.end(), line) - layerStarts.begin()) - 1;
    };

    std::mt19937 random(c.seed);
    const long stopAt = std::uniform_int_distribution<long>(300, kJobLines - 300)(random);
    const RunRecord first = Run(c.firmware, {}, "first", stopAt, c.victim);
    ASSERT_TRUE(first.failure.empty()) << first.failure;
    ASSERT_TRUE(first.killMs.has_value()) << "the print never reached line " << stopAt;
    long lastExecuted = -1;
    for (const ExecEntry& e : first.exec)
        if (e.executed && e.number && *e.number >= 0)
            lastExecuted = std::max(lastExecuted, *e.number);
    ASSERT_GE(lastExecuted, stopAt);

    const RunRecord second = Run(c.firmware, {"--resume"}, "second", std::nullopt, RunOptions::Victim::Firmware,
                                 c.resumeDamage);
    ASSERT_TRUE(second.failure.empty()) << second.failure;
    EXPECT_EQ(second.exitCode, 0);
    std::string resuming;
    for (const TimedLine& l : second.hostErr)
        if (l.text.rfind("Resuming ", 0) == 0)
            resuming = l.text;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(resuming, m, std::regex("from layer ([0-9]+) of [0-9]+ .*line ([0-9]+) of the file")))
        << "no \"Resuming\" line; the host said: " << (second.hostErr.empty() ? "" : second.hostErr.back().text);
    const long layer = std::stol(m[1]);
    const long firstLine = std::stol(m[2]) - 1;

    ASSERT_LT(layer, static_cast<long>(layerStarts.size()));
    EXPECT_EQ(firstLine, layerStarts[layer]) << "the print must begin at the first line of a layer";
    EXPECT_LE(firstLine, lastExecuted);
    EXPECT_LE(layerOf(lastExecuted) - layer, 1) << "resumed from layer " << layer << ", but line " << lastExecuted
                                                << " of layer " << layerOf(lastExecuted) << " had been executed";

    // The new firmware's log: the prologue, then the job from firstLine on.
    const long jobPart = kJobLines - firstLine;
    long total = 0;
    for (const ExecEntry& e : second.exec)
        if (e.executed && e.number && *e.number >= 0)
            total = std::max(total, *e.number + 1);
    const ExecutionSummary exec = SummariseExecution(second, total);
    EXPECT_TRUE(exec.ExactlyOnceInOrder()) << exec.duplicates << " twice, " << exec.missing << " missing, "
                                           << exec.orderBreaks << " out of order, " << exec.foreign << " foreign";
    ASSERT_GT(total, jobPart);
    const long prologue = total - jobPart;
    if (c.resumeDamage > 0) {
        EXPECT_GT(SummariseWire(second, total - 1).damaged, 0) << "the relay damaged no line, so this case tests nothing more";
    }
    std::vector<std::string> executed;
    for (const ExecEntry& e : second.exec)
        if (e.executed && e.number && *e.number >= 0)
            executed.push_back(CommandOf(e.text));
    ASSERT_EQ(static_cast<long>(executed.size()), total);
    for (long k = 0; k < jobPart; ++k)
        ASSERT_EQ(executed[prologue + k], lines[firstLine + k]) << "line " << prologue + k << " of the resumed print";
    const std::vector<std::string> sentPrologue(executed.begin(), executed.begin() + prologue);
    const std::string home = "G28 X0 Y0";
    EXPECT_NE(std::find(sentPrologue.begin(), sentPrologue.end(), home), sentPrologue.end())
        << ::testing::PrintToString(sentPrologue);
    for (const std::string& line : sentPrologue)
        EXPECT_TRUE(line.rfind("G28", 0) != 0 || line == home) << "Z must not be homed: " << line;
    const auto setZ = std::find_if(sentPrologue.begin(), sentPrologue.end(),
                                   [](const std::string& l) { return l.rfind("G92 Z", 0) == 0; });
    ASSERT_NE(setZ, sentPrologue.end());
    const std::string z = lines[firstLine].substr(lines[firstLine].find('Z') + 1);
    EXPECT_EQ(setZ->substr(5, setZ->find(' ', 5) - 5), z.substr(0, z.find(' ')));

    // Time to the first line of the job, from the start of the resumed run.
    double firstJobLineMs = 0;
    const std::string firstJobWire = "N" + std::to_string(prologue) + " ";
    for (const WireEvent& e : second.wire)
        if (e.kind == 'H' && e.text.find(firstJobWire) != std::string::npos) {
            firstJobLineMs = e.ms;
            break;
        }
    std::printf("%s: stopped at line %ld (executed to %ld, layer %ld); resumed from layer %ld, line %ld, after a "
                "prologue of %ld lines; first job line sent %.2f s after the start\n",
                c.name, stopAt, lastExecuted, layerOf(lastExecuted), layer, firstLine, prologue,
                firstJobLineMs > 0 ? (firstJobLineMs - second.startMs) / 1000 : -1.0);
}

// Seeds picked so the stops fall in different layers, one just before a layer
// change that the firmware then crosses on its own; two resumed prints go
// over a wire that damages 2 % of their lines.
INSTANTIATE_TEST_SUITE_P(
    Firmware, SimulatorResume,
    ::testing::Values(StopCase{"SprinterPowerLoss", Firmware::Sprinter, RunOptions::Victim::Firmware, 4},
                      StopCase{"SprinterHostKilled", Firmware::Sprinter, RunOptions::Victim::Host, 18},
                      StopCase{"SprinterPortClosed", Firmware::Sprinter, RunOptions::Victim::Relay, 13},
                      StopCase{"SprinterPowerLossDamagedResume", Firmware::Sprinter, RunOptions::Victim::Firmware, 5,
                               0.02},
                      StopCase{"TeacupPowerLoss", Firmware::Teacup, RunOptions::Victim::Firmware, 3},
                      StopCase{"TeacupHostKilled", Firmware::Teacup, RunOptions::Victim::Host, 51},
                      StopCase{"TeacupPortClosed", Firmware::Teacup, RunOptions::Victim::Relay, 22},
                      StopCase{"TeacupPowerLossDamagedResume", Firmware::Teacup, RunOptions::Victim::Firmware, 5,
                               0.02}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

}  // namespace
