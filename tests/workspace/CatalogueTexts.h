#pragma once

#include "platform/uPoCatalogue.h"
#include "workspace/uLangUpdate.h"

#include <QString>
#include <QStringList>
#include <set>
#include <string>

namespace cattest {

// The German texts of the built-in catalogue that the language of code translates differently:
// shown after a switch to that language, they are texts the switch missed.
inline std::set<QString> GermanTextsWithOtherTranslation(const std::string& code) {
    std::string text;
    std::string error;
    TPoCatalogue catalogue;
    std::set<QString> german;
    if (!TLanguage::BuiltinCatalogue("Orvelan." + code, text) || !ParsePoCatalogue(text, catalogue, error))
        return german;
    for (const TPoEntry& e : catalogue.Entries)
        if (e.MsgStr != e.MsgId) german.insert(QString::fromStdString(e.MsgId).trimmed());
    // The same text may be kept as it is under another key.
    for (const TPoEntry& e : catalogue.Entries)
        if (e.MsgStr == e.MsgId) german.erase(QString::fromStdString(e.MsgId).trimmed());
    return german;
}

// The texts among shown that are German texts the language of code translates.
inline QStringList UntranslatedGerman(const QStringList& shown, const std::string& code) {
    const std::set<QString> german = GermanTextsWithOtherTranslation(code);
    QStringList left;
    for (const QString& s : shown)
        if (german.count(s.trimmed())) left << s;
    return left;
}

} // namespace cattest
