// zemtab-cli exchange: one transaction of the traffic window. Mode 0 (plain) runs a request that
// receives --length bytes; mode 1 (--block) runs a block transfer in --direction.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "loader/cli/CommandLine.h"
#include "loader/cli/Commands.h"
#include "loader/cli/LinkOptions.h"
#include "loader/data/Text1251.h"
#include "protocol/Constants.h"
#include "protocol/Hex.h"
#include "protocol/KMaster.h"
#include "protocol/Pci.h"
#include "protocol/Status.h"
#include "protocol/WholeNumber.h"

namespace zemtab::cli {

namespace {

// One transaction as typed. The -1 in code and length means not given: the parser takes nothing
// below 0, so no typed value can be mistaken for it.
struct ExchangeRequest {
    bool block = false;
    long code = -1;
    long direction = sork::kDirFromSlave;
    long length = -1;
    bool hasData = false;
    sork::Bytes data;
};

bool ParseInteger(const std::string& text, long low, long high, long& value) {
    const auto number = sork::ParseWholeNumber(text, sork::NumberForm::DigitsOrHex, low, high);
    if (number) value = static_cast<long>(*number);
    return number.has_value();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Pairs of hexadecimal digits; blanks and colons may stand between bytes.
bool ParseHex(const std::string& text, sork::Bytes& out) {
    // Clearing first makes a repeated --data replace the earlier one. After a failure out still
    // holds the bytes before the bad pair.
    out.clear();
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ' || text[i] == ':') {
            ++i;
            continue;
        }
        // The two digits of a byte must stand side by side: a lone last digit is refused here, and
        // in "A B" the blank is taken as the second digit and refused below.
        if (i + 1 >= text.size()) return false;
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        // "a5" gives 10 * 16 + 5 = 165.
        out.push_back(static_cast<std::uint8_t>(high * 16 + low));
        i += 2;
    }
    return true;
}

bool ParseRequest(const Args& words, ExchangeRequest& request, std::string& error) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--block") {
            request.block = true;
            continue;
        }
        if (i + 1 >= words.size()) {
            error = "неизвестный или неполный ключ " + word;
            return false;
        }
        const std::string& value = words[++i];
        bool ok = false;
        if (word == "--code") {
            ok = ParseInteger(value, 0, 0xFF, request.code);
        } else if (word == "--direction") {
            ok = ParseInteger(value, 0, 3, request.direction);
        } else if (word == "--length") {
            ok = ParseInteger(value, 0, sork::kMaxBlockLength, request.length);
        } else if (word == "--data") {
            ok = ParseHex(value, request.data);
            request.hasData = true;
        } else {
            error = "неизвестный ключ " + word;
            return false;
        }
        if (!ok) {
            error = WrongValueText(word, value);
            return false;
        }
    }
    if (request.code < 0 || request.length < 0) {
        error = "--code and --length are needed";
        return false;
    }
    const bool sends = request.block && request.direction == sork::kDirToSlave;
    if (!request.block && request.direction != sork::kDirFromSlave) {
        error = "простой обмен только принимает (--direction 1); передача — с --block";
        return false;
    }
    if (request.block && request.direction != sork::kDirFromSlave && !sends) {
        error = "блочный обмен идёт в --direction 1 или 2";
        return false;
    }
    if (request.hasData && !sends) {
        error = "--data goes with --block --direction 2";
        return false;
    }
    if (sends && request.data.size() != static_cast<std::size_t>(request.length)) {
        error = "--data must hold --length bytes";
        return false;
    }
    return true;
}

}  // namespace

int ExchangeCommand(const Args& args) {
    LinkOptions link;
    Args words;
    std::string error;
    ExchangeRequest request;
    if (!ParseLinkOptions(args, link, words, error) || !ParseRequest(words, request, error)) {
        return UsageError("exchange", error);
    }

    sork::PCI channel;
    sork::KMASTER master(&channel, 500);
    const int opened = ApplyLink(link, channel, master);
    if (opened != sork::kOpenOk) {
        std::fprintf(stderr, "zemtab-cli exchange: порт %s не открыт: %s (результат %d)\n",
                     PrintableText(channel.DevicePath()).c_str(), channel.OpenFailure().c_str(),
                     opened);
    }

    const auto code = static_cast<std::uint8_t>(request.code);
    const auto length = static_cast<std::uint32_t>(request.length);
    const bool done = request.block
                          ? master.BlockTransfer(code, 0, request.data.data(), length,
                                                 static_cast<std::uint8_t>(request.direction))
                          : master.Request(code, 0, nullptr, length, sork::kDirFromSlave);
    const int status = done ? master.GetStatus() : sork::kStatusFailure;
    if (link.trace) std::fprintf(stderr, "%s\n", master.Traffic().c_str());

    const sork::Bytes& answer = master.Answer();
    const std::string hex =
        status == sork::kStatusReady ? sork::HexText(answer.data(), answer.size()) : std::string();
    const bool printed = Print("status " + std::to_string(status) + "\nanswer" + hex + '\n');
    return status == sork::kStatusReady && printed ? kExitOk : kExitFailed;
}

}  // namespace zemtab::cli
