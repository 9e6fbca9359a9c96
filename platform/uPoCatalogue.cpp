/*
 * Parses a gettext-style translation catalogue into a TPoCatalogue and turns it into a map from
 * key to translation. ParsePoCatalogue hands the text to a TParser, which checks the size and the
 * UTF-8 once and then feeds each trimmed line to Line. Line drives a small state machine that
 * tracks which field the next quoted string extends, and it calls FinishEntry whenever an entry is
 * complete. FinishEntry either takes the header (charset, Language) or checks the entry's key and
 * message id and appends it, then resets the per-entry state.
 */
#include "platform/uPoCatalogue.h"

#include <unordered_set>

namespace {

// Well-formed UTF-8 without NUL: shortest forms only, no surrogates, nothing above U+10FFFF.
bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more = 0;
        unsigned min = 0;
        unsigned code = 0;
        // The lead byte fixes how many continuation bytes follow and the smallest code point that
        // length may encode; e.g. 0xC3 gives more = 1, code = 3, min = 0x80.
        if ((c & 0xE0) == 0xC0) {
            more = 1, min = 0x80, code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, min = 0x800, code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, min = 0x10000, code = c & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + more, so it must lie inside the string; a
        // sequence cut off at the end fails here.
        if (i + more >= s.size()) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            code = (code << 6) | (d & 0x3F);
        }
        // Refuses overlong forms, surrogates and values past U+10FFFF; e.g. C0 80 decodes to 0,
        // which is below min 0x80, so an encoded NUL is refused too.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Strips spaces, tabs and carriage returns from both ends, so lines ending in CR LF read like LF
// lines.
std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// -1 marks a character that is not hex; callers test for it before using the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A quoted string with C escapes, the whole of s; appended to out.
bool ParseQuoted(std::string_view s, std::string& out) {
    // The quotes must be the very first and last characters, so anything after the closing quote
    // makes the string malformed.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    s = s.substr(1, s.size() - 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') return false;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape.
        if (++i >= s.size()) return false;
        switch (s[i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case '\'':
            out += '\'';
            break;
        case '?':
            out += '?';
            break;
        case 'x': {
            int value = 0;
            int digits = 0;
            // Takes at most two hex digits, so \x41 gives 'A' and \x414 gives 'A' then '4'.
            while (i + 1 < s.size() && digits < 2 && HexDigit(s[i + 1]) >= 0) {
                value = value * 16 + HexDigit(s[++i]);
                ++digits;
            }
            // An escape with no digits fails, and so does one that yields 0, which keeps NUL out
            // of the texts.
            if (digits == 0 || value == 0) return false;
            out += char(value);
            break;
        }
        default: {
            if (s[i] < '0' || s[i] > '7') return false;
            int value = 0;
            int digits = 0;
            // Steps back so the loop reads the first octal digit itself; it takes up to three,
            // e.g. \101 gives 65 ('A').
            --i;
            while (i + 1 < s.size() && digits < 3 && s[i + 1] >= '0' && s[i + 1] <= '7') {
                value = value * 8 + (s[++i] - '0');
                ++digits;
            }
            // Three octal digits reach 511, so values above one byte are refused, and so is NUL.
            if (value == 0 || value > 255) return false;
            out += char(value);
            break;
        }
        }
    }
    return true;
}

// The value of a header field ("Name: value"), or nothing.
bool HeaderField(std::string_view header, std::string_view name, std::string& value) {
    // Scans the text one '\n'-separated line at a time; the name must match exactly, letter case
    // included, and the first matching line wins.
    std::size_t start = 0;
    while (start < header.size()) {
        std::size_t end = header.find('\n', start);
        if (end == std::string_view::npos) end = header.size();
        const std::string_view line = Trimmed(header.substr(start, end - start));
        // The colon must follow the name directly: 'Language: de' matches the name 'Language', but
        // 'Language : de' does not.
        if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
            value = std::string(Trimmed(line.substr(name.size() + 1)));
            return true;
        }
        start = end + 1;
    }
    return false;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Holds the entry being built and which of its fields the next quoted line extends; the key set
// and the line count are never reset, so one instance parses one text.
class TParser {
public:
    TParser(TPoCatalogue& out, std::string& error) : out(out), error(error) {}

    bool Run(std::string_view text) {
        if (text.size() > MaxPoCatalogueSize) return Fail("the catalogue is larger than the limit");
        // The size limit applies to the raw text, before the byte-order mark is dropped.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        if (!ValidUtf8(text)) return Fail("the catalogue is not valid UTF-8");
        // out is cleared only after the size and UTF-8 checks pass; a later failure leaves the
        // entries read so far in it.
        out = TPoCatalogue();
        std::size_t start = 0;
        // The <= together with the break below visits the last line even when it is empty, and
        // lineNumber counts every line, so errors name the right line.
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            ++lineNumber;
            if (!Line(Trimmed(text.substr(start, end - start)))) return false;
            if (end == text.size()) break;
            start = end + 1;
        }
        // A text that ends without a blank line still completes its last entry here; an entry
        // stopped before its msgstr fails inside FinishEntry.
        if (field != TField::None) return FinishEntry();
        // Only a trailing reference line with no entry after it reaches here, since msgctxt always
        // sets field.
        if (hasKey || hasContext) return Fail("an entry ends without message id");
        return true;
    }

private:
    enum class TField { None, Context, Id, Str };

    bool Fail(const std::string& reason) {
        error = "line " + std::to_string(lineNumber) + ": " + reason;
        return false;
    }

