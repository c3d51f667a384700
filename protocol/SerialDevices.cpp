/*
 * Builds the device list by scanning two folders and filtering what they hold. The by-id entries
 * come first, then one pass over root for each name prefix; each group is sorted on its own before
 * it is appended, so the order of the groups survives. Paths are not compared across groups: an
 * adapter with a by-id link is listed under its ttyUSB or ttyACM path too.
 */
#include "protocol/SerialDevices.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace sork {

namespace {

// Names compared with their numbers as numbers: ttyUSB2 before ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) != 0 &&
            std::isdigit(static_cast<unsigned char>(b[j])) != 0) {
            std::size_t ei = i;
            std::size_t ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])) != 0) ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])) != 0) ++ej;
            const std::string_view na = std::string_view(a).substr(i, ei - i);
            const std::string_view nb = std::string_view(b).substr(j, ej - j);
            // Without leading zeros the longer run of digits is the larger number, so 2 goes
            // before 10 and no conversion can overflow. Runs of equal length compare as text.
            if (na.size() != nb.size()) return na.size() < nb.size();
            if (na != nb) return na < nb;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // One name has run out: the one with less left goes first. Equal names give false, as
    // std::sort requires.
    return a.size() - i < b.size() - j;
}

bool IsCharDevice(const std::string& path) {
    struct stat s {};
    // stat follows symbolic links, so a by-id link counts by its target and a dangling one is
    // dropped.
    return ::stat(path.c_str(), &s) == 0 && S_ISCHR(s.st_mode);
}

// A UART answers behind the ttyS device of this name: its type in sysfs is not 0 (PORT_UNKNOWN).
bool UartAnswers(const std::string& ttys, const std::string& name) {
    std::ifstream type(ttys + "/" + name + "/type");
    int number = 0;
    // A type file that is missing or holds no number counts as no UART.
    return static_cast<bool>(type >> number) && number != 0;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

}  // namespace

std::vector<std::string> SerialDevices(const std::string& root, const std::string& ttys) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    std::error_code ec;

    std::vector<std::string> byId;
    // With ec given, a folder that cannot be opened yields an empty loop instead of an exception.
    for (const fs::directory_entry& e : fs::directory_iterator(root + "/serial/by-id", ec)) {
        const std::string path = e.path().string();
        if (IsCharDevice(path)) byId.push_back(path);
    }
    found = Sorted(std::move(byId));

    for (const std::string_view prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
        std::vector<std::string> group;
        for (const fs::directory_entry& e : fs::directory_iterator(root, ec)) {
            const std::string name = e.path().filename().string();
            // Only digits may follow the prefix: ttyS4 passes, ttyS alone and ttySAC0 do not.
            if (!name.starts_with(prefix) || name.size() == prefix.size() ||
                name.find_first_not_of("0123456789", prefix.size()) != std::string::npos)
                continue;
            const std::string path = e.path().string();
            if (!IsCharDevice(path)) continue;
            if (prefix == "ttyS" && !UartAnswers(ttys, name)) continue;
            group.push_back(path);
        }
        for (std::string& path : Sorted(std::move(group))) found.push_back(std::move(path));
    }
    return found;
}

}  // namespace sork
