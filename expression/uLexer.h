#pragma once

#include "expression/uCompileContext.h"

#include <string_view>

// Cuts the source of the CompileContext into tokens. Class-level only: compiling works on the
// one CompileContext, one source at a time, on the main thread.
class TLexer {
public:
    // Reads CompileContext.Source (cutting trailing control characters and blanks from it),
    // appends the tokens to CompileContext.Tokens and every channel read to
    // CompileContext.Channels (both set and emptied by the caller). LexerOK tells whether the
    // whole source was read; Incomplete that it was empty. On an error the tokens made so far stay.
    static void Tokenize();

    // Frees every token of CompileContext.Tokens, last first, and empties the list.
    static void ClearTokens();

    // Whether the source holds name at the 1-based position, ignoring ASCII case on both sides,
    // with no letter, digit or "_" right after it.
    static bool MatchWord(std::string_view name, int position);

    // Stores the report in CompileContext.Report; shows nothing. The OK flags carry the failure.
    static void ReportError(TReportKind kind, std::string_view message, int position,
                            std::string_view detail = {});
};
