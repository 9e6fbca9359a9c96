/*
 * Holds the single interpreter stack and turns its overflow and underflow into interpreter reports
 * through the lexer's report store.
 */
#include "expression/uUPNStack.h"

#include "expression/uLexer.h"

TUPNStack UPNStack;

void TUPNStack::ReportOverflow() {
    TLexer::ReportError(TReportKind::Interpreter, "Overflow of UPNStack, max 1000 Items", 0);
}

void TUPNStack::ReportEmpty() {
    TLexer::ReportError(TReportKind::Interpreter, "Cant perform pop operation from empty UPNstack!", 0);
}
