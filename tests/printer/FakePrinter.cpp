/*
 * Plays a printer's firmware behind a pty so that host code can be tested against it. One worker
 * thread puts arriving bytes into the receive buffer, cuts them into lines for the command queue
 * and runs a line once the planner has a slot; the line's number and checksum decide between
 * acceptance and a resend request. Buffers, planner and last line number belong to that thread;
 * the records, counters and closed flag that tests read are guarded by m_lock.
 */
#include "FakePrinter.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {
long long NowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// XOR of the characters before the star, a leading space included: " N0 G21 " gives 26, while the
// same text without its first space gives 58. The cast keeps bytes above 127 from turning the sum
// negative.
int Checksum(const std::string& line, size_t star)
{
    int sum = 0;
    for (size_t i = 0; i < star; ++i)
        sum ^= static_cast<unsigned char>(line[i]);
    return sum;
}

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}
}  // namespace

FakePrinter::FakePrinter(FakePrinterOptions options) : m_options(options), m_random(options.seed)
{
    if (m_options.banner)
        Reply("start" + End());
    // The thread starts last, in the body: by now the members it uses are built, m_lock and the
    // queues included, and the banner has gone out ahead of any other reply.
    m_thread = std::thread([this] { Run(); });
}

FakePrinter::~FakePrinter()
{
    m_stop = true;
    m_thread.join();
}

std::string FakePrinter::End() const
{
    return m_options.style == FakePrinterOptions::Style::Sprinter ? "\r\n" : "\n";
}

void FakePrinter::Run()
{
    char buffer[4096];
    while (!m_stop) {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_closed)
                return;
        }
        // Planner slots come free by time, which does not wake poll; with work waiting, the short
        // timeout lets ProcessLines try again after about 1 ms.
        int timeoutMs = 20;
        if (!m_planner.empty() || !m_commands.empty())
            timeoutMs = 1;
        pollfd p{m_pty.MasterFd(), POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN)) {
            const ssize_t n = ::read(m_pty.MasterFd(), buffer, sizeof buffer);
            if (n > 0)
                Take(buffer, static_cast<size_t>(n));
        }
        ProcessLines();
    }
}

void FakePrinter::Take(const char* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // The firmware's loop empties the buffer while bytes arrive; they are
        // lost only when it is full and the command buffer has no room either.
        if (m_options.receiveBufferBytes && m_ring.size() - m_ringStart >= m_options.receiveBufferBytes)
            DrainReceiveBuffer();
        // Still full after draining, so this byte is lost. A run of lost bytes is one overflow:
        // ten in a row add 10 to droppedBytes and 1 to overflows, and the next byte stored ends
        // the run.
        if (m_options.receiveBufferBytes && m_ring.size() - m_ringStart >= m_options.receiveBufferBytes) {
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_counts.droppedBytes;
            if (!m_overflowing)
                ++m_counts.overflows;
            m_overflowing = true;
            continue;
        }
        m_overflowing = false;
        m_ring.push_back(bytes[i]);
    }
}

bool FakePrinter::PlannerFull()
{
    const long long now = NowUs();
    while (!m_planner.empty() && m_planner.front() <= now)
        m_planner.pop_front();
    return m_planner.size() >= m_options.plannerSlots;
}

void FakePrinter::ProcessLines()
{
    // Like the firmware's main loop: the oldest command runs once the planner
    // has a slot; bytes move from the receive buffer into the command buffer
    // only while it has room, so a busy printer lets the receive buffer fill.
    bool progress = true;
    while (progress) {
        progress = false;
        while (!m_commands.empty() && !PlannerFull()) {
            const std::string line = std::move(m_commands.front());
            m_commands.pop_front();
            HandleLine(line);
            progress = true;
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_closed)
                return;
        }
        // The drain stands first so that || cannot skip it after a command ran; a pass in which
        // nothing ran and no byte moved ends the loop.
        progress = DrainReceiveBuffer() || progress;
    }
}

bool FakePrinter::DrainReceiveBuffer()
{
    bool moved = false;
    // The command queue is tested before each byte, so a full queue leaves the rest in m_ring,
    // where it counts against receiveBufferBytes. Bytes past kMaxCommandSize are taken and
    // discarded up to the line end.
    while (m_commands.size() < m_options.commandSlots && m_ringStart < m_ring.size()) {
        const char c = m_ring[m_ringStart++];
        moved = true;
        if (c == '\r' || c == '\n') {
            if (!m_line.empty())  // an empty line, or the LF of a CR LF: no reply
                m_commands.push_back(std::move(m_line));
            m_line.clear();
        } else if (m_line.size() < kMaxCommandSize) {
            m_line.push_back(c);
        }
    }
    if (m_ringStart == m_ring.size()) {
        m_ring.clear();
        m_ringStart = 0;
    }
    return moved;
}

