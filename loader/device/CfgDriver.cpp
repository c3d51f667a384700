/*
 * Writes, reads and clears the tables of units whose channel entries lie inside the configuration
 * block. The block is sent back whole, so write and clear first read it from the unit and change
 * only the entries and the table bits of the channel words, which keeps its other settings.
 * RunOperation receives the three operations together with the unit's layout.
 */
#include "loader/device/CfgDriver.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "loader/device/ArjTab.h"
#include "loader/device/Directory.h"
#include "protocol/LittleEndian.h"

namespace zemtab {

namespace {

using Block = std::vector<std::uint8_t>;

// The bit of value 4 in each channel word follows whether the channel's entry names a table.
void markChannels(Block& block, const CfgBlockLayout& l) {
    for (int j = 0; j < kTables; ++j) {
        // Entries lie 6 bytes apart and channel words 2: index 3 is found at directoryAt + 18 and
        // channelWordAt + 6.
        const std::uint8_t* entry = block.data() + l.directoryAt + 6 * j;
        std::uint8_t* word = block.data() + l.channelWordAt + 2 * j;
        std::uint16_t w = sork::GetLe16(word);
        w = sork::GetLe16(entry) != 0 ? (w | kChannelHasTable) : (w & ~kChannelHasTable);
        sork::PutLe16(word, w);
    }
}

bool readBlock(Device& d, const CfgBlockLayout& l, Block& block) {
    block.assign(l.blockSize, 0);
    return d.StateQuery() && d.BlockRead(kCmdConfig, block.data(), l.blockSize);
}

bool write(Device& d, const CfgBlockLayout& l) {
    TArjTab packed(0);
    // Packing comes before any exchange, so a table that coding 0 cannot hold stops the write with
    // the unit untouched.
    if (packed.Pack(*d.Context().group) != 0) {
        d.SetResultCode(kResultPacking);
        return false;
    }
    std::uint16_t free = 0;
    if (!d.FreeMemoryQuery(free)) return false;
    // Signed, because the room can fall below zero: 1000 free less a block of 800 and 300 reserved
    // leaves -100, which is then refused.
    const std::int64_t room = static_cast<std::int64_t>(free) - l.blockSize - l.reserved;
    if (room < packed.PackedSize()) {
        d.SetResultCode(kResultMemory);
        return false;
    }
    Block block;
    if (!readBlock(d, l, block)) return false;
    const Directory dir = BuildDirectory(packed.GetHeader(), 0);
    std::copy_n(dir.begin() + kDirectoryEntriesAt, kDirectoryEntryBytes,
                block.begin() + l.directoryAt);
    // Reads the entries just copied, so it must follow them.
    markChannels(block, l);
    // The tables go first and the block that names them last, so a failed transfer of tables
    // leaves the unit's entries as they were. An empty group sends the block alone.
    if (packed.GetHeader().count > 0 && !d.BlockWrite(kCmdTables, packed.Bytes(), packed.Size()))
        return false;
    return d.BlockWrite(kCmdConfig, block.data(), l.blockSize);
}

bool read(Device& d, const CfgBlockLayout& l) {
    Block block;
    if (!readBlock(d, l, block)) return false;
    // ParseDirectory takes a whole directory; what the block does not supply stays zero.
    Directory dir{};
    std::copy_n(block.begin() + l.directoryAt, kDirectoryEntryBytes,
                dir.begin() + kDirectoryEntriesAt);
    const Header header = ParseDirectory(dir.data());
    GROUPTAB& group = *d.Context().group;
    if (header.count == 0) {
        group.Clear();
        return true;
    }
    TArjTab packed(0);
    // Unpack finds each table by the counts in this header, so it is set first.
    packed.SetHeader(header);
    if (!d.BlockRead(kCmdTables, packed.Bytes(), packed.Size())) return false;
    packed.Unpack(group);
    return true;
}

bool clear(Device& d, const CfgBlockLayout& l) {
    Block block;
    if (!readBlock(d, l, block)) return false;
    // With the entries zeroed, markChannels drops the table bit of each channel. The table data
    // itself is not rewritten.
    std::fill_n(block.begin() + l.directoryAt, kDirectoryEntryBytes, 0);
    markChannels(block, l);
    return d.BlockWrite(kCmdConfig, block.data(), l.blockSize);
}

}  // namespace

bool RunCfgBlockDriver(Device& device, const CfgBlockLayout& layout) {
    static constexpr DriverOperations<CfgBlockLayout> kOperations{write, read, clear};
    return RunOperation(device, kOperations, layout);
}

}  // namespace zemtab
