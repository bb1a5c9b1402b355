// The head-less print against real firmware: Sprinter (run instruction by
// instruction in simavr, with its 64-byte receive ring and 16-block planner) and
// Teacup (its own host simulator, which does not check line numbers), through
// the project's relay, clean, with one bit flipped in 2 % of the host's lines,
// in 3 % of the firmware's replies, and in 2 % of each, at two seeds.
// What counts is what the firmware executed, read from its own log.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "FirmwareRun.h"
#include "RunChecks.h"
#include "ScratchFolder.h"
#include "SharedModels.h"
#include "SimulatorJob.h"

namespace {

constexpr long kJobLines = 2000;
constexpr int kPrintTimeoutMs = 150000;

SimulatorTools Tools() { return {CORVANE_FIRMWARE_SIM, CORVANE_RELAY}; }

std::vector<std::string> CorvanePrint(const std::string& job)
{
    return {CORVANE_BINARY, "-t", "--print", job, "--port", "{port}", "--speed", "115200"};
}

std::string Describe(const ExecutionSummary& e)
{
    std::ostringstream s;
    s << e.executed << " executed, " << e.duplicates << " twice, " << e.missing << " missing, " << e.orderBreaks
      << " out of order, " << e.foreign << " merged or foreign, " << e.rejected << " rejected";
    for (const std::string& sample : e.samples)
        s << "; " << sample;
    return s.str();
}

struct PrintCase {
    const char* name;
    Firmware firmware;
    double damage;
    double replyDamage = 0;
    uint64_t seed = 17;
};

// CTest shows the case by its name.
void PrintTo(const PrintCase& c, std::ostream* out) { *out << c.name; }

class SimulatorPrint : public ScratchFolderTest {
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
        char pattern[] = "/tmp/corvane-firmware-job-XXXXXX";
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
    }

    RunRecord Print(Firmware firmware, double damage, std::optional<long> killAt = std::nullopt,
                    double replyDamage = 0, uint64_t seed = 17)
    {
        RunOptions options;
        options.firmware = firmware;
        options.damageFraction = damage;
        options.replyDamageFraction = replyDamage;
        options.seed = seed;
        options.host = CorvanePrint(s_job);
        options.timeoutMs = kPrintTimeoutMs;
        options.killFirmwareAtLine = killAt;
        return RunOnSimulator(Tools(), options, dir);
    }

    static std::string s_why, s_jobDir, s_job, s_jobError;
};
std::string SimulatorPrint::s_why, SimulatorPrint::s_jobDir, SimulatorPrint::s_job, SimulatorPrint::s_jobError;

class SimulatorJob : public SimulatorPrint, public ::testing::WithParamInterface<PrintCase> {};

