/*
 * Converts numbers to and from text without locale and without exceptions. Parsers report success
 * through ok and take either "." or "," as the decimal mark. Formatters build "." text and then
 * swap in the user's mark or the default mark. Decimal reals first try an exact fast path and
 * otherwise go to std::from_chars on a cleaned copy. Integer parsers cover decimal, "$" or "0x"
 * hex and "0b" binary, all kept to 32 bits. The user's mark is one atomic value that any thread
 * reads.
 */
#include "channels/uNumConvert.h"

#include "platform/uFormatSettings.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Initialised once, on the first call, from the system's decimal mark; C++ runs that
// initialisation only once even when threads race to the first call.
std::atomic<char>& UserMark() {
    static std::atomic<char> mark{SystemDecimalMark()};
    return mark;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips trailing bytes below 33, which covers spaces, CR and LF as well as other control bytes.
std::string_view CutTrailingControl(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.back()) < 33)
        s.remove_suffix(1);
    return s;
}

// Decimal magnitude of a number text that from_chars found out of range: positive means
// it overflowed, otherwise it was too small and underflows to zero.
int Magnitude(std::string_view s) {
    std::size_t i = 0;
    int intDigits = 0;
    int leadingZeros = 0;
    bool seenNonZero = false;
    while (i < s.size() && IsDigit(s[i])) {
        if (s[i] != '0') seenNonZero = true;
        if (seenNonZero) ++intDigits;
        ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (!seenNonZero && i < s.size() && s[i] == '0') {
            ++leadingZeros;
            ++i;
        }
        while (i < s.size() && IsDigit(s[i]))
            ++i;
    }
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        while (i < s.size() && IsDigit(s[i])) {
            // Capping the sum keeps a very long exponent text from overflowing; the buffer already
            // keeps digit counts under 400.
            if (exponent < 100000000) exponent = exponent * 10 + (s[i] - '0');
            ++i;
        }
        if (negative) exponent = -exponent;
    }
    // Example: "123e400" gives 3 + 400 > 0, which is overflow; "0.00012e-400" gives -3 - 400,
    // which is underflow.
    const long long magnitude = (intDigits > 0 ? intDigits : -leadingZeros) + exponent;
    return magnitude > 0 ? 1 : 0;
}

// The form nearly every received number has: an optional "-", at most 15 digits and at most one
// decimal mark, no exponent. Its digits make an integer below 2^53 and its scale a power of ten
// that a double holds exactly, so one division gives the correctly rounded value, the same as
// from_chars; every other text is left to from_chars.
bool TryPlainDecimal(std::string_view s, double& value) {
    static constexpr double PowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int MaxDigits = 15;
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) i = 1;
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = -1; // -1 until the mark
    // Either mark is accepted once. A second mark, a sign after the start or any other byte hands
    // the text to from_chars. Example: "-12,5" gives mantissa 125 and one fraction digit, so 125 /
    // 10 = 12.5, negated.
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (IsDigit(c)) {
            if (++digits > MaxDigits) return false;
            mantissa = mantissa * 10 + std::uint64_t(c - '0');
            if (fractionDigits >= 0) ++fractionDigits;
        } else if ((c == '.' || c == ',') && fractionDigits < 0) {
            fractionDigits = 0;
        } else {
            return false;
        }
    }
    // Empty text, a lone "-" and a lone mark have no digits; "5." passes as 5 and ".5" as 0.5.
    if (digits == 0) return false;
    double v = double(mantissa);
    if (fractionDigits > 0) v /= PowersOfTen[fractionDigits];
    value = negative ? -v : v;
    return true;
}

} // namespace

char UserDecimalMark() {
    return UserMark().load(std::memory_order_relaxed);
}

// Anything other than ',' is stored as '.', so the mark is always one of the two.
void SetUserDecimalMark(char mark) {
    UserMark().store(mark == ',' ? ',' : '.', std::memory_order_relaxed);
}

