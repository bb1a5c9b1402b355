// A job copied from a numbered stream: every line carries a number and a
// checksum of its own. Printed on Sprinter (which checks both), every line
// must be executed once and in order, numbered by the host alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "FirmwareRun.h"
#include "RunChecks.h"
#include "ScratchFolder.h"
#include "SharedModels.h"
#include "SimulatorJob.h"

namespace {

constexpr long kJobLines = 300;

using OwnNumbers = ScratchFolderTest;

TEST_F(OwnNumbers, LinesThatCarryTheirOwnNumbersPrintOnceInOrder)
{
    if (!SharedModelsPresent())
        GTEST_SKIP() << "no ../shared beside the checkout; skipped";
    const SimulatorTools tools{CORVANE_FIRMWARE_SIM, CORVANE_RELAY};
    std::string missing;
    if (!tools.Present(&missing))
        GTEST_SKIP() << missing << "; build the simulators with ../shared/firmware-sim/build.sh; skipped";
    std::string job, error;
    ASSERT_TRUE(MakeMoveJob(CORVANE_BINARY, SharedModelPath("gearwheel.stl"), kJobLines, dir, job, error)) << error;

    // Renumbered from 500 with their own checksums, as another host wrote them.
    std::ifstream in(job);
    std::vector<std::string> numbered;
    for (std::string line; std::getline(in, line);) {
        std::string text = "N" + std::to_string(500 + numbered.size()) + " " + line;
        int sum = 0;
        for (char c : text)
            sum ^= static_cast<unsigned char>(c);
        numbered.push_back(text + "*" + std::to_string(sum));
    }
    in.close();
    std::ofstream out(job);
    for (const std::string& line : numbered)
        out << line << "\n";
    out.close();
    ASSERT_EQ(numbered.size(), size_t(kJobLines));

    RunOptions options;
    options.firmware = Firmware::Sprinter;
    options.host = {CORVANE_BINARY, "-t", "--print", job, "--port", "{port}", "--speed", "115200"};
    options.timeoutMs = 120000;
    const RunRecord run = RunOnSimulator(tools, options, dir);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    EXPECT_EQ(run.exitCode, 0);
    const ExecutionSummary exec = SummariseExecution(run, kJobLines);
    EXPECT_TRUE(exec.ExactlyOnceInOrder()) << exec.executed << " executed, " << exec.rejected << " rejected, "
                                           << exec.missing << " missing";
    // On the wire, each line has one number and one checksum: the host's.
    long doubled = 0;
    std::string sample;
    for (const WireEvent& e : run.wire) {
        if (e.kind != 'H')
            continue;
        int numbers = 0;
        for (size_t i = 0; i + 1 < e.text.size(); ++i)
            numbers += e.text[i] == 'N' && e.text[i + 1] >= '0' && e.text[i + 1] <= '9';
        if (numbers > 1 || std::count(e.text.begin(), e.text.end(), '*') > 1) {
            ++doubled;
            sample = e.text;
        }
    }
    EXPECT_EQ(doubled, 0) << "for example " << sample;
}

}  // namespace
