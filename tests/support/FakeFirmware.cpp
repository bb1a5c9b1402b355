/*
 * Simulates a printer's firmware on a serial line, driven by a caller who passes in bytes and the
 * current time. Receive gathers whole lines, may damage them and puts them in a ring; Pump takes
 * bytes from there to build lines, which are validated, queued and later executed. Answers collect
 * in one string handed down through the calls, and DamageReplies works on it last. A command
 * waiting for a planner slot moves on only at the next Receive or Step, so the caller uses
 * NextEventUs to know when to come back. Parser and planner state belongs to the driving thread,
 * while m_lock guards the counts and the executed lists for readers on other threads.
 */
#include "FakeFirmware.h"

#include <chrono>
#include <cstdlib>

namespace {
// XOR of the bytes before the star, leading spaces included: "N0*" gives 78 ^ 48 = 126. The caller
// must have found a star first, since its position bounds the loop.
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

bool IsNumbered(const std::string& line)
{
    const size_t first = line.find_first_not_of(' ');
    return first != std::string::npos && line[first] == 'N';
}

// A line that takes a planner slot: a print line, or a bare G0/G1 (a jog).
bool IsMove(const std::string& line)
{
    // M110 only sets the line number, so it takes no slot even when it is numbered.
    if (line.find("M110") != std::string::npos)
        return false;
    if (IsNumbered(line))
        return true;
    const size_t first = line.find_first_not_of(' ');
    return first != std::string::npos && (line.compare(first, 3, "G1 ") == 0 || line.compare(first, 3, "G0 ") == 0);
}
}  // namespace

// The second generator gets a seed derived from the first (seed 1 gives 7920), so the same options
// repeat the same damage on both sides.
FakeFirmware::FakeFirmware(FakeFirmwareOptions options)
    : m_options(options), m_random(options.seed), m_replyRandom(options.seed * 7919u + 1u)
{
}

// Takes m_lock for the count, so it must be called without that lock held.
void FakeFirmware::DamageReplies(std::string& out)
{
    if (m_options.replyDamageRate <= 0)
        return;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos)
            end = out.size();  // a piece: its end is not a line end
        if (end > start && std::uniform_real_distribution<double>(0, 1)(m_replyRandom) < m_options.replyDamageRate) {
            // The range stops before the LF, but the CR of a Sprinter reply lies inside it and can
            // be hit.
            const size_t at = std::uniform_int_distribution<size_t>(start, end - 1)(m_replyRandom);
            out[at] = static_cast<char>(out[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(m_replyRandom)));
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_counts.damagedReplies;
        }
        start = end + 1;
    }
}

std::string FakeFirmware::OnOpen() const { return m_options.banner ? "start" + End() : ""; }

bool FakeFirmware::Dead() const
{
    // A negative limit means never, and 0 means dead from the start. The counter is read without
    // m_lock here, so this belongs to the thread that drives Receive and Step, the path that
    // changes it.
    return m_options.dieAfterLines >= 0 && m_executedPrintLines >= m_options.dieAfterLines;
}

bool FakeFirmware::Answering() const { return !m_options.silent && !Dead(); }

bool FakeFirmware::WantsClose() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_options.closeAfterLines >= 0 && m_executedPrintLines >= m_options.closeAfterLines;
}

std::string FakeFirmware::Receive(const char* bytes, size_t count, long long nowUs)
{
    std::string out;
    if (nowUs < m_options.bootUs || Dead())
        return out;  // still booting, or gone: the bytes are lost
    for (size_t i = 0; i < count; ++i) {
        m_incoming.push_back(bytes[i]);
        // An unfinished line stays in m_incoming for the next call. Without a line end it is
        // passed on once it reaches 4 * 96 = 384 bytes, so the buffer cannot grow without bound.
        if (bytes[i] != '\n' && m_incoming.size() < 4 * kMaxCommandSize)
            continue;
        // A whole line has arrived: the wire may have damaged one bit of it,
        // anywhere after its "N" but never its line end.
        size_t end = m_incoming.size();
        while (end > 0 && (m_incoming[end - 1] == '\n' || m_incoming[end - 1] == '\r'))
            --end;
        const size_t first = m_incoming.find_first_not_of(' ');
        // The test that end lies beyond first + 1 keeps the range drawn below from being empty, as
        // it would be for a lone "N".
        if (m_options.corruptRate > 0 && IsNumbered(m_incoming) && end > first + 1 &&
            std::uniform_real_distribution<double>(0, 1)(m_random) < m_options.corruptRate) {
            const size_t at = std::uniform_int_distribution<size_t>(first + 1, end - 1)(m_random);
            // The flip can create a character that matters to the parser: '9' (57) with bit 1
            // flipped is ';' (59) and opens a comment, and '8' becomes ':', which ends a Sprinter
            // line.
            m_incoming[at] = static_cast<char>(m_incoming[at] ^ (1 << std::uniform_int_distribution<int>(0, 6)(m_random)));
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_counts.corrupted;
        }
        for (char c : m_incoming)
            Feed(c, nowUs, out);
        m_incoming.clear();
    }
    Pump(nowUs, out);
    DamageReplies(out);
    return out;
}

