#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "printer/SerialChannel.h"

// The byte pipe to a serial port. Open starts a background I/O thread that
// delivers every chunk of received bytes to OnData; WriteString queues text and
// returns at once. The asynchronous machinery lives in AsyncSerial.cpp only, so
// this header stays cheap to include.
class AsyncSerial : public SerialChannel {
public:
    enum class Parity { None, Odd, Even };
    enum class FlowControl { None, Software, Hardware };
    enum class StopBits { One, OnePointFive, Two };

    AsyncSerial();
    ~AsyncSerial() override = 0;
    AsyncSerial(const AsyncSerial&) = delete;
    AsyncSerial& operator=(const AsyncSerial&) = delete;

    // Throws boost::system::system_error when the port cannot be opened or an
    // option cannot be applied; the error flag then stays set.
    void Open(const std::string& portName, unsigned baudRate, Parity parity, unsigned characterSize,
              FlowControl flowControl, StopBits stopBits);
    // No parity, 8 data bits, no flow control, one stop bit.
    void Open(const std::string& portName, unsigned baudRate) override;
    // Stops reading, closes the port and joins the I/O thread. Throws
    // boost::system::system_error("Error while closing the device") when the
    // error flag is still set at the end.
    void Close() override;
    bool IsOpen() const override;
    bool HasError() const override;
    // Callable from any thread; bytes leave in call order.
    void WriteString(const std::string& text) override;

    // Set by nothing in the program itself; called before OnData when set.
    void SetReadCallback(std::function<void(const char*, size_t)> callback);
    void ClearReadCallback();

    // Number of system writes started so far (successive small writes are
    // merged while one is outstanding).
    size_t WritesStarted() const;

    static constexpr size_t ReadBufferSize = 512;

protected:
    // On the I/O thread, once per completed read; bytes valid during the call only.
    virtual void OnData(const char* bytes, size_t count);
    // Close without throwing. A derived class whose OnData uses its own members
    // calls this first in its destructor, so no read lands in a half-destroyed object.
    void CloseQuietly();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// A channel with a receive queue of its own; nothing in the program fills it.
class BufferedAsyncSerial : public AsyncSerial {
public:
    BufferedAsyncSerial() = default;
    ~BufferedAsyncSerial() override;

private:
    std::string m_receiveQueue;
};
