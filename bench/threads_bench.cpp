// How the head-less conversion scales with the number of threads.
//
//   threads_bench [--no-peers] [MODEL...]
//   threads_bench --write-mesh FILE     (only writes the generated mesh, for profiling)
//       (default: every model in ../shared/models and a generated closed mesh
//        of 1.4 million facets; a model given with a '/' is taken as a path)
//
// Each figure is one whole conversion, as the head-less run does it: read the
// model, lay it flat, index, slice, emit and format the GCode text. Every run
// happens in a child process of its own, so the peak memory (maximum resident
// set) belongs to that run alone. For each model the table gives the median of
// three runs at 1, 2, 4 and 8 threads, the speed-up against one thread, and the
// peak memory per facet. Every run's GCode is hashed; a hash that differs
// between thread counts fails the benchmark.
//
// Under each model, the stage shares at 1 and at 8 threads: how much of the
// run's own time (from reading the file to the last byte of text) the
// waiting thread spent in each stage, for the median run. At one thread the
// stages follow one another; at eight, slicing and text run beside the
// emission, so their rows say only how long the emission had to wait.
//
// For a binary model, the reading floor follows: the time of a minimal
// one-pass reader (read the file in slices side by side and decode every
// corner into memory each thread touches first, nothing more), timed the same
// way at 1 and 8 threads, and our times as a multiple of it.
//
// Where the peer slicers are installed (CuraEngine, prusa-slicer, set up as
// bench/compare_peers.sh sets them up), each is timed on the same model in
// the same run, median of three: on one CPU (the first this benchmark may
// use), beside our one-thread time, and on all of them, beside our
// eight-thread time; each ratio is our time divided by the peer's.
#include <sched.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <dirent.h>
#include <string>
#include <vector>

#include "common/Diagnostics.h"
#include "common/ParallelFor.h"
#include "common/StageTimes.h"
#include "process/ProcessController.h"

namespace {

const unsigned kThreadCounts[] = {1, 2, 4, 8};
constexpr int kRuns = 3;
// 2 × 1000 segments × 700 rings = 1,400,000 facets.
constexpr int kGeneratedRings = 701, kGeneratedSegments = 1000;

// A closed, bumpy sphere of rings × segments × 2 facets, like a scanned part:
// every facet small, every layer cuts thousands of them.
void WriteGeneratedMesh(const std::string& path, int rings, int segments)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) { std::perror(path.c_str()); std::exit(2); }
    char header[80] = "generated bumpy sphere";
    std::fwrite(header, 1, 80, f);
    const uint32_t count = uint32_t(2 * segments * (rings - 1));
    std::fwrite(&count, 4, 1, f);
    auto point = [&](int ring, int segment, float out[3]) {
        const double theta = M_PI * ring / rings, phi = 2 * M_PI * (segment % segments) / segments;
        const double r = 40.0 * (1.0 + 0.04 * std::sin(7 * theta) * std::cos(11 * phi));
        out[0] = float(50 + r * std::sin(theta) * std::cos(phi));
        out[1] = float(50 + r * std::sin(theta) * std::sin(phi));
        out[2] = float(50 + r * std::cos(theta));
    };
    auto facet = [&](const float* a, const float* b, const float* c) {
        const float zero[3] = {0, 0, 0};
        const uint16_t attribute = 0;
        std::fwrite(zero, 4, 3, f);
        std::fwrite(a, 4, 3, f);
        std::fwrite(b, 4, 3, f);
        std::fwrite(c, 4, 3, f);
        std::fwrite(&attribute, 2, 1, f);
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            float p00[3], p01[3], p10[3], p11[3];
            point(i, j, p00);
            point(i, j + 1, p01);
            point(i + 1, j, p10);
            point(i + 1, j + 1, p11);
            if (i > 0) facet(p00, p10, p01);              // the first ring is the pole
            if (i + 1 < rings) facet(p01, p10, p11);      // and so is the last
        }
    std::fclose(f);
}

