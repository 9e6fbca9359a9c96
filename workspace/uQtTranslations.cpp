/*
 * Keeps at most one Qt translator installed. Each load deletes the previous translator, loads the
 * catalogue for the language from Qt's translations path, and installs it with the application as
 * parent.
 */
#include "workspace/uQtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

QPointer<QTranslator> installed;

// Qt's catalogue of the program's language; "nn" is Nynorsk to Qt, but no choice here.
QString CatalogueName(const std::string& languageCode) {
    if (languageCode == "en") return QStringLiteral("qt_en");
    if (languageCode == "zh") return QStringLiteral("qt_zh_CN");
    // Every other code, including "nn", gets German.
    return QStringLiteral("qt_de");
}

} // namespace

bool LoadQtTranslations(const std::string& languageCode) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    // Deleting a QTranslator removes it from the application. QPointer is null if the translator
    // is already gone, so a failed load leaves no translator installed.
    delete installed.data();
    auto* translator = new QTranslator(app);
    if (!translator->load(CatalogueName(languageCode), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
