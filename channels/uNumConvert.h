#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Number <-> text conversions for the whole program. Nothing here throws: a failed
// conversion sets ok = false and returns 0, 0.0 or false, and the caller keeps its target.
// Positions are 1-based. Texts are plain bytes; no routine depends on the C locale.

void LimitInt(int& v, int lo, int hi);

std::int32_t TryStrToIntDigits(std::string_view s, bool& ok);
double TryStrToFloatAnySep(std::string_view s, bool& ok);
double TryStrToRealAnySep(std::string_view s, bool& ok);
std::int32_t TryStrToIntAny(std::string_view s, bool& ok);
std::int32_t TryBinStrToInt(std::string_view s, bool& ok);
std::int32_t TryHexStrToInt(std::string_view s, bool& ok);

std::string FloatToStrUser(double x);
std::string FloatToStrComma(double x);
// The shortest text with "." as the decimal mark (the common form behind the two above).
std::string FloatToStrPoint(double x);

std::string ColorToHexStr(std::uint32_t color);
bool StrToBoolWord(std::string_view s, bool& ok);
std::string BoolToWord(bool b);

std::string FormatDecimals(std::string_view s, int n, bool pad);
std::string ZeroString(int n);
int DecimalExponent(double x);

std::string NormalizeSeparator(std::string_view s);
std::string ToUserSeparator(std::string_view s);
std::string ReplaceSeparator(std::string_view s, char c);

std::int64_t RoundHalfUp(double x);

// The user's decimal mark ("." or ","), kept by the global settings; any thread may read it.
char UserDecimalMark();
void SetUserDecimalMark(char mark);
