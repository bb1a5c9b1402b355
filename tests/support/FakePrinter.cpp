/*
 * Runs a FakeFirmware behind a pty on a thread of its own. Run hands arriving bytes to Receive, or
 * calls Step when none came, and sends the result through Reply. The port is closed only after
 * that reply is written.
 */
#include "FakePrinter.h"

#include <chrono>

namespace {
long long NowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

FakePrinter::FakePrinter(FakePrinterOptions options)
    : m_options(options), m_firmware(options), m_random(options.seed + 1)
{
    // Sent before the thread starts, so the two never use m_random at once.
    Reply(m_firmware.OnOpen());
    m_thread = std::thread([this] { Run(); });
}

FakePrinter::~FakePrinter()
{
    m_stop = true;
    // Run may first sit out a poll of up to 20 ms.
    m_thread.join();
}

void FakePrinter::Run()
{
    char buffer[4096];
    while (!m_stop && !m_closed) {
        pollfd p{m_pty.MasterFd(), POLLIN, 0};
        std::string reply;
        // Polls every 1 ms while a command waits for a planner slot, so finished moves are noticed
        // promptly.
        if (::poll(&p, 1, m_firmware.NextEventUs() >= 0 ? 1 : 20) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_pty.MasterFd(), buffer, sizeof buffer);
            if (n > 0)
                reply = m_firmware.Receive(buffer, static_cast<size_t>(n), NowUs());
        } else {
            reply = m_firmware.Step(NowUs());
        }
        Reply(reply);
        if (m_firmware.WantsClose())
            ClosePort();
    }
}

void FakePrinter::Reply(const std::string& text)
{
    if (text.empty() || m_closed)
        return;
    if (!m_options.splitReplies) {
        m_pty.Write(text);
        return;
    }
    size_t done = 0;
    while (done < text.size()) {
        const size_t piece = std::uniform_int_distribution<size_t>(1, text.size() - done)(m_random);
        m_pty.Write(text.substr(done, piece));
        done += piece;
        if (done < text.size())
            ::usleep(20);  // so the host's reads see the pieces apart
    }
}

void FakePrinter::ClosePort()
{
    // The exchange lets only the first caller close the descriptors.
    if (m_closed.exchange(true))
        return;
    m_pty.CloseMaster();
    m_pty.CloseSlave();
}