uint64_t Fnv1a(const std::string& s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

// What a child reports: the text's hash, the facet count, its own time and
// the stages' times.
struct Report {
    uint64_t hash = 0, facets = 0;
    double seconds = 0;
    StageSeconds stages{};
};

// The child: one whole conversion with the given thread count.
[[noreturn]] void ConvertInChild(const std::string& path, unsigned threads, int fd)
{
    DiagCapture quiet;
    const auto start = std::chrono::steady_clock::now();
    ResetStageTimes();
    SetThreadLimit(threads);
    ProcessController process;
    process.conversionThreads = threads;
    RFO_File file;
    if (!file.stl.Read(path, false)) _exit(3);
    const size_t facets = file.stl.triangles.size();
    RFO_Object object;
    object.files.push_back(std::move(file));
    process.rfo.objects.push_back(std::move(object));
    process.CalcBoundingBoxAndCenter();
    std::string text;
    if (!process.ConvertToGCode(process.GCodeStartText, process.GCodeLayerText, text, process.GCodeEndText))
        _exit(4);
    Report report;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.hash = Fnv1a(text);
    report.facets = facets;
    report.stages = StageTimesSoFar();
    if (write(fd, &report, sizeof report) != sizeof report) _exit(5);
    _exit(0);
}

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    Report report;
    bool ok = false;
};

// The child of the reading floor: every corner of a binary file decoded once.
[[noreturn]] void ReadFloorInChild(const std::string& path, unsigned threads, int fd)
{
    const auto start = std::chrono::steady_clock::now();
    const int file = open(path.c_str(), O_RDONLY);
    struct stat st;
    if (file < 0 || fstat(file, &st) != 0 || st.st_size < 84) _exit(3);
    const size_t facets = size_t(st.st_size - 84) / 50;
    std::unique_ptr<float[]> corners(new float[facets * 9]);
    std::vector<double> sums(ChunkCount(facets, threads, 16384), 0.0);
    ParallelChunks(facets, threads, 16384, [&](size_t chunk, size_t begin, size_t end) {
        std::vector<unsigned char> buffer(50 * 8192);
        for (size_t at = begin; at < end;) {
            const size_t n = std::min<size_t>(8192, end - at);
            if (pread(file, buffer.data(), n * 50, off_t(84 + at * 50)) != ssize_t(n * 50)) _exit(3);
            for (size_t k = 0; k < n; ++k) std::memcpy(&corners[(at + k) * 9], buffer.data() + k * 50 + 12, 36);
            sums[chunk] += corners[at * 9];
            at += n;
        }
    });
    Report report;
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double sum = 0;
    for (double part : sums) sum += part;
    std::memcpy(&report.hash, &sum, sizeof sum);  // what was read is used, so none of it is left out
    report.facets = facets;
    if (write(fd, &report, sizeof report) != sizeof report) _exit(5);
    _exit(0);
}

Run TimeChild(const std::string& path, unsigned threads, bool readFloor = false)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) { std::perror("pipe"); std::exit(2); }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        if (readFloor) ReadFloorInChild(path, threads, pipeFds[1]);
        ConvertInChild(path, threads, pipeFds[1]);
    }
    close(pipeFds[1]);
    Run run;
    const bool got = read(pipeFds[0], &run.report, sizeof run.report) == sizeof run.report;
    close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The median run's stage shares of its own time, in one line.
void PrintShares(unsigned threads, const Run& run)
{
    std::printf("  %2u thread%s %7.1f ms:", threads, threads == 1 ? " " : "s", run.report.seconds * 1e3);
    double counted = 0;
    for (size_t s = 0; s < run.report.stages.size(); ++s) {
        const double part = run.report.stages[s];
        counted += part;
        std::printf(" %s %.0f%%", StageName(static_cast<Stage>(s)), 100.0 * part / run.report.seconds);
    }
    std::printf(" rest %.0f%%\n", 100.0 * (run.report.seconds - counted) / run.report.seconds);
}

// Whether a file is a binary STL: exactly as long as its facet count says.
bool IsBinaryStl(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char head[84];
    const bool whole = std::fread(head, 1, 84, f) == 84;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    const uint32_t count = uint32_t(head[80]) | uint32_t(head[81]) << 8 | uint32_t(head[82]) << 16 | uint32_t(head[83]) << 24;
    return whole && size == long(84 + 50 * uint64_t(count));
}