// The upper bound is applied last, so with lo > hi the result is hi.
void LimitInt(int& v, int lo, int hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
}

std::int32_t TryStrToIntDigits(std::string_view s, bool& ok) {
    ok = false;
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    if (s.empty()) return 0;
    std::int64_t value = 0;
    for (char c : s) {
        if (!IsDigit(c)) return 0;
        value = value * 10 + (c - '0');
        // The bound max+1 lets "-2147483648" through and stops the 64-bit sum from growing; the
        // check after negation then rejects "2147483648".
        if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) return 0;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        return 0;
    ok = true;
    return static_cast<std::int32_t>(value);
}

double TryStrToFloatAnySep(std::string_view s, bool& ok) {
    ok = false;
    double plain = 0.0;
    if (TryPlainDecimal(s, plain)) {
        ok = true;
        return plain;
    }
    // from_chars needs '.' as the mark and no '+', so a rewritten copy is built here; texts of 400
    // bytes or more fail.
    char buf[400];
    if (s.empty() || s.size() >= sizeof(buf)) return 0.0;
    std::size_t n = 0;
    bool markSeen = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == ',' || c == '.') {
            if (markSeen) return 0.0;
            markSeen = true;
            c = '.';
        } else if (c == '+') {
            // from_chars takes no "+": drop it where a sign may stand (start or after the exponent mark).
            const bool atStart = i == 0;
            const bool afterExp = i > 0 && (s[i - 1] == 'e' || s[i - 1] == 'E');
            if (!atStart && !afterExp) return 0.0;
            if (atStart && (s.size() == 1 || s[1] == '-' || s[1] == '+')) return 0.0;
            continue;
        } else if (!IsDigit(c) && c != '-' && c != 'e' && c != 'E') {
            return 0.0;
        }
        buf[n++] = c;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(buf, buf + n, value, std::chars_format::general);
    // Any byte from_chars did not take, such as a '-' in the middle, fails the whole text.
    if (end != buf + n) return 0.0;
    // from_chars reports out of range in both directions, and Magnitude tells them apart. Overflow
    // fails. Underflow succeeds as a zero that keeps its sign: "-1e-400" gives -0.0 with ok.
    if (ec == std::errc::result_out_of_range) {
        std::string_view digits(buf, n);
        const bool negative = !digits.empty() && digits.front() == '-';
        if (negative) digits.remove_prefix(1);
        if (Magnitude(digits) > 0) return 0.0;
        ok = true;
        return negative ? -0.0 : 0.0;
    }
    if (ec != std::errc()) return 0.0;
    ok = true;
    return value;
}

double TryStrToRealAnySep(std::string_view s, bool& ok) {
    return TryStrToFloatAnySep(s, ok);
}

std::int32_t TryStrToIntAny(std::string_view s, bool& ok) {
    ok = false;
    std::string_view hex;
    if (!s.empty() && s.front() == '$')
        hex = s.substr(1);
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        hex = s.substr(2);
    else {
        std::string_view digits = s;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        // "+-5" is refused rather than read as negative.
        if (!digits.empty() && digits.front() == '-' && s.front() == '+') return 0;
        return TryStrToIntDigits(digits, ok);
    }
    // "0x" alone has size 2, so it never reaches here; it takes the decimal branch and fails
    // there.
    if (hex.empty()) return 0;
    // Leading zeros do not count toward the 32-bit limit.
    while (hex.size() > 8 && hex.front() == '0')
        hex.remove_prefix(1);
    // After surplus leading zeros are dropped, more than eight hex digits would not fit in 32
    // bits.
    if (hex.size() > 8) return 0;
    std::uint32_t value = 0;
    for (char c : hex) {
        const int d = HexValue(c);
        if (d < 0) return 0;
        value = (value << 4) | std::uint32_t(d);
    }
    ok = true;
    // The 32 bits are reinterpreted as signed: "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(value);
}

