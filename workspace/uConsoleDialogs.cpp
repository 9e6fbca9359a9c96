#include "workspace/uConsoleDialogs.h"

#include "platform/uDialogParent.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>

namespace {

TConsoleDialogs platformDialogs;

// The font as the font dialog can show it: the installed family that stands in for its name, and
// that family's style of the font's weight and slant (the dialog falls back on the first style,
// which may be oblique).
QFont DialogFont(const QFont& font) {
    QFont shown = font;
    const QString family = QFontInfo(font).family();
    shown.setFamily(family);
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont candidate = QFontDatabase::font(family, style, 10);
        const bool upright = candidate.style() == QFont::StyleNormal;
        if (upright == (font.style() == QFont::StyleNormal) && candidate.bold() == font.bold()) {
            shown.setStyleName(style);
            break;
        }
    }
    return shown;
}
TConsoleDialogs* installedDialogs = &platformDialogs;

} // namespace

bool TConsoleDialogs::ChooseColor(TColor& color) {
    const QColor chosen = QColorDialog::getColor(ToQColor(color), DialogParent());
    if (!chosen.isValid()) return false;
    color = FromQColor(chosen);
    return true;
}

bool TConsoleDialogs::ChooseFont(TFontData& font) {
    bool ok = false;
    const QFont initial = DialogFont(font.ToQFont());
    const QFont chosen = QFontDialog::getFont(&ok, initial, DialogParent());
    if (!ok) return false;
    // An unchanged family keeps its name (Lucida Console), which the project carries to systems
    // that have it.
    if (chosen.family() != initial.family()) font.Name = chosen.family().toStdString();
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
    return QFileDialog::getSaveFileName(DialogParent(), QString::fromStdString(title), start).toStdString();
}

void InstallConsoleDialogs(TConsoleDialogs* dialogs) {
    installedDialogs = dialogs ? dialogs : &platformDialogs;
}

TConsoleDialogs& ConsoleDialogs() {
    return *installedDialogs;
}
