#include "workspace/uConsoleDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>

namespace {

TConsoleDialogs platformDialogs;
TConsoleDialogs* installedDialogs = &platformDialogs;

} // namespace

bool TConsoleDialogs::ChooseColor(TColor& color) {
    const QColor chosen = QColorDialog::getColor(ToQColor(color), QApplication::activeWindow());
    if (!chosen.isValid()) return false;
    color = FromQColor(chosen);
    return true;
}

bool TConsoleDialogs::ChooseFont(TFontData& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font.ToQFont(), QApplication::activeWindow());
    if (!ok) return false;
    font.Name = chosen.family().toStdString();
    font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : font.Size;
    font.Bold = chosen.bold();
    font.Italic = chosen.italic();
    font.StrikeOut = chosen.strikeOut();
    font.Underline = chosen.underline();
    return true;
}

std::string TConsoleDialogs::ChooseSaveFile(const std::string& title, const std::string& folder,
                                            const std::string& name) {
    const QString start = QDir(QString::fromStdString(folder)).filePath(QString::fromStdString(name));
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QString::fromStdString(title), start)
        .toStdString();
}

void InstallConsoleDialogs(TConsoleDialogs* dialogs) {
    installedDialogs = dialogs ? dialogs : &platformDialogs;
}

TConsoleDialogs& ConsoleDialogs() {
    return *installedDialogs;
}