    // Handles one trimmed line; the state moves None, optionally Context, then Id, then Str, and
    // returns to None through FinishEntry.
    bool Line(std::string_view line) {
        // A blank line ends an entry only after its msgstr; anywhere else it is skipped, so blanks
        // between msgid and msgstr are harmless.
        if (line.empty()) return field == TField::Str ? FinishEntry() : true;
        if (line.front() == '#') {
            // Comment lines other than references are ignored wherever they appear.
            if (line.substr(0, 2) != "#:") return true;
            if (field == TField::Str && !FinishEntry()) return false;
            if (field != TField::None) return Fail("a reference inside an entry");
            // Only the first word of the first reference becomes the key; e.g. '#: main.title
            // main.caption' gives 'main.title', and later references for the same entry are
            // skipped.
            if (hasKey) return true;
            std::string_view refs = Trimmed(line.substr(2));
            const std::size_t blank = refs.find_first_of(" \t");
            entry.Key = std::string(refs.substr(0, blank));
            hasKey = !entry.Key.empty();
            return true;
        }
        if (line.front() == '"') {
            if (field == TField::None) return Fail("a string outside an entry");
            // A continuation string is appended to whichever field was opened last.
            std::string& target = field == TField::Context ? entry.Context
                                  : field == TField::Id    ? entry.MsgId
                                                           : entry.MsgStr;
            return ParseQuoted(line, target) || Fail("a malformed string");
        }
        const std::size_t blank = line.find_first_of(" \t");
        const std::string_view keyword = line.substr(0, blank);
        const std::string_view rest =
            blank == std::string_view::npos ? std::string_view() : Trimmed(line.substr(blank));
        if (keyword == "msgctxt") {
            if (field == TField::Str && !FinishEntry()) return false;
            // A context must open an entry, so msgctxt after a msgid or after a second msgctxt is
            // refused.
            if (field != TField::None || hasContext) return Fail("msgctxt in the wrong place");
            hasContext = true;
            field = TField::Context;
            return ParseQuoted(rest, entry.Context) || Fail("a malformed string");
        }
        if (keyword == "msgid") {
            if (field == TField::Str && !FinishEntry()) return false;
            // msgid may follow msgctxt or start a fresh entry; directly after another msgid it is
            // an error.
            if (field == TField::Id) return Fail("msgid twice in one entry");
            field = TField::Id;
            return ParseQuoted(rest, entry.MsgId) || Fail("a malformed string");
        }
        if (keyword == "msgstr") {
            if (field != TField::Id) return Fail("msgstr without msgid");
            field = TField::Str;
            return ParseQuoted(rest, entry.MsgStr) || Fail("a malformed string");
        }
        if (keyword == "msgid_plural" || keyword.substr(0, 7) == "msgstr[")
            return Fail("plural forms are not used in these catalogues");
        return Fail("an unknown line");
    }

    bool FinishEntry() {
        if (field != TField::Str) return Fail("an entry without msgstr");
        // The header is the entry with an empty message id and neither key nor context; an empty
        // id that has a key counts as an ordinary entry and fails below.
        const bool header = entry.MsgId.empty() && !hasKey && !hasContext;
        if (header) {
            if (seenHeader) return Fail("a second header");
            seenHeader = true;
            std::string contentType;
            if (HeaderField(entry.MsgStr, "Content-Type", contentType)) {
                const std::size_t charset = contentType.find("charset=");
                // Everything after 'charset=' must be UTF-8 in any letter case: 'text/plain;
                // charset=utf-8' passes, 'charset=ISO-8859-1' fails, and a Content-Type without a
                // charset is accepted.
                if (charset != std::string::npos &&
                    !EqualsIgnoringCase(contentType.substr(charset + 8), "UTF-8"))
                    return Fail("the catalogue's charset is not UTF-8");
            }
            // A header without a Language field leaves Language empty, since Run reset out.
            HeaderField(entry.MsgStr, "Language", out.Language);
        } else {
            if (!hasKey) return Fail("an entry without key");
            if (entry.MsgId.empty()) return Fail("an entry without message id");
            // keys spans the whole text, so a key reused by any later entry is caught.
            if (!keys.insert(entry.Key).second) return Fail("the key " + entry.Key + " twice");
            if (out.Entries.size() >= MaxPoEntries) return Fail("more entries than the limit");
            out.Entries.push_back(std::move(entry));
        }
        entry = TPoEntry();
        field = TField::None;
        hasKey = false;
        hasContext = false;
        return true;
    }

    TPoCatalogue& out;
    std::string& error;
    TPoEntry entry;
    // Which part of entry the next quoted line extends; None between entries.
    TField field = TField::None;
    bool hasKey = false;
    bool hasContext = false;
    bool seenHeader = false;
    // Every key accepted so far, for the duplicate check.
    std::unordered_set<std::string> keys;
    // Counts the lines read; Fail puts it in front of the reason.
    int lineNumber = 0;
};

} // namespace

// Entries without a translation are left out, so their keys keep the text the caller falls back
// to; emplace keeps the first of equal keys.
std::unordered_map<std::string, std::string> TPoCatalogue::Texts() const {
    std::unordered_map<std::string, std::string> texts;
    texts.reserve(Entries.size());
    for (const TPoEntry& e : Entries)
        if (!e.MsgStr.empty()) texts.emplace(e.Key, e.MsgStr);
    return texts;
}

// Each call uses a fresh parser, so no state carries over from an earlier text.
bool ParsePoCatalogue(std::string_view text, TPoCatalogue& out, std::string& error) {
    TParser parser(out, error);
    return parser.Run(text);
}
