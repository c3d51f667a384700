// The byte channel the Сорк engines run over: the serial port channel, kordo's UART driver and the
// tests' in-memory lines are its implementations.
#pragma once

#include <cstdint>

namespace sork {

// Read statuses of ReadByte, by the serial port channel's numbers.
enum class ReadStatus {
    Ok = 0,
    Error = 1,    // the read failed, or the byte came with a line error
    Nothing = 2,  // no byte within the channel's byte time-out
};

class ByteChannel {
public:
    virtual ~ByteChannel() = default;

    // Sends one byte; true when it was written.
    virtual bool WriteByte(std::uint8_t byte) = 0;
    // Receives one byte, waiting at most the channel's byte time-out; the byte is 0 unless the
    // status is Ok.
    virtual std::uint8_t ReadByte(ReadStatus& status) = 0;
    // Discards input that is waiting (kordo's UART: re-initialises the port, which drops the one
    // byte its receiver can hold).
    virtual void Purge() = 0;
    // True when a received byte is waiting (does not wait).
    virtual bool ByteReady() = 0;
};

}  // namespace sork
