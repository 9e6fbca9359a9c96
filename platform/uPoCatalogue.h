#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One entry of a translation catalogue: its key (the reference line "#: key"), the optional
// message context, the German text (message id) and the translation (message string).
struct TPoEntry {
    std::string Key;
    std::string Context;
    std::string MsgId;
    std::string MsgStr;
};

// A translation catalogue in the gettext .po layout, UTF-8: a header entry with an empty message
// id, then one entry per key.
struct TPoCatalogue {
    // The header's "Language:" field; empty when the header has none.
    std::string Language;
    std::vector<TPoEntry> Entries;

    // The translations by key; entries with an empty message string have none.
    std::unordered_map<std::string, std::string> Texts() const;
};

// Reads a catalogue. A text that is not one (bad syntax or escapes, invalid UTF-8, an entry
// without key or message id, a key twice, a charset other than UTF-8, more than the limits below)
// gives false and the reason with its line number; out is then unspecified. Linear in the size.
bool ParsePoCatalogue(std::string_view text, TPoCatalogue& out, std::string& error);

// Catalogues are the program's own, a few hundred kilobytes; anything far beyond is refused.
constexpr std::size_t MaxPoCatalogueSize = 16 * 1024 * 1024;
constexpr std::size_t MaxPoEntries = 100000;
