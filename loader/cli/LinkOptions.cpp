#include "loader/cli/LinkOptions.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "loader/data/Text1251.h"
#include "protocol/KMaster.h"
#include "protocol/Parity.h"
#include "protocol/Pci.h"
#include "protocol/PortName.h"
#include "protocol/WholeNumber.h"

namespace zemtab::cli {

namespace {

struct StopName {
    std::string_view name;
    std::uint8_t code;
};

// Compared as text, so "01" is no stop bit count, while --data-bits goes through ParseNumber and
// reads "08" as 8.
constexpr StopName kStops[] = {{"1", sork::kStopOne}, {"2", sork::kStopTwo}};

// Stores the position of the value in the table, not the value itself, since the line choice holds
// indexes. index keeps its old value when nothing matches.
template <typename Table, typename Value>
bool FindIndex(const Table& table, Value wanted, std::uint8_t& index) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i] == wanted) {
            index = static_cast<std::uint8_t>(i);
            return true;
        }
    }
    return false;
}

// "COM1" … "COM8" by index; any other text is a device path.
void ParsePort(const std::string& text, LinkOptions& options) {
    // The match is exact: "com1" is taken as a device path.
    for (int i = 0; i < sork::kPortCount; ++i) {
        if (text == sork::PortName(i)) {
            options.line.port = static_cast<std::uint8_t>(i);
            // A path from an earlier --port would otherwise win over the COM port, as the port
            // counts only while devicePath is empty.
            options.devicePath.clear();
            return;
        }
    }
    options.devicePath = text;
}

// An empty path stands for "use the COM port", so an empty value is refused rather than quietly
// selecting that port.
bool ParsePortValue(const std::string& value, LinkOptions& options) {
    if (value.empty()) return false;
    ParsePort(value, options);
    return true;
}

bool ParseBaud(const std::string& value, LinkOptions& options) {
    const auto number = sork::ParseWholeNumber(value, sork::NumberForm::Digits, 1, INT32_MAX);
    return number &&
           FindIndex(sork::kRateTable, static_cast<std::uint32_t>(*number), options.line.baud);
}

bool ParseParity(const std::string& value, LinkOptions& options) {
    const std::optional<sork::Parity> parity = sork::ParityOfName(value);
    if (!parity) return false;
    options.line.parity = *parity;
    return true;
}

bool ParseDataBits(const std::string& value, LinkOptions& options) {
    const auto number = sork::ParseWholeNumber(value, sork::NumberForm::Digits, 0, 0xFF);
    return number && FindIndex(sork::kDataBitsTable, static_cast<std::uint8_t>(*number),
                               options.line.dataBits);
}

bool ParseStopBits(const std::string& value, LinkOptions& options) {
    for (const StopName& s : kStops) {
        if (value == s.name) {
            options.line.stopBits = s.code;
            return true;
        }
    }
    return false;
}

bool ParseTimeout(const std::string& value, LinkOptions& options) {
    const auto number = sork::ParseWholeNumber(value, sork::NumberForm::Digits, 1, INT32_MAX);
    if (!number) return false;
    options.timeoutMs = static_cast<std::int32_t>(*number);
    return true;
}

bool ParseByteWait(const std::string& value, LinkOptions& options) {
    const auto number = sork::ParseWholeNumber(value, sork::NumberForm::Digits,
                                               sork::kMinByteWaitMs, sork::kMaxByteWaitMs);
    if (!number) return false;
    options.byteWaitMs = static_cast<std::int32_t>(*number);
    return true;
}

// The shared signature is what lets one table drive all the parsers. Each returns false without
// touching options, and the caller builds the reason.
struct ValueOption {
    std::string_view name;
    bool (*parse)(const std::string& value, LinkOptions& options);
};

constexpr ValueOption kValueOptions[] = {
    {"--port", ParsePortValue},     {"--baud", ParseBaud},          {"--parity", ParseParity},
    {"--data-bits", ParseDataBits}, {"--stop-bits", ParseStopBits}, {"--timeout", ParseTimeout},
    {"--byte-wait", ParseByteWait},
};

const ValueOption* FindValueOption(const std::string& word) {
    for (const ValueOption& o : kValueOptions) {
        if (word == o.name) return &o;
    }
    return nullptr;
}

}  // namespace

bool ParseLinkOptions(const Args& args, LinkOptions& options, Args& rest, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--") {
            // The end of the options: the rest are the command's words, "--" with them.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            return true;
        }
        if (word == "--trace") {
            options.trace = true;
        } else if (const ValueOption* option = FindValueOption(word)) {
            if (i + 1 >= args.size()) {
                error = "у " + word + " нет значения";
                return false;
            }
            const std::string& value = args[++i];
            if (!option->parse(value, options)) {
                error = WrongValueText(word, value);
                return false;
            }
        } else {
            rest.push_back(word);
        }
    }
    return true;
}

int ApplyLink(const LinkOptions& options, sork::PCI& channel, sork::KMASTER& master) {
    channel.SetDevicePath(options.devicePath);
    channel.SetByteWait(std::chrono::milliseconds(options.byteWaitMs));
    channel.SetNetWait(sork::NetWaitOf(options.timeoutMs));
    const int result = channel.Configure(options.line);
    master.Setup(&channel, options.timeoutMs, options.trace);
    return result;
}

std::string WrongValueText(const std::string& option, const std::string& value) {
    // The value is the user's, and the reason goes to a terminal.
    std::string text = "неверное значение ";
    text += PrintableText(option);
    text += ": ";
    text += PrintableText(value);
    return text;
}

const char* LinkUsage() {
    return "LINK: --port COMn|PATH|socket://HOST:PORT|rfc2217://HOST:PORT (COM1) --baud N (9600)\n"
           "      --parity none|odd|even|mark|space (even) --data-bits N (8) --stop-bits 1|2 (1)\n"
           "      --timeout MS (2000) --byte-wait MS (50, 300 on a network line) --trace";
}

}  // namespace zemtab::cli
