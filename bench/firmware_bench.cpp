// Corvane's head-less print beside printcore's (a peer host, one line in
// flight) on the same real firmware simulators, with the same job in the same
// run: Sprinter (simavr, uncapped) and Teacup (warp mode), each clean, with one
// bit flipped in 2 % of the host's lines, in 3 % of the firmware's replies, and
// in 2 % of each, by the project's relay, at each damage seed.
//
//   firmware_bench [lines=20000] [parallel=4] [seeds=17,5] [timeout_s=900] [corvane=the built one]
//                  [baseline=another Corvane program, - for none] [load=0] [peers=1]
//
// The baseline (an older build) gets rows of its own beside the same runs, to
// see what a change of the protocol did. load: that many busy-loop threads run
// beside every print, so that an outcome that depends on timing shows. peers=0
// leaves printcore out.
// Needs the simulators in build/firmware-sim (scripts/test.sh builds them) and
// ../shared/models; printcore's rows are left out when it is not installed.
// Rates are lines of the job per second of print, from the first print line on
// the wire to the "ok" after the last; for Sprinter also per simulated second
// (wall time times the simulator's mean speed over its run). A stall is a quiet
// on the wire that the host ends (not one the firmware ends by answering); "end after last ok" runs from the
// answer to the last line to the host's exit.
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FirmwareRun.h"
#include "RunChecks.h"
#include "SimulatorJob.h"

namespace {

enum class Host { Corvane, Baseline, Printcore };

const char* HostName(Host h) { return h == Host::Corvane ? "Corvane" : h == Host::Baseline ? "baseline" : "printcore"; }

struct Damage {
    double host;
    double replies;
};

std::string DamageName(const Damage& d)
{
    if (d.host == 0 && d.replies == 0)
        return "clean";
    char text[64];
    if (d.replies == 0)
        std::snprintf(text, sizeof text, "host %.0f %%", d.host * 100);
    else if (d.host == 0)
        std::snprintf(text, sizeof text, "replies %.0f %%", d.replies * 100);
    else
        std::snprintf(text, sizeof text, "%.0f %% each way", d.host * 100);
    return text;
}

struct Row {
    Firmware firmware;
    Damage damage;
    uint64_t seed;
    Host host;
    RunRecord run;
    ExecutionSummary exec;
    WireSummary wire;
};

std::string FindInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

double PrintSeconds(const Row& r)
{
    if (!r.wire.okAfterLastSendMs || r.run.timedOut)
        return 0;
    return (*r.wire.okAfterLastSendMs - r.wire.firstLineMs) / 1000.0;
}

}  // namespace

