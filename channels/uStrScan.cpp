/*
 * Searches, skips, copies and matches inside string_views using 1-based positions. Bounds outside
 * the string are clamped to 1..length before any byte is read, and 0 means not found. The skip
 * routines instead return the position just past the run they skipped.
 */
#include "channels/uStrScan.h"

#include <algorithm>

namespace {

constexpr int ShortStringMax = 255;

int Len(std::string_view s) {
    return int(s.size());
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool InSet(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

// s[p] for a 1-based position already known to lie within s.
char At(std::string_view s, int p) {
    return s[std::size_t(p - 1)];
}

} // namespace

// last is the final start at which the whole pattern still fits before to. Example: "abcabc" with
// pattern "bc" from 3 gives 5. An empty pattern gives 0.
int PosRange(std::string_view s, std::string_view pattern, int from, int to) {
    if (pattern.empty()) return 0;
    from = std::max(from, 1);
    to = std::min(to, Len(s));
    const int last = to - Len(pattern) + 1;
    for (int p = from; p <= last; ++p)
        if (s.substr(std::size_t(p - 1), pattern.size()) == pattern) return p;
    return 0;
}

int PosFrom(std::string_view s, std::string_view pattern, int from) {
    return PosRange(s, pattern, from, Len(s));
}

int FindFirstOf(std::string_view s, std::string_view set, int from, int to) {
    from = std::max(from, 1);
    to = std::min(to, Len(s));
    for (int p = from; p <= to; ++p)
        if (InSet(At(s, p), set)) return p;
    return 0;
}

int FindFirstOfFrom(std::string_view s, std::string_view set, int from) {
    return FindFirstOf(s, set, from, Len(s));
}

int FindFirstOfAll(std::string_view s, std::string_view set) {
    return FindFirstOf(s, set, 1, Len(s));
}

// Returns 0 when every byte in the range belongs to set: " x" with set " " gives 2.
int SkipCharSet(std::string_view s, std::string_view set, int from, int to) {
    from = std::max(from, 1);
    to = std::min(to, Len(s));
    for (int p = from; p <= to; ++p)
        if (!InSet(At(s, p), set)) return p;
    return 0;
}

int SkipCharSetFrom(std::string_view s, std::string_view set, int from) {
    return SkipCharSet(s, set, from, Len(s));
}

// Returns the position after the blanks, which is limit+1 when all are blanks. A limit below pos
// returns pos unchanged. Example: "  ab" from 1 gives 3.
int SkipBlanks(std::string_view s, int pos, int limit) {
    if (limit < pos) return pos;
    limit = std::min(limit, Len(s));
    int p = std::max(pos, 1);
    while (p <= limit && IsBlank(At(s, p)))
        ++p;
    return p;
}

int SkipBlanksFrom(std::string_view s, int pos) {
    return SkipBlanks(s, pos, Len(s));
}

// Mirror of SkipBlanks: "ab  " gives 2, and an all-blank range gives limit-1.
int SkipBlanksBack(std::string_view s, int limit, int pos) {
    if (pos < limit) return pos;
    limit = std::max(limit, 1);
    int p = std::min(pos, Len(s));
    while (p >= limit && IsBlank(At(s, p)))
        --p;
    return p;
}

int LastNonBlank(std::string_view s, int limit) {
    return SkipBlanksBack(s, limit, Len(s));
}

std::string CopyRange(std::string_view s, int a, int b) {
    a = std::max(a, 1);
    b = std::min(b, Len(s));
    if (b < a) return {};
    return std::string(s.substr(std::size_t(a - 1), std::size_t(b - a + 1)));
}

std::string CopyFrom(std::string_view s, int a) {
    return CopyRange(s, a, Len(s));
}

// Only the first 255 bytes of s can be copied.
std::string CopyRangeShort(std::string_view s, int a, int b) {
    return CopyRange(s.substr(0, std::min<std::size_t>(s.size(), ShortStringMax)), a, b);
}

std::string CopyFromShort(std::string_view s, int a) {
    return CopyRangeShort(s, a, Len(s));
}

// text must end within both limit and s, and a pos outside s fails even for empty text.
bool MatchAt(std::string_view s, std::string_view text, int pos, int limit) {
    if (pos < 1 || pos > Len(s)) return false;
    const int last = pos + Len(text) - 1;
    if (last > limit || last > Len(s)) return false;
    return s.substr(std::size_t(pos - 1), text.size()) == text;
}

bool HasTextAt(std::string_view s, std::string_view text, int pos) {
    return MatchAt(s, text, pos, Len(s));
}

bool StartsWith(std::string_view s, std::string_view text) {
    return !s.empty() && s.size() >= text.size() && s.substr(0, text.size()) == text;
}

// Only capitals in s are lowered, so text must already be lowercase to match.
bool MatchAtNoCase(std::string_view s, std::string_view text, int pos) {
    if (pos < 1 || pos > Len(s) || pos + Len(text) - 1 > Len(s)) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = s[std::size_t(pos - 1) + i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != text[i]) return false;
    }
    return true;
}
