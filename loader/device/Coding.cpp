#include "loader/device/Coding.h"

#include <algorithm>

#include "protocol/LittleEndian.h"

namespace zemtab {

namespace {

bool fits16(std::int64_t v) {
    return v >= INT16_MIN && v <= INT16_MAX;
}
bool fits8(std::int64_t v) {
    return v >= INT8_MIN && v <= INT8_MAX;
}

// Sums in the unit's 32-bit arithmetic, wrapping rather than overflowing.
std::int32_t add32(std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

bool put16(std::uint8_t*& out, std::int64_t v) {
    // The low 16 bits are written whatever v is; the result tells whether they were enough.
    sork::PutLe16(out, static_cast<std::uint16_t>(v));
    out += 2;
    return fits16(v);
}

std::int32_t get16(const std::uint8_t*& in) {
    const std::int32_t v = sork::GetLe16s(in);
    in += 2;
    return v;
}

// Two 16-bit fields, then a byte for each value from the third on: 4 + (n - 2) = n + 2, so 5
// values take 7 bytes. An empty table still takes 2.
std::uint32_t secondDiffSize(std::int32_t n) {
    return static_cast<std::uint32_t>(std::max(n, 0)) + 2;
}
std::uint32_t diffSize(std::int32_t n) {
    return 2 * static_cast<std::uint32_t>(std::max(n, 0));
}

bool encodeSecondDiff(std::span<const std::int32_t> v, std::uint8_t* out) {
    bool fits = put16(out, v.empty() ? 0 : v[0]);
    // A single value is followed by one zero byte, which makes up the 3 bytes secondDiffSize gives
    // for it.
    if (v.size() == 1) {
        *out = 0;
        return fits;
    }
    if (v.size() < 2) return fits;
    // put16 stands before && so that the field is written even after an earlier misfit.
    fits = put16(out, static_cast<std::int64_t>(v[1]) - v[0]) && fits;
    for (std::size_t i = 2; i < v.size(); ++i) {
        // Values 100, 150, 210 are stored as 100, 50 and the byte 210 - 300 + 100 = 10.
        const std::int64_t d2 =
            static_cast<std::int64_t>(v[i]) - 2 * static_cast<std::int64_t>(v[i - 1]) + v[i - 2];
        *out++ = static_cast<std::uint8_t>(d2);
        fits = fits8(d2) && fits;
    }
    return fits;
}

void decodeSecondDiff(const std::uint8_t* in, std::span<std::int32_t> v) {
    // Read before the empty check, so the input must hold these two bytes even for no values.
    const std::int32_t first = get16(in);
    if (v.empty()) return;
    v[0] = first;
    if (v.size() < 2) return;
    std::int32_t diff = get16(in);
    v[1] = add32(v[0], diff);
    for (std::size_t i = 2; i < v.size(); ++i) {
        // The byte is signed: 0xFE lowers the running difference by 2. From 100, 50 and 10 the
        // difference becomes 60 and the third value 210.
        diff = add32(diff, static_cast<std::int8_t>(*in++));
        v[i] = add32(v[i - 1], diff);
    }
}

bool encodeDiff(std::span<const std::int32_t> v, std::uint8_t* out) {
    bool fits = true;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // The first value is stored as its difference from 0, so it too must fit 16 bits.
        const std::int64_t d = i == 0 ? v[0] : static_cast<std::int64_t>(v[i]) - v[i - 1];
        fits = put16(out, d) && fits;
    }
    return fits;
}

void decodeDiff(const std::uint8_t* in, std::span<std::int32_t> v) {
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = add32(i == 0 ? 0 : v[i - 1], get16(in));
}

std::size_t mixedHead(std::size_t n) {
    return std::min<std::size_t>(n, kMixedHead);
}

}  // namespace

std::uint32_t CodedSize(int coding, std::int32_t n) {
    switch (coding) {
        case 0: return secondDiffSize(n);
        case 1: return diffSize(n);
        // Any other number means the mix: up to kMixedHead values as differences, the rest as
        // second differences.
        default: {
            const std::int32_t head = std::min(std::max(n, 0), kMixedHead);
            // With exactly kMixedHead values there is no tail, not even its 2-byte start. Five
            // values more add 7 bytes.
            return diffSize(head) + (n > kMixedHead ? secondDiffSize(n - kMixedHead) : 0);
        }
    }
}

bool EncodeTable(int coding, std::span<const std::int32_t> values, std::uint8_t* out) {
    switch (coding) {
        case 0: return encodeSecondDiff(values, out);
        case 1: return encodeDiff(values, out);
        default: {
            const std::size_t head = mixedHead(values.size());
            bool fits = encodeDiff(values.first(head), out);
            // The tail starts afresh with its own first value in full, not as a difference from
            // the head, so that value must fit 16 bits.
            if (values.size() > head)
                fits = encodeSecondDiff(values.subspan(head),
                                        out + diffSize(static_cast<std::int32_t>(head))) &&
                       fits;
            return fits;
        }
    }
}

void DecodeTable(int coding, const std::uint8_t* in, std::span<std::int32_t> values) {
    switch (coding) {
        case 0: decodeSecondDiff(in, values); return;
        case 1: decodeDiff(in, values); return;
        default: {
            const std::size_t head = mixedHead(values.size());
            decodeDiff(in, values.first(head));
            // The same condition as in encoding; without it the decoder would read a start field
            // that was never written.
            if (values.size() > head)
                decodeSecondDiff(in + diffSize(static_cast<std::int32_t>(head)),
                                 values.subspan(head));
            return;
        }
    }
}

}  // namespace zemtab