int main(int argc, char** argv)
{
    const long lines = argc > 1 ? std::atol(argv[1]) : 20000;
    const int parallel = argc > 2 ? std::max(1, std::atoi(argv[2])) : 4;
    std::vector<uint64_t> seeds;
    {
        const std::string list = argc > 3 ? argv[3] : "17,5";
        size_t at = 0;
        while (at < list.size()) {
            seeds.push_back(std::strtoull(list.c_str() + at, nullptr, 10));
            const size_t comma = list.find(',', at);
            at = comma == std::string::npos ? list.size() : comma + 1;
        }
    }
    const int timeoutSeconds = argc > 4 ? std::atoi(argv[4]) : 900;
    const std::string corvaneProgram = argc > 5 && std::string(argv[5]) != "-" ? argv[5] : CORVANE_BINARY;
    const std::string baselineProgram = argc > 6 && std::string(argv[6]) != "-" ? argv[6] : "";
    const int load = argc > 7 ? std::atoi(argv[7]) : 0;
    const bool peers = argc > 8 ? std::atoi(argv[8]) != 0 : true;

    const SimulatorTools tools{CORVANE_FIRMWARE_SIM, CORVANE_RELAY};
    std::string why;
    if (!tools.Present(&why)) {
        std::printf("firmware_bench: %s; build the simulators with ../shared/firmware-sim/build.sh %s\n", why.c_str(),
                    CORVANE_FIRMWARE_SIM);
        return 1;
    }
    const std::string printcore = peers ? FindInPath("printcore") : "";
    if (printcore.empty() && peers)
        std::printf("printcore is not installed (Debian package printcore): its rows are left out\n");

    char pattern[] = "/tmp/corvane-firmware-bench-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string root = pattern;
    std::string job, error;
    // Thin layers of the gearwheel: short moves, so that 20,000 lines take a few
    // minutes on Sprinter rather than a quarter of an hour.
    const std::string model = std::string(CORVANE_SHARED_MODELS) + "/gearwheel.stl";
    if (!MakeMoveJob(CORVANE_BINARY, model, lines, root, job, error, " LayerThickness=\"0.1\"")) {
        std::printf("firmware_bench: %s\n", error.c_str());
        return 1;
    }
    std::printf("Corvane: %s\n", corvaneProgram.c_str());
    if (!baselineProgram.empty())
        std::printf("baseline: %s\n", baselineProgram.c_str());
    std::printf("job: %ld lines of moves sliced by Corvane from gearwheel.stl in 0.1 mm layers; %d runs at a time; "
                "%d busy-loop threads beside\n",
                lines, parallel, load);

    std::vector<Row> rows;
    const Damage damages[] = {{0, 0}, {0.02, 0}, {0, 0.03}, {0.02, 0.02}};
    for (Firmware firmware : {Firmware::Sprinter, Firmware::Teacup})
        for (const Damage& damage : damages)
            for (uint64_t seed : seeds) {
                if (damage.host == 0 && damage.replies == 0 && seed != seeds.front())
                    continue;  // nothing to seed
                for (Host host : {Host::Corvane, Host::Baseline, Host::Printcore})
                    if ((host != Host::Printcore || !printcore.empty()) &&
                        (host != Host::Baseline || !baselineProgram.empty()))
                        rows.push_back({firmware, damage, seed, host, {}, {}, {}});
            }

    std::atomic<bool> loadStop{false};
    std::vector<std::thread> busy;
    for (int i = 0; i < load; ++i)
        busy.emplace_back([&loadStop] {
            volatile unsigned long x = 1;
            while (!loadStop)
                for (int k = 0; k < 100000; ++k)
                    x = x * 6364136223846793005ul + 1442695040888963407ul;
        });

    std::mutex lock;
    size_t next = 0;
    auto worker = [&] {
        while (true) {
            size_t i;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (next >= rows.size())
                    return;
                i = next++;
            }
            Row& r = rows[i];
            const std::string dir = root + "/run" + std::to_string(i);
            std::system(("mkdir -p '" + dir + "'").c_str());
            RunOptions options;
            options.firmware = r.firmware;
            options.damageFraction = r.damage.host;
            options.replyDamageFraction = r.damage.replies;
            options.seed = r.seed;
            options.timeoutMs = timeoutSeconds * 1000;
            if (r.host == Host::Printcore)
                options.host = {printcore, "-b", "115200", "{port}", job};
            else
                options.host = {r.host == Host::Corvane ? corvaneProgram : baselineProgram, "-t", "--print", job,
                                "--port", "{port}", "--speed", "115200"};
            r.run = RunOnSimulator(tools, options, dir);
            r.exec = SummariseExecution(r.run, lines);
            r.wire = SummariseWire(r.run, lines - 1);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < parallel; ++t)
        threads.emplace_back(worker);
    for (std::thread& t : threads)
        t.join();
    loadStop = true;
    for (std::thread& t : busy)
        t.join();

    std::printf("\n| firmware | damage | seed | host | exit | executed | host lines | damaged | replies damaged | "
                "resend requests | rate (lines/s) | rate (lines/sim s) | vs printcore | vs clean | longest stall (s) | "
                "stalls > 2 s | end after last ok (s) | twice | missing | out of order | merged |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        const double seconds = PrintSeconds(r);
        const double speed = SimulatedSpeed(r.run);
        char rate[32] = "-", simRate[32] = "-", ratio[32] = "-", exitText[32], endWait[32] = "-";
        if (r.wire.okAfterLastSendMs && !r.run.timedOut)
            std::snprintf(endWait, sizeof endWait, "%.2f", (r.run.endMs - *r.wire.okAfterLastSendMs) / 1000.0);
        if (seconds > 0) {
            std::snprintf(rate, sizeof rate, "%.1f", lines / seconds);
            if (r.firmware == Firmware::Sprinter && speed > 0)
                std::snprintf(simRate, sizeof simRate, "%.1f", lines / (seconds * speed));
        }
        char vsClean[32] = "-";
        for (const Row& base : rows) {
            if (base.firmware != r.firmware)
                continue;
            const double baseSeconds = PrintSeconds(base);
            if (r.host != Host::Printcore && base.host == Host::Printcore && base.damage.host == r.damage.host &&
                base.damage.replies == r.damage.replies && base.seed == r.seed) {
                if (seconds > 0 && baseSeconds > 0)
                    std::snprintf(ratio, sizeof ratio, "%.3f", baseSeconds / seconds);
                else if (baseSeconds <= 0)
                    std::snprintf(ratio, sizeof ratio, "printcore hung");
            }
            if (base.host == r.host && base.damage.host == 0 && base.damage.replies == 0 && seconds > 0 &&
                baseSeconds > 0)
                std::snprintf(vsClean, sizeof vsClean, "%.2f", seconds / baseSeconds);
        }
        if (!r.run.failure.empty())
            std::snprintf(exitText, sizeof exitText, "not run");
        else if (r.run.timedOut)
            std::snprintf(exitText, sizeof exitText, "hung, killed at %d s", timeoutSeconds);
        else
            std::snprintf(exitText, sizeof exitText, "%d", r.run.exitCode);
        std::printf("| %s | %s | %llu | %s | %s | %ld | %ld | %ld | %ld | %ld | %s | %s | %s | %s | %.2f | %ld | %s | %ld | "
                    "%ld | %ld | %ld |\n",
                    FirmwareName(r.firmware), DamageName(r.damage).c_str(), static_cast<unsigned long long>(r.seed),
                    HostName(r.host), exitText, r.exec.executed, r.wire.hostLines, r.wire.damaged,
                    r.wire.damagedReplies, r.wire.resendRequests, rate, simRate, ratio, vsClean,
                    r.wire.longestSilenceMs / 1000.0, r.wire.silencesOver2s, endWait, r.exec.duplicates,
                    r.exec.missing, r.exec.orderBreaks, r.exec.foreign);
        if (!r.run.failure.empty())
            std::printf("    (%s)\n", r.run.failure.c_str());
    }
    std::printf("\n\"vs printcore\": printcore's print time over this host's on the same firmware, damage and seed "
                "(above 1: this host faster). \"vs clean\": this host's print time over its own clean run on the same "
                "firmware.\nLogs of every run: %s\n",
                root.c_str());
    return 0;
}
