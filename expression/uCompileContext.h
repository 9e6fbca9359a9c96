#pragma once

#include "channels/uLists.h"
#include "expression/uToken.h"

#include <string>
#include <string_view>

enum class TReportKind { None, Lexer, Parser, Interpreter };

// The last problem the lexer, the parser or the interpreter met. Message is a static text and
// the detail a copied name, so reporting during an evaluation allocates nothing.
struct TReport {
    TReportKind Kind = TReportKind::None;
    std::string_view Message;
    char Detail[32] = {}; // a name appended to the message ("Unknown Operator " + name), cut to fit
    int Position = 0;     // 1-based position in the source for lexer reports, else 0

    std::string Text() const { return std::string(Message) + Detail; }
};

// The state of the one compile or evaluation in progress. Compiling happens on the main thread
// while nothing evaluates; evaluations run under Terminal->ValuesLock, which serialises them.
struct TCompileContext {
    // Lexer: the caller sets Source, Tokens and Channels and empties both lists first.
    std::string Source; // trailing control characters and blanks are cut by the lexer
    TTokenList* Tokens = nullptr;
    TIntList* Channels = nullptr;
    bool LexerOK = false;
    bool Incomplete = false; // the source was empty

    // Parser: the caller sets Code (emptied) to receive the postfix code of Tokens.
    TCodeList* Code = nullptr;
    int Position = 0; // 0-based index of the next token
    bool ParserOK = false;

    // Evaluation: runs Code; Ans is the instrument's previous value.
    double Ans = 0.0;
    double Result = 0.0;

    TReport Report;
};

extern TCompileContext CompileContext;
