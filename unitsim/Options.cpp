/*
 * Turns the command line into an Options value and settles which unit it asks for. ParseOptions
 * handles the plain flags itself and looks up the other words in a table of setters, each of which
 * checks and stores one value. Demands that span several options are tested after the last word,
 * so their order does not matter. ModelRow and VersionOf then work out the memory row and the
 * reported digits, and rely on a successful parse having left a row or a version.
 */
#include "unitsim/Options.h"

#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "protocol/WholeNumber.h"

namespace unitsim {

namespace {

// Stands in for an unknown version from 5.1.8 up; it must remain a directory-block row.
constexpr int kNewestRow = 33;
constexpr int kOldRowWithVersion = 1;  // no tables, but it answers the version read
constexpr int kFirstDirBlockVersion = 5180;

// Leaves out untouched when the text is not a number in range, so a caller's default survives.
bool number(const std::string& text, long long low, long long high, long long& out) {
    const auto n = sork::ParseWholeNumber(text, sork::NumberForm::DigitsOrHex, low, high);
    if (n) out = *n;
    return n.has_value();
}

// Needs exactly three parts of 0 to 255 each. On failure some digits may already be written, so
// callers pass a scratch array.
bool parseVersion(const std::string& text, std::array<std::uint8_t, 3>& out) {
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        // The last part runs to the end of the text, so a further dot falls into it and is left to
        // the number check.
        const std::size_t dot = i < 2 ? text.find('.', at) : text.size();
        if (dot == std::string::npos) return false;
        long long v = 0;
        if (!number(text.substr(at, dot - at), 0, 255, v)) return false;
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
        at = dot + 1;
    }
    return true;
}

// --status CMD:S[:FROM]
bool parseStatus(const std::string& text, Faults& faults) {
    // "7:3:5" sets status 3 for command 7 with a start of 5, and without the third part the start
    // is 1. Both maps are written only after all parts have passed, so they hold the same
    // commands; a repeated command replaces its earlier entry.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return false;
    const std::size_t second = text.find(':', colon + 1);
    long long cmd = 0, status = 0, from = 1;
    // Without a second colon the length computed here is huge, and substr cuts it to the end of
    // the text.
    if (!number(text.substr(0, colon), 0, 255, cmd) ||
        !number(text.substr(colon + 1, second - colon - 1), 0, 255, status) ||
        (second != std::string::npos && !number(text.substr(second + 1), 1, 1000000, from)))
        return false;
    faults.status[static_cast<std::uint8_t>(cmd)] = static_cast<std::uint8_t>(status);
    faults.statusFrom[static_cast<std::uint8_t>(cmd)] = static_cast<int>(from);
    return true;
}

using Setter = std::function<bool(const std::string&, Options&)>;

// An option whose value is a whole number within low..high, handed to set.
Setter numberOption(long long low, long long high, std::function<void(Options&, long long)> set) {
    // The setter outlives this call inside the option table, so the limits and the function are
    // captured by value.
    return [low, high, set = std::move(set)](const std::string& v, Options& o) {
        long long n = 0;
        if (!number(v, low, high, n)) return false;
        set(o, n);
        return true;
    };
}

// An option whose value is a text that may not be empty.
Setter textOption(std::string Options::*field) {
    return [field](const std::string& v, Options& o) {
        // Stored before the test, which does no harm to the outcome: an empty text still fails the
        // whole parse.
        o.*field = v;
        return !v.empty();
    };
}

// Built on the first call and shared afterwards. An option that takes a value needs only an entry
// here; one without a value must be handled in ParseOptions before the lookup.
const std::map<std::string, Setter>& valueOptions() {
    static const std::map<std::string, Setter> m = {
        {"--row", numberOption(0, kModels - 1,
                               [](Options& o, long long n) { o.row = static_cast<int>(n); })},
        {"--version",
         [](const std::string& v, Options& o) {
             // Parsed into a local array so that a half-read version never reaches the options.
             std::array<std::uint8_t, 3> d{};
             if (!parseVersion(v, d)) return false;
             o.version = d;
             return true;
         }},
        {"--device", textOption(&Options::device)},
        {"--listen", textOption(&Options::listen)},
        {"--handshake",
         [](const std::string& v, Options& o) {
             // Only the two names pass, so the choice below can treat anything but "ready" as
             // "confirm".
             if (v != "ready" && v != "confirm") return false;
             o.handshake = v == "ready" ? Handshake::Ready : Handshake::Confirm;
             return true;
         }},
        {"--memory",
         numberOption(0, 0xFFFFFFFFLL,
                      [](Options& o, long long n) { o.memory = static_cast<std::uint32_t>(n); })},
        {"--codings",
         numberOption(0, 0xFFFF,
                      [](Options& o, long long n) { o.codings = static_cast<std::uint16_t>(n); })},
        {"--silent-after",
         numberOption(0, 1LL << 40, [](Options& o, long long n) { o.faults.silentAfter = n; })},
        {"--bad-checksum", numberOption(0, 255,
                                        [](Options& o, long long n) {
                                            o.faults.badChecksum.insert(
                                                static_cast<std::uint8_t>(n));
                                        })},
        {"--status", [](const std::string& v, Options& o) { return parseStatus(v, o.faults); }},
        {"--baud",
         numberOption(50, 4000000,
                      [](Options& o, long long n) { o.baud = static_cast<std::uint32_t>(n); })},
        {"--parity",
         [](const std::string& v, Options& o) {
             const std::optional<sork::Parity> parity = sork::ParityOfName(v);
             if (!parity) return false;
             o.parity = *parity;
             return true;
         }},
        {"--data-bits",
         numberOption(5, 8, [](Options& o, long long n) { o.dataBits = static_cast<int>(n); })},
        {"--stop-bits",
         numberOption(1, 2, [](Options& o, long long n) { o.stopBits = static_cast<int>(n); })},
        {"--image", textOption(&Options::image)},
        {"--load", textOption(&Options::load)},
    };
    return m;
}

}  // namespace

