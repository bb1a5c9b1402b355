// A serial relay that damages what a host sends and what the firmware answers,
// for testing a printer host against real firmware behind a pty.
//
//   line_damage_relay FIRMWARE_PORT HOST_LINK [--fraction F] [--reply-fraction R] [--seed S] [--log FILE]
//                     [--baud B]
//
// Opens FIRMWARE_PORT (a simulator's pty), makes a fresh pty for the host, points
// the symlink HOST_LINK at it and copies bytes both ways. Of the lines the host
// sends (each ended by LF) the fraction F (default 0) get one bit flipped, in any
// byte but the final LF; of the firmware's reply lines the fraction R (default 0)
// likewise (a CR before the LF may be hit; a byte may turn into a line end and
// split the reply). Which lines, which byte and which bit follow from the seed,
// the direction and the line's index alone, so the same stream is damaged the same
// way on every run. A reply piece without LF passes untouched after 50 ms. With
// --baud the host's bytes reach the firmware no faster than a serial line of B
// baud carries them (ten bits a byte), as over a real cable; a pty alone passes
// them at once.
//
// When the firmware's side goes away (the simulator was killed) the host's port
// stays open, as a serial adapter stays open when the board behind it hangs: what
// the host goes on sending is logged and dropped.
//
// Prints its PID on stdout once HOST_LINK exists and runs until SIGTERM, SIGINT or
// SIGHUP, then removes HOST_LINK.
//
// The log has one line per event. Times are milliseconds on the monotonic clock,
// which every process of the machine shares, so a test can set them beside its
// own. Bytes outside printable ASCII are written as \xHH (a CR as \x0d).
//   H <ms> <index> <text>                 a host line passed on untouched
//   D <ms> <index> <byte> <bit> <text>    a host line passed on damaged (the text as sent)
//   P <ms> <text>                         a piece of a line without LF, passed on untouched
//   F <ms> <text>                         a firmware line passed to the host
//   R <ms> <index> <byte> <bit> <text>    a firmware line passed on damaged (the text as sent)
//   Q <ms> <text>                         a firmware piece without LF, passed on untouched
//   X <ms> firmware gone                  the firmware's side closed
//   L <ms> <index> <text>                 a host line dropped once the firmware was gone
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

double NowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

