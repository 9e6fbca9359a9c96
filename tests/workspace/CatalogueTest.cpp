#include "platform/uPoCatalogue.h"
#include "platform/uResourceStrings.h"
#include "workspace/uLangUpdate.h"
#include "workspace/uMain.h"

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

// The three built-in catalogues: complete, consistent with each other and with the program's
// texts, and drawable.

namespace {

const char* const Codes[] = {"de", "en", "zh"};

TPoCatalogue Catalogue(const std::string& code) {
    std::string text;
    TPoCatalogue catalogue;
    std::string error;
    EXPECT_TRUE(TLanguage::BuiltinCatalogue("Orvelan." + code, text)) << code;
    EXPECT_TRUE(ParsePoCatalogue(text, catalogue, error)) << code << ": " << error;
    return catalogue;
}

std::map<std::string, const TPoEntry*> ByKey(const TPoCatalogue& catalogue) {
    std::map<std::string, const TPoEntry*> entries;
    for (const TPoEntry& e : catalogue.Entries)
        entries[e.Key] = &e;
    return entries;
}

// The keys the language switch is specified with, one a line.
std::vector<std::string> SpecifiedKeys() {
    std::ifstream file(ORVELAN_SOURCE_DIR "/tests/workspace/catalogue-keys.txt");
    std::vector<std::string> keys;
    for (std::string line; std::getline(file, line);)
        if (!line.empty()) keys.push_back(line);
    return keys;
}

TEST(Catalogues, EachParsesAndHoldsEverySpecifiedKeyWithATextInAllThree) {
    const std::vector<std::string> keys = SpecifiedKeys();
    ASSERT_EQ(keys.size(), 635u);
    const TPoCatalogue german = Catalogue("de");
    const auto germanEntries = ByKey(german);
    for (const char* code : Codes) {
        const TPoCatalogue catalogue = Catalogue(code);
        EXPECT_EQ(catalogue.Language, code);
        const auto entries = ByKey(catalogue);
        for (const std::string& key : keys) {
            const auto it = entries.find(key);
            ASSERT_NE(it, entries.end()) << code << " lacks " << key;
            EXPECT_FALSE(it->second->MsgStr.empty()) << code << " " << key;
        }
        // One set of keys with one set of German message ids.
        ASSERT_EQ(entries.size(), germanEntries.size()) << code;
        for (const auto& [key, entry] : entries) {
            ASSERT_TRUE(germanEntries.count(key)) << code << " has " << key << " that German has not";
            EXPECT_EQ(entry->MsgId, germanEntries.at(key)->MsgId) << code << " " << key;
            EXPECT_EQ(entry->Context, germanEntries.at(key)->Context) << code << " " << key;
        }
    }
    // German translates each text to itself.
    for (const TPoEntry& e : german.Entries)
        EXPECT_EQ(e.MsgStr, e.MsgId) << e.Key;
}

// A German text that stands under more than one key carries its key as message context, so that
// tools that merge by message id keep the entries apart; a unique one carries none.
TEST(Catalogues, RepeatedGermanTextsCarryTheirKeyAsContext) {
    const TPoCatalogue german = Catalogue("de");
    std::map<std::string, int> uses;
    for (const TPoEntry& e : german.Entries)
        ++uses[e.MsgId];
    for (const TPoEntry& e : german.Entries)
        EXPECT_EQ(e.Context, uses[e.MsgId] > 1 ? e.Key : std::string()) << e.Key;
}

// Code and catalogues cannot drift apart: every text the program defines has its key in the
// catalogues, under its own German text.
TEST(Catalogues, EveryResourceStringOfTheProgramHasItsKeyAndGermanText) {
    const TPoCatalogue german = Catalogue("de");
    const auto entries = ByKey(german);
    std::set<std::string> seen;
    for (const TResourceString* r : AllResourceStrings()) {
        seen.insert(r->Id);
        const auto it = entries.find(r->Id);
        ASSERT_NE(it, entries.end()) << "no catalogue entry for " << r->Id;
        EXPECT_EQ(it->second->MsgId, r->Text) << r->Id;
    }
    // The program's own texts are many; a few are enough to show the list is the real one.
    for (const char* key : {"ulangstrings.stabrun", "tmainform.buttonconnect.caption", "uovlut.slutdenom"})
        EXPECT_TRUE(seen.count(key)) << key;
}

// Every character of every translation has a glyph in the window's font or its fallbacks: no
// boxes for the Chinese texts.
TEST(Catalogues, EveryTranslationDrawsWithoutMissingGlyphs) {
    QFont font;
    font.setPixelSize(15);
    for (const char* code : Codes) {
        for (const TPoEntry& e : Catalogue(code).Entries) {
            QString text = QString::fromStdString(e.MsgStr);
            text.replace('\r', ' ').replace('\n', ' ').replace('\t', ' ');
            QTextLayout layout(text, font);
            layout.beginLayout();
            layout.createLine();
            layout.endLayout();
            for (const QGlyphRun& run : layout.glyphRuns())
                for (quint32 glyph : run.glyphIndexes())
                    ASSERT_NE(glyph, 0u) << code << " " << e.Key << ": " << e.MsgStr;
        }
    }
}

} // namespace
