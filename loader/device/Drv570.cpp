#include "loader/device/Drv570.h"

#include "loader/device/ArjTab.h"
#include "loader/device/Coding.h"
#include "loader/device/Directory.h"

namespace zemtab {

namespace {

bool attempt(Device& d, std::int32_t limit, int coding) {
    TArjTab packed(coding);
    if (packed.Pack(*d.Context().group) != 0) {
        d.SetResultCode(kResultPacking);
        return false;
    }
    const Directory dir = BuildDirectory(packed.GetHeader(), coding);
    if (!d.StateQuery()) return false;
    if (limit == 0 && !d.MemorySizeQuery(limit)) return false;
    const std::int64_t size = packed.PackedSize();
    // Both bounds apply: with a limit of 54320, tables of 32761 bytes are still refused because of
    // the 32760 cap.
    if (size > kDirBlockMaxPacked || size > limit) {
        d.SetResultCode(kResultMemory);
        return false;
    }
    // The directory goes last, so it is not sent when the table write fails. An empty set sends
    // the directory alone.
    if (packed.GetHeader().count > 0 && !d.BlockWrite(kCmdTables, packed.Bytes(), packed.Size()))
        return false;
    return d.BlockWrite(kCmdDirectory, dir.data(), kDirectoryBytes);
}

bool write(Device& d, const DirBlockLayout& layout) {
    const std::int32_t limit = layout.limit;
    int highest = 0;
    if (!d.CodingCountQuery(highest)) return false;
    if (attempt(d, limit, 0)) return true;
    // Only a packing failure leads to coding 1; link and memory failures end the write. Packing
    // comes before any transfer in attempt, so nothing has been written when the second try
    // starts. A second difference of 200 overflows coding 0's signed byte, but coding 1 stores
    // 16-bit first differences instead.
    if (d.ResultCode() != kResultPacking || highest <= 0) return false;
    return attempt(d, limit, 1);
}

bool read(Device& d, const DirBlockLayout&) {
    Directory dir{};
    if (!d.BlockRead(kCmdDirectory, dir.data(), kDirectoryBytes)) return false;
    const Header header = ParseDirectory(dir.data());
    GROUPTAB& group = *d.Context().group;
    if (header.count == 0) {
        group.Clear();
        return true;
    }
    const int coding = DirectoryCoding(dir.data());
    if (coding < 0 || coding >= kCodings) {
        // Tables in a coding the loader does not know would be read back as other numbers.
        d.SetResultCode(kResultPacking);
        return false;
    }
    TArjTab packed(coding);
    packed.SetHeader(header);
    // SetHeader has already sized the data area, so Bytes() has room for the answer. The group is
    // changed only after this read succeeds.
    if (!d.BlockRead(kCmdTables, packed.Bytes(), packed.Size())) return false;
    packed.Unpack(group);
    return true;
}

bool clear(Device& d, const DirBlockLayout&) {
    // An all-zero directory is enough to clear the unit: a later read finds count 0 and empties
    // the group without asking for table data.
    const Directory empty{};
    return d.StateQuery() && d.BlockWrite(kCmdDirectory, empty.data(), kDirectoryBytes);
}

}  // namespace

bool RunDrv570(Device& device, const DirBlockLayout& layout) {
    static constexpr DriverOperations<DirBlockLayout> kOperations{write, read, clear};
    return RunOperation(device, kOperations, layout);
}

}  // namespace zemtab
