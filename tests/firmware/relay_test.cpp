// The damage relay between a test's own pty (standing in for the firmware) and
// the port it makes for the host.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FirmwareRun.h"
#include "ScratchFolder.h"

namespace {

// One side of a pty pair, read and written raw.
class RawFd {
public:
    explicit RawFd(int fd = -1) : m_fd(fd) {}
    ~RawFd() { Close(); }
    RawFd(const RawFd&) = delete;
    RawFd& operator=(const RawFd&) = delete;
    int fd() const { return m_fd; }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool Write(const std::string& bytes) const
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads until `count` bytes came or nothing more came for quietMs.
    std::string Read(size_t count, int quietMs = 2000) const
    {
        std::string got;
        while (got.size() < count) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN))
                break;
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }

private:
    int m_fd;
};

class Relay : public ScratchFolderTest {
protected:
    // Starts the relay with a fresh "firmware" pty whose master this test holds.
    void Start(double fraction, uint64_t seed, const std::string& name = "relay", double replyFraction = 0)
    {
        Stop();
        int master = -1, slave = -1;
        char ptyName[128];
        ASSERT_EQ(openpty(&master, &slave, ptyName, nullptr, nullptr), 0);
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        ::close(slave);  // the relay opens it by name
        firmware = std::make_unique<RawFd>(master);
        std::string error;
        wireLog = Path(name + ".log");
        pid = StartRelay(CORVANE_RELAY, ptyName, Path(name + ".tty"), fraction, seed, wireLog, error, 0, replyFraction);
        ASSERT_GT(pid, 0) << error;
        const int hostFd = ::open(Path(name + ".tty").c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(hostFd, 0);
        tcgetattr(hostFd, &t);
        cfmakeraw(&t);
        tcsetattr(hostFd, TCSANOW, &t);
        host = std::make_unique<RawFd>(hostFd);
    }
    void Stop()
    {
        host.reset();
        firmware.reset();
        StopProcess(pid);
        pid = -1;
    }
    void TearDown() override
    {
        Stop();
        ScratchFolderTest::TearDown();
    }

    // What the relay passes to the firmware for these host lines. Writes and
    // reads together: the relay stops taking bytes while the firmware side
    // is full.
    std::string Relayed(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& l : lines)
            all += l;
        std::string got;
        size_t written = 0;
        while (got.size() < all.size()) {
            pollfd p[2] = {{firmware->fd(), POLLIN, 0}, {host->fd(), short(written < all.size() ? POLLOUT : 0), 0}};
            if (::poll(p, 2, 2000) <= 0)
                break;  // nothing moved for 2 s: the caller sees what is short
            if (p[1].revents & POLLOUT) {
                const ssize_t n = ::write(host->fd(), all.data() + written, std::min<size_t>(4096, all.size() - written));
                if (n > 0)
                    written += static_cast<size_t>(n);
            }
            if (p[0].revents & POLLIN)
                got += firmware->Read(1, 0);
        }
        return got;
    }

    static std::vector<std::string> PrintLines(int count)
    {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i)
            lines.push_back(" N" + std::to_string(i) + " G1 X" + std::to_string(i % 97) + ".25 Y3 *" +
                            std::to_string(i % 128) + (i % 2 ? "\r\n" : "\n"));
        return lines;
    }

    int pid = -1;
    std::string wireLog;
    std::unique_ptr<RawFd> firmware, host;
};

// Bits of each line that differ between what was sent and what arrived.
std::vector<int> FlippedBitsPerLine(const std::vector<std::string>& sent, const std::string& arrived)
{
    std::vector<int> flips;
    size_t at = 0;
    for (const std::string& line : sent) {
        int bits = 0;
        for (size_t i = 0; i < line.size() && at + i < arrived.size(); ++i)
            bits += __builtin_popcount(static_cast<unsigned char>(line[i] ^ arrived[at + i]));
        if (at + line.size() <= arrived.size() && arrived[at + line.size() - 1] != '\n')
            bits += 100;  // the final LF was touched
        flips.push_back(bits);
        at += line.size();
    }
    return flips;
}

TEST_F(Relay, FlipsExactlyOneBitOfEveryChosenLineButNeverItsLineFeed)
{
    Start(1.0, 5);
    const std::vector<std::string> lines = PrintLines(300);
    const std::string arrived = Relayed(lines);
    size_t total = 0;
    for (const std::string& l : lines)
        total += l.size();
    ASSERT_EQ(arrived.size(), total);
    const std::vector<int> flips = FlippedBitsPerLine(lines, arrived);
    for (size_t i = 0; i < flips.size(); ++i)
        EXPECT_EQ(flips[i], 1) << "line " << i << ": " << lines[i];
}

