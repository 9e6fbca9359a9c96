/*
 * Fills the operator table that the lexer and parser read, and supplies the evaluation callback of
 * each binary operator. Every callback works on the shared UPN stack through Binary. Binary pops
 * the right operand before the left, so "-", "/", "^" and "mod" see their operands in source
 * order. InitOperators must run before any source is lexed. It blanks all entries first, so the
 * entry with Id 0 that ends the table follows right after the last defined operator.
 */
#include "expression/uOperators.h"

#include "expression/uExprMath.h"
#include "expression/uUPNStack.h"

#include <cmath>
#include <limits>

std::array<TOperatorDef, OperatorTableSize> OperatorTable;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Pops the right operand t, then the left operand s, and pushes f(s, t).
template <class F> inline void Binary(F f) {
    const double t = UPNStack.Pop();
    const double s = UPNStack.Pop();
    UPNStack.Push(f(s, t));
}

void OpEqual() {
    Binary([](double s, double t) { return Bool(s == t); });
}
void OpNotEqual() {
    // Written as !(s == t), so a NaN operand makes "/=" true, just as it makes "==" false.
    Binary([](double s, double t) { return Bool(!(s == t)); });
}
void OpLessEqual() {
    // Every ordered comparison with a NaN operand is false.
    Binary([](double s, double t) { return Bool(s <= t); });
}
void OpLess() {
    Binary([](double s, double t) { return Bool(s < t); });
}
void OpGreaterEqual() {
    Binary([](double s, double t) { return Bool(s >= t); });
}
void OpGreater() {
    Binary([](double s, double t) { return Bool(s > t); });
}
void OpPlus() {
    Binary([](double s, double t) { return s + t; });
}
void OpMinus() {
    Binary([](double s, double t) { return s - t; });
}
void OpMultiply() {
    Binary([](double s, double t) { return s * t; });
}
void OpDivide() {
    Binary([](double s, double t) { return s / t; });
}
void OpPower() {
    Binary([](double s, double t) { return Power(s, t); });
}
void OpMod() {
    Binary([](double s, double t) {
        // Divisors within 1e-10 of zero give NaN before any truncation. A NaN divisor does too,
        // because the comparison fails for it.
        if (!(std::fabs(t) > 1e-10)) return NaN;
        const std::int64_t a = TruncToInt64(s);
        const std::int64_t b = TruncToInt64(t);
        // A divisor that truncates to 0 (0.5) has no remainder; -1 would overflow for the lowest a.
        if (b == 0) return NaN;
        if (b == -1) return 0.0;
        // C++ % truncates toward zero, so the sign follows the dividend: 7.9 mod -3 becomes 7 % -3
        // = 1, and -7 mod 3 gives -1.
        return double(a % b);
    });
}
// NaN is true for "and" and "xor" (it is not below the limit) but false for "or".
void OpAnd() {
    Binary([](double s, double t) { return Bool(!(s < TruthLimit) && !(t < TruthLimit)); });
}
void OpOr() {
    Binary([](double s, double t) { return Bool(s >= TruthLimit || t >= TruthLimit); });
}
void OpXor() {
    Binary([](double s, double t) { return Bool(!(s < TruthLimit) != !(t < TruthLimit)); });
}
void OpBitAnd() {
    // Both operands are truncated to 64-bit integers first: 6.7 bitand 3.2 is 6 & 3 = 2.
    Binary([](double s, double t) { return double(TruncToInt64(s) & TruncToInt64(t)); });
}
void OpBitOr() {
    Binary([](double s, double t) { return double(TruncToInt64(s) | TruncToInt64(t)); });
}
void OpBitXor() {
    Binary([](double s, double t) { return double(TruncToInt64(s) ^ TruncToInt64(t)); });
}

void Define(int id, const char* name, int priority, bool binary, TOperatorCallback callback) {
    // Entry id - 1 holds operator id, so ids must lie in 1..OperatorTableSize. A repeated id
    // overwrites the earlier entry.
    TOperatorDef& def = OperatorTable[std::size_t(id - 1)];
    def.Id = id;
    def.Name = std::string(name);
    def.Priority = priority;
    def.Binary = binary;
    def.Callback = callback;
}

} // namespace

void InitOperators() {
    for (TOperatorDef& def : OperatorTable)
        def = TOperatorDef();
    // Comparisons at priority 6 bind tighter than and/or/xor at 5, so a < b and c < d groups as (a
    // < b) and (c < d). The bit operators at 7 fall between the comparisons and "+"/"-".
    Define(1, "==", 6, true, OpEqual);
    // These five are markers that the parser handles itself. They have no callback, and since they
    // are not binary, ParseOperator refuses any of them that reaches it between operands.
    Define(2, "=", 4, false, nullptr);
    Define(3, "(", 3, false, nullptr);
    Define(4, ")", 3, false, nullptr);
    Define(5, ",", 3, false, nullptr);
    Define(6, ";", 3, false, nullptr);
    Define(7, "/=", 6, true, OpNotEqual);
    Define(8, "<=", 6, true, OpLessEqual);
    Define(9, "<", 6, true, OpLess);
    Define(10, ">=", 6, true, OpGreaterEqual);
    Define(11, ">", 6, true, OpGreater);
    Define(12, "+", 8, true, OpPlus);
    Define(13, "-", 8, true, OpMinus);
    Define(14, "*", 9, true, OpMultiply);
    Define(15, "/", 9, true, OpDivide);
    // The parser groups equal priorities to the left, so 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
    Define(16, "^", 10, true, OpPower);
    // Placeholders that keep the table free of gaps; a digit always starts a number, so no
    // source reaches them.
    Define(17, "3", 10, true, nullptr);
    Define(18, "4", 10, true, nullptr);
    Define(19, "mod", 9, true, OpMod);
    Define(20, "and", 5, true, OpAnd);
    Define(21, "or", 5, true, OpOr);
    Define(22, "xor", 5, true, OpXor);
    Define(23, "bitand", 7, true, OpBitAnd);
    Define(24, "bitor", 7, true, OpBitOr);
    Define(25, "bitxor", 7, true, OpBitXor);
}
