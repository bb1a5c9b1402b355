// How long the program takes to start and stop: `corvane -h` (the usage text
// and exit) and a head-less conversion of the small sample model
// (data/sample_plate.stl), against another build
// of the program, runs taken in turn so a drift of the machine hits both.
//
//   startup_bench PROGRAM [BASELINE] [RUNS]
//       (BASELINE defaults to PROGRAM itself; RUNS to 200)
//
// Prints the median wall time of each and their ratio, e.g. a build with the
// window against one configured with -DCORVANE_WINDOW=OFF.
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>


extern char** environ;

namespace {

// Wall seconds of one run, its output thrown away; negative when it could not start.
double TimeRun(const std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

bool Compare(const char* what, const std::vector<std::string>& a, const std::vector<std::string>& b, int runs)
{
    std::vector<double> ta, tb;
    for (int i = 0; i < runs + 5; ++i) {  // the first five warm the caches
        const double x = TimeRun(a), y = TimeRun(b);
        if (x < 0 || y < 0) {
            std::fprintf(stderr, "cannot start %s\n", (x < 0 ? a : b)[0].c_str());
            return false;
        }
        if (i >= 5) ta.push_back(x), tb.push_back(y);
    }
    const double ma = Median(ta), mb = Median(tb);
    std::printf("%-16s %8.3f ms  baseline %8.3f ms  ratio %.3f\n", what, ma * 1e3, mb * 1e3, ma / mb);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM [BASELINE] [RUNS]\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string baseline = argc > 2 ? argv[2] : program;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 200;
    char folder[] = "/tmp/startup_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) return 1;
    const std::string model = CORVANE_SAMPLE_MODEL, out = std::string(folder) + "/sample.gcode";

    bool ok = Compare("-h", {program, "-h"}, {baseline, "-h"}, runs);
    ok = Compare("sample model", {program, "-t", "-i", model, "-o", out}, {baseline, "-t", "-i", model, "-o", out},
                 runs) && ok;
    std::remove(out.c_str());
    rmdir(folder);
    return ok ? 0 : 1;
}
