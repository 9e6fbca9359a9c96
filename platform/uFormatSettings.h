#pragma once

#include <QDateTime>
#include <atomic>
#include <mutex>
#include <string>

// The platform's default number and date formats. The decimal mark starts as the operating
// system's and is changed by the global settings; receive threads read it, so it is atomic.
// The date and time formats use the codes D/DD, M/MM, YY/YYYY, h/hh, n/nn (minutes) and
// s/ss, z/zzz (milliseconds), in either case; text between double quotes and other characters
// are copied.
struct TFormatSettings {
    TFormatSettings(char decimal, char thousands) : DecimalSeparator(decimal), ThousandSeparator(thousands) {}

    std::atomic<char> DecimalSeparator;
    std::atomic<char> ThousandSeparator;

    void SetLongTimeFormat(std::string format);
    void SetShortDateFormat(std::string format);
    std::string LongTimeFormat() const;
    std::string ShortDateFormat() const;

private:
    mutable std::mutex formatLock;
    std::string longTimeFormat = "hh:nn:ss";
    std::string shortDateFormat = "DD.MM.YYYY";
};

TFormatSettings& DefaultFormatSettings();

// The decimal mark of the operating system's locale ("." or ",").
char SystemDecimalMark();

// A date and time written with one of the format texts above.
std::string FormatDateTime(const std::string& format, const QDateTime& when);
std::string FormatLongTime(const QDateTime& when);
std::string FormatShortDate(const QDateTime& when);
