// Memory of a head-less print of a big GCode file: `corvane -t --print` of a
// generated file of the given size to a firmware on a pty that answers every
// line at once, its peak resident memory (from the kernel's accounting of the
// child) and its time, beside another Corvane program in the same run (an
// older build, to see what a change did). The goal: 1 GB prints within 100 MB.
//
//   bigfile_bench [megabytes=1024] [corvane=the built one] [baseline program]
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchPrinting.h"

namespace {

struct Outcome {
    int exitCode = -1;
    double seconds = 0;
    double peakMegabytes = 0;
    long linesAnswered = 0;
};

long MakeFile(const std::string& path, double megabytes)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    const double bytes = megabytes * 1024 * 1024;
    double written = 0;
    long lines = 0;
    char text[96];
    while (written < bytes) {
        const int n = std::snprintf(text, sizeof text, "G1 X%ld.%03ld Y%ld.%02ld E%ld.%ld F1800\n", lines % 200,
                                    lines % 1000, (lines * 7) % 200, lines % 100, lines / 10, lines % 10);
        std::fwrite(text, 1, static_cast<size_t>(n), f);
        written += n;
        ++lines;
    }
    std::fclose(f);
    return lines;
}

// Full speed for the memory test: no log file, a window that the instant
// firmware never fills.
std::string FastSettings(const std::string& corvane, const std::string& dir)
{
    const std::string path = dir + "/settings.xml";
    const std::string command = "'" + corvane + "' --write-settings '" + path + "' >/dev/null 2>&1 && sed -i " +
                                "-e 's/FileLogginEnabled=\"1\"/FileLogginEnabled=\"0\"/' " +
                                "-e 's/ReceivingBufferSize=\"4\"/ReceivingBufferSize=\"16\"/' " +
                                "-e 's/ReceivingBufferBytes=\"63\"/ReceivingBufferBytes=\"4096\"/' '" + path + "'";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "bigfile_bench: could not write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

Outcome PrintWith(const std::string& program, const std::string& file, const std::string& settings,
                  const std::string& dir)
{
    Pty pty;
    InstantFirmware firmware(pty.master, true);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execl(program.c_str(), program.c_str(), "-t", "-s", settings.c_str(), "--print", file.c_str(), "--port",
              pty.path.c_str(), "--speed", "115200", static_cast<char*>(nullptr));
        _exit(127);
    }
    Outcome o;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.peakMegabytes = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
    o.linesAnswered = firmware.Lines();
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    const double megabytes = argc > 1 ? std::atof(argv[1]) : 1024;
    auto absolute = [](const char* path) {
        char* full = realpath(path, nullptr);
        const std::string out = full ? full : path;
        std::free(full);
        return out;
    };
    const std::string corvane = absolute(argc > 2 ? argv[2] : CORVANE_BINARY);
    const std::string baseline = argc > 3 ? absolute(argv[3]) : "";
    char pattern[] = "/tmp/corvane-bigfile-XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = pattern;
    const std::string file = dir + "/big.gcode";
    const long lines = MakeFile(file, megabytes);
    const std::string settings = FastSettings(corvane, dir);
    std::printf("bigfile_bench: %.0f MB, %ld lines\n", megabytes, lines);
    std::printf("%-40s %6s %10s %12s %10s %12s\n", "program", "exit", "seconds", "lines/s", "peak MB", "peak / file");
    std::vector<std::string> programs{corvane};
    if (!baseline.empty())
        programs.push_back(baseline);
    for (const std::string& p : programs) {
        const Outcome o = PrintWith(p, file, settings, dir);
        std::printf("%-40s %6d %10.1f %12.0f %10.1f %12.2f\n", p.c_str(), o.exitCode, o.seconds, lines / o.seconds,
                    o.peakMegabytes, o.peakMegabytes / megabytes);
        std::fflush(stdout);
        std::remove((dir + "/Corvane.log").c_str());
    }
    std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
