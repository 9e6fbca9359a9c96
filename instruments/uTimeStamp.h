#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The time stamps that the recording instruments put before a value.
enum TTimeMode : std::int32_t {
    tmRelative = 0, // seconds since the first start, disconnected time not counted
    tmDateTime = 1, // date and time of day
    tmTime = 2,     // time of day
};

// The words of the "timeMode" key, in the order of TTimeMode.
const std::vector<std::string>& TimeModeWords();

// The time of a value captured now: milliseconds since startTick (on the program's tick source)
// in relative mode, else the date and time in milliseconds since the epoch. Any thread.
double TimeStampValue(TTimeMode mode, std::uint64_t startTick);
// The time as written: "0.00" seconds with the user's decimal mark; the short date, "/" and the
// long time; or the long time alone.
std::string TimeStampText(TTimeMode mode, double time);
