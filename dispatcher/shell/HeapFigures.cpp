/*
 * Adds the allocator's free bytes to the memory the system can still give, and turns a total into
 * the gadget's text. Two negative totals are not amounts but states, each with a fixed message.
 */
#include "dispatcher/shell/HeapFigures.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace kordo {

namespace {

// MemAvailable of /proc/meminfo in bytes, or the free pages when the kernel does not give it.
std::int64_t systemAvailable() {
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemAvailable:", 0) == 0) {
            // The label is 13 characters long and the kernel gives the figure in kB, so 2048
            // returns 2097152 bytes.
            std::istringstream fields(line.substr(13));
            std::int64_t kb = 0;
            if (fields >> kb) return kb * 1024;
        }
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::int64_t>(pages) * pageSize : 0;
}

}  // namespace

std::int64_t HeapTotal() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.fordblks) + systemAvailable();
}

std::string HeapText(std::int64_t total) {
    if (total == kHeapCorrupt) return "Heap corrupt";
    if (total == kHeapMissing) return "     No heap";
    char text[32];
    std::snprintf(text, sizeof text, "%12lld", static_cast<long long>(total));
    return text;
}

}  // namespace kordo
