// Streaming speed of the printer connection over a pty against a firmware that
// answers every line at once, next to raw writes of the same lines over the same
// kind of pty (no protocol, no flow control) measured in the same run.
//   print_bench [lines=100000] [window=4]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "BenchPrinting.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "printer/WireLine.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double RawWrites(const std::vector<std::string>& program)
{
    Pty pty;
    InstantFirmware reader(pty.master, false);
    const int fd = ::open(pty.path.c_str(), O_RDWR | O_NOCTTY);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < program.size(); ++i) {
        const std::string wire = MakeNumberedLine(program[i], static_cast<int>(i), 1, 1) + "\n";
        if (::write(fd, wire.data(), wire.size()) < 0)
            break;
    }
    while (reader.Lines() < static_cast<long>(program.size()))
        std::this_thread::yield();
    const double seconds = Seconds(start);
    ::close(fd);
    return program.size() / seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int window = argc > 2 ? std::atoi(argv[2]) : 4;
    const std::vector<std::string> program = MakeProgram(lines);

    const double raw = RawWrites(program);
    RepRapSerial::Statistics plain, logged;
    const double host = Print(program, window, false, plain);
    const double hostLogged = Print(program, window, true, logged);

    std::printf("%d lines, window %d, over a pty to a firmware that answers at once\n", lines, window);
    std::printf("  raw writes, no protocol (baseline): %10.0f lines/s\n", raw);
    std::printf("  printer connection:                 %10.0f lines/s  (%.2f of baseline)\n", host, host / raw);
    std::printf("  printer connection with log file:   %10.0f lines/s  (%.2f of baseline)\n", hostLogged,
                hostLogged / raw);
    std::printf("  lines on the wire %ld and %ld for %d (no faults, so no resends), most in flight %d\n",
                plain.numberedLinesSent, logged.numberedLinesSent, lines, plain.maxInFlight);
    return 0;
}