// A peer's command for a model, run with the shell; empty when not installed.
struct Peer {
    const char* name;
    std::string command;
};

bool Installed(const char* program)
{
    return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

std::vector<Peer> Peers(const std::string& work)
{
    std::vector<Peer> peers;
    const std::string ini = std::string(CORVANE_PEER_SETTINGS) + "/prusa.ini";
    if (Installed("CuraEngine")) {
        std::FILE* p = popen("dpkg -L cura 2>/dev/null | grep '/fdmprinter\\.def\\.json$' | head -1", "r");
        char definition[512] = "";
        if (p) {
            if (!std::fgets(definition, sizeof definition, p)) definition[0] = '\0';
            pclose(p);
        }
        std::string def = definition;
        while (!def.empty() && (def.back() == '\n' || def.back() == '\r')) def.pop_back();
        if (!def.empty()) {
            const char* keys =
                " -s machine_width=200 -s machine_depth=200 -s machine_height=200 -s machine_center_is_zero=false"
                " -s center_object=true -s machine_nozzle_size=0.5 -s material_diameter=3 -s layer_height=0.4"
                " -s layer_height_0=0.4 -s infill_sparse_thickness=0.4 -s line_width=0.7 -s wall_line_width=0.7"
                " -s wall_line_width_0=0.7 -s wall_line_width_x=0.7 -s infill_line_width=0.7 -s skin_line_width=0.7"
                " -s skirt_brim_line_width=0.7 -s initial_layer_line_width_factor=100 -s wall_line_count=1"
                " -s wall_thickness=0.7 -s top_layers=0 -s bottom_layers=0 -s initial_bottom_layers=0"
                " -s top_thickness=0 -s bottom_thickness=0 -s top_bottom_thickness=0 -s infill_pattern=lines"
                " -s infill_sparse_density=35 -s infill_line_distance=2 -s 'infill_angles=[45,135]'"
                " -s infill_overlap=0 -s infill_overlap_mm=0 -s infill_wipe_dist=0 -s fill_perimeter_gaps=nowhere"
                " -s fill_outline_gaps=false -s adhesion_type=none -s skirt_line_count=0 -s brim_line_count=0"
                " -s support_enable=false -s retraction_enable=false -s retraction_combing=off"
                " -s travel_avoid_other_parts=false -s cool_fan_enabled=false"
                " -e0 -s machine_nozzle_size=0.5 -s material_diameter=3";
            peers.push_back({"cura", "CuraEngine slice -j '" + def + "'" + keys + " -l MODEL -o '" + work + "/cura.gcode'"});
        }
    }
    if (Installed("prusa-slicer"))
        peers.push_back({"prusa", "prusa-slicer --loglevel 0 --export-gcode --load '" + ini + "' -o '" + work +
                                      "/prusa.gcode' MODEL"});
    return peers;
}

// The first CPU this process may run on.
int FirstCpu()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed)) return cpu;
    return 0;
}