std::string FakeFirmware::Step(long long nowUs)
{
    std::string out;
    Pump(nowUs, out);
    DamageReplies(out);
    return out;
}

long long FakeFirmware::NextEventUs() const
{
    // Only a firmware that waits for a planner slot has anything to do later.
    const bool waiting = !m_commands.empty() || !m_ring.empty();
    // Finish times never decrease from front to back, so the front one is the next to free a slot.
    return waiting && !m_planner.empty() ? m_planner.front() : -1;
}

void FakeFirmware::Feed(char c, long long nowUs, std::string& out)
{
    const size_t limit = m_options.receiveBufferBytes;
    if (limit && m_ring.size() >= limit)
        Pump(nowUs, out);  // the firmware's loop empties the ring unless it is blocked
    if (limit && m_ring.size() >= limit) {
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_counts.droppedBytes == 0 || m_ring.size() == limit)
            ++m_counts.overflows;
        ++m_counts.droppedBytes;
        return;
    }
    m_ring.push_back(c);
}

// Not a pure query: it first drops the moves finished by nowUs. A move that ends exactly at nowUs
// has already freed its slot.
bool FakeFirmware::PlannerFull(long long nowUs)
{
    while (!m_planner.empty() && m_planner.front() <= nowUs)
        m_planner.pop_front();
    return m_planner.size() >= m_options.plannerSlots;
}

void FakeFirmware::Pump(long long nowUs, std::string& out)
{
    // Like the firmware's main loop: the oldest command runs once the planner
    // has a slot, and while a move waits for one nothing is read; bytes move
    // from the ring into the command buffer only while it has room.
    PlannerFull(nowUs);  // forgets the moves that are done
    while (true) {
        bool progress = false;
        while (!m_commands.empty()) {
            const bool move = m_options.moveTimeUs > 0 && IsMove(m_commands.front());
            // Leaves the ring unread even if command slots are free. With 16 planner slots and 4
            // command slots, the 17th move waits at the front with up to three lines behind it,
            // and further bytes pile up in the ring.
            if (move && PlannerFull(nowUs))
                return;
            const std::string line = std::move(m_commands.front());
            m_commands.pop_front();
            Execute(line, nowUs, out);
            progress = true;
        }
        size_t taken = 0;
        // At least one slot is assumed, because with none no byte would ever leave the ring.
        while (m_commands.size() < std::max<size_t>(1, m_options.commandSlots) && taken < m_ring.size())
            ReadByte(m_ring[taken++], out);
        m_ring.erase(0, taken);
        // Freed command slots let more bytes in, and those may complete new commands, so the loop
        // ends only after a pass that did neither.
        if (!progress && taken == 0)
            return;
    }
}

bool FakeFirmware::ReadByte(char c, std::string& out)
{
    // With CR LF the LF ends a second, empty line. Inside a comment ':' is plain text and does not
    // end the line.
    if (c == '\r' || c == '\n' || (Sprinter() && c == ':' && !m_commentMode)) {
        LineEnded(out);
        return true;
    }
    if (m_commentMode) {
        m_skippedInLine = true;
        return false;
    }
    if (c == ';') {
        m_commentMode = true;
        return false;
    }
    // Characters past the limit are dropped, yet the line still runs on to its line end.
    if (m_line.size() < kMaxCommandSize)
        m_line.push_back(c);
    return false;
}

