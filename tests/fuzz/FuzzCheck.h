#pragma once

// What every fuzz target shares: stopping on a broken rule, and the input's own random numbers.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzcheck {

// A rule that must hold for every input: when it does not, say which and stop, so that the
// fuzzer keeps the input.
inline void Require(bool holds, const std::string& rule) {
    if (holds) return;
    std::fprintf(stderr, "broken rule: %s\n", rule.c_str());
    std::abort();
}

inline std::uint64_t Hash(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// Random numbers drawn from the input itself (or a seed), so that one input always runs the same way.
class TInputRandom {
public:
    explicit TInputRandom(std::string_view input) : state(Hash(input) | 1) {}
    explicit TInputRandom(std::uint64_t seed) : state(seed | 1) {}
    std::uint64_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // 0 .. n-1
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : std::size_t(Next() % n); }

private:
    std::uint64_t state;
};

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Shows bytes with their control characters escaped, for a broken rule's message.
inline std::string Printable(std::string_view bytes, std::size_t limit = 300) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 32 && c < 127) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (bytes.size() > limit) out += "...";
    return out;
}

} // namespace fuzzcheck