// The median wall time of three runs of a shell command, 0 when it fails.
double TimeShell(const std::string& command)
{
    std::vector<double> times;
    for (int r = 0; r < kRuns; ++r) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system((command + " > /dev/null 2>&1").c_str()) != 0) return 0;
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool Bench(const std::string& path, const std::vector<Peer>& peers)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::printf("%-26s", name.c_str());
    double single = 0;
    uint64_t hash = 0;
    long peak = 0;
    uint64_t facets = 0;
    std::vector<std::pair<unsigned, Run>> medianRuns;
    for (unsigned threads : kThreadCounts) {
        std::vector<Run> runs;
        for (int r = 0; r < kRuns; ++r) {
            Run run = TimeChild(path, threads);
            if (!run.ok) {
                std::printf("  conversion failed at %u threads\n", threads);
                return false;
            }
            if (hash == 0) hash = run.report.hash;
            if (run.report.hash != hash) {
                std::printf("  GCode differs at %u threads\n", threads);
                return false;
            }
            peak = std::max(peak, run.peakKiB);
            facets = run.report.facets;
            runs.push_back(run);
        }
        std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
        const Run& median = runs[runs.size() / 2];
        if (threads == 1) single = median.seconds;
        if (threads == 1 || threads == 8) medianRuns.emplace_back(threads, median);
        std::printf(" %8.3f s %4.1fx", median.seconds, single / median.seconds);
    }
    std::printf(" %8.1f MB %6.0f B/facet %9llu facets  hash %016llx\n", double(peak) / 1024.0,
                facets ? double(peak) * 1024.0 / double(facets) : 0.0, static_cast<unsigned long long>(facets),
                static_cast<unsigned long long>(hash));
    for (const auto& [threads, run] : medianRuns) PrintShares(threads, run);
    if (IsBinaryStl(path)) {
        std::printf("  reading floor:");
        for (const auto& [threads, run] : medianRuns) {
            std::vector<double> times;
            for (int r = 0; r < kRuns; ++r) times.push_back(TimeChild(path, threads, true).seconds);
            std::sort(times.begin(), times.end());
            std::printf(" %u thread%s %.3f s (ours %.1fx)", threads, threads == 1 ? "" : "s", times[kRuns / 2],
                        run.seconds / times[kRuns / 2]);
        }
        std::printf("\n");
    }
    for (const Peer& peer : peers) {
        std::string command = peer.command;
        command.replace(command.find("MODEL"), 5, "'" + path + "'");
        const double oneCpu = TimeShell("taskset -c " + std::to_string(FirstCpu()) + " " + command);
        const double all = TimeShell(command);
        if (oneCpu <= 0 || all <= 0) {
            std::printf("  %s failed\n", peer.name);
            continue;
        }
        std::printf("  %-6s one CPU %7.3f s, ours at 1 thread %.3fx;  all CPUs %7.3f s, ours at 8 threads %.3fx\n",
                    peer.name, oneCpu, medianRuns.front().second.seconds / oneCpu, all,
                    medianRuns.back().second.seconds / all);
    }
    std::fflush(stdout);
    return true;
}

std::vector<std::string> SharedModels()
{
    std::vector<std::string> out;
    const std::string folder = CORVANE_SHARED_MODELS;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string file = entry->d_name;
            if (file.size() > 4 && file.compare(file.size() - 4, 4, ".stl") == 0) out.push_back(folder + "/" + file);
        }
        closedir(dir);
    } else {
        std::printf("%s is absent: only the generated mesh is measured\n", folder.c_str());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-mesh") == 0) {
        WriteGeneratedMesh(argv[2], kGeneratedRings, kGeneratedSegments);
        return 0;
    }
    std::vector<std::string> models;
    bool withPeers = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-peers") {
            withPeers = false;
            continue;
        }
        models.push_back(arg.find('/') == std::string::npos ? std::string(CORVANE_SHARED_MODELS) + "/" + arg : arg);
    }
    std::string generated;
    if (models.empty()) {
        models = SharedModels();
        char folder[] = "/tmp/threads_bench_XXXXXX";
        if (!mkdtemp(folder)) { std::perror("mkdtemp"); return 2; }
        generated = std::string(folder) + "/bumpy_sphere_1.4M.stl";
        WriteGeneratedMesh(generated, kGeneratedRings, kGeneratedSegments);
        models.push_back(generated);
    }
    std::printf("%-26s", "model");
    for (unsigned threads : kThreadCounts) std::printf(" %6u threads", threads);
    std::printf(" %11s\n", "peak memory");
    char peerFolder[] = "/tmp/threads_bench_peers_XXXXXX";
    std::vector<Peer> peers;
    if (withPeers && mkdtemp(peerFolder)) peers = Peers(peerFolder);
    bool ok = true;
    for (const std::string& model : models) ok = Bench(model, peers) && ok;
    if (withPeers) {
        std::system((std::string("rm -rf '") + peerFolder + "'").c_str());
    }
    if (!generated.empty()) {
        std::remove(generated.c_str());
        rmdir(generated.substr(0, generated.find_last_of('/')).c_str());
    }
    return ok ? 0 : 1;
}
