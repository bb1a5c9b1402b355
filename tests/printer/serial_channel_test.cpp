/*
 * Drives the buffered serial channel over pseudo terminals, with the test holding the other end in
 * place of a printer. Received bytes reach OnData, which stores them under a lock and wakes
 * WaitForBytes; written strings are read back from the other end. The tests cover opening,
 * closing, merged writes, read sizes and a lost device, and every wait has a time limit, so a hang
 * becomes a failure.
 */
#include <gtest/gtest.h>

#include <boost/system/system_error.hpp>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "PtyPair.h"
#include "printer/AsyncSerial.h"

namespace {

class RecordingChannel : public BufferedAsyncSerial {
public:
    // The channel is closed here rather than left to the base class: members of this class are
    // destroyed before the base destructor runs, and a late OnData would then touch a dead mutex
    // and string.
    ~RecordingChannel() override { CloseQuietly(); }
    // The count is a total since construction, not a number of new bytes, so bytes that came
    // before the call satisfy it at once. False means the time ran out.
    bool WaitForBytes(size_t count, int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_received.size() >= count; });
    }
    std::string Received() { std::lock_guard<std::mutex> l(m_lock); return m_received; }
    std::vector<size_t> Chunks() { std::lock_guard<std::mutex> l(m_lock); return m_chunks; }

protected:
    void OnData(const char* bytes, size_t count) override
    {
        {
            // The lock covers both members, so text and chunk sizes agree, and it is released
            // before the notify so that a woken waiter can take it.
            std::lock_guard<std::mutex> lock(m_lock);
            m_received.append(bytes, count);
            m_chunks.push_back(count);
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_received;
    std::vector<size_t> m_chunks;
};

// For states that nothing signals. The deadline is looked at after a failed check, so the
// predicate runs at least once even with a timeout of zero.
template <class Pred>
bool Eventually(Pred pred, int timeoutMs = 10000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // polling a state, not waiting out a delay
    }
    return true;
}

TEST(SerialChannel, OpenAndCloseEdges)
{
    RecordingChannel never;
    EXPECT_NO_THROW(never.Close());
    EXPECT_FALSE(never.IsOpen());

    RecordingChannel missing;
    try {
        missing.Open("/dev/no-such-port-here", 19200);
        // Reached when Open returns normally; the try block is there so that the message can be
        // checked as well.
        ADD_FAILURE() << "opening a missing port must throw";
    } catch (const boost::system::system_error& e) {
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
    // A port that was never opened leaves the error set but no open handle, unlike the half-opened
    // port in the next test.
    EXPECT_TRUE(missing.HasError());
    EXPECT_FALSE(missing.IsOpen());

    // Opening an open channel closes it first; the new port works.
    PtyPair first, second;
    RecordingChannel channel;
    channel.Open(first.SlavePath(), 115200);
    channel.Open(second.SlavePath(), 115200);
    EXPECT_TRUE(channel.IsOpen());
    EXPECT_FALSE(channel.HasError());
    second.Write("hello\n");
    ASSERT_TRUE(channel.WaitForBytes(6, 10000));
    EXPECT_EQ(channel.Received(), "hello\n");
    channel.WriteString("M105\n");
    EXPECT_EQ(second.ReadLine(10000), "M105");
    EXPECT_NO_THROW(channel.Close());
    EXPECT_FALSE(channel.IsOpen());
}

TEST(SerialChannel, HalfOpenedPortThrowsOnCloseButNotOnDestruction)
{
    PtyPair pty;
    {
        RecordingChannel channel;
        // The port opens, then the baud rate cannot be set: the handle stays, and so does the error.
        EXPECT_THROW(channel.Open(pty.SlavePath(), 12345), boost::system::system_error);
        EXPECT_TRUE(channel.IsOpen());
        EXPECT_TRUE(channel.HasError());
        try {
            channel.Close();
            ADD_FAILURE() << "Close must report the error";
        } catch (const boost::system::system_error& e) {
            EXPECT_STREQ(e.what(), "Error while closing the device");
        }
        // Close gives up the handle even though it throws.
        EXPECT_FALSE(channel.IsOpen());
    }
    // Destructors are noexcept by default, so an exception leaving this one would end the whole
    // test program.
    RecordingChannel dropped;
    EXPECT_THROW(dropped.Open(pty.SlavePath(), 12345), boost::system::system_error);
    // Its destructor runs the same Close at the end of the scope and must not throw.
}

TEST(SerialChannel, WritesArriveWholeAndInOrderMerged)
{
    PtyPair pty;
    RecordingChannel channel;
    channel.Open(pty.SlavePath(), 115200);
    const int count = 5000;
    // About 49 kB are queued before the test reads its first line.
    for (int i = 0; i < count; ++i)
        channel.WriteString("line " + std::to_string(i) + "\n");
    for (int i = 0; i < count; ++i) {
        bool timedOut = false;
        const std::string line = pty.ReadLine(10000, &timedOut);
        // Stops at the first missing line; going on could cost ten seconds for every line after
        // it.
        ASSERT_FALSE(timedOut) << "line " << i;
        ASSERT_EQ(line, "line " + std::to_string(i));
    }
    // Writes queued while one is outstanding leave together.
    EXPECT_LT(channel.WritesStarted(), static_cast<size_t>(count));
    EXPECT_FALSE(channel.HasError());
}

TEST(SerialChannel, FullReadIsOneChunkOf512)
{
    PtyPair pty;
    pty.Write(std::string(600, 'x'));  // waiting before the port opens
    RecordingChannel channel;
    channel.Open(pty.SlavePath(), 115200);
    ASSERT_TRUE(channel.WaitForBytes(600, 10000));
    const std::vector<size_t> chunks = channel.Chunks();
    ASSERT_FALSE(chunks.empty());
    // Of the 600 waiting bytes the first read takes 512. The other 88 may come in one piece or
    // several, so their chunks are not checked.
    EXPECT_EQ(chunks.front(), 512u);
}

TEST(SerialChannel, LostDeviceSetsErrorAndClosesQuietly)
{
    PtyPair pty;
    RecordingChannel channel;
    channel.Open(pty.SlavePath(), 115200);
    pty.CloseSlave();
    pty.CloseMaster();  // the device goes away
    EXPECT_TRUE(Eventually([&] { return channel.HasError() && !channel.IsOpen(); }));
    // The error is still set here, yet Close stays silent because the port is already closed; with
    // the half-opened port the same error made it throw.
    EXPECT_NO_THROW(channel.Close());
    // Bytes written now stay queued; nothing reports them.
    EXPECT_NO_THROW(channel.WriteString("M105\n"));
}

}  // namespace
