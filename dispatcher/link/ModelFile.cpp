#include "dispatcher/link/ModelFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "protocol/FileStore.h"
#include "protocol/SystemReason.h"
#include "protocol/WholeNumber.h"

namespace kordo {

namespace {

// The words of a line up to its comment, split at blanks and tabs.
std::vector<std::string_view> wordsOf(std::string_view line) {
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
        line = line.substr(0, hash);
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// A decimal number written whole, with the C locale's point (or a comma in its place).
bool readValue(std::string_view word, double& value) {
    std::string text(word);
    if (const std::size_t comma = text.find(','); comma != std::string::npos) text[comma] = '.';
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    // Digits, a point and a sign only: no exponent, no "inf" or "nan".
    for (const char* p = first; p != last; ++p) {
        if (!((*p >= '0' && *p <= '9') || *p == '.' || (*p == '-' && p == first))) return false;
    }
    const auto result = std::from_chars(first, last, value, std::chars_format::fixed);
    return result.ec == std::errc() && result.ptr == last && std::isfinite(value);
}

int rowNamed(std::string_view name) {
    for (int row = 0; row < kRows; ++row) {
        if (name == TDeviceModel::RowName(row)) return row;
    }
    return -1;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

bool ReadModel(std::string_view text, TDeviceModel& model, std::string& error) {
    TDeviceModel next = model;
    int lineNumber = 0;
    // The byte order mark an editor (Windows' Notepad) may put before the first line.
    std::size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        const std::vector<std::string_view> words = wordsOf(line);
        if (words.empty()) continue;
        const std::string where = "строка " + std::to_string(lineNumber) + ": ";
        if (words.size() != 3) {
            error = where + "нужны номер канала, название строки и значение";
            return false;
        }
        const std::optional<std::int64_t> channel =
            sork::ParseWholeNumber(words[0], sork::NumberForm::Digits, 1, kChannels);
        if (!channel) {
            error = where + "номер канала не от 1 до 16: " + std::string(words[0]);
            return false;
        }
        const int row = rowNamed(words[1]);
        if (row < 0) {
            error = where + "неизвестное название строки: " + std::string(words[1]);
            return false;
        }
        double value = 0;
        if (!readValue(words[2], value)) {
            error = where + "значение не число: " + std::string(words[2]);
            return false;
        }
        const TDeviceModel::RowField field = TDeviceModel::FieldOf(row);
        if (value < field.minimum || value > field.maximum) {
            error = where + std::string(words[1]) + " " + std::string(words[2]) +
                    " вне пределов от " + number(field.minimum) + " до " + number(field.maximum);
            return false;
        }
        const int c = static_cast<int>(*channel) - 1;
        // The error flag stays as it is, as when the number is typed into the window.
        double old = 0;
        std::uint16_t flag = 0;
        next.GetRow(c, row, old, flag);
        if (!TDeviceModel::RowHasError(row)) flag = 0;
        next.SetRow(c, row, value, flag);
    }
    next.Evaluate();
    model = next;
    return true;
}

bool LoadModelFile(const std::string& path, TDeviceModel& model, std::string& error) {
    const std::optional<std::string> text = sork::ReadRegularFile(path);
    if (!text) {
        error = path + ": " + sork::SystemReason(errno);
        return false;
    }
    if (!ReadModel(*text, model, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace kordo
