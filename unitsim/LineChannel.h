// The unit's end of the line: a byte channel over a file descriptor (a pseudo-terminal's master
// side or a serial device), with the faults that live on the line itself (silence after a number
// of bytes) and, on request, pacing at the real byte time of the line speed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

#include "protocol/Channel.h"
#include "protocol/SerialLine.h"

namespace unitsim {

using sork::FrameBits;

class LineChannel final : public sork::ByteChannel {
public:
    // fd is not owned; it is switched to non-blocking writes, so that a far end that takes no
    // more bytes cannot hold the unit up for good. byteTimeout is the wait of one ReadByte.
    LineChannel(int fd, std::chrono::milliseconds byteTimeout);
    ~LineChannel() override { Flush(); }
    LineChannel(const LineChannel&) = delete;
    LineChannel& operator=(const LineChannel&) = delete;

    // Every byte then takes frameBits / baud seconds of line time, in either direction; the
    // line carries one byte at a time.
    void SetPacing(std::uint32_t baud, int frameBits);
    // After this many bytes sent the unit falls silent (bytes are swallowed); negative: never.
    void SetSilentAfter(long long bytes) { silentAfter_ = bytes; }
    // Once stop is set the unit is going: nothing more goes on the line and nothing more is
    // waited for, so that an answer under way cannot delay the end.
    void StopWith(const std::atomic<bool>* stop) { stop_ = stop; }

    // Unpaced, the bytes of one answer leave together when the unit turns to listen (or on
    // Flush), so a busy machine does not stretch the gaps between them beyond the master's byte
    // time-out.
    bool WriteByte(std::uint8_t byte) override;
    void Flush();
    std::uint8_t ReadByte(sork::ReadStatus& status) override;
    void Purge() override;
    bool ByteReady() override;

    // Serves a new far end (the next client of a listening unit) from now on; what the last one
    // left unsent or unread is dropped, the counts go on.
    void SetDescriptor(int fd);
    // True once the far end has gone for good (a client that closed its connection).
    bool HungUp() const { return hungUp_; }

    long long BytesSent() const { return sent_; }
    long long BytesReceived() const { return received_; }
    // Line time of every byte that crossed the line so far, paced or not.
    std::chrono::nanoseconds LineTime() const { return byteTime_ * (sent_ + received_); }

private:
    using Clock = std::chrono::steady_clock;
    struct Arriving {
        std::uint8_t byte;
        Clock::time_point at;  // when its last bit has crossed the line
    };
    void OccupyLine();
    // Takes what the far end has written so far; each byte arrives one byte time after the line
    // is free for it. The far end is never held up: a pseudo-terminal would take its bytes at
    // once anyway.
    void TakeWaiting();
    bool Stopping() const { return stop_ != nullptr && stop_->load(); }

    int fd_;
    std::chrono::milliseconds byteTimeout_;
    bool paced_ = false;
    std::chrono::nanoseconds byteTime_{0};
    Clock::time_point lineFree_{};
    std::deque<Arriving> arriving_;
    std::vector<std::uint8_t> outgoing_;
    long long silentAfter_ = -1;
    const std::atomic<bool>* stop_ = nullptr;
    bool stalled_ = false;  // the far end took nothing for a while: later bytes do not wait
    bool hungUp_ = false;
    long long sent_ = 0;
    long long received_ = 0;
};

}  // namespace unitsim
