/*
 * Measures the host side of printing without a real printer. Print opens a pseudo-terminal pair,
 * gives the master end to a firmware thread and lets RepRapSerial open the slave end by its path
 * like a serial port. The timer loop then runs on the calling thread until a print has finished,
 * while the firmware thread sends an "ok" for each newline it reads.
 */
#pragma once
// A pty whose master side plays a firmware that answers every line at once,
// a print program of numbered moves, and a head-less print of it, for the
// printing benchmarks.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

#include "printer/PrinterSettings.h"
#include "printer/PrinterTimers.h"
#include "printer/PrinterUI.h"
#include "printer/RepRapSerial.h"
#include "process/ProcessController.h"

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
        // Raw mode also switches echo off; with echo on, each "ok" written to the master would
        // come back to it and be counted as a line.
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
            // The 10 ms limit lets the loop see m_stop on a silent line, so the destructor's join
            // does not hang.
            if (::poll(&p, 1, 10) <= 0)
                continue;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            replies.clear();
            for (ssize_t i = 0; i < n; ++i)
                if (buffer[i] == '\n') {
                    // Counting newlines, not reads, keeps a line split over two reads at one count
                    // and one "ok".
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
    // Declared last because members are built in this order: the thread starts at once and uses
    // all those above.
    std::thread m_thread;
};

inline std::vector<std::string> MakeProgram(int lines)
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


// Lines per second of a head-less print to the instant firmware.
inline double Print(const std::vector<std::string>& program, int window, bool logFile, RepRapSerial::Statistics& stats)
{
    Pty pty;
    // Declared after pty, so it is destroyed first and its thread has ended before the descriptors
    // close.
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
    // The clock starts after connecting and queueing, so neither counts towards the rate.
    const auto start = std::chrono::steady_clock::now();
    serial.BeginPrint();
    timers.RunUntil([&] { return serial.Stats().printsFinished > 0; }, 600000);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stats = serial.Stats();
    serial.CloseConnection(false);
    std::remove(serial.logFilePath.c_str());
    return program.size() / seconds;
}
