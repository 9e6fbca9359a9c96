#pragma once

// Turns the token list of the CompileContext into postfix code: recursive descent with
// precedence climbing over the operator table. Class-level only, like the lexer.
class TParser {
public:
    // Parses one expression from CompileContext.Tokens into CompileContext.Code (emptied by the
    // caller); CompileContext.ParserOK is the result. Parsing ends at a ")" or ";" of the outer
    // level: what follows is not looked at.
    static void Parse();

    // Deeper bracket and argument nesting is refused; a source of 255 characters stays far below.
    static constexpr int MaxNesting = 256;

private:
    static void ParseExpression();
    static void ParseOperator();
    static void ParseOperand();
    static void ParseBracket();
    static void ParseFunction();
    static void UnaryMinus();
    static int PeekToken(int position);

    static inline int depth = 0;
};
