#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Number rules shared by the operators, the built-in and the memory functions.

// A number counts as true from this value up ("and", "or", "xor", "not"); "if" needs more than it.
constexpr double TruthLimit = 1e-6;

inline double Bool(bool b) {
    return b ? 1.0 : 0.0;
}

// Truncation toward zero to a 64-bit integer that is defined for every double: NaN gives 0,
// values beyond the range (infinities included) saturate.
inline std::int64_t TruncToInt64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (x < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(x);
}

// s raised to the integer e by repeated squaring; 0 raised to a negative e gives infinity.
inline double IntPower(double s, std::int32_t e) {
    std::uint32_t i = e < 0 ? std::uint32_t(-std::int64_t(e)) : std::uint32_t(e);
    double r = 1.0;
    while (i != 0) {
        if (i & 1u) r *= s;
        s *= s;
        i >>= 1;
    }
    return e < 0 ? 1.0 / r : r;
}

// The power rules of "^": t = 0 gives 1 (NaN s too), 0 raised to a positive t gives 0, integral t
// is exact by repeated squaring, anything else goes through exp and ln (NaN for negative s).
inline double Power(double s, double t) {
    if (t == 0.0) return 1.0;
    if (s == 0.0 && t > 0.0) return 0.0;
    if (t == std::trunc(t) && std::fabs(t) <= 2147483647.0) return IntPower(s, static_cast<std::int32_t>(t));
    return std::exp(t * std::log(s));
}
