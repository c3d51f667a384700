// The description of a packed table set: how many points each table has, which channel uses which
// table, and how many tables there are. The unit keeps it as the 98-byte directory (Directory.h).
#pragma once

#include <array>
#include <cstdint>

namespace zemtab {

constexpr int kTables = 16;

struct Header {
    std::array<std::int32_t, kTables> points{};  // entry i: points of table i+1
    std::array<std::int32_t, kTables> map{};     // entry j: 1-based table of channel j, 0 none
    std::int32_t count = 0;                      // tables in use, 0 to 16

    bool operator==(const Header&) const = default;
};

static_assert(sizeof(Header) == 33 * sizeof(std::int32_t), "the header is 33 integers");

constexpr std::uint32_t kHeaderBytes = sizeof(Header);

// The table count clamped to what the header can describe.
inline int UsedTables(const Header& h) {
    return h.count < 0 ? 0 : (h.count > kTables ? kTables : h.count);
}

}  // namespace zemtab