bool FakePrinter::HandleLine(std::string line)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts.linesReceived;
        m_received.push_back(line);
    }
    m_changed.notify_all();
    if (m_options.silent)
        return true;

    const size_t first = line.find_first_not_of(' ');
    const bool numbered = first != std::string::npos && line[first] == 'N';
    if (numbered && m_options.corruptRate > 0 &&
        std::uniform_real_distribution<double>(0, 1)(m_random) < m_options.corruptRate &&
        line.size() > first + 1) {
        // One flipped bit somewhere after the "N": the checksum no longer fits.
        const size_t at = std::uniform_int_distribution<size_t>(first + 1, line.size() - 1)(m_random);
        line[at] = static_cast<char>(line[at] ^ 0x01);
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts.corrupted;
    }

    const size_t star = line.find('*');
    if (!numbered) {
        if (star != std::string::npos) {
            Reply("Error: No Line Number with checksum, Last Line:" + std::to_string(m_lastLine) + End());
            return true;
        }
        Accept(0, Trim(line), false);
        return true;
    }
    char* after = nullptr;
    // strtol leaves "after" behind the digits: in " N0 G21 *26" the number is 0 and the command is
    // what lies between there and the star, trimmed to "G21".
    const long number = std::strtol(line.c_str() + first + 1, &after, 10);
    if (star == std::string::npos) {
        Reject("Error: No Checksum with line number, Last Line:", line);
        return true;
    }
    if (Checksum(line, star) != std::atoi(line.c_str() + star + 1)) {
        Reject("Error: checksum mismatch, Last Line:", line);
        return true;
    }
    const size_t textStart = static_cast<size_t>(after - line.c_str());
    const std::string command = Trim(line.substr(textStart, star - textStart));
    // M110 sets the count without a sequence check: after a valid "N5 M110" the next line must be
    // 6. It is answered but not recorded as executed.
    if (command.compare(0, 4, "M110") == 0) {
        m_lastLine = number;
        m_lastKnown = true;
        Reply("ok" + End());
        return true;
    }
    // Until a first number is known, any is taken. Later a repeated line is refused just like a
    // skipped one.
    if (m_lastKnown && number != m_lastLine + 1) {
        Reject("Serial Error: Line Number is not Last Line Number+1, Last Line:", line);
        return true;
    }
    m_lastLine = number;
    m_lastKnown = true;
    Accept(number, command, true);
    return true;
}

// Leaves m_lastLine alone, so the request names the line after the last good one: with 4 accepted,
// a 7 brings "Resend:5" or "rs N5".
void FakePrinter::Reject(const std::string& error, const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts.resendRequests;
    }
    const std::string next = std::to_string(m_lastLine + 1);
    if (m_options.style == FakePrinterOptions::Style::Teacup) {
        const size_t star = line.find('*');
        const bool checksum = error.find("checksum") != std::string::npos;
        Reply("rs N" + next +
              (checksum ? " Expected checksum " + std::to_string(Checksum(line, star == std::string::npos ? line.size() : star))
                        : " Expected line number " + next) +
              End() + "ok" + End());
        return;
    }
    std::string reply = error + std::to_string(m_lastLine) + End() + "Resend:" + next + End();
    if (m_options.okAfterResend)
        reply += "ok" + End();
    Reply(reply);
}

void FakePrinter::Accept(long number, const std::string& command, bool printLine)
{
    if (m_options.moveTimeUs > 0) {
        // A move begins when the one before it ends, or now if that is already past: with the last
        // finish at 5000, now 4200 and 1000 per move, it ends at 6000.
        const long long start = m_planner.empty() ? NowUs() : std::max(NowUs(), m_planner.back());
        m_planner.push_back(start + m_options.moveTimeUs);
    }
    bool close = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (printLine) {
            m_executed.emplace_back(number, command);
            ++m_executedPrintLines;
            // Only noted here, since ClosePort takes m_lock itself and the mutex is not recursive.
            // The line that closes the port is recorded as executed but gets no "ok".
            close = m_options.closeAfterLines >= 0 && m_executedPrintLines >= m_options.closeAfterLines;
        } else {
            m_raw.push_back(command);
        }
    }
    m_changed.notify_all();
    if (close) {
        ClosePort();
        return;
    }
    const bool sprinter = m_options.style == FakePrinterOptions::Style::Sprinter;
    if (command == "M105") {
        Reply(sprinter ? "ok T:22 @:0 B:0" + End() : "T:22.0/0.0 B:22.0/0.0" + End() + "ok" + End());
        return;
    }
    if (command.compare(0, 4, "M109") == 0) {
        std::string reply;
        for (int i = 0; i < m_options.heatReports; ++i)
            reply += "T:" + std::to_string(160 + i) + End();
        Reply(reply + "ok" + End());
        return;
    }
    // M105 and M109 have returned above, so their answers are never dropped. The line counts as
    // executed and m_lastLine has moved on, so if the host sends it again it is refused as out of
    // sequence.
    if (printLine && m_options.dropOkRate > 0 &&
        std::uniform_real_distribution<double>(0, 1)(m_random) < m_options.dropOkRate) {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts.droppedOks;
        return;
    }
    Reply("ok" + End());
}

void FakePrinter::Reply(const std::string& text)
{
    if (m_options.replyDelayUs > 0)
        ::usleep(static_cast<useconds_t>(m_options.replyDelayUs));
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
    // Tests and the worker may both close the port; m_closed makes a second call do nothing.
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_closed)
        return;
    m_closed = true;
    m_pty.CloseMaster();
    m_pty.CloseSlave();
}

FakePrinter::Counts FakePrinter::GetCounts() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_counts;
}

std::vector<std::pair<long, std::string>> FakePrinter::Executed() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_executed;
}

std::vector<std::string> FakePrinter::RawCommands() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_raw;
}

std::vector<std::string> FakePrinter::Received() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_received;
}

// True at once if enough print lines are already recorded, false when the time runs out first. Raw
// commands do not count, nor do rejected lines.
bool FakePrinter::WaitForExecuted(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_executed.size() >= count; });
}

bool FakePrinter::WaitForReceived(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_received.size() >= count; });
}
