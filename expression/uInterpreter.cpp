/*
 * Runs an element's postfix code on the value stack. Numbers and channel values are pushed, while
 * operators and functions pop their operands and push one result. The top left at the end becomes
 * CompileContext.Result.
 */
#include "expression/uInterpreter.h"

#include "channels/uTerminal.h"
#include "expression/uCompileContext.h"
#include "expression/uLexer.h"
#include "expression/uOperators.h"
#include "expression/uUPNStack.h"

void TInterpreter::Interprete() {
    TUPNStack& stack = UPNStack;
    // Cleared first, so values left over from an earlier evaluation never become operands.
    stack.Clear();
    const TTerminal* terminal = Terminal;
    if (const TCodeList* code = CompileContext.Code) {
        for (TToken* token : code->Items) {
            switch (token->Kind) {
            case tkInteger:
                stack.Push(static_cast<TIntToken*>(token)->Value);
                break;
            case tkReal:
                stack.Push(static_cast<TRealToken*>(token)->Value);
                break;
            case tkChannel:
                // Without a terminal, every channel reads as 0.
                stack.Push(terminal ? terminal->Kanal[static_cast<TChannelToken*>(token)->Channel].Value
                                    : 0.0);
                break;
            case tkOperator: {
                const auto* op = static_cast<TOperatorToken*>(token);
                // A token without a callback records a report and pushes nothing; the loop then
                // goes on with the next token.
                if (op->Callback)
                    op->Callback();
                else
                    TLexer::ReportError(TReportKind::Interpreter, "Unknown Operator ", 0,
                                        OperatorDef(op->Id).Name);
                break;
            }
            case tkFunction: {
                const auto* function = static_cast<TFunctionToken*>(token);
                if (function->Call)
                    function->Call(function->ArgCount);
                else
                    TLexer::ReportError(TReportKind::Interpreter, "Unknown Function ", 0,
                                        function->Definition->Name);
                break;
            }
            default:
                break;
            }
        }
    }
    // Only the top is taken; any values below it are dropped with the next Clear.
    CompileContext.Result = stack.Pop();
}