void FakeFirmware::LineEnded(std::string& out)
{
    std::string line;
    line.swap(m_line);
    // Both conditions are needed. If a rejected line ended in CR LF, its LF arrives with the
    // comment still open but nothing skipped, so it closes the comment and no line counts as
    // swallowed.
    const bool openedBefore = m_commentOpenAtStart && m_skippedInLine;
    m_skippedInLine = false;
    if (!Sprinter())
        m_commentMode = false;  // Teacup's comments end with their line
    if (Trim(line).empty()) {
        if (Sprinter()) {
            if (openedBefore) {
                // A line read while a comment was left open by a rejected
                // line: taken as an empty line, without any answer.
                std::lock_guard<std::mutex> lock(m_lock);
                ++m_counts.swallowed;
            }
            m_commentMode = false;
        } else if (Answering()) {
            out += "ok\n";  // Teacup answers an empty line
        }
        m_commentOpenAtStart = m_commentMode;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts.linesReceived;
    }
    // For Sprinter, a rejected line leaves m_commentMode as it was, and that is how an open
    // comment reaches into the next line.
    if (Validate(line, out)) {
        m_commentMode = false;
        m_commands.push_back(line);
    }
    m_commentOpenAtStart = m_commentMode;
}

void FakeFirmware::Reject(const std::string& error, const std::string& line, std::string& out)
{
    if (!Answering())
        return;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts.resendRequests;
    }
    const std::string next = std::to_string(m_lastLine + 1);
    if (!Sprinter()) {
        const size_t star = line.find('*');
        out += "rs N" + next +
               (error == "checksum" ? " Expected checksum " + std::to_string(Checksum(line, star))
                                    : " Expected line number " + next) +
               "\nok\n";
        return;
    }
    out += error + std::to_string(m_lastLine) + End() + "Resend:" + next + End();
    if (m_options.okAfterResend)
        out += "ok" + End();
}

bool FakeFirmware::Validate(const std::string& line, std::string& out)
{
    const size_t n = line.find('N');
    const size_t star = line.find('*');
    const bool m110 = line.find("M110") != std::string::npos;
    const long number = n == std::string::npos ? 0 : std::strtol(line.c_str() + n + 1, nullptr, 10);
    if (!Sprinter()) {
        // Teacup checks a checksum only if there is one, with or without a line number.
        if (star != std::string::npos && Checksum(line, star) != std::atoi(line.c_str() + star + 1)) {
            Reject("checksum", line, out);
            return false;
        }
        if (n != std::string::npos && m_options.checkLineNumbers && m_lastKnown && !m110 && number < m_lastLine + 1) {
            Reject("number", line, out);
            return false;
        }
        if (n != std::string::npos) {
            m_lastLine = number;
            m_lastKnown = true;
        }
        return true;
    }
    if (n == std::string::npos) {
        if (star == std::string::npos)
            return true;
        if (Answering())
            out += "Error: No Line Number with checksum, Last Line:" + std::to_string(m_lastLine) + End();
        return false;
    }
    // Sprinter wants the exact successor. This comes before the checksum test, so a line whose
    // number was damaged draws the line number error rather than the mismatch.
    if (m_lastKnown && number != m_lastLine + 1 && !m110) {
        Reject("Serial Error: Line Number is not Last Line Number+1, Last Line:", line, out);
        return false;
    }
    if (star == std::string::npos) {
        Reject("Error: No Checksum with line number, Last Line:", line, out);
        return false;
    }
    if (Checksum(line, star) != static_cast<int>(std::strtod(line.c_str() + star + 1, nullptr))) {
        Reject("Error: checksum mismatch, Last Line:", line, out);
        return false;
    }
    // Reached only when all checks have passed. M110 skips the sequence check and sets the count
    // here: "N-1 M110" with a valid checksum makes 0 the next expected number.
    m_lastLine = number;
    m_lastKnown = true;
    return true;
}

