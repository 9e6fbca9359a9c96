/*
 * Tests ParsePoCatalogue in three ways: one well-formed catalogue must read into keyed entries, a
 * table of malformed inputs must each be refused with a message, and two thousand randomly damaged
 * copies of a generated catalogue must either read or be refused, never crash. Each test parses
 * into a fresh TPoCatalogue and error string, and checks the boolean result together with the
 * error text.
 */
#include "platform/uPoCatalogue.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The header entry has an empty msgid; its Language field is what the first test expects in
// catalogue.Language, and its UTF-8 charset is what the catalogue must declare.
const char* const Header = "msgid \"\"\n"
                           "msgstr \"\"\n"
                           "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
                           "\"Language: en\\n\"\n\n";

TEST(PoCatalogue, ReadsEntriesWithContextsContinuationsAndEscapes) {
    // Opens with a UTF-8 byte-order mark and mixes CRLF and LF line ends. The second entry takes
    // its context and continuation lines, and "\x41\102" is a hex and an octal escape that end as
    // "AB".
    const std::string text = std::string("\xEF\xBB\xBF") + Header +
                             "# a translator's comment\r\n"
                             "#: usheettabs.snew\r\n"
                             "msgid \"Neues Blatt\"\r\n"
                             "msgstr \"New Sheet\"\r\n"
                             "\r\n"
                             "#: ulangstrings.shelpcons other.reference\n"
                             "#, fuzzy\n"
                             "msgctxt \"ulangstrings.shelpcons\"\n"
                             "msgid \"\"\n"
                             "\"Zeile \\\"1\\\"\\r\"\n"
                             "\"mit \\\\n und\\tTab\"\n"
                             "msgstr \"\"\n"
                             "\"Line \\\"1\\\"\\r\"\n"
                             "\"with \\\\n and\\tTab \\x41\\102\"\n"
                             "#: uovled.sledtitel\n"
                             "msgid \"LED-Anzeige\"\n"
                             "msgstr \"\"\n";
    TPoCatalogue catalogue;
    std::string error;
    ASSERT_TRUE(ParsePoCatalogue(text, catalogue, error)) << error;
    EXPECT_EQ(catalogue.Language, "en");
    ASSERT_EQ(catalogue.Entries.size(), 3u);
    // The key comes from the "#:" reference line; with two references, as in the second entry, the
    // first one is kept.
    EXPECT_EQ(catalogue.Entries[0].Key, "usheettabs.snew");
    EXPECT_EQ(catalogue.Entries[0].MsgStr, "New Sheet");
    EXPECT_EQ(catalogue.Entries[1].Key, "ulangstrings.shelpcons");
    EXPECT_EQ(catalogue.Entries[1].Context, "ulangstrings.shelpcons");
    // The doubled backslash before n decodes to a backslash followed by n, not to a newline.
    EXPECT_EQ(catalogue.Entries[1].MsgId, "Zeile \"1\"\rmit \\n und\tTab");
    EXPECT_EQ(catalogue.Entries[1].MsgStr, "Line \"1\"\rwith \\n and\tTab AB");
    // An empty translation is no translation: the text stays as it is.
    const auto texts = catalogue.Texts();
    // Three entries but two texts: the third has an empty msgstr.
    EXPECT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts.count("uovled.sledtitel"), 0u);
}

TEST(PoCatalogue, RefusesWhatIsNoCatalogue) {
    // Each body follows a valid header, so each case fails for its own fault only.
    const auto entry = [](const std::string& body) { return std::string(Header) + body; };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"unterminated string", entry("#: a.b\nmsgid \"x\nmsgstr \"y\"\n")},
        {"unknown escape", entry("#: a.b\nmsgid \"x\"\nmsgstr \"\\q\"\n")},
        {"text after the string", entry("#: a.b\nmsgid \"x\" y\nmsgstr \"y\"\n")},
        {"msgstr without msgid", entry("#: a.b\nmsgstr \"y\"\n")},
        {"msgid without msgstr at the end", entry("#: a.b\nmsgid \"x\"\n")},
        {"entry without key", entry("msgid \"x\"\nmsgstr \"y\"\n")},
        {"entry with key but no message id", entry("#: a.b\nmsgid \"\"\nmsgstr \"y\"\n")},
        {"key twice", entry("#: a.b\nmsgid \"x\"\nmsgstr \"y\"\n\n#: a.b\nmsgid \"z\"\nmsgstr \"w\"\n")},
        {"plural forms", entry("#: a.b\nmsgid \"x\"\nmsgid_plural \"xs\"\nmsgstr[0] \"y\"\n")},
        {"string outside an entry", "\"loose\"\n"},
        {"unknown keyword", entry("#: a.b\nmsgtxt \"x\"\n")},
        {"second header", entry("msgid \"\"\nmsgstr \"\"\n")},
        {"charset other than UTF-8",
         "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n"},
        {"invalid UTF-8", entry("#: a.b\nmsgid \"\xC3\x28\"\nmsgstr \"y\"\n")},
        {"overlong UTF-8", entry("#: a.b\nmsgid \"\xC0\x80\"\nmsgstr \"y\"\n")},
        {"NUL byte", entry(std::string("#: a.b\nmsgid \"x") + '\0' + "\"\nmsgstr \"y\"\n")},
        {"NUL escape", entry("#: a.b\nmsgid \"x\\0\"\nmsgstr \"y\"\n")},
        {"cut UTF-8 sequence at the end", entry("#: a.b\nmsgid \"x\"\nmsgstr \"y\"\n\xE4\xB8")},
        {"larger than the limit", std::string(MaxPoCatalogueSize + 1, '#')},
    };
    // Every case must be refused and must say why.
    for (const auto& c : cases) {
        TPoCatalogue catalogue;
        std::string error;
        EXPECT_FALSE(ParsePoCatalogue(c.text, catalogue, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Damaged copies of a catalogue never crash the reader: each either reads or names its fault.
TEST(PoCatalogue, DamagedCataloguesAreReadOrRefusedNeverCrash) {
    // Each of the 200 entries carries quote escapes, non-ASCII UTF-8 and a continuation line, so
    // random damage lands on many kinds of syntax.
    std::string good = Header;
    for (int i = 0; i < 200; ++i)
        good += "#: key." + std::to_string(i) + "\nmsgid \"Text " + std::to_string(i) +
                " \\\"ü\\\"\\r\\n\"\nmsgstr \"\"\n\"Übersetzung\\t中文\"\n\n";
    // A fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(26);
    int refused = 0;
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = good;
        std::uniform_int_distribution<std::size_t> at(0, damaged.size() - 1);
        // Rounds rotate between cutting the text short, overwriting one byte with a random value,
        // and inserting one of a quote, a backslash, a newline or a hash.
        switch (round % 3) {
        case 0:
            damaged.resize(at(random));
            break;
        case 1:
            damaged[at(random)] = char(random());
            break;
        default:
            damaged.insert(at(random), 1, "\"\\\n#"[random() % 4]);
            break;
        }
        TPoCatalogue catalogue;
        std::string error;
        if (!ParsePoCatalogue(damaged, catalogue, error)) {
            ++refused;
            EXPECT_FALSE(error.empty());
        }
    }
    // At least one refusal shows that the damage reaches the parser's checks rather than passing
    // through unnoticed.
    EXPECT_GT(refused, 0);
}

} // namespace
