#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The form nearly every received frame has: "#", one to three digits of a channel above 0, "F",
// an optional "-", at most seven digits with at most one decimal mark ("." or ",") and at most
// seven more, ";". For such a frame the general framing and parse give this channel and this
// value: a double holds the digits exactly, so one division rounds it correctly.

// Bytes that must be readable from a frame's "#" for ScanPlainNumberFrameAt.
constexpr std::size_t PlainFrameLookahead = 32;

namespace plainnumber {

inline std::uint64_t Load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Index of the first byte of v (in memory order) that is not a digit, 8 when all are.
inline int FirstNonDigit(std::uint64_t v) {
    const std::uint64_t x = v ^ 0x3030303030303030u;
    // A digit byte is below 10 after the xor: adding 0x76 leaves its top bit clear. A carry
    // only leaves a non-digit byte, and only the first one counts.
    const std::uint64_t nonDigit = ((x + 0x7676767676767676u) | x) & 0x8080808080808080u;
    return nonDigit ? std::countr_zero(nonDigit) / 8 : 8;
}

// Index of the first byte of v (in memory order) that is c, 8 when none is.
inline int FirstByteOf(std::uint64_t v, char c) {
    const std::uint64_t x = v ^ (0x0101010101010101u * static_cast<unsigned char>(c));
    // Exact for the first zero byte of x; a borrow can only mark bytes after it.
    const std::uint64_t zero = (x - 0x0101010101010101u) & ~x & 0x8080808080808080u;
    return zero ? std::countr_zero(zero) / 8 : 8;
}

// The number of the first count (1..8) digit bytes of v.
inline std::uint64_t DigitsValue(std::uint64_t v, int count) {
    v <<= 8 * (8 - count); // the digits to the top, zero bytes before them read as 0
    v = (v & 0x0F0F0F0F0F0F0F0Fu) * 2561 >> 8;
    v = (v & 0x00FF00FF00FF00FFu) * 6553601 >> 16;
    return (v & 0x0000FFFF0000FFFFu) * 42949672960001u >> 32;
}

} // namespace plainnumber

// Reads the frame starting at data[0] ("#"), eight bytes at a time: PlainFrameLookahead bytes
// must be readable there. Returns the frame's length (";" included), or 0 where it is not in that
// form; the caller then frames and parses it the general way.
[[gnu::always_inline]] inline std::size_t ScanPlainNumberFrameAt(const char* data, int& channel,
                                                                 double& value) {
    using namespace plainnumber;
    static constexpr std::uint64_t Scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
    if constexpr (std::endian::native != std::endian::little) return 0;
    // The end is found apart from the parse, so the next frame need not wait for the number.
    int end = FirstByteOf(Load8(data), ';');
    if (end == 8) end += FirstByteOf(Load8(data + 8), ';');
    if (end == 16) end += FirstByteOf(Load8(data + 16), ';');
    if (end == 24) return 0;
    // "#", one to three digits, "F".
    const unsigned d1 = unsigned(data[1]) - unsigned('0');
    const unsigned d2 = unsigned(data[2]) - unsigned('0');
    const unsigned d3 = unsigned(data[3]) - unsigned('0');
    if (d1 > 9) return 0;
    unsigned c = d1;
    const char* p = data + 2;
    if (d2 <= 9) {
        c = c * 10 + d2;
        ++p;
        if (d3 <= 9) {
            c = c * 10 + d3;
            ++p;
        }
    }
    if (*p != 'F' || c == 0) return 0;
    ++p;
    const bool negative = *p == '-';
    p += negative;
    std::uint64_t v = Load8(p);
    const int whole = FirstNonDigit(v);
    if (whole == 8) return 0;
    std::uint64_t mantissa = whole ? DigitsValue(v, whole) : 0;
    int fraction = 0;
    p += whole;
    if (*p == '.' || *p == ',') {
        ++p;
        v = Load8(p);
        fraction = FirstNonDigit(v);
        if (fraction == 8) return 0;
        if (fraction) mantissa = mantissa * Scale[fraction] + DigitsValue(v, fraction);
        p += fraction;
    }
    if (p != data + end || whole + fraction == 0) return 0;
    // Below 10^14, so the signed conversion, which needs no check of the top bit, is exact.
    const double digits = double(std::int64_t(mantissa));
    const double x = fraction ? digits / double(Scale[fraction]) : digits;
    value = negative ? -x : x;
    channel = int(c);
    return std::size_t(end) + 1;
}
