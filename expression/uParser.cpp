/*
 * Builds postfix code from the token list by recursive descent. ParseExpression reads one operand
 * and then hands each following binary operator to ParseOperator. ParseOperator parses its right
 * operand and any tighter operators before emitting itself, so operands reach CompileContext.Code
 * ahead of their operator. All functions share CompileContext.Position as the cursor and
 * CompileContext.ParserOK as the failure flag. Once the flag is cleared, the functions stop their
 * work. Parse resets depth, which only ParseExpression counts.
 */
#include "expression/uParser.h"

#include "expression/uCompileContext.h"
#include "expression/uLexer.h"
#include "expression/uOperators.h"

#include <string_view>

namespace {

constexpr std::string_view MsgIncomplete = "Parser: Statement incomplete";
constexpr std::string_view MsgExpectedOperator = "Unclassifiable statement, expected operator";
constexpr std::string_view MsgWrongOperator = "Unclassifiable statement, missing or wrong operator";
constexpr std::string_view MsgExpectedOperand = "Unclassifiable statement, expected operand";
constexpr std::string_view MsgClosingBracket = "Closing bracket expected";
constexpr std::string_view MsgExpectedBracket = "Parser: Expected '(' ";
constexpr std::string_view MsgArgumentCount = "Parser: Wrong number of arguments!";
constexpr std::string_view MsgNesting = "Parser: Expression nested too deeply";

TCompileContext& Ctx() {
    return CompileContext;
}
bool Ok() {
    return CompileContext.ParserOK;
}
int TokenCount() {
    return int(CompileContext.Tokens->size());
}
bool HasToken() {
    return CompileContext.Position < TokenCount();
}
TToken* TokenAt(int i) {
    return (*CompileContext.Tokens)[std::size_t(i)].get();
}
TToken* Current() {
    return TokenAt(CompileContext.Position);
}

bool IsOperator(const TToken* token, int id) {
    return token->Kind == tkOperator && static_cast<const TOperatorToken*>(token)->Id == id;
}

void Fail(std::string_view message) {
    CompileContext.ParserOK = false;
    // Parser reports always carry position 0; the token cursor is not turned into a source
    // position.
    TLexer::ReportError(TReportKind::Parser, message, 0);
}

void Emit(TToken* token) {
    // Code only refers to the token, and the token list keeps ownership, so the code is usable
    // only while those tokens live.
    CompileContext.Code->Add(token);
}

} // namespace

void TParser::Parse() {
    Ctx().ParserOK = true;
    Ctx().Position = 0;
    depth = 0;
    ParseExpression();
}

int TParser::PeekToken(int position) {
    // Running past the end fails the parse and returns 0, which is no token kind, so callers must
    // check Ok before using the result.
    if (position >= TokenCount()) {
        Fail(MsgIncomplete);
        return 0;
    }
    return TokenAt(position)->Kind;
}

void TParser::ParseExpression() {
    if (!Ok()) return;
    // The check comes before the increment, so at most MaxNesting levels are active. Each bracket
    // and each function argument adds a level.
    if (depth >= MaxNesting) {
        Fail(MsgNesting);
        return;
    }
    ++depth;
    const int kind = PeekToken(Ctx().Position);
    if (Ok()) {
        // Only the first operand of an expression can take a minus: "a * -b" fails in ParseOperand
        // as a missing operand, while "a * (-b)" works.
        if (kind == tkOperator && IsOperator(Current(), OpIdMinus))
            UnaryMinus();
        else
            ParseOperand();
    }
    while (Ok() && HasToken()) {
        const TToken* token = Current();
        if (token->Kind != tkOperator) {
            Fail(MsgExpectedOperator);
            break;
        }
        // The ")" or ";" stays in place for ParseBracket or ParseFunction to consume. At the outer
        // level, parsing simply stops there.
        if (IsOperator(token, OpIdCloseBracket) || IsOperator(token, OpIdSemicolon)) break;
        ParseOperator();
    }
    --depth;
}

