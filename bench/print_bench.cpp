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

#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "printer/WireLine.h"

namespace {

struct Pty {
    int master = -1, slave = -1;
    std::string path;
    Pty()
    {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
            std::perror("openpty");
            std::exit(1);
        }
        path = name;
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    ~Pty()
    {
        ::close(master);
        ::close(slave);
    }
};

// Counts lines arriving at the master side; answers each with "ok" when asked.
class InstantFirmware {
public:
    InstantFirmware(int fd, bool answer) : m_fd(fd), m_answer(answer), m_thread([this] { Run(); }) {}
    ~InstantFirmware()
    {
        m_stop = true;
        m_thread.join();
    }
    long Lines() const { return m_lines; }

private:
    void Run()
    {
        char buffer[8192];
        std::string replies;
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            replies.clear();
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] == '\n') {
                    ++m_lines;
                    if (m_answer)
                        replies += "ok\r\n";
                }
            if (!replies.empty() && ::write(m_fd, replies.data(), replies.size()) < 0)
                return;
        }
    }
    int m_fd;
    bool m_answer;
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_lines{0};
    std::thread m_thread;
};

std::vector<std::string> MakeProgram(int lines)
{
    std::vector<std::string> program;
    program.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        char text[96];
        std::snprintf(text, sizeof text, "G1 X%d.%03d Y%d.%02d E%d.%d F1800", i % 200, i % 1000, (i * 7) % 200,
                      i % 100, i / 10, i % 10);
        program.push_back(text);
    }
    return program;
}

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

double Print(const std::vector<std::string>& program, int window, bool logFile, RepRapSerial::Statistics& stats)
{
    Pty pty;
    InstantFirmware firmware(pty.master, true);
    PrinterSettings settings;
    settings.FileLogginEnabled = logFile;
    settings.ValidateConnection = false;
    settings.ReceivingBufferSize = window;
    settings.ReceivingBufferBytes = 1 << 20;  // the line window alone, as before
    ConsolePrinterUI ui(nullptr);
    TimerLoop timers;
    RepRapSerial serial(settings, ui, timers);
    serial.logFilePath = "/tmp/corvane_print_bench.log";
    serial.OpenConnection(pty.path, 115200);
    for (const std::string& line : program)
        serial.QueueLine(line);
    const auto start = std::chrono::steady_clock::now();
    serial.BeginPrint();
    timers.RunUntil([&] { return serial.Stats().printsFinished > 0; }, 600000);
    const double seconds = Seconds(start);
    stats = serial.Stats();
    serial.CloseConnection(false);
    std::remove(serial.logFilePath.c_str());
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
