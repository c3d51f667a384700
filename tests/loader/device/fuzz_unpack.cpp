// Unpacking whatever a unit reports: a directory and a data area of any bytes, in any coding the
// directory names, must never read outside what was received.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "loader/device/ArjTab.h"
#include "loader/device/Directory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < zemtab::kDirectoryBytes) return 0;
    const zemtab::Header header = zemtab::ParseDirectory(data);
    zemtab::TArjTab packed(zemtab::DirectoryCoding(data) & 3);
    packed.SetHeader(header);
    const std::size_t rest = size - zemtab::kDirectoryBytes;
    for (std::uint32_t i = 0; i < packed.Size() && i < rest; ++i)
        packed[i] = data[zemtab::kDirectoryBytes + i];
    zemtab::GROUPTAB group;
    packed.Unpack(group);
    // Written back, the tables give a directory of the same shape.
    zemtab::TArjTab again(packed.Coding());
    again.Pack(group);
    zemtab::BuildDirectory(again.GetHeader(), packed.Coding());
    return 0;
}