std::int32_t TryBinStrToInt(std::string_view s, bool& ok) {
    ok = false;
    s = CutTrailingControl(s);
    if (s.size() < 3 || s[0] != '0' || s[1] != 'b') return 0;
    std::uint32_t value = 0;
    std::uint32_t bit = 1;
    // Reads from the last digit backwards, doubling the weight each step: "0b101" gives 1 + 4 = 5.
    // Only a lowercase 'b' is accepted in the prefix.
    for (std::size_t i = s.size(); i > 2; --i) {
        const char c = s[i - 1];
        if (c != '0' && c != '1') return 0;
        if (c == '1') value += bit;
        bit <<= 1; // becomes 0 after 32 digits: higher bits are lost
    }
    ok = true;
    return static_cast<std::int32_t>(value);
}

std::int32_t TryHexStrToInt(std::string_view s, bool& ok) {
    ok = false;
    s = CutTrailingControl(s);
    if (s.size() < 3 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return 0;
    std::uint32_t value = 0;
    std::uint32_t weight = 1;
    // Same backward walk with the weight growing by 16 per digit. After eight digits the weight
    // becomes 0, so only the low 32 bits remain. Example: "0x1FF" gives 15 + 15*16 + 1*256 = 511.
    for (std::size_t i = s.size(); i > 2; --i) {
        const int d = HexValue(s[i - 1]);
        if (d < 0) return 0;
        value += std::uint32_t(d) * weight;
        weight <<= 4;
    }
    ok = true;
    return static_cast<std::int32_t>(value);
}

std::string FloatToStrPoint(double x) {
    if (std::isnan(x)) return "Nan";
    if (std::isinf(x)) return x > 0 ? "+Inf" : "-Inf";
    // Zero returns early, so -0.0 also gives "0".
    if (x == 0.0) return "0";
    char buf[64];
    // 15 significant digits: d.dddddddddddddde[+-]dd
    const auto res = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::scientific, 14);
    std::string_view sci(buf, std::size_t(res.ptr - buf));
    std::string out;
    if (sci.front() == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    const std::size_t ePos = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, ePos))
        if (c != '.') digits.push_back(c);
    // Trailing zeros go, so the text is the shortest the 15 digits allow.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    std::string_view expText = sci.substr(ePos + 1);
    if (!expText.empty() && expText.front() == '+') expText.remove_prefix(1);
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);

    const int n = int(digits.size());
    // Exponents -4..14 are written positionally. 1234.5 has digits "12345" and exponent 3, giving
    // "1234.5". 0.00012 has exponent -4, giving "0." + "000" + "12".
    if (exponent > -5 && exponent < 15) {
        if (exponent >= 0) {
            // Example 1.2e5: digits "12" and exponent 5, so four zeros are appended, giving
            // "120000".
            if (n <= exponent + 1) {
                out += digits;
                out.append(std::size_t(exponent + 1 - n), '0');
            } else {
                out += digits.substr(0, std::size_t(exponent + 1));
                out.push_back('.');
                out += digits.substr(std::size_t(exponent + 1));
            }
        } else {
            out += "0.";
            out.append(std::size_t(-exponent - 1), '0');
            out += digits;
        }
    } else {
        // Outside that range the text is one digit, an optional fraction, "E" and the exponent
        // with no "+" or padding: 1.5e-5 gives "1.5E-5" and 1e20 gives "1E20".
        out.push_back(digits[0]);
        if (n > 1) {
            out.push_back('.');
            out += digits.substr(1);
        }
        out.push_back('E');
        out += std::to_string(exponent);
    }
    return out;
}

std::string FloatToStrUser(double x) {
    return ReplaceSeparator(FloatToStrPoint(x), UserDecimalMark());
}

std::string FloatToStrComma(double x) {
    return ReplaceSeparator(FloatToStrPoint(x), ',');
}