// Operators of equal priority group to the left; only a tighter one recurses.
void TParser::ParseOperator() {
    if (!Ok()) return;
    auto* op = static_cast<TOperatorToken*>(Current());
    const TOperatorDef& def = OperatorDef(op->Id);
    if (!def.Binary) {
        Fail(MsgWrongOperator);
        return;
    }
    const int priority = def.Priority;
    ++Ctx().Position;
    ParseOperand();
    while (Ok() && HasToken()) {
        const TToken* next = Current();
        if (next->Kind != tkOperator) {
            Fail(MsgExpectedOperator);
            return;
        }
        // Take a + b * c - d. "+" parses b, then sees "*" at 9 > 8 and recurses, which emits c *.
        // "-" at 8 stops both loops, so "+" is emitted. ParseExpression then hands "-" on, giving
        // a b c * + d -.
        if (OperatorDef(static_cast<const TOperatorToken*>(next)->Id).Priority <= priority) break;
        ParseOperator();
    }
    if (Ok()) Emit(op);
}

void TParser::ParseOperand() {
    if (!Ok()) return;
    const int kind = PeekToken(Ctx().Position);
    if (!Ok()) return;
    switch (kind) {
    case tkInteger:
    case tkReal:
    case tkChannel:
        Emit(Current());
        ++Ctx().Position;
        break;
    case tkFunction:
        ParseFunction();
        break;
    default:
        // Strings, and every operator except "(", end up here and fail as a missing operand.
        if (IsOperator(Current(), OpIdOpenBracket))
            ParseBracket();
        else
            Fail(MsgExpectedOperand);
    }
}

void TParser::ParseBracket() {
    ++Ctx().Position;
    ParseExpression();
    if (!Ok()) return;
    if (HasToken() && IsOperator(Current(), OpIdCloseBracket))
        ++Ctx().Position;
    else
        Fail(MsgClosingBracket);
}

void TParser::ParseFunction() {
    auto* function = static_cast<TFunctionToken*>(Current());
    ++Ctx().Position;
    if (!HasToken()) {
        Fail(MsgIncomplete);
        return;
    }
    if (!IsOperator(Current(), OpIdOpenBracket)) {
        Fail(MsgExpectedBracket);
        return;
    }
    ++Ctx().Position;
    // The peek only checks that some token follows "("; its kind is not used.
    PeekToken(Ctx().Position);
    if (!Ok()) return;
    int argCount = 0;
    // An empty list "f()" keeps argCount at 0 and goes straight to the ")".
    if (!IsOperator(Current(), OpIdCloseBracket)) {
        ParseExpression();
        argCount = 1;
        while (Ok() && HasToken() && IsOperator(Current(), OpIdSemicolon)) {
            ++Ctx().Position;
            ParseExpression();
            ++argCount;
        }
        if (!Ok()) return;
        // The argument list stopped at ")" or at the end of the tokens.
        if (!HasToken()) {
            Fail(MsgIncomplete);
            return;
        }
    }
    // ParseExpression stops only at ")" or ";" while tokens remain, and the loop has left on a
    // non-";", so this consumes a ")".
    ++Ctx().Position;
    if (!function->Definition->AcceptsCount(argCount)) {
        Fail(MsgArgumentCount);
        return;
    }
    function->ArgCount = argCount;
    Emit(function);
}

// A leading "-" becomes "-1 *" applied to the next operand alone, so it binds tighter than
// every binary operator: -2 ^ 2 is 4.
void TParser::UnaryMinus() {
    auto* minus = static_cast<TOperatorToken*>(Current());
    // The "-" token itself becomes the "*", and a new -1 token is inserted before it. Tokens
    // already emitted keep their addresses, because the list only moves the unique_ptrs.
    minus->Id = OpIdMultiply;
    minus->Callback = OperatorDef(OpIdMultiply).Callback;
    TTokenList& tokens = *Ctx().Tokens;
    tokens.insert(tokens.begin() + Ctx().Position, std::make_unique<TIntToken>(-1));
    // Emits the inserted -1, then skips past it and the former minus. For example, -x + y gives -1
    // x * y +.
    Emit(Current());
    Ctx().Position += 2;
    ParseOperand();
    if (Ok()) Emit(minus);
}
