#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// The byte pipe the printer connection talks through. The real one is
// AsyncSerial on a serial port; tests put a fake in its place. Received bytes
// go to the receiver the channel was made with, on the channel's own thread
// (the I/O thread), never from inside WriteString.
class SerialChannel {
public:
    virtual ~SerialChannel() = default;

    // Opens the port at the baud rate (8 data bits, no parity, one stop bit,
    // no flow control) and starts reading. Throws std::exception (for the real
    // port boost::system::system_error) with the reason when it cannot.
    virtual void Open(const std::string& portName, unsigned baudRate) = 0;
    // Stops reading and closes. Throws "Error while closing the device" when
    // the channel failed; returns quietly when nothing is open.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool HasError() const = 0;
    // Callable from any thread; bytes leave in call order. While the port is
    // closed they stay queued.
    virtual void WriteString(const std::string& text) = 0;
};

using SerialReceiver = std::function<void(const char* bytes, size_t count)>;
// Makes the channel of one connection attempt, delivering to the receiver.
using SerialChannelFactory = std::function<std::unique_ptr<SerialChannel>(SerialReceiver receiver)>;
