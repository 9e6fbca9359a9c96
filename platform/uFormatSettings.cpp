#include "platform/uFormatSettings.h"

#include <QLocale>

char SystemDecimalMark() {
    const QString mark = QLocale::system().decimalPoint();
    return mark == QStringLiteral(",") ? ',' : '.';
}

TFormatSettings& DefaultFormatSettings() {
    static TFormatSettings settings{SystemDecimalMark(), '\''};
    return settings;
}
