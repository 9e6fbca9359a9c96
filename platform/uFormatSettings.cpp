/*
 * Holds the process-wide number and date settings and writes dates and times from short format
 * codes. DefaultFormatSettings creates its object on the first call, with the system's decimal
 * mark. The two format texts sit behind a mutex and are handed out as copies. FormatLongTime and
 * FormatShortDate pass the current formats to FormatDateTime, which walks the text in runs of one
 * letter.
 */
#include "platform/uFormatSettings.h"

#include <QLocale>
#include <cctype>

char SystemDecimalMark() {
    const QString mark = QLocale::system().decimalPoint();
    // Any mark other than a comma falls back to '.'.
    return mark == QStringLiteral(",") ? ',' : '.';
}

TFormatSettings& DefaultFormatSettings() {
    static TFormatSettings settings{SystemDecimalMark(), '\''};
    return settings;
}

void TFormatSettings::SetLongTimeFormat(std::string format) {
    std::lock_guard guard(formatLock);
    longTimeFormat = std::move(format);
}

void TFormatSettings::SetShortDateFormat(std::string format) {
    std::lock_guard guard(formatLock);
    shortDateFormat = std::move(format);
}

std::string TFormatSettings::LongTimeFormat() const {
    std::lock_guard guard(formatLock);
    return longTimeFormat;
}

std::string TFormatSettings::ShortDateFormat() const {
    std::lock_guard guard(formatLock);
    return shortDateFormat;
}

namespace {

std::string Padded(int value, std::size_t width) {
    std::string s = std::to_string(value);
    // Pads with zeros but never cuts: Padded(7, 2) is "07", and Padded(2024, 2) stays "2024".
    if (s.size() < width) s.insert(0, width - s.size(), '0');
    return s;
}

} // namespace

// For example, "DD.MM.YYYY" on 5 March 2024 gives "05.03.2024", and "hh:nn:ss" at 9:04:07 gives
// "09:04:07".
std::string FormatDateTime(const std::string& format, const QDateTime& when) {
    const QDate date = when.date();
    const QTime time = when.time();
    std::string out;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] == '"') {
            const std::size_t close = format.find('"', i + 1);
            // An unclosed quote copies the rest of the format. A closed pair is skipped, and only
            // the text between the quotes is copied.
            const std::size_t end = close == std::string::npos ? format.size() : close;
            out.append(format, i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const char c = char(std::tolower(static_cast<unsigned char>(format[i])));
        std::size_t run = 1;
        // Letters are counted without regard to case, so "Dd" is one run of two. A run longer than
        // its code is consumed whole, so "ddd" still writes two digits.
        while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == c)
            ++run;
        const bool two = run >= 2;
        switch (c) {
        case 'd':
            out += Padded(date.day(), two ? 2 : 1);
            break;
        case 'm':
            out += Padded(date.month(), two ? 2 : 1);
            break;
        case 'y':
            // Four or more Y write the full year and fewer write its last two digits, so 2024 with
            // "YY" or "YYY" gives "24".
            out += run >= 4 ? Padded(date.year(), 4) : Padded(date.year() % 100, 2);
            break;
        case 'h':
            out += Padded(time.hour(), two ? 2 : 1);
            break;
        case 'n':
            out += Padded(time.minute(), two ? 2 : 1);
            break;
        case 's':
            out += Padded(time.second(), two ? 2 : 1);
            break;
        case 'z':
            // Milliseconds get three digits only for three or more z; "zz" at 45 ms writes "45".
            out += Padded(time.msec(), run >= 3 ? 3 : 1);
            break;
        default:
            // A run of any other character, such as "::", is copied unchanged.
            out.append(format, i, run);
            break;
        }
        i += run;
    }
    return out;
}

std::string FormatLongTime(const QDateTime& when) {
    return FormatDateTime(DefaultFormatSettings().LongTimeFormat(), when);
}

std::string FormatShortDate(const QDateTime& when) {
    return FormatDateTime(DefaultFormatSettings().ShortDateFormat(), when);
}