// Every line executed exactly once and in order, the print ends "Print done"
// with exit 0 as soon as the last line is answered, and a clean line never
// stalls.
TEST_P(SimulatorJob, EveryLineExecutedOnceInOrder)
{
    const PrintCase& c = GetParam();
    const RunRecord run = Print(c.firmware, c.damage, std::nullopt, c.replyDamage, c.seed);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    const ExecutionSummary exec = SummariseExecution(run, kJobLines);
    const WireSummary wire = SummariseWire(run, kJobLines - 1);
    std::printf("%s: exit %d, %ld host lines, %ld damaged, %ld replies damaged, %ld resend requests, longest stall "
                "%.2f s\n",
                c.name, run.exitCode, wire.hostLines, wire.damaged, wire.damagedReplies, wire.resendRequests,
                wire.longestSilenceMs / 1000);
    EXPECT_FALSE(run.timedOut) << "still printing after " << kPrintTimeoutMs / 1000 << " s";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(exec.ExactlyOnceInOrder()) << "executed: " << Describe(exec);
    if (c.damage > 0) {
        EXPECT_GT(wire.damaged, 0) << "the relay damaged no line, so this case tests nothing more";
    }
    if (c.replyDamage > 0) {
        EXPECT_GT(wire.damagedReplies, 0) << "the relay damaged no reply, so this case tests nothing more";
    }
    // One damaged line costs the firmware's request and the rejections of the
    // lines already in flight behind it, a damaged reply at most one line
    // sent again; more means a resend storm. One more: the last line, which
    // Sprinter confirms.
    EXPECT_LE(wire.resendRequests, 3 * (wire.damaged + wire.damagedReplies) + 1)
        << "resend requests for " << wire.damaged << " damaged lines and " << wire.damagedReplies
        << " damaged replies";
    const auto done = HostErrorLineMs(run, "Print done");
    ASSERT_TRUE(done.has_value()) << "no \"Print done\"";
    ASSERT_TRUE(wire.okAfterLastSendMs.has_value()) << "the last line was never answered";
    EXPECT_LE(*done - *wire.okAfterLastSendMs, 1000) << "ms from the last line's \"ok\" to \"Print done\"";
    if (c.damage == 0) {
        EXPECT_LE(wire.longestSilenceMs, 2000) << "ms of quiet before the host sent a line; "
                                               << wire.silencesOver2s << " such stalls over 2 s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, SimulatorJob,
    ::testing::Values(PrintCase{"SprinterClean", Firmware::Sprinter, 0.0},
                      PrintCase{"SprinterDamaged", Firmware::Sprinter, 0.02},
                      PrintCase{"SprinterReplies3Seed17", Firmware::Sprinter, 0.0, 0.03, 17},
                      PrintCase{"SprinterReplies3Seed5", Firmware::Sprinter, 0.0, 0.03, 5},
                      PrintCase{"SprinterBoth2Seed17", Firmware::Sprinter, 0.02, 0.02, 17},
                      PrintCase{"SprinterBoth2Seed5", Firmware::Sprinter, 0.02, 0.02, 5},
                      PrintCase{"TeacupClean", Firmware::Teacup, 0.0},
                      PrintCase{"TeacupDamaged", Firmware::Teacup, 0.02},
                      PrintCase{"TeacupReplies3Seed17", Firmware::Teacup, 0.0, 0.03, 17},
                      PrintCase{"TeacupReplies3Seed5", Firmware::Teacup, 0.0, 0.03, 5},
                      PrintCase{"TeacupBoth2Seed17", Firmware::Teacup, 0.02, 0.02, 17},
                      PrintCase{"TeacupBoth2Seed5", Firmware::Teacup, 0.02, 0.02, 5}),
    [](const ::testing::TestParamInfo<PrintCase>& param) { return std::string(param.param.name); });

// Jog buttons pressed while Sprinter is busy with a slow Z move (its planner
// and its 64-byte receive ring full): every command runs, once, in order,
// judged from the firmware's log; with damaged replies too.
TEST_F(SimulatorPrint, ManualCommandsWhileTheFirmwareIsBusyAllRunInOrder)
{
    for (const double replyDamage : {0.0, 0.03}) {
        RunOptions options;
        options.firmware = Firmware::Sprinter;
        options.replyDamageFraction = replyDamage;
        options.seed = 5;
        options.host = {CORVANE_MANUAL_HOST, "{port}", "60"};
        options.timeoutMs = 90000;
        const std::string runDir = dir + (replyDamage > 0 ? "/damaged" : "/clean");
        ASSERT_EQ(std::system(("mkdir -p '" + runDir + "'").c_str()), 0);
        const RunRecord run = RunOnSimulator(Tools(), options, runDir);
        ASSERT_TRUE(run.failure.empty()) << run.failure;
        std::vector<std::string> sent;
        for (const TimedLine& l : run.hostOut)
            sent.push_back(l.text);
        std::vector<std::string> executed;
        for (const ExecEntry& e : run.exec)
            if (e.executed && !e.number)
                executed.push_back(e.text);
        std::string err;
        for (const TimedLine& l : run.hostErr)
            err += l.text + "; ";
        EXPECT_EQ(run.exitCode, 0) << err;
        EXPECT_FALSE(run.timedOut);
        ASSERT_GE(sent.size(), 50u) << "the Z move and twelve jogs of four lines each";
        EXPECT_EQ(executed, sent) << "reply damage " << replyDamage << "; " << err;
    }
}

struct KillCase {
    const char* name;
    Firmware firmware;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class SimulatorKilled : public SimulatorPrint, public ::testing::WithParamInterface<KillCase> {};

// The firmware dies mid-print while the port stays open (a hung board behind a
// live USB adapter): the host must give up with exit 5 and must not go on
// walking the file meanwhile.
TEST_P(SimulatorKilled, HostGivesUpWithoutSendingNewLines)
{
    const KillCase& c = GetParam();
    // The host gets 45 s after the kill: room to see one that never ends.
    const RunRecord run = Print(c.firmware, 0.0, kJobLines / 2);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_TRUE(run.killMs.has_value()) << "the firmware never reached line " << kJobLines / 2;
    const double afterKill = run.endMs - *run.killMs;
    const std::vector<std::string> fresh = NewLinesAfterLastOk(run);
    std::printf("%s: exit %d %.1f s after the kill, %zu new lines after the last \"ok\"\n", c.name, run.exitCode,
                afterKill / 1000, fresh.size());
    EXPECT_FALSE(run.timedOut) << "still running " << afterKill / 1000 << " s after the firmware died";
    EXPECT_EQ(run.exitCode, 5);
    EXPECT_LE(afterKill, 35000) << "ms from the kill to the end";
    EXPECT_TRUE(fresh.empty()) << fresh.size() << " new lines sent after the last \"ok\", the first: "
                               << (fresh.empty() ? "" : fresh.front());
    EXPECT_TRUE(HostErrorLineMs(run, "The printer stopped answering at line").has_value())
        << "no \"The printer stopped answering at line N\"";
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, SimulatorKilled,
    ::testing::Values(KillCase{"Sprinter", Firmware::Sprinter}, KillCase{"Teacup", Firmware::Teacup}),
    [](const ::testing::TestParamInfo<KillCase>& param) { return std::string(param.param.name); });

}  // namespace
