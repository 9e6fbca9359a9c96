#pragma once

#include <string>
#include <string_view>

// Text scanning with 1-based positions; 0 means "not found". No routine reads outside the
// text: a start beyond the text or a range that ends before it begins gives 0, "" or false.
// Blanks are space and tab only.

int PosRange(std::string_view s, std::string_view pattern, int from, int to);
int PosFrom(std::string_view s, std::string_view pattern, int from);
int FindFirstOf(std::string_view s, std::string_view set, int from, int to);
int FindFirstOfFrom(std::string_view s, std::string_view set, int from);
int FindFirstOfAll(std::string_view s, std::string_view set);
int SkipCharSet(std::string_view s, std::string_view set, int from, int to);
int SkipCharSetFrom(std::string_view s, std::string_view set, int from);

int SkipBlanks(std::string_view s, int pos, int limit);
int SkipBlanksFrom(std::string_view s, int pos);
int SkipBlanksBack(std::string_view s, int limit, int pos);
int LastNonBlank(std::string_view s, int limit);

std::string CopyRange(std::string_view s, int a, int b);
std::string CopyFrom(std::string_view s, int a);
std::string CopyRangeShort(std::string_view s, int a, int b);
std::string CopyFromShort(std::string_view s, int a);

bool MatchAt(std::string_view s, std::string_view text, int pos, int limit);
bool HasTextAt(std::string_view s, std::string_view text, int pos);
bool StartsWith(std::string_view s, std::string_view text);
bool MatchAtNoCase(std::string_view s, std::string_view text, int pos);