uint64_t SplitMix(uint64_t x)
{
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

std::string Escaped(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

void MakeRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return;
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
}

class Relay {
public:
    Relay(double fraction, double replyFraction, uint64_t seed, FILE* log)
        : m_fraction(fraction), m_replyFraction(replyFraction), m_seed(seed), m_log(log)
    {
    }

    // The host's line, with its LF, on its way to the firmware.
    void HostLine(std::string line)
    {
        const long index = m_lineIndex++;
        if (m_firmwareGone) {
            Log('L', index, line);
            return;
        }
        if (!Damage('D', index, m_fraction, 0, line))
            Log('H', index, line);
        toFirmware += line;
    }

    void HostPiece(const std::string& piece)
    {
        if (m_firmwareGone)
            return;
        char head[32];
        std::snprintf(head, sizeof head, "P %.3f ", NowMs());
        WriteLog(head, piece);
        toFirmware += piece;
    }

    void FirmwareBytes(const char* bytes, size_t count)
    {
        if (m_firmwareText.empty())
            m_firmwareTextSince = NowMs();
        m_firmwareText.append(bytes, count);
        size_t end;
        while ((end = m_firmwareText.find('\n')) != std::string::npos) {
            std::string line = m_firmwareText.substr(0, end + 1);
            m_firmwareText.erase(0, end + 1);
            m_firmwareTextSince = NowMs();
            const long index = m_replyIndex++;
            if (!Damage('R', index, m_replyFraction, 0x7265706c79ull, line)) {
                std::string text = line.substr(0, line.size() - 1);
                if (!text.empty() && text.back() == '\r')
                    text.pop_back();
                char head[32];
                std::snprintf(head, sizeof head, "F %.3f ", NowMs());
                WriteLog(head, text + "\n");
            }
            toHost += line;
        }
    }

    // A reply piece that waited long enough for its line end goes on as it is.
    void FlushFirmwarePiece()
    {
        if (m_firmwareText.empty() || NowMs() - m_firmwareTextSince <= 50)
            return;
        char head[32];
        std::snprintf(head, sizeof head, "Q %.3f ", NowMs());
        WriteLog(head, m_firmwareText);
        toHost += m_firmwareText;
        m_firmwareText.clear();
    }
    bool firmwarePiecePending() const { return !m_firmwareText.empty(); }

    void FirmwareGone()
    {
        m_firmwareGone = true;
        toFirmware.clear();
        if (m_log) {
            std::fprintf(m_log, "X %.3f firmware gone\n", NowMs());
            std::fflush(m_log);
        }
    }

    bool firmwareGone() const { return m_firmwareGone; }

    std::string toFirmware;
    std::string toHost;

private:
    // Flips one bit of the line (never of its final LF) when the line's draw
    // falls within the fraction; logs it under `tag`.
    bool Damage(char tag, long index, double fraction, uint64_t direction, std::string& line)
    {
        const uint64_t draw = SplitMix(m_seed ^ direction ^ SplitMix(static_cast<uint64_t>(index)));
        const double chance = static_cast<double>(draw >> 11) / 9007199254740992.0;  // [0, 1)
        if (line.size() <= 1 || chance >= fraction)
            return false;
        const uint64_t where = SplitMix(draw);
        const size_t byte = where % (line.size() - 1);  // never the final LF
        const int bit = static_cast<int>((where >> 32) % 8);
        line[byte] = static_cast<char>(static_cast<unsigned char>(line[byte]) ^ (1u << bit));
        char head[64];
        std::snprintf(head, sizeof head, "%c %.3f %ld %zu %d ", tag, NowMs(), index, byte, bit);
        WriteLog(head, line);
        return true;
    }

    void Log(char tag, long index, const std::string& line)
    {
        char head[64];
        std::snprintf(head, sizeof head, "%c %.3f %ld ", tag, NowMs(), index);
        WriteLog(head, line);
    }

    // The line without its final LF, escaped, after the head.
    void WriteLog(const char* head, const std::string& line)
    {
        if (!m_log)
            return;
        std::string text = line;
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        std::fprintf(m_log, "%s%s\n", head, Escaped(text).c_str());
        std::fflush(m_log);  // a test reads the log while the print runs
    }

    double m_fraction;
    double m_replyFraction;
    uint64_t m_seed;
    FILE* m_log;
    long m_lineIndex = 0;
    long m_replyIndex = 0;
    bool m_firmwareGone = false;
    std::string m_firmwareText;
    double m_firmwareTextSince = 0;
};

// Writes what it can without blocking, at most `limit` bytes; false when the
// other side is gone.
bool WriteSome(int fd, std::string& pending, size_t limit = SIZE_MAX)
{
    const ssize_t n = ::write(fd, pending.data(), std::min(pending.size(), limit));
    if (n > 0) {
        pending.erase(0, static_cast<size_t>(n));
        return true;
    }
    return n < 0 && (errno == EAGAIN || errno == EINTR);
}

int Usage()
{
    std::fprintf(stderr, "usage: line_damage_relay FIRMWARE_PORT HOST_LINK [--fraction F] [--reply-fraction R] "
                         "[--seed S] [--log FILE] [--baud B]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string firmwarePort = argv[1];
    const std::string hostLink = argv[2];
    double fraction = 0.0;
    double replyFraction = 0.0;
    uint64_t seed = 1;
    std::string logPath;
    long baud = 0;
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc)
            return Usage();
        const std::string option = argv[i];
        char* end = nullptr;
        if (option == "--fraction") {
            fraction = std::strtod(argv[i + 1], &end);
            if (*end || fraction < 0 || fraction > 1)
                return Usage();
        } else if (option == "--reply-fraction") {
            replyFraction = std::strtod(argv[i + 1], &end);
            if (*end || replyFraction < 0 || replyFraction > 1)
                return Usage();
        } else if (option == "--seed") {
            seed = std::strtoull(argv[i + 1], &end, 10);
            if (*end)
                return Usage();
        } else if (option == "--log") {
            logPath = argv[i + 1];
        } else if (option == "--baud") {
            baud = std::strtol(argv[i + 1], &end, 10);
            if (*end || baud < 0)
                return Usage();
        } else {
            return Usage();
        }
    }

    FILE* log = nullptr;
    if (!logPath.empty() && !(log = std::fopen(logPath.c_str(), "w"))) {
        std::perror(logPath.c_str());
        return 1;
    }
    int firmware = ::open(firmwarePort.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (firmware < 0) {
        std::perror(firmwarePort.c_str());
        return 1;
    }
    MakeRaw(firmware);

    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("pty");
        return 1;
    }
    const std::string slavePath = ptsname(master);
    // Held open so that the master never reads a hang-up while the host has
    // the port closed, and raw until the host sets its own modes.
    const int slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        std::perror(slavePath.c_str());
        return 1;
    }
    MakeRaw(slave);
    ::unlink(hostLink.c_str());
    if (::symlink(slavePath.c_str(), hostLink.c_str()) != 0) {
        std::perror(hostLink.c_str());
        return 1;
    }

    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("%d\n", static_cast<int>(getpid()));
    std::fflush(stdout);

    Relay relay(fraction, replyFraction, seed, log);
    std::string hostText;  // host bytes of a line not yet ended
    double hostTextSince = 0;
    constexpr size_t kHighWater = 64 * 1024;
    char buffer[4096];
    // The link's pace: the next byte may go at paceAt (ms).
    const double byteMs = baud > 0 ? 10000.0 / static_cast<double>(baud) : 0.0;
    double paceAt = 0;
    while (!g_stop) {
        const double now = NowMs();
        const bool linkFree = byteMs == 0 || now >= paceAt;
        pollfd fds[2] = {{master, 0, 0}, {firmware, 0, 0}};
        if (relay.toFirmware.size() < kHighWater)
            fds[0].events |= POLLIN;
        if (!relay.toHost.empty())
            fds[0].events |= POLLOUT;
        if (!relay.firmwareGone()) {
            if (relay.toHost.size() < kHighWater)
                fds[1].events |= POLLIN;
            if (!relay.toFirmware.empty() && linkFree)
                fds[1].events |= POLLOUT;
        }
        int timeout = hostText.empty() && !relay.firmwarePiecePending() ? 1000 : 20;
        if (!relay.toFirmware.empty() && !linkFree)
            timeout = std::max(1, std::min(timeout, static_cast<int>(paceAt - now) + 1));
        const int ready = ::poll(fds, relay.firmwareGone() ? 1 : 2, timeout);
        if (ready < 0 && errno != EINTR)
            break;

        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0) {
                if (hostText.empty())
                    hostTextSince = NowMs();
                hostText.append(buffer, static_cast<size_t>(n));
                size_t end;
                while ((end = hostText.find('\n')) != std::string::npos) {
                    relay.HostLine(hostText.substr(0, end + 1));
                    hostText.erase(0, end + 1);
                    hostTextSince = NowMs();
                }
            }
        }
        // A host that writes a line in pieces gets them through untouched
        // rather than held back.
        if (!hostText.empty() && NowMs() - hostTextSince > 50) {
            relay.HostPiece(hostText);
            hostText.clear();
        }
        relay.FlushFirmwarePiece();
        if (!relay.toHost.empty() && (fds[0].revents & POLLOUT))
            WriteSome(master, relay.toHost);

        if (relay.firmwareGone())
            continue;
        bool gone = (fds[1].revents & (POLLHUP | POLLERR)) != 0;
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(firmware, buffer, sizeof buffer);
            if (n > 0)
                relay.FirmwareBytes(buffer, static_cast<size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                gone = true;
        }
        if (!gone && !relay.toFirmware.empty() && (fds[1].revents & POLLOUT)) {
            if (byteMs == 0) {
                gone = !WriteSome(firmware, relay.toFirmware);
            } else {
                // As many bytes as the line has carried since the last went;
                // an idle line saves up no more than one.
                const double at = NowMs();
                const double base = std::max(paceAt, at - byteMs);
                const size_t allowed = static_cast<size_t>((at - base) / byteMs);
                const size_t before = relay.toFirmware.size();
                gone = !WriteSome(firmware, relay.toFirmware, std::max<size_t>(1, allowed));
                paceAt = base + static_cast<double>(before - relay.toFirmware.size()) * byteMs;
            }
        }
        if (gone) {
            relay.FirmwareGone();
            ::close(firmware);
            firmware = -1;
        }
    }
    ::unlink(hostLink.c_str());
    if (log)
        std::fclose(log);
    return 0;
}