TEST_F(Relay, DamagesTheChosenShareAndTheSameLinesForTheSameSeed)
{
    const std::vector<std::string> lines = PrintLines(5000);
    Start(0.02, 42, "first");
    const std::string first = Relayed(lines);
    Start(0.02, 42, "again");
    const std::string again = Relayed(lines);
    Start(0.02, 43, "other");
    const std::string otherSeed = Relayed(lines);

    EXPECT_EQ(first, again);
    EXPECT_NE(first, otherSeed);
    long damaged = 0;
    for (int bits : FlippedBitsPerLine(lines, first)) {
        EXPECT_TRUE(bits == 0 || bits == 1) << bits;
        damaged += bits > 0;
    }
    // 100 expected; the binomial spread is about 10.
    EXPECT_GT(damaged, 60);
    EXPECT_LT(damaged, 140);
}

TEST_F(Relay, PassesTheFirmwareRepliesUntouched)
{
    Start(1.0, 5);
    std::string replies = "start\r\nok T:24 @:0 B:24\r\nrs N3 Expected checksum 98\nok\n";
    replies += std::string("\x01\x7f\xff binary\r\n", 13);
    ASSERT_TRUE(firmware->Write(replies));
    EXPECT_EQ(host->Read(replies.size()), replies);
}

TEST_F(Relay, KeepsTheHostPortOpenWhenTheFirmwareGoes)
{
    Start(0.0, 1);
    EXPECT_EQ(Relayed({"M105\n"}), "M105\n");
    firmware.reset();  // the firmware's pty closes, as when the simulator is killed
    ::usleep(300000);
    EXPECT_TRUE(host->Write(" N7 G1 X1 *99\nM105\n"));
    ::usleep(300000);
    // No hang-up and nothing to read: the port just stays silent.
    pollfd p{host->fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 200), 0) << "revents " << p.revents;
    const std::string log = ReadText(wireLog);
    EXPECT_NE(log.find("X "), std::string::npos) << log;
    EXPECT_NE(log.find(" N7 G1 X1 *99"), std::string::npos) << log;
    EXPECT_NE(log.find("\nL "), std::string::npos) << log;
}

}  // namespace

namespace {

// Replies are damaged like host lines: one bit of each chosen line, never its
// final LF, the same lines for the same seed; a piece without LF goes on as it is.
TEST_F(Relay, DamagesTheChosenShareOfRepliesAndNeverTheirLineFeed)
{
    std::vector<std::string> replies;
    for (int i = 0; i < 400; ++i)
        replies.push_back(i % 3 == 0 ? "ok\r\n" : i % 3 == 1 ? "Resend:" + std::to_string(i) + "\r\n" : "ok\n");
    std::string all;
    for (const std::string& r : replies)
        all += r;
    auto relayReplies = [&](double share, uint64_t seed, const std::string& name) {
        Start(0, seed, name, share);
        EXPECT_TRUE(firmware->Write(all));
        return host->Read(all.size());
    };
    const std::string every = relayReplies(1.0, 3, "every");
    ASSERT_EQ(every.size(), all.size());
    for (int bits : FlippedBitsPerLine(replies, every))
        EXPECT_EQ(bits, 1);
    const std::string some = relayReplies(0.03, 9, "some");
    ASSERT_EQ(some.size(), all.size());
    const std::vector<int> flips = FlippedBitsPerLine(replies, some);
    const long damaged = std::count(flips.begin(), flips.end(), 1);
    EXPECT_EQ(std::count_if(flips.begin(), flips.end(), [](int b) { return b > 1; }), 0);
    EXPECT_GE(damaged, 4);
    EXPECT_LE(damaged, 24);
    EXPECT_EQ(relayReplies(0.03, 9, "same"), some);
    EXPECT_EQ(relayReplies(0.0, 9, "none"), all);
    // Host lines stay as they were when only replies are damaged.
    EXPECT_EQ(Relayed({"M105\n", " N1 G1 X1 *99\n"}), "M105\n N1 G1 X1 *99\n");
    // A reply without its line end is not held back for ever.
    EXPECT_TRUE(firmware->Write("T:20"));
    EXPECT_EQ(host->Read(4), "T:20");
}

}  // namespace
