#pragma once
// A pseudo-terminal pair made by the test itself: the program under test opens
// SlavePath() as its serial port, the test talks through the master side.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

class PtyPair {
public:
    PtyPair()
    {
        char name[128];
        if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        m_path = name;
        // Raw both ways: no echo, no CR/LF translation. The slave stays open here
        // so the master never reads a hang-up while the program has it closed.
        termios t{};
        tcgetattr(m_slave, &t);
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
    }
    ~PtyPair() { CloseMaster(); if (m_slave >= 0) ::close(m_slave); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& SlavePath() const { return m_path; }
    int MasterFd() const { return m_master; }

    void Write(const std::string& text)
    {
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(m_master, text.data() + done, text.size() - done);
            if (n <= 0)
                return;
            done += static_cast<size_t>(n);
        }
    }

    // The next line the program sent (without its line end), or "" with
    // timedOut set when none came in time. A line ends at CR or LF.
    std::string ReadLine(int timeoutMs, bool* timedOut = nullptr)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            const size_t end = m_pending.find_first_of("\r\n");
            if (end != std::string::npos) {
                std::string line = m_pending.substr(0, end);
                size_t next = end + 1;
                if (m_pending[end] == '\r' && next < m_pending.size() && m_pending[next] == '\n')
                    ++next;
                m_pending.erase(0, next);
                if (timedOut)
                    *timedOut = false;
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0 || !ReadSome(static_cast<int>(left))) {
                if (timedOut)
                    *timedOut = true;
                return "";
            }
        }
    }

    // Everything that arrives within the time, as it came.
    std::string ReadFor(int milliseconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            ReadSome(static_cast<int>(left > 0 ? left : 0));
            if (left <= 0)
                break;
        }
        std::string all;
        all.swap(m_pending);
        return all;
    }

    void CloseMaster()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    void CloseSlave()
    {
        if (m_slave >= 0)
            ::close(m_slave);
        m_slave = -1;
    }

private:
    bool ReadSome(int timeoutMs)
    {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
            return false;
        char buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_pending.append(buffer, static_cast<size_t>(n));
        return true;
    }

    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
    std::string m_pending;
};
