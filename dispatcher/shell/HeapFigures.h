// The free-memory figure of the heap gadget.
#pragma once

#include <cstdint>
#include <string>

namespace kordo {

// Totals with a meaning of their own.
constexpr std::int64_t kHeapCorrupt = -2;
constexpr std::int64_t kHeapMissing = -1;

// Free bytes the allocator holds plus the memory the system reports available.
std::int64_t HeapTotal();

// The gadget's text for a total: "Heap corrupt", "     No heap", or the total right-aligned in
// 12 columns.
std::string HeapText(std::int64_t total);

}  // namespace kordo
