/*
 * Splits CompileContext.Source into tokens appended to CompileContext.Tokens, and records each
 * channel reference in CompileContext.Channels. Tokenize trims trailing control characters and
 * blanks and skips spaces and tabs. ReadToken picks a reader by the first character: digits, '#',
 * quotes, then operators, then functions. Each reader returns the index after its token, or 0 on
 * failure, which stops lexing with a report at a 1-based position. Built-ins and memory functions
 * match by case-insensitive prefix; lookup-table names also need a word boundary after them.
 */
#include "expression/uLexer.h"

#include "channels/uNumConvert.h"
#include "channels/uStrScan.h"
#include "expression/uBuiltinFunctions.h"
#include "expression/uDynaFunctionList.h"
#include "expression/uMemFunctions.h"
#include "expression/uOperators.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr std::string_view MsgIncompleteChannel =
    "Lexer: Unclassifiable statement, Incomplete Source identifier, ";
constexpr std::string_view MsgChannelLimit = "Lexer: Highest allowed Channel number #999";
constexpr std::string_view MsgStringNotEnded = "Lexer: Character string started but not ended, ";
constexpr std::string_view MsgUnclassifiable = "Lexer: Unclassifiable statement, ";
// A literal that fits no number: beyond the 32-bit range, or with two decimal marks.
constexpr std::string_view MsgInvalidNumber = "Lexer: Invalid number, ";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsBinDigit(char c) {
    return c == '0' || c == '1';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsNumberChar(char c) {
    return IsDigit(c) || c == '.' || c == ',';
}
bool IsQuote(char c) {
    return c == '\'' || c == '"';
}
bool IsWordChar(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The list owns the token; the returned raw pointer stays valid while the list holds it.
template <class T, class... Args> T* NewToken(Args&&... args) {
    auto token = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = token.get();
    CompileContext.Tokens->push_back(std::move(token));
    return raw;
}

// Each Read* makes the token that starts at pos (0-based) and returns the index after it,
// or reports and returns 0 (no token ends at index 0).

std::size_t Fail(std::string_view message, std::size_t pos) {
    TLexer::ReportError(TReportKind::Lexer, message, int(pos) + 1);
    return 0;
}

std::size_t ReadNumber(const std::string& src, std::size_t pos) {
    const std::size_t n = src.size();
    bool ok = false;
    // The prefix needs a binary digit after it. With "0b2" both prefix tests fail, and the decimal
    // reader makes 0 and stops at 'b'.
    if (src[pos] == '0' && pos + 2 < n && src[pos + 1] == 'b' && IsBinDigit(src[pos + 2])) {
        std::size_t end = pos + 2;
        while (end < n && IsBinDigit(src[end]))
            ++end;
        NewToken<TIntToken>(TryBinStrToInt(std::string_view(src).substr(pos, end - pos), ok));
        return end;
    }
    if (src[pos] == '0' && pos + 2 < n && src[pos + 1] == 'x' && IsHexDigit(src[pos + 2])) {
        std::size_t end = pos + 2;
        while (end < n && IsHexDigit(src[end]))
            ++end;
        NewToken<TIntToken>(TryHexStrToInt(std::string_view(src).substr(pos, end - pos), ok));
        return end;
    }
    std::size_t end = pos;
    // Any '.' or ',' sends the literal to the real reader. Digits alone must fit a 32-bit integer.
    bool hasMark = false;
    while (end < n && IsNumberChar(src[end])) {
        if (!IsDigit(src[end])) hasMark = true;
        ++end;
    }
    const std::string_view text = std::string_view(src).substr(pos, end - pos);
    if (hasMark) {
        const double value = TryStrToFloatAnySep(text, ok);
        if (!ok) return Fail(MsgInvalidNumber, pos);
        NewToken<TRealToken>(value);
    } else {
        const std::int32_t value = TryStrToIntDigits(text, ok);
        if (!ok) return Fail(MsgInvalidNumber, pos);
        NewToken<TIntToken>(value);
    }
    return end;
}

std::size_t ReadChannel(const std::string& src, std::size_t pos) {
    const std::size_t n = src.size();
    // '#' needs a digit right after it, so "#" or "#a" fails at the position of the '#'.
    if (pos + 1 >= n || !IsDigit(src[pos + 1])) return Fail(MsgIncompleteChannel, pos);
    std::size_t end = pos + 1;
    while (end < n && IsDigit(src[end]))
        ++end;
    bool ok = false;
    // Example: in "#12+1" the digits "12" give channel 12 and the returned index points at '+'.
    // "#1000" fails.
    const std::int32_t channel = TryStrToIntDigits(std::string_view(src).substr(pos + 1, end - pos - 1), ok);
    // Digits that do not even fit 32 bits are far beyond the highest channel as well.
    if (!ok || channel >= 1000) return Fail(MsgChannelLimit, pos);
    NewToken<TChannelToken>(channel);
    // Each channel token is also listed here; the driver registers receivers from this list.
    CompileContext.Channels->Add(channel);
    return end;
}

// A string ends at the next quote of either kind; "/" right before a quote makes the quote text.
std::size_t ReadString(const std::string& src, std::size_t pos) {
    std::string text;
    std::size_t from = pos + 1;
    for (;;) {
        const std::size_t q = src.find_first_of("'\"", from);
        if (q == std::string::npos) return Fail(MsgStringNotEnded, pos);
        // Example: the source 'a/'b' gives a'b. At the second quote, '/' comes just before it, so
        // "a" and the quote are kept and the search goes on to the final quote. Quote kinds mix:
        // "x' is a complete string.
        if (q > from && src[q - 1] == '/') {
            text.append(src, from, q - 1 - from);
            text.push_back(src[q]);
            from = q + 1;
            continue;
        }
        text.append(src, from, q - from);
        NewToken<TStringToken>(std::move(text));
        return q + 1;
    }
}

std::size_t ReadOperator(const std::string& src, std::size_t pos) {
    // The first matching entry wins, so table order decides between operators that share a prefix.
    // An entry with Id 0 ends the table.
    for (const TOperatorDef& def : OperatorTable) {
        if (def.Id == 0) break;
        if (!def.Name.empty() && src.compare(pos, def.Name.size(), def.Name) == 0) {
            NewToken<TOperatorToken>(def.Id, def.Callback);
            return pos + def.Name.size();
        }
    }
    return 0;
}

// Built-ins and memory functions are found by prefix, without a word-boundary test.
std::size_t ReadFunction(const std::string& src, std::size_t pos) {
    // Built-ins are tried before memory functions, and both before lookup tables. MatchAtNoCase
    // takes the 1-based position.
    for (const auto& def : FunctionTable) {
        if (!def) break;
        if (!def->Name.empty() && MatchAtNoCase(src, def->Name, int(pos) + 1)) {
            NewToken<TFunctionToken>(def.get());
            return pos + def->Name.size();
        }
    }
    for (const auto& def : MemFunctionDefinitions) {
        if (!def->Name.empty() && MatchAtNoCase(src, def->Name, int(pos) + 1)) {
            // Each call in a source gets its own instance.
            NewToken<TFunctionToken>(def->CreateInstance());
            return pos + def->Name.size();
        }
    }
    for (TFunctionDefins* def : DynaFunctionList.Items) {
        // An empty name would make a token of no characters and never move on.
        if (!def->Name.empty() && TLexer::MatchWord(def->Name, int(pos) + 1)) {
            NewToken<TFunctionToken>(def);
            return pos + def->Name.size();
        }
    }
    return 0;
}

std::size_t ReadToken(const std::string& src, std::size_t pos) {
    const char c = src[pos];
    // Digits always go to the number reader, so no operator or function can be read at a digit.
    if (IsDigit(c)) return ReadNumber(src, pos);
    if (c == '#') return ReadChannel(src, pos);
    if (IsQuote(c)) return ReadString(src, pos);
    if (const std::size_t end = ReadOperator(src, pos)) return end;
    if (const std::size_t end = ReadFunction(src, pos)) return end;
    return Fail(MsgUnclassifiable, pos);
}

} // namespace

void TLexer::Tokenize() {
    TCompileContext& ctx = CompileContext;
    ctx.LexerOK = false;
    ctx.Incomplete = false;
    std::string& src = ctx.Source;
    // Cuts every trailing byte up to 32. Leading blanks stay and are skipped by the loop below.
    while (!src.empty() && static_cast<unsigned char>(src.back()) <= 32)
        src.pop_back();
    // An empty source is Incomplete, not LexerOK, and leaves no report.
    if (src.empty()) {
        ctx.Incomplete = true;
        return;
    }
    std::size_t pos = 0;
    for (;;) {
        while (pos < src.size() && (src[pos] == ' ' || src[pos] == '\t'))
            ++pos;
        if (pos >= src.size()) break;
        pos = ReadToken(src, pos);
        // Every reader consumes at least one character, so 0 can only mean a failure.
        if (pos == 0) return;
    }
    ctx.LexerOK = true;
}

void TLexer::ClearTokens() {
    TTokenList& tokens = *CompileContext.Tokens;
    while (!tokens.empty())
        tokens.pop_back();
}

// position is 1-based. The match ignores ASCII case and needs the end of the source, or a non-word
// character, after it: "ramp" matches in "ramp+1" but not in "ramp2".
bool TLexer::MatchWord(std::string_view name, int position) {
    const std::string_view src = CompileContext.Source;
    if (position < 1) return false;
    const std::size_t start = std::size_t(position - 1);
    if (start > src.size() || src.size() - start < name.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (Lower(src[start + i]) != Lower(name[i])) return false;
    const std::size_t after = start + name.size();
    return after == src.size() || !IsWordChar(src[after]);
}

// Overwrites any earlier report, so only the last problem is kept. detail is cut to 31 bytes and
// is always terminated.
void TLexer::ReportError(TReportKind kind, std::string_view message, int position, std::string_view detail) {
    TReport& report = CompileContext.Report;
    report.Kind = kind;
    report.Message = message;
    report.Position = position;
    const std::size_t n = std::min(detail.size(), sizeof(report.Detail) - 1);
    detail.copy(report.Detail, n);
    report.Detail[n] = '\0';
}
