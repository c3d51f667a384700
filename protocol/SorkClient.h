// The master side of one Сорк exchange over a byte channel.
#pragma once

#include <atomic>
#include <cstdint>

#include "protocol/Bytes.h"
#include "protocol/Channel.h"
#include "protocol/Commands.h"

namespace sork {

// Empty base of both engines.
class SORK {
public:
    virtual ~SORK() = default;
};

// Told of every data byte moved in the data phase of an exchange: done of total bytes of the
// current block.
class TransferObserver {
public:
    virtual ~TransferObserver() = default;
    virtual void BytesMoved(std::uint32_t done, std::uint32_t total) = 0;
};

class SORK_CLNT : public SORK {
public:
    // table composes the command byte: zemtab's by default, kordo's for its client.
    SORK_CLNT(ByteChannel* channel, Bytes* answer, std::int32_t timeoutMs,
              const CMD_TABLE& table = ZemtabCommands());

    void Setup(ByteChannel* channel, std::int32_t timeoutMs, bool tracing);

    // One exchange: purge, command byte, status byte, then for status 0 the data block of n bytes
    // in direction (data is read for direction 2 only; direction 1 fills the answer buffer).
    // Returns the status: the last status byte, or 6 when the link failed. A block to the slave
    // ends at the first byte the channel does not take, as a block from it ends at the first
    // byte that does not arrive.
    virtual int Transact(std::uint8_t code, std::uint8_t address, const std::uint8_t* data,
                         std::uint32_t n, std::uint8_t direction);
    // Writes one byte; when tracing, records it in Sent. A byte the channel does not take is
    // told with LineRefused.
    virtual void PutByte(std::uint8_t byte);
    // Reads one byte (read status 0 ok, 1 error, 2 nothing arrived); when tracing and ok,
    // records it in Received.
    virtual std::uint8_t GetByte(ReadStatus& readStatus);
    // True when the channel holds a received byte.
    virtual bool ByteReady();

    // kordo's client request: composes the byte with the engine's table and takes direction and
    // length from the descriptor. A command that is not a data request (class 2) gets status 12
    // at once and nothing is sent.
    int DataRequest(std::uint8_t code, std::uint8_t address);

    int Status() const { return status_; }
    std::int32_t Timeout() const { return timeout_; }
    std::int32_t StatusWait() const { return statusWait_; }
    const Bytes& Sent() const { return sent_; }
    const Bytes& Received() const { return received_; }
    ByteChannel* Channel() const { return channel_; }
    const CMD_TABLE& Table() const { return *table_; }

    // Optional; not owned. Null turns the reports off.
    void SetObserver(TransferObserver* observer) { observer_ = observer; }
    // The operator's stop, set from any thread; not owned, null for none. Once it is set, PutByte
    // writes nothing and GetByte reads nothing (read status 1), so the exchange under way fails
    // with status 6 after the byte in flight, without waiting out its time-out.
    void SetStop(const std::atomic<bool>* stop) { stop_ = stop; }
    bool Stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

protected:
    // The line took no byte: the data block to the slave under way ends after this byte. An
    // override of PutByte that writes by other means calls it when its write fails.
    void LineRefused() { refused_ = true; }
    // Waits for a status byte: reads while nothing arrived and the time-out has not passed.
    // Returns the status byte, or 6. The milliseconds waited go to waitedMs.
    virtual int AwaitStatus(std::int32_t& waitedMs);
    // Whether the rest of a data block from the slave is still read after a byte did not arrive.
    // The loader gives up at once (the block has failed and the line is silent); a window that
    // logs a 0 for every missing byte reads on.
    virtual bool ReadOnAfterSilence() const { return false; }

private:
    ByteChannel* channel_;
    Bytes* answer_;
    const CMD_TABLE* table_;
    TransferObserver* observer_ = nullptr;
    const std::atomic<bool>* stop_ = nullptr;
    bool tracing_ = false;
    bool refused_ = false;  // a byte of this exchange was not taken by the line
    Bytes sent_;
    Bytes received_;
    int status_ = 0;
    std::int32_t timeout_;
    std::int32_t statusWait_ = 0;
};

}  // namespace sork
