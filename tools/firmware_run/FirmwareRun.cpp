/*
 * Runs a host program against a simulated printer firmware with a relay in between, and gathers
 * what each side logged. The processes start in a fixed order, simulator, relay, host, because
 * each later one is given the port link of the one before. The simulator and the relay count as
 * started once they print a first line on stdout, and each sends its stderr to a file that
 * supplies the reason when that line does not come. One loop then reads the host's pipes, watches
 * the executed log for the line that triggers a kill, and enforces the deadline. The log files are
 * parsed only after the processes are stopped.
 */
#include "FirmwareRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

double MonotonicMs()
{
    // 12 s and 345000000 ns give 12345.0. The value has no relation to the time of day, so it is
    // only good for differences and for comparison with other stamps of this clock.
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

const char* FirmwareName(Firmware firmware)
{
    return firmware == Firmware::Sprinter ? "Sprinter" : "Teacup";
}

namespace {

bool IsExecutable(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened reads as "", so a run that left no log gives an empty list and
    // not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The defaults mean "not started": callers test pid > 0 and the descriptors >= 0 before using
// them.
struct Child {
    pid_t pid = -1;
    int out = -1;  // read ends of its stdout and stderr, when piped
    int err = -1;
};

// Starts argv in dir. Its stdout goes to a pipe; its stderr to a pipe, or to
// errFile when one is named. The child gets SIGTERM should this process die, so
// no simulator outlives a crashed test.
Child Spawn(const std::vector<std::string>& argv, const std::string& dir, const std::string& errFile)
{
    // err starts at -1 so that the closes below can tell whether a stderr pipe was made at all.
    int out[2], err[2] = {-1, -1};
    if (::pipe(out) != 0)
        return {};
    if (errFile.empty() && ::pipe(err) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A failure in the child cannot be returned to the caller. It shows as exit code 126 here
        // or 127 when the exec fails, and as an end of file on the pipes.
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        ::dup2(out[1], 1);
        if (errFile.empty()) {
            ::dup2(err[1], 2);
        } else {
            // Opened after the chdir, so a relative errFile would land in dir and not in the
            // caller's folder.
            const int fd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0)
                ::dup2(fd, 2);
        }
        // Nothing else of ours: a pty end held open here would keep its
        // other side from ever seeing a hang-up.
        if (::close_range(3, ~0u, 0) != 0)
            for (int fd = 3; fd < 4096; ++fd)
                ::close(fd);
        ::setsid();  // its own group: a signal to the test runner's group does not reach it
        // The pointers borrow the strings of argv, which live in the child's copy of memory until
        // the exec replaces it. execvp needs the null at the end.
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent has to drop its write ends, or its reads would never see the end of file when the
    // child exits.
    if (err[1] >= 0)
        ::close(err[1]);
    if (pid < 0) {
        ::close(out[0]);
        if (err[0] >= 0)
            ::close(err[0]);
        return {};
    }
    return {pid, out[0], err[0]};
}

// The first line of fd within the time ("" when none came).
std::string ReadFirstLine(int fd, int timeoutMs)
{
    std::string line;
    // One deadline covers the whole line: with 10000 ms allowed, a first piece after 4000 ms
    // leaves 6000 ms for the rest.
    const double deadline = MonotonicMs() + timeoutMs;
    while (line.find('\n') == std::string::npos) {
        const double left = deadline - MonotonicMs();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return "";
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // End of file before a newline means the program ended without reporting. A partial line
        // is dropped, so "" is the one sign of failure.
        if (n <= 0)
            return "";
        line.append(buffer, static_cast<size_t>(n));
    }
    // Bytes read past the first newline are lost here, which suits callers that close the pipe
    // straight afterwards.
    return line.substr(0, line.find('\n'));
}

}  // namespace

void StopProcess(int pid)
{
    // kill() takes 0 as the caller's own process group and -1 as every process it may signal. The
    // guard also lets callers pass the -1 of a failed Spawn.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {  // up to 2 s, then for sure
        // waitpid both tests and reaps. It works only for a child not yet reaped, so a pid that
        // was already waited for must not be passed in.
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

int StartRelay(const std::string& relayProgram, const std::string& firmwarePort, const std::string& hostLink,
               double damageFraction, uint64_t seed, const std::string& wireLog, std::string& error, long baud,
               double replyDamageFraction)
{
    char fraction[32], replyFraction[32], seedText[32];
    // Six decimals reach the relay: 0.05 becomes "0.050000", and a fraction under 0.0000005
    // becomes zero.
    std::snprintf(fraction, sizeof fraction, "%.6f", damageFraction);
    std::snprintf(replyFraction, sizeof replyFraction, "%.6f", replyDamageFraction);
    std::snprintf(seedText, sizeof seedText, "%llu", static_cast<unsigned long long>(seed));
    const std::string errFile = wireLog + ".err";
    // The relay runs in "/", so the paths given to it should be absolute.
    Child relay = Spawn({relayProgram, firmwarePort, hostLink, "--fraction", fraction, "--reply-fraction",
                         replyFraction, "--seed", seedText, "--log", wireLog, "--baud", std::to_string(baud)},
                        "/", errFile);
    // The printed text only has to be non-empty; the PID returned below is the one from the fork.
    const std::string pid = relay.pid > 0 ? ReadFirstLine(relay.out, 10000) : "";
    if (relay.out >= 0)
        ::close(relay.out);
    if (pid.empty()) {
        error = "the relay did not start: " + ReadFile(errFile);
        StopProcess(relay.pid);
        return -1;
    }
    return relay.pid;
}

namespace {

// Splits what a pipe delivered into time-stamped lines.
class LineCollector {
public:
    explicit LineCollector(std::vector<TimedLine>& into) : m_into(into) {}
    void Add(const char* bytes, size_t count)
    {
        // A line is stamped when its newline arrives, not at its first byte. "ok\nT:2" followed by
        // "0\n" gives "ok" at once and "T:20" with the second piece.
        m_text.append(bytes, count);
        size_t end;
        while ((end = m_text.find('\n')) != std::string::npos) {
            m_into.push_back({MonotonicMs(), m_text.substr(0, end)});
            m_text.erase(0, end + 1);
        }
    }
    void Finish()
    {
        // Output that ended without a newline still becomes a line, stamped now.
        if (!m_text.empty())
            m_into.push_back({MonotonicMs(), m_text});
        m_text.clear();
    }

private:
    // Not owned: the vector must outlive the collector.
    std::vector<TimedLine>& m_into;
    std::string m_text;
};

// "EXEC 42  N42 G1 X1 *20": kind, number or "-", one space, the text.
bool ParseExecLine(const std::string& line, ExecEntry& entry)
{
    // In the example above a is 4 and b is 7, so the number is "42" and the text " N42 G1 X1 *20",
    // which keeps the second space.
    const size_t a = line.find(' ');
    if (a == std::string::npos)
        return false;
    const std::string kind = line.substr(0, a);
    if (kind != "EXEC" && kind != "REJECT")
        return false;
    const size_t b = line.find(' ', a + 1);
    const std::string number = line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    entry.executed = kind == "EXEC";
    // Cleared first, so an entry that is used again cannot keep an earlier line's number.
    entry.number.reset();
    if (number != "-") {
        char* end = nullptr;
        const long n = std::strtol(number.c_str(), &end, 10);
        if (end != number.c_str())
            entry.number = n;
    }
    entry.text = b == std::string::npos ? "" : line.substr(b + 1);
    return true;
}

// "H 12.345 7 text", "D 12.345 7 3 5 text", "P 12.345 text", "F 12.345 text", "X 12.345 firmware gone".
bool ParseWireLine(const std::string& line, WireEvent& event)
{
    if (line.size() < 3 || line[1] != ' ')
        return false;
    event.kind = line[0];
    const size_t timeEnd = line.find(' ', 2);
    event.ms = std::strtod(line.c_str() + 2, nullptr);
    int skip = 0;  // fields between the time and the text
    if (event.kind == 'H' || event.kind == 'L')
        skip = 1;
    else if (event.kind == 'D' || event.kind == 'R')
        skip = 3;
    // For "D 12.345 7 3 5 text" the scan starts at 9, and three skips move it to 15, where "text"
    // begins. A line with too few fields ends up with an empty text.
    size_t at = timeEnd == std::string::npos ? line.size() : timeEnd + 1;
    for (int i = 0; i < skip && at < line.size(); ++i) {
        const size_t next = line.find(' ', at);
        at = next == std::string::npos ? line.size() : next + 1;
    }
    event.text = at < line.size() ? line.substr(at) : "";
    return true;
}

std::string LastLine(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    // For "a\nb\n" end is 3 and the newline found is at 1, so the result is "b".
    const size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

// Whether the log's new part holds an EXEC of line `line` or later.
class ExecWatcher {
public:
    ExecWatcher(std::string path, long line) : m_path(std::move(path)), m_line(line) {}
    bool Reached()
    {
        // Opened anew on each call and read from m_offset, so only appended bytes are parsed. A
        // log that does not exist yet adds nothing.
        std::ifstream in(m_path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(m_offset));
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        m_pending += chunk;
        m_offset += chunk.size();
        size_t end;
        while ((end = m_pending.find('\n')) != std::string::npos) {
            ExecEntry e;
            // The comparison is >= so that the watch still fires if the exact number never
            // appears. Rejected and unnumbered lines do not count.
            if (ParseExecLine(m_pending.substr(0, end), e) && e.executed && e.number && *e.number >= m_line)
                return true;
            m_pending.erase(0, end + 1);
        }
        return false;
    }

private:
    std::string m_path;
    long m_line;
    size_t m_offset = 0;
    std::string m_pending;
};

}  // namespace

bool SimulatorTools::Present(std::string* whyNot) const
{
    // Stops at the first missing program, so whyNot names just that one.
    for (const std::string& p : {simulatorDir + "/start-sprinter", simulatorDir + "/start-teacup", relayProgram}) {
        if (!IsExecutable(p)) {
            if (whyNot)
                *whyNot = p + " is missing";
            return false;
        }
    }
    return true;
}

RunRecord RunOnSimulator(const SimulatorTools& tools, const RunOptions& options, const std::string& workDir)
{
    RunRecord record;
    const std::string fwLink = workDir + "/firmware.tty";
    const std::string hostLink = workDir + "/host.tty";
    // ReadRunLogs looks for the log files under these same names, so a change here must be made
    // there too.
    const std::string execLog = workDir + "/executed.log";
    const std::string wireLog = workDir + "/wire.log";
    const std::string fwErr = workDir + "/firmware.err";

    std::vector<std::string> fwArgs;
    if (options.firmware == Firmware::Sprinter)
        fwArgs = {tools.simulatorDir + "/start-sprinter", fwLink, execLog, "--speed-factor",
                  std::to_string(options.sprinterSpeedFactor)};
    else
        fwArgs = {tools.simulatorDir + "/start-teacup", fwLink, execLog};
    Child firmware = Spawn(fwArgs, workDir, fwErr);
    const std::string fwPid = firmware.pid > 0 ? ReadFirstLine(firmware.out, 20000) : "";
    if (firmware.out >= 0)
        ::close(firmware.out);
    if (fwPid.empty()) {
        record.failure = "the simulator did not start: " + ReadFile(fwErr);
        StopProcess(firmware.pid);
        return record;
    }
    // start-* execs the simulator, so the PID it prints is the child's own.
    const pid_t simulatorPid = static_cast<pid_t>(std::atol(fwPid.c_str()));

    std::string error;
    const int relayPid = StartRelay(tools.relayProgram, fwLink, hostLink, options.damageFraction, options.seed,
                                    wireLog, error, options.linkBaud, options.replyDamageFraction);
    if (relayPid < 0) {
        record.failure = error;
        StopProcess(simulatorPid);
        return record;
    }

    // A copy, because options is const. Only the first "{port}" in each argument is replaced, and
    // 6 is its length.
    std::vector<std::string> hostArgs = options.host;
    for (std::string& a : hostArgs) {
        const size_t at = a.find("{port}");
        if (at != std::string::npos)
            a.replace(at, 6, hostLink);
    }
    record.startMs = MonotonicMs();
    Child host = Spawn(hostArgs, workDir, "");
    // True once the fork worked. A host program that cannot be executed still counts as started
    // and ends with exit code 127.
    record.started = host.pid > 0;
    LineCollector out(record.hostOut), err(record.hostErr);
    std::optional<ExecWatcher> watcher;
    if (options.killFirmwareAtLine)
        watcher.emplace(execLog, *options.killFirmwareAtLine);
    // These flags keep StopProcess away from a process that was killed and reaped in the loop.
    bool simulatorAlive = true;
    bool relayAlive = true;
    int status = 0;
    bool exited = !record.started;
    int openPipes = 2;
    // Goes on after the host's exit until both pipes reach their end, so its last output is not
    // lost.
    while (record.started && (!exited || openPipes > 0)) {
        // poll skips a descriptor of -1, which is how a closed pipe drops out. The 5 ms limit
        // keeps the kill, exit and deadline checks running while the host is silent.
        pollfd fds[2] = {{host.out, POLLIN, 0}, {host.err, POLLIN, 0}};
        ::poll(fds, 2, 5);
        for (int i = 0; i < 2; ++i) {
            // POLLHUP can come without POLLIN once the write end is closed; the read then returns
            // 0 and the pipe is closed below.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[8192];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out : err).Add(buffer, static_cast<size_t>(n));
            } else {
                ::close(fds[i].fd);
                (i == 0 ? host.out : host.err) = -1;
                --openPipes;
            }
        }
        // killMs being set makes the kill happen once. A killed host is not reaped here but by the
        // waitpid below, which leaves its exit code at -1.
        if (watcher && !record.killMs && watcher->Reached()) {
            if (options.victim == RunOptions::Victim::Firmware) {
                ::kill(simulatorPid, SIGKILL);
                ::waitpid(simulatorPid, nullptr, 0);
                simulatorAlive = false;
            } else if (options.victim == RunOptions::Victim::Host) {
                ::kill(host.pid, SIGKILL);
            } else {
                ::kill(relayPid, SIGKILL);
                ::waitpid(relayPid, nullptr, 0);
                relayAlive = false;
            }
            record.killMs = MonotonicMs();
        }
        if (!exited && ::waitpid(host.pid, &status, WNOHANG) == host.pid) {
            exited = true;
            record.endMs = MonotonicMs();
            record.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // With the defaults, a kill 30 s into the run moves the deadline from 120 s to 75 s, and a
        // kill at 110 s moves it to 155 s.
        const double deadline =
            record.killMs ? *record.killMs + options.timeoutAfterKillMs : record.startMs + options.timeoutMs;
        if (!exited && MonotonicMs() > deadline) {
            ::kill(host.pid, SIGKILL);
            ::waitpid(host.pid, &status, 0);
            exited = true;
            record.timedOut = true;
            record.endMs = MonotonicMs();
        }
    }
    out.Finish();
    err.Finish();

    // The relay goes first, so it does not see the simulator's shutdown as part of the run.
    if (relayAlive)
        StopProcess(relayPid);
    if (simulatorAlive)
        StopProcess(simulatorPid);

    ReadRunLogs(workDir, record);
    return record;
}

void ReadRunLogs(const std::string& workDir, RunRecord& record)
{
    // Only the parts read from files are replaced; the host's output, times and exit code in
    // record stay.
    record.wire.clear();
    record.exec.clear();
    std::istringstream wire(ReadFile(workDir + "/wire.log"));
    for (std::string line; std::getline(wire, line);) {
        WireEvent e;
        if (ParseWireLine(line, e))
            record.wire.push_back(e);
    }
    std::istringstream exec(ReadFile(workDir + "/executed.log"));
    for (std::string line; std::getline(exec, line);) {
        ExecEntry e;
        if (ParseExecLine(line, e))
            record.exec.push_back(e);
    }
    record.simulatorSummary = LastLine(ReadFile(workDir + "/firmware.err"));
}
