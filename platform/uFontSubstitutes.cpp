/*
 * Registers Qt font substitutions so that three requested family names resolve to installed fonts,
 * once per process through a function-local static.
 */
#include "platform/uFontSubstitutes.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutes() {
    static const bool installed = [] {
        QFont::insertSubstitutions("Lucida Console", QStringList{"DejaVu Sans Mono"});
        QFont::insertSubstitutions("Segoe UI", QStringList{"DejaVu Sans"});
        QFont::insertSubstitutions("Arial Unicode MS", QStringList{"FreeSans", "DejaVu Sans"});
        return true;
    }();
    (void)installed;
}
