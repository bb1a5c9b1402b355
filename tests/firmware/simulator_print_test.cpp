// The head-less print against real firmware: Sprinter (run instruction by
// instruction in simavr, with its 64-byte receive ring and 16-block planner) and
// Teacup (its own host simulator, which does not check line numbers), through
// the project's relay, clean and with one bit flipped in 2 % of the host's lines.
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

// Gathers what a run got wrong and reports it at the end of the test. A case
// marked with a known fault of the protocol is skipped, with what was
// measured, while the fault shows; a marked case that passes says so.
class Verdict {
public:
    void Expect(bool good, const std::string& what)
    {
        if (!good)
            m_problems.push_back(what);
    }
    void Report(const char* knownFault)
    {
        std::string all;
        for (const std::string& p : m_problems)
            all += "\n  " + p;
        if (!knownFault) {
            for (const std::string& p : m_problems)
                ADD_FAILURE() << p;
        } else if (m_problems.empty()) {
            std::printf("passes now; its known-fault mark can go (%s)\n", knownFault);
        } else {
            GTEST_SKIP() << "known fault until the protocol is mended: " << knownFault << "; measured:" << all;
        }
    }

private:
    std::vector<std::string> m_problems;
};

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
    const char* knownFault;  // null once the case passes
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
                    int timeoutMs = kPrintTimeoutMs)
    {
        RunOptions options;
        options.firmware = firmware;
        options.damageFraction = damage;
        options.seed = 17;
        options.host = CorvanePrint(s_job);
        options.timeoutMs = timeoutMs;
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
    const RunRecord run = Print(c.firmware, c.damage);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    Verdict verdict;
    const ExecutionSummary exec = SummariseExecution(run, kJobLines);
    const WireSummary wire = SummariseWire(run, kJobLines - 1);
    verdict.Expect(!run.timedOut, "still printing after " + std::to_string(kPrintTimeoutMs / 1000) + " s");
    verdict.Expect(run.exitCode == 0, "exit code " + std::to_string(run.exitCode));
    verdict.Expect(exec.ExactlyOnceInOrder(), "executed: " + Describe(exec));
    if (c.damage > 0) {
        verdict.Expect(wire.damaged > 0, "the relay damaged no line");  // else this case tests nothing more
        // One damaged line costs the firmware's request and the rejections of
        // the lines already in flight behind it; more means a resend storm.
        verdict.Expect(wire.resendRequests <= 3 * wire.damaged,
                       std::to_string(wire.resendRequests) + " resend requests for " + std::to_string(wire.damaged) +
                           " damaged lines");
    }
    const auto done = HostErrorLineMs(run, "Print done");
    verdict.Expect(done.has_value(), "no \"Print done\"");
    verdict.Expect(wire.okAfterLastSendMs.has_value(), "the last line was never answered");
    if (done && wire.okAfterLastSendMs)
        verdict.Expect(*done - *wire.okAfterLastSendMs <= 1000,
                       "\"Print done\" " + std::to_string(static_cast<long>(*done - *wire.okAfterLastSendMs)) +
                           " ms after the last line's \"ok\"");
    if (c.damage == 0)
        verdict.Expect(wire.longestSilenceMs <= 2000,
                       "the host stalled: " + std::to_string(static_cast<long>(wire.longestSilenceMs)) +
                           " ms of quiet before it sent a line (" + std::to_string(wire.silencesOver2s) +
                           " times over 2 s)");
    std::printf("%s: exit %d, %ld host lines, %ld damaged, %ld resend requests, longest stall %.2f s\n", c.name,
                run.exitCode, wire.hostLines, wire.damaged, wire.resendRequests, wire.longestSilenceMs / 1000);
    verdict.Report(c.knownFault);
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, SimulatorJob,
    ::testing::Values(PrintCase{"SprinterClean", Firmware::Sprinter, 0.0, nullptr},
                      PrintCase{"SprinterDamaged", Firmware::Sprinter, 0.02, nullptr},
                      PrintCase{"TeacupClean", Firmware::Teacup, 0.0, nullptr},
                      PrintCase{"TeacupDamaged", Firmware::Teacup, 0.02, nullptr}),
    [](const ::testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

struct KillCase {
    const char* name;
    Firmware firmware;
    const char* knownFault;
};

void PrintTo(const KillCase& c, std::ostream* out) { *out << c.name; }

class SimulatorKilled : public SimulatorPrint, public ::testing::WithParamInterface<KillCase> {};

// The firmware dies mid-print while the port stays open (a hung board behind a
// live USB adapter): the host must give up with exit 5 and must not go on
// walking the file meanwhile.
TEST_P(SimulatorKilled, HostGivesUpWithoutSendingNewLines)
{
    const KillCase& c = GetParam();
    // Long enough for the kill and 35 s after it, with room to see a host that never ends.
    const RunRecord run = Print(c.firmware, 0.0, kJobLines / 2, 80000);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    ASSERT_TRUE(run.killMs.has_value()) << "the firmware never reached line " << kJobLines / 2;
    Verdict verdict;
    const double afterKill = run.endMs - *run.killMs;
    verdict.Expect(!run.timedOut, "still running " + std::to_string(static_cast<long>(afterKill / 1000)) +
                                      " s after the firmware died");
    verdict.Expect(run.exitCode == 5, "exit code " + std::to_string(run.exitCode));
    verdict.Expect(afterKill <= 35000, "ended " + std::to_string(static_cast<long>(afterKill)) + " ms after the kill");
    const std::vector<std::string> fresh = NewLinesAfterLastOk(run);
    verdict.Expect(fresh.empty(), std::to_string(fresh.size()) + " new lines sent after the last \"ok\"" +
                                      (fresh.empty() ? "" : ", the first: " + fresh.front()));
    verdict.Expect(HostErrorLineMs(run, "The printer stopped answering at line").has_value(),
                   "no \"The printer stopped answering at line N\"");
    verdict.Report(c.knownFault);
}

INSTANTIATE_TEST_SUITE_P(
    Firmware, SimulatorKilled,
    ::testing::Values(KillCase{"Sprinter", Firmware::Sprinter, nullptr}, KillCase{"Teacup", Firmware::Teacup, nullptr}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