// Options are filled as the words are read, so after a failure they hold whatever came before the
// wrong word. A repeated single-value option keeps its last value, while --bad-checksum and
// --status gather entries for several commands.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--help") {
            options.help = true;
            // Leaves before the demands at the end, so asking for help needs no row or version.
            return true;
        }
        if (word == "--pace") {
            options.pace = true;
            continue;
        }
        if (word == "--bad-handshake") {
            options.faults.badHandshake = true;
            continue;
        }
        const auto it = valueOptions().find(word);
        if (it == valueOptions().end()) {
            error = "unknown option " + word;
            return false;
        }
        if (i + 1 >= args.size()) {
            error = word + " needs a value";
            return false;
        }
        // Moves the index past the value, so that the loop does not take it for the next option.
        const std::string& value = args[++i];
        if (!it->second(value, options)) {
            error = "wrong value for " + word;
            error += ": " + value;
            return false;
        }
    }
    // ModelRow and VersionOf depend on this: with no row they dereference the version without a
    // test.
    if (options.row < 0 && !options.version) {
        error = "--row N or --version A.B.C is needed";
        return false;
    }
    if (!options.device.empty() && !options.listen.empty()) {
        error = "--device and --listen exclude each other";
        return false;
    }
    return true;
}

// An explicit row wins over the version here, while VersionOf prefers the version. Giving both
// yields a unit with the memory of one row that reports other digits.
int ModelRow(const Options& options) {
    if (options.row >= 0) return options.row;
    const auto& d = *options.version;
    if (const auto row = RowOfVersion(d[0], d[1], d[2])) return *row;
    const int number = VersionNumber(d[0], d[1], d[2]);
    // 5.6.50 makes 5650, which has no row, and gets row 33; 4.0.0 makes 4000 and gets row 1.
    return number >= kFirstDirBlockVersion ? kNewestRow : kOldRowWithVersion;
}

std::array<std::uint8_t, 3> VersionOf(const Options& options) {
    if (options.version) return *options.version;
    // Reached only without a version, so the row is set and within the table's range, as the --row
    // limits ensure.
    return VersionDigits(ModelOfRow(options.row).version);
}

// Written by hand, so it has to change together with the option table and the flags in
// ParseOptions.
const char* Usage() {
    return "usage: unitsim (--row N | --version A.B.C) [--device PATH | --listen HOST:PORT]\n"
           "               [--handshake ready|confirm]\n"
           "               [--memory BYTES] [--codings N] [--image FILE] [--load FILE]\n"
           "               [--silent-after N] [--bad-checksum CMD] [--status CMD:S[:FROM]] "
           "[--bad-handshake]\n"
           "               [--pace] [--baud N] [--parity none|odd|even|mark|space] "
           "[--data-bits N] [--stop-bits 1|2]\n"
           "       unitsim --help\n"
           "A paced unit takes a block at the line's speed: give the master a status time-out\n"
           "longer than the line time of its longest block, since a pseudo-terminal takes the\n"
           "master's bytes at once.\n";
}

}  // namespace unitsim