// Eight hex digits, most significant first, after '$', which is the form TryStrToIntAny reads:
// 0x00FF8000 gives "$00FF8000".
std::string ColorToHexStr(std::uint32_t color) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out = "$";
    for (int shift = 28; shift >= 0; shift -= 4)
        out.push_back(digits[(color >> shift) & 0xF]);
    return out;
}

// Only a prefix is checked, and case matters: "trueish" is true with ok, while "True" fails.
bool StrToBoolWord(std::string_view s, bool& ok) {
    if (s.starts_with("false")) {
        ok = true;
        return false;
    }
    if (s.starts_with("true")) {
        ok = true;
        return true;
    }
    ok = false;
    return false;
}

std::string BoolToWord(bool b) {
    return b ? "true" : "false";
}

std::string ZeroString(int n) {
    return n > 0 ? std::string(std::size_t(n), '0') : std::string();
}

std::string FormatDecimals(std::string_view s, int n, bool pad) {
    std::string_view exponentPart;
    // The exponent part is set aside and appended again, so only the mantissa's decimals are cut
    // or padded.
    const std::size_t e = s.find_first_of("Ee");
    if (e != std::string_view::npos) {
        exponentPart = s.substr(e);
        s = s.substr(0, e);
    }
    std::string result;
    const std::size_t m = s.find_first_of(",.");
    if (m != std::string_view::npos) {
        const int d = int(s.size() - m - 1);
        // Cuts without rounding: "3.14159" with n = 2 gives "3.14", and n = 0 drops the mark too,
        // giving "3".
        if (d > n) {
            result = n > 0 ? std::string(s.substr(0, m + 1 + std::size_t(n))) : std::string(s.substr(0, m));
        } else {
            result = std::string(s);
            if (pad) result += ZeroString(n - d);
        }
    } else {
        result = std::string(s);
        // A text without a mark gets the default separator, so with pad, "7" and n = 2 give "7" +
        // mark + "00".
        if (pad && n > 0) {
            result.push_back(DefaultFormatSettings().DecimalSeparator.load(std::memory_order_relaxed));
            result += ZeroString(n);
        }
    }
    result += exponentPart;
    return result;
}

// Above 1, counts divisions by ten until the value is at most 1: 1234 takes four steps and gives
// 4. Below 1, counts multiplications until the value reaches 1: 0.05 gives -2. Exactly 1 gives 0.
// Both loops stop after 100 steps, so 0 and NaN give -100.
int DecimalExponent(double x) {
    double a = std::fabs(x);
    int count = 0;
    if (a > 1) {
        while (a > 1 && count < 100) {
            a /= 10;
            ++count;
        }
        return count;
    }
    while (!(a >= 1) && count < 100) {
        a *= 10;
        ++count;
    }
    return -count;
}

// Only the first ',' or '.' is replaced; text with no mark comes back unchanged.
std::string ReplaceSeparator(std::string_view s, char c) {
    std::string out(s);
    const std::size_t m = out.find_first_of(",.");
    if (m != std::string::npos) out[m] = c;
    return out;
}

std::string NormalizeSeparator(std::string_view s) {
    return ReplaceSeparator(s, DefaultFormatSettings().DecimalSeparator.load(std::memory_order_relaxed));
}

std::string ToUserSeparator(std::string_view s) {
    return ReplaceSeparator(s, UserDecimalMark());
}

std::int64_t RoundHalfUp(double x) {
    if (std::isnan(x)) return 0;
    // floor(x + 0.5) would round 0.49999999999999994 up; compare the fraction instead.
    double r = std::floor(x);
    // Halves go toward positive infinity: -2.5 floors to -3 and its fraction of 0.5 moves it to
    // -2, while 2.5 gives 3.
    if (x - r >= 0.5) r += 1.0;
    // 2^63 is exactly representable; anything at or beyond it saturates.
    if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}
