// How the head-less conversion scales with the number of threads.
//
//   threads_bench [MODEL...]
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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "common/Diagnostics.h"
#include "common/ParallelFor.h"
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

// The child: one whole conversion with the given thread count. Writes the
// text's hash and facet count to fd.
[[noreturn]] void ConvertInChild(const std::string& path, unsigned threads, int fd)
{
    DiagCapture quiet;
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
    const uint64_t report[2] = {Fnv1a(text), facets};
    if (write(fd, report, sizeof report) != sizeof report) _exit(5);
    _exit(0);
}

struct Run {
    double seconds = 0;
    long peakKiB = 0;
    uint64_t hash = 0, facets = 0;
    bool ok = false;
};

Run TimeChild(const std::string& path, unsigned threads)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) { std::perror("pipe"); std::exit(2); }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        ConvertInChild(path, threads, pipeFds[1]);
    }
    close(pipeFds[1]);
    Run run;
    uint64_t report[2] = {0, 0};
    const bool got = read(pipeFds[0], report, sizeof report) == sizeof report;
    close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakKiB = usage.ru_maxrss;
    run.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.hash = report[0];
    run.facets = report[1];
    return run;
}

bool Bench(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    std::printf("%-26s", name.c_str());
    double single = 0;
    uint64_t hash = 0;
    long peak = 0;
    uint64_t facets = 0;
    for (unsigned threads : kThreadCounts) {
        std::vector<double> times;
        for (int r = 0; r < kRuns; ++r) {
            Run run = TimeChild(path, threads);
            if (!run.ok) {
                std::printf("  conversion failed at %u threads\n", threads);
                return false;
            }
            if (hash == 0) hash = run.hash;
            if (run.hash != hash) {
                std::printf("  GCode differs at %u threads\n", threads);
                return false;
            }
            times.push_back(run.seconds);
            peak = std::max(peak, run.peakKiB);
            facets = run.facets;
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        if (threads == 1) single = median;
        std::printf(" %8.3f s %4.1fx", median, single / median);
    }
    std::printf(" %8.1f MB %6.0f B/facet %9llu facets\n", double(peak) / 1024.0,
                facets ? double(peak) * 1024.0 / double(facets) : 0.0, static_cast<unsigned long long>(facets));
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
    bool ok = true;
    for (const std::string& model : models) ok = Bench(model) && ok;
    if (!generated.empty()) {
        std::remove(generated.c_str());
        rmdir(generated.substr(0, generated.find_last_of('/')).c_str());
    }
    return ok ? 0 : 1;
}
