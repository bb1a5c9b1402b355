#pragma once
// Serial channels that reach a FakeFirmware without a port.
//   FakeChannel: everything happens on the timers' thread at the timers' clock
//   (a manual TimerLoop in tests), each way after a fixed latency, so a whole
//   print runs in simulated time, deterministic and fast.
//   ThreadedFakeChannel: a thread of its own plays the I/O thread and the
//   firmware runs in real time, for tests about who waits for whom.
// Both record what was written.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "FakeFirmware.h"
#include "printer/PrinterTimers.h"
#include "printer/SerialChannel.h"

// A port name that does not open.
constexpr const char* kMissingPort = "/dev/no-such-printer";

class FakeChannel : public SerialChannel {
public:
    FakeChannel(std::shared_ptr<FakeFirmware> firmware, TimerLoop& timers, SerialReceiver receiver,
                double latencySeconds = 0.001)
        : m_shared(std::make_shared<Shared>(Shared{std::move(firmware), std::move(receiver), true, false})),
          m_timers(timers), m_latency(latencySeconds)
    {
    }
    ~FakeChannel() override { m_shared->alive = false; }

    void Open(const std::string& portName, unsigned) override
    {
        if (portName == kMissingPort)
            throw std::runtime_error("open: No such file or directory");
        m_open = true;
        Deliver(m_shared->firmware->OnOpen());
        if (!m_queued.empty())
            WriteString(std::exchange(m_queued, {}));
    }
    void Close() override
    {
        m_open = false;
        if (failClose)
            throw std::runtime_error("Error while closing the device");
    }
    bool IsOpen() const override { return m_open; }
    bool HasError() const override { return m_shared->error; }
    void WriteString(const std::string& text) override
    {
        written += text;
        if (transcript)
            *transcript += text;
        if (!m_open) {
            m_queued += text;
            return;
        }
        std::weak_ptr<Shared> shared = m_shared;
        m_timers.Start(m_latency, [this, shared, text] {
            auto s = shared.lock();
            if (!s || !s->alive)
                return;
            Deliver(s->firmware->Receive(text, Us()));
            Wake();
        });
    }

    // The device goes away: the next send sees the error.
    void Unplug()
    {
        m_shared->error = true;
        m_open = false;
    }

    std::string written;     // everything handed to WriteString, in order
    std::string* transcript = nullptr;  // the same, kept beyond the channel's life
    bool failClose = false;

private:
    struct Shared {
        std::shared_ptr<FakeFirmware> firmware;
        SerialReceiver receiver;
        bool alive;
        bool error;
    };
    long long Us() const { return static_cast<long long>(m_timers.Now()) * 1000; }
    void Deliver(const std::string& reply)
    {
        if (m_shared->firmware->WantsClose())
            Unplug();
        if (reply.empty())
            return;
        std::weak_ptr<Shared> shared = m_shared;
        m_timers.Start(m_latency, [shared, reply] {
            auto s = shared.lock();
            if (s && s->alive && !s->error)
                s->receiver(reply.data(), reply.size());
        });
    }
    // Lets the firmware go on when a move finishes.
    void Wake()
    {
        const long long next = m_shared->firmware->NextEventUs();
        if (next < 0 || next == m_wakeAt)
            return;
        m_wakeAt = next;
        std::weak_ptr<Shared> shared = m_shared;
        const double in = std::max(0.0, (next - Us()) / 1e6);
        m_timers.Start(in, [this, shared, next] {
            auto s = shared.lock();
            if (!s || !s->alive)
                return;
            if (m_wakeAt == next)
                m_wakeAt = -1;
            Deliver(s->firmware->Step(Us()));
            Wake();
        });
    }

    std::shared_ptr<Shared> m_shared;
    TimerLoop& m_timers;
    double m_latency;
    bool m_open = false;
    std::string m_queued;
    long long m_wakeAt = -1;
};

// A factory for RepRapSerial that makes FakeChannels to one firmware and
// remembers the latest.
struct FakeChannelFactory {
    std::shared_ptr<FakeFirmware> firmware;
    TimerLoop* timers;
    FakeChannel* latest = nullptr;
    std::string transcript;  // what every channel it made was handed, in order
    SerialChannelFactory Make()
    {
        return [this](SerialReceiver receiver) -> std::unique_ptr<SerialChannel> {
            auto channel = std::make_unique<FakeChannel>(firmware, *timers, std::move(receiver));
            channel->transcript = &transcript;
            latest = channel.get();
            return channel;
        };
    }
};

class ThreadedFakeChannel : public SerialChannel {
public:
    ThreadedFakeChannel(std::shared_ptr<FakeFirmware> firmware, SerialReceiver receiver)
        : m_firmware(std::move(firmware)), m_receiver(std::move(receiver))
    {
    }
    ~ThreadedFakeChannel() override { Close(); }

    void Open(const std::string&, unsigned) override
    {
        m_open = true;
        m_thread = std::thread([this] { Run(); });
    }
    void Close() override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        m_open = false;
    }
    bool IsOpen() const override { return m_open; }
    bool HasError() const override { return false; }
    void WriteString(const std::string& text) override
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_toFirmware += text;
        }
        m_changed.notify_all();
    }

private:
    static long long NowUs()
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void Run()
    {
        while (true) {
            std::string bytes;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                m_changed.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_stop || !m_toFirmware.empty(); });
                if (m_stop)
                    return;
                bytes.swap(m_toFirmware);
            }
            const std::string reply = bytes.empty() ? m_firmware->Step(NowUs()) : m_firmware->Receive(bytes, NowUs());
            if (!reply.empty())
                m_receiver(reply.data(), reply.size());
        }
    }

    std::shared_ptr<FakeFirmware> m_firmware;
    SerialReceiver m_receiver;
    std::atomic<bool> m_open{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_toFirmware;
    bool m_stop = false;
    std::thread m_thread;
};
