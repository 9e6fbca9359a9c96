// Reads arbitrary bytes as a language catalogue, as a language switch does, and holds the reader
// to what a catalogue is:
// - an accepted catalogue has entries with a key and a message id, no key twice, within the limits;
// - written out again in the catalogue layout it reads back to the same language and entries;
// - its translations are what every resource string shows afterwards, key by key, and the
//   strings it does not name keep their German text.

#include "FuzzCheck.h"

#include "platform/uPoCatalogue.h"
#include "platform/uResourceStrings.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using fuzzcheck::Printable;
using fuzzcheck::Require;

namespace {

// A quoted catalogue string: every byte that is not plain printable ASCII as an octal escape.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u >= 32 && u < 127) {
            out += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", u);
            out += escape;
        }
    }
    return out + "\"";
}

std::string Write(const TPoCatalogue& catalogue) {
    std::string out;
    if (!catalogue.Language.empty())
        out += "msgid \"\"\nmsgstr " + Quoted("Language: " + catalogue.Language + "\n") + "\n\n";
    for (const TPoEntry& e : catalogue.Entries) {
        // A second reference after the key keeps a carriage return at the key's end.
        out += "#: " + e.Key + " more.references\n";
        if (!e.Context.empty()) out += "msgctxt " + Quoted(e.Context) + "\n";
        out += "msgid " + Quoted(e.MsgId) + "\nmsgstr " + Quoted(e.MsgStr) + "\n\n";
    }
    return out;
}

bool SameEntries(const TPoCatalogue& a, const TPoCatalogue& b) {
    if (a.Language != b.Language || a.Entries.size() != b.Entries.size()) return false;
    for (std::size_t i = 0; i < a.Entries.size(); ++i) {
        const TPoEntry& x = a.Entries[i];
        const TPoEntry& y = b.Entries[i];
        if (x.Key != y.Key || x.Context != y.Context || x.MsgId != y.MsgId || x.MsgStr != y.MsgStr)
            return false;
    }
    return true;
}

// Every resource string's German text by its key.
const std::unordered_map<std::string, std::string>& German() {
    static const std::unordered_map<std::string, std::string> german = [] {
        std::unordered_map<std::string, std::string> texts;
        for (const TResourceString* r : AllResourceStrings())
            texts.emplace(r->Id, r->Text);
        return texts;
    }();
    return german;
}

const std::unordered_set<std::string>& ProgramKeys() {
    static const std::unordered_set<std::string> keys = [] {
        std::unordered_set<std::string> ids;
        for (const auto& [id, text] : German())
            ids.insert(id);
        return ids;
    }();
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The program's strings as their table has them after a catalogue, from the first input on.
    static const bool german = (TranslateResourceStrings(German()), true);
    (void)german;
    const std::string_view text = fuzzcheck::AsText(data, size);
    TPoCatalogue catalogue;
    std::string error;
    if (!ParsePoCatalogue(text, catalogue, error)) {
        Require(!error.empty() && error.starts_with("line "),
                "a refused catalogue without its line: " + error);
        return 0;
    }
    Require(catalogue.Entries.size() <= MaxPoEntries, "more entries than the limit");
    std::unordered_set<std::string> keys;
    for (const TPoEntry& e : catalogue.Entries) {
        Require(!e.Key.empty() && !e.MsgId.empty(),
                "an entry without key or message id: " + Printable(e.Key));
        Require(keys.insert(e.Key).second, "the key " + Printable(e.Key) + " twice");
    }

    const std::string written = Write(catalogue);
    TPoCatalogue again;
    Require(ParsePoCatalogue(written, again, error),
            "the catalogue written out again does not read: " + error + " in " + Printable(written));
    Require(SameEntries(catalogue, again),
            "the catalogue written out again reads differently: " + Printable(written));

    // Only the program's own keys, so that the table of translations stays the same size input
    // after input.
    std::unordered_map<std::string, std::string> texts = catalogue.Texts();
    std::erase_if(texts, [](const auto& entry) { return !ProgramKeys().contains(entry.first); });
    TranslateResourceStrings(texts);
    for (const TResourceString* r : AllResourceStrings()) {
        const auto found = texts.find(r->Id);
        const QString expected =
            QString::fromStdString(found == texts.end() ? German().at(r->Id) : found->second);
        Require(RS(*r) == expected, std::string("the resource string ") + r->Id + " shows another text");
    }
    TranslateResourceStrings(German());
    return 0;
}
