#include "loader/data/Text1251.h"

#include <cstdint>

namespace zemtab {

namespace {

// Code points of the bytes 0x80 to 0xBF; 0 for the unassigned 0x98. Bytes below 0x80 are ASCII and
// 0xC0 to 0xFF are U+0410 to U+044F (А to я).
constexpr std::uint16_t kHigh[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

constexpr char kReplacement = '?';

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // Two bytes carry 5 and 6 bits: U+0416 becomes 0xD0 0x96.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The code point at text[i], moving i past it; -1 for a broken sequence (i moves by one byte).
std::int32_t nextCodePoint(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int more = 0;
    std::uint32_t cp = 0;
    // 0xC0 and 0xC1 are left out because they could only start an overlong form of an ASCII
    // character.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
    } else {
        return -1;
    }
    // A separate index, so that i stays just past the lead byte when the sequence proves broken.
    // After 0xD0 0x41 yields -1, the next call still reads 0x41 as "A".
    std::size_t j = i;
    for (int k = 0; k < more; ++k, ++j) {
        if (j >= text.size()) return -1;
        const auto c = static_cast<unsigned char>(text[j]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest code point for each number of continuation bytes. 0xE0 0x80 0x80 decodes to 0,
    // below 0x800, and is refused as overlong.
    static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i = j;
    return static_cast<std::int32_t>(cp);
}

// The 1251 byte of a code point, or -1 when there is none. The -1 of a broken sequence passes
// straight through, so callers need one test for both cases.
int byteOf(std::int32_t cp) {
    if (cp < 0) return -1;
    if (cp < 0x80) return cp;
    // U+0416 gives 0x416 - 0x410 + 0xC0 = 0xC6.
    if (cp >= 0x410 && cp <= 0x44F) return cp - 0x410 + 0xC0;
    for (int k = 0; k < 64; ++k) {
        // The zero entry marks the unassigned byte and must not match.
        if (kHigh[k] != 0 && kHigh[k] == cp) return 0x80 + k;
    }
    return -1;
}

bool isControl(std::int32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
}

}  // namespace

std::string Utf8From1251(std::string_view bytes) {
    std::string out;
    // An estimate that suits Cyrillic, at two bytes a letter; characters that take three may make
    // the string grow.
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        std::uint32_t cp = b;
        if (b >= 0xC0) {
            cp = 0x410 + (b - 0xC0);
        } else if (b >= 0x80) {
            cp = kHigh[b - 0x80];
        }
        // Zero from the table means unassigned, while a zero byte in the input is a character of
        // its own and is kept.
        if (cp == 0 && b != 0) {
            out += kReplacement;
        } else {
            appendUtf8(out, cp);
        }
    }
    return out;
}

std::string Cp1251FromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // A broken sequence is passed one byte at a time, so it may leave several replacements.
        const int b = byteOf(nextCodePoint(text, i));
        out += b < 0 ? kReplacement : static_cast<char>(b);
    }
    return out;
}

std::size_t Utf8SequenceAt(std::string_view text, std::size_t i) {
    std::size_t j = i;
    return nextCodePoint(text, j) < 0 ? 0 : j - i;
}

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (nextCodePoint(text, i) < 0) return false;
    }
    return true;
}

std::string PrintableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t from = i;
        const std::int32_t cp = nextCodePoint(text, i);
        if (cp < 0 || isControl(cp)) {
            out += kReplacement;
        } else {
            // Copies the original bytes of the character instead of encoding it again.
            out.append(text.substr(from, i - from));
        }
    }
    return out;
}

std::string DisplayText(std::string_view bytes) {
    return PrintableText(Utf8From1251(bytes));
}

}  // namespace zemtab
