/*
 * Computes and formats the time stamps of recorded values. Relative mode counts ticks since a
 * given start tick; the other modes use wall-clock milliseconds since the epoch.
 */
#include "instruments/uTimeStamp.h"

#include "channels/uNumConvert.h"
#include "channels/uVirtualTickCount64.h"
#include "platform/uFormatSettings.h"

#include <QDateTime>
#include <cstdio>

const std::vector<std::string>& TimeModeWords() {
    static const std::vector<std::string> words{"relative", "dateTime", "time"};
    return words;
}

double TimeStampValue(TTimeMode mode, std::uint64_t startTick) {
    // Relative mode only: the tick difference in milliseconds, e.g. 1500 ticks after startTick
    // gives 1500.
    if (mode == tmRelative) return double(VirtualTickCount().GetTickCount64() - startTick);
    return double(QDateTime::currentMSecsSinceEpoch());
}

std::string TimeStampText(TTimeMode mode, double time) {
    if (mode == tmRelative) {
        char text[64];
        // Milliseconds to seconds with two decimals, e.g. 1234 gives "1.23", before the user's
        // decimal mark is put in.
        std::snprintf(text, sizeof text, "%.2f", time / 1000);
        return ReplaceSeparator(text, UserDecimalMark());
    }
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(time));
    if (mode == tmDateTime) return FormatShortDate(when) + "/" + FormatLongTime(when);
    return FormatLongTime(when);
}
