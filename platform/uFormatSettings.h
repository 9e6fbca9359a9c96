#pragma once

#include <atomic>

// The platform's default number format: the decimal mark the platform's own
// text-to-number conversions use. It starts as the operating system's mark and is
// changed by the global settings; receive threads read it, so it is atomic.
struct TFormatSettings {
    std::atomic<char> DecimalSeparator;
    std::atomic<char> ThousandSeparator;
};

TFormatSettings& DefaultFormatSettings();

// The decimal mark of the operating system's locale ("." or ",").
char SystemDecimalMark();