void FakeFirmware::Execute(const std::string& line, long long nowUs, std::string& out)
{
    if (Dead())
        return;
    // Read before the counter goes up, so the line that reaches dieAfterLines still gets its
    // answer. With a limit of 3 the third line is answered and a fourth is not executed.
    const bool answering = Answering();
    const size_t n = line.find('N');
    const bool numbered = n != std::string::npos;
    std::string command;
    long number = 0;
    if (numbered) {
        char* after = nullptr;
        number = std::strtol(line.c_str() + n + 1, &after, 10);
        const size_t textStart = static_cast<size_t>(after - line.c_str());
        const size_t star = line.find('*');
        // The text between the number and the star: "N3 G1 X5*99" yields number 3 and command "G1
        // X5".
        command = Trim(line.substr(textStart, (star == std::string::npos ? line.size() : star) - textStart));
    } else {
        command = Trim(line);
    }
    // A numbered M110 is neither a print line nor a raw command, so it appears in neither list.
    const bool printLine = numbered && command.compare(0, 4, "M110") != 0;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (printLine) {
            m_executed.emplace_back(number, command);
            ++m_executedPrintLines;
        } else if (!numbered) {
            m_raw.push_back(command);
        }
    }
    m_changed.notify_all();
    if (IsMove(line) && m_options.moveTimeUs > 0)
        m_planner.push_back(std::max(nowUs, m_planner.empty() ? nowUs : m_planner.back()) + m_options.moveTimeUs);
    // A silent firmware has still recorded the command and planned its move by this point.
    if (!answering)
        return;
    const std::string end = End();
    if (command.compare(0, 4, "M105") == 0) {
        out += Sprinter() ? "ok T:22 @:0 B:0" + end : "T:22.0/0.0 B:22.0/0.0\nok\n";
    } else if (command.compare(0, 4, "M115") == 0) {
        out += Sprinter() ? "FIRMWARE_NAME: Sprinter Experimental PROTOCOL_VERSION:1.0 MACHINE_TYPE:Mendel "
                            "EXTRUDER_COUNT:1\r\n00000000-0000-0000-0000-000000000000\r\nok\r\n"
                          : "FIRMWARE_NAME:Teacup FIRMWARE_URL:http://github.com/traumflug/Teacup_Firmware/ "
                            "PROTOCOL_VERSION:1.0 MACHINE_TYPE:Mendel EXTRUDER_COUNT:1 TEMP_SENSOR_COUNT:2 "
                            "HEATER_COUNT:2\ncap:AUTOREPORT_TEMP:1\nok\n";
    } else if (command.compare(0, 4, "M109") == 0) {
        // The reports and the final "ok" go out in one reply, with no time passing between them:
        // the default of 3 gives T:160, T:161 and T:162.
        for (int i = 0; i < m_options.heatReports; ++i)
            out += "T:" + std::to_string(160 + i) + end;
        out += "ok" + end;
    } else if (!Sprinter() && command.compare(0, 4, "M111") == 0) {
        out += "E: Bad M-code 111\nok\n";
    } else if (Sprinter() && !command.empty() && command[0] == 'Q') {
        out += "Unknown command:" + end + command + end + "ok" + end;
    } else if (printLine && m_options.dropOkRate > 0 &&
               std::uniform_real_distribution<double>(0, 1)(m_random) < m_options.dropOkRate) {
        // Only the answer is lost, as the line is already in m_executed. A host that sends it
        // again can thus get it executed twice.
        std::lock_guard<std::mutex> lock(m_lock);
        ++m_counts.droppedOks;
    } else {
        out += "ok" + end;
    }
}

FakeFirmware::Counts FakeFirmware::GetCounts() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_counts;
}

std::vector<std::pair<long, std::string>> FakeFirmware::Executed() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_executed;
}

std::vector<std::string> FakeFirmware::RawCommands() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_raw;
}

bool FakeFirmware::WaitForExecuted(size_t count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The wait releases m_lock, so Execute can add lines meanwhile. The result is false if the
    // count was not reached in time, and raw commands do not count.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_executed.size() >= count; });
}

bool FakeFirmware::ExecutedExactlyOnce(size_t count) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_executed.size() != count)
        return false;
    // With the size already equal, matching each number to its index rules out gaps, repeats and
    // swaps: 0, 1, 1 fails at index 2.
    for (size_t i = 0; i < count; ++i)
        if (m_executed[i].first != static_cast<long>(i))
            return false;
    return true;
}
