#include "printer/AsyncSerial.h"

#include <atomic>
#include <cerrno>
#include <mutex>

#include <boost/asio/io_service.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/serial_port.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>
#include <boost/thread/thread.hpp>

namespace asio = boost::asio;

namespace {
// The message is exactly the text given; boost would append the code's message.
class CloseError : public boost::system::system_error {
public:
    CloseError()
        : boost::system::system_error(boost::system::error_code(EIO, boost::system::system_category()),
                                      "Error while closing the device")
    {
    }
    const char* what() const noexcept override { return "Error while closing the device"; }
};
}  // namespace

struct AsyncSerial::Impl {
    explicit Impl(AsyncSerial& serial) : owner(serial), port(io) {}

    AsyncSerial& owner;
    asio::io_service io;
    asio::serial_port port;
    boost::thread thread;
    // Read by the caller's thread and written by the I/O thread.
    std::atomic<bool> error{false};
    // Mirrors "the port handle is valid", so IsOpen needs no access to the port object.
    std::atomic<bool> open{false};
    std::atomic<size_t> writesStarted{0};

    std::mutex writeLock;            // guards writeQueue and writeBuffer
    std::string writeQueue;          // waiting for the write in progress
    std::string writeBuffer;         // the write in progress; empty when none
    char readBuffer[ReadBufferSize];
    std::function<void(const char*, size_t)> readCallback;

    void StartRead()
    {
        port.async_read_some(asio::buffer(readBuffer, ReadBufferSize),
                             [this](const boost::system::error_code& ec, size_t bytesRead) {
                                 ReadDone(ec, bytesRead);
                             });
    }

    void ReadDone(const boost::system::error_code& ec, size_t bytesRead)
    {
        if (ec) {
            // A closed port is the normal end of Close; anything else is a lost device.
            if (open) {
                CloseHandle();
                error = true;
            }
            return;  // no further read: the run loop runs out of work
        }
        if (readCallback)
            readCallback(readBuffer, bytesRead);
        owner.OnData(readBuffer, bytesRead);
        StartRead();
    }

    // I/O thread: sends the whole queue when no write is outstanding.
    void StartWrite()
    {
        if (!open)
            return;  // stays queued; a closed port sends nothing
        {
            std::lock_guard<std::mutex> lock(writeLock);
            if (!writeBuffer.empty() || writeQueue.empty())
                return;
            writeBuffer.swap(writeQueue);
        }
        WriteBuffer();
    }

    void WriteBuffer()
    {
        ++writesStarted;
        asio::async_write(port, asio::buffer(writeBuffer.data(), writeBuffer.size()),
                          [this](const boost::system::error_code& ec, size_t) { WriteDone(ec); });
    }

    void WriteDone(const boost::system::error_code& ec)
    {
        if (ec) {
            error = true;
            CloseHandle();
            return;
        }
        {
            std::lock_guard<std::mutex> lock(writeLock);
            writeBuffer.clear();
            if (writeQueue.empty())
                return;
            writeBuffer.swap(writeQueue);
        }
        WriteBuffer();
    }

    void CloseHandle()
    {
        boost::system::error_code ec;
        port.close(ec);
        if (ec)
            error = true;
        else
            open = false;
    }
};

AsyncSerial::AsyncSerial() : m_impl(std::make_unique<Impl>(*this)) {}

AsyncSerial::~AsyncSerial()
{
    CloseQuietly();  // a destructor never throws
    ClearReadCallback();
}

void AsyncSerial::Open(const std::string& portName, unsigned baudRate, Parity parity,
                       unsigned characterSize, FlowControl flowControl, StopBits stopBits)
{
    if (IsOpen())
        Close();
    Impl& d = *m_impl;
    d.error = true;
    d.port.open(portName);
    d.open = true;
    using base = asio::serial_port_base;
    d.port.set_option(base::baud_rate(baudRate));
    d.port.set_option(base::parity(parity == Parity::None  ? base::parity::none
                                   : parity == Parity::Odd ? base::parity::odd
                                                           : base::parity::even));
    d.port.set_option(base::character_size(characterSize));
    d.port.set_option(base::flow_control(flowControl == FlowControl::None ? base::flow_control::none
                                         : flowControl == FlowControl::Software
                                             ? base::flow_control::software
                                             : base::flow_control::hardware));
    d.port.set_option(base::stop_bits(stopBits == StopBits::One ? base::stop_bits::one
                                      : stopBits == StopBits::Two ? base::stop_bits::two
                                                                  : base::stop_bits::onepointfive));
    d.io.restart();
    d.StartRead();
    // Bytes queued before the port opened go out now.
    asio::post(d.io, [&d] { d.StartWrite(); });
    // Cleared before the thread starts, so its first handlers see a healthy channel.
    d.error = false;
    d.thread = boost::thread([&d] {
        try {
            d.io.run();
        } catch (...) {
            d.error = true;
        }
    });
}

void AsyncSerial::Open(const std::string& portName, unsigned baudRate)
{
    Open(portName, baudRate, Parity::None, 8, FlowControl::None, StopBits::One);
}

void AsyncSerial::Close()
{
    Impl& d = *m_impl;
    if (!IsOpen()) {
        if (d.thread.joinable())
            d.thread.join();  // ended by itself after a read or write error
        return;
    }
    asio::post(d.io, [&d] { d.CloseHandle(); });
    if (d.thread.joinable())
        d.thread.join();
    if (d.open)
        d.CloseHandle();  // the run loop had already ended, so nothing ran the request
    if (d.error)
        throw CloseError();
}

bool AsyncSerial::IsOpen() const { return m_impl->open; }

bool AsyncSerial::HasError() const { return m_impl->error; }

void AsyncSerial::WriteString(const std::string& text)
{
    Impl& d = *m_impl;
    {
        std::lock_guard<std::mutex> lock(d.writeLock);
        d.writeQueue.append(text);
    }
    asio::post(d.io, [&d] { d.StartWrite(); });
}

void AsyncSerial::SetReadCallback(std::function<void(const char*, size_t)> callback)
{
    m_impl->readCallback = std::move(callback);
}

void AsyncSerial::ClearReadCallback() { m_impl->readCallback = nullptr; }

size_t AsyncSerial::WritesStarted() const { return m_impl->writesStarted; }

void AsyncSerial::OnData(const char*, size_t) {}

void AsyncSerial::CloseQuietly()
{
    try {
        Close();
    } catch (...) {
        // Only the error flag remains to tell.
    }
}

BufferedAsyncSerial::~BufferedAsyncSerial()
{
    // The I/O thread must be gone before the callback goes.
    CloseQuietly();
    ClearReadCallback();
}
