// Device memory access: the unit operations the drivers are built from, each one or two
// transactions, with the result code and the operation context a device operation shares between
// its steps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "loader/data/Fdata.h"
#include "loader/device/Link.h"

namespace zemtab {

// Commands of the unit's memory.
constexpr std::uint8_t kCmdConfig = 0x01;     // configuration block, block read or write
constexpr std::uint8_t kCmdMemory = 0x02;     // free memory (16-bit) or memory size (32-bit)
constexpr std::uint8_t kCmdTables = 0x03;     // the table data area
constexpr std::uint8_t kCmdDirectory = 0x04;  // the 98-byte directory
constexpr std::uint8_t kCmdVersion = 0x07;    // three version digits, plain
constexpr std::uint8_t kCmdCodings = 0x08;    // number of codings the unit takes
constexpr std::uint8_t kCmdActivate = 0x0E;   // the unit takes the written tables into use
constexpr std::uint8_t kCmdProbe = 0x0F;      // version probe, plain, no data
constexpr std::uint8_t kCmdState = 0x14;      // unit state byte, plain

// Result codes of the loader's own, beside the unit's status bytes and 6 for a link failure.
constexpr int kResultPacking = 80;    // a table does not fit the coding
constexpr int kResultVersion = 81;    // the unit's version is not supported
constexpr int kResultOperation = 82;  // invalid operation code
constexpr int kResultMemory = 83;     // the packed tables do not fit the unit's memory

// Operation codes.
constexpr std::uint8_t kOpWrite = 0;
constexpr std::uint8_t kOpRead = 1;
constexpr std::uint8_t kOpClear = 2;

struct OpContext {
    std::uint8_t operation = kOpWrite;
    GROUPTAB* group = nullptr;  // write takes its tables from it, read fills it; none for clear
};

class Device {
public:
    explicit Device(Link& link) : link_(&link) {}

    void SetContext(std::uint8_t operation, GROUPTAB* group) { context_ = {operation, group}; }
    const OpContext& Context() const { return context_; }
    int ResultCode() const { return result_; }
    void SetResultCode(int code) { result_ = code; }

    // Each operation returns true exactly when its last transaction ended with status 0, and
    // leaves that status in the result code. A failed read leaves its destination unchanged.
    bool BlockRead(std::uint8_t command, std::uint8_t* destination, std::uint32_t n);
    bool BlockWrite(std::uint8_t command, const std::uint8_t* source, std::uint32_t n);
    bool StateQuery();
    bool FreeMemoryQuery(std::uint16_t& bytes);
    bool MemorySizeQuery(std::int32_t& bytes);
    // The highest coding the unit takes (the count it answers, minus 1). Status 12 makes the
    // result code 81.
    bool CodingCountQuery(int& highest);
    bool Activation();
    bool VersionProbe();
    bool VersionRead(std::array<std::uint8_t, 3>& digits);

    // The CRC-32 of the table data area as it last moved whole (a block write or read of command
    // 3 that succeeded): what the unit was sent or holds. None while no table data moved.
    std::optional<std::uint32_t> TableDataCrc() const { return tableDataCrc_; }
    // True once a block write to the unit's memory was begun: from then on a failure can leave
    // the unit with part of the new tables.
    bool MemoryWritten() const { return memoryWritten_; }

private:
    bool Finish(bool linkOk);
    bool PlainRead(std::uint8_t command, std::uint8_t* destination, std::uint32_t n);
    void NoteMoved(std::uint8_t command, const std::uint8_t* bytes, std::uint32_t n);

    Link* link_;
    OpContext context_;
    int result_ = 0;
    std::optional<std::uint32_t> tableDataCrc_;
    bool memoryWritten_ = false;
};

// A driver's one entry point: runs write, read or clear by the context's operation code. Any
// other code, and a write or read without a group, give result code 82.
template <class Layout>
struct DriverOperations {
    bool (*write)(Device&, const Layout&);
    bool (*read)(Device&, const Layout&);
    bool (*clear)(Device&, const Layout&);
};

template <class Layout>
bool RunOperation(Device& device, const DriverOperations<Layout>& ops, const Layout& layout) {
    const OpContext& c = device.Context();
    if (c.group == nullptr && c.operation != kOpClear) {
        device.SetResultCode(kResultOperation);
        return false;
    }
    switch (c.operation) {
        case kOpWrite: return ops.write(device, layout);
        case kOpRead: return ops.read(device, layout);
        case kOpClear: return ops.clear(device, layout);
        default: device.SetResultCode(kResultOperation); return false;
    }
}

}  // namespace zemtab
