/*
 * Implements the expression language's built-in functions and registers them in FunctionTable by
 * number, name and argument count. Each routine pops its arguments off the shared UPN stack, last
 * argument first, and pushes exactly one result. Domain errors give NaN instead of failing. The
 * sheet function reaches the workspace only through the hook set by SetSheetSelectHook, and
 * without a hook it pushes 0.
 */
#include "expression/uBuiltinFunctions.h"

#include "channels/uNumConvert.h"
#include "expression/uCompileContext.h"
#include "expression/uExprMath.h"
#include "expression/uUPNStack.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <limits>

// Slots are indexed by function number; RegisterBuiltinFunctions fills slots 0..32.
std::array<std::unique_ptr<TFunctionDefins>, FunctionTableSize> FunctionTable;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double PiValue = 3.141592653589793;

// Atomic, so setting and reading the hook need no lock.
std::atomic<TSheetSelectHook> sheetSelectHook{nullptr};

inline double Pop() {
    return UPNStack.Pop();
}
inline void Push(double x) {
    UPNStack.Push(x);
}

template <class F> inline void Unary(F f) {
    Push(f(Pop()));
}

struct TLocalTime {
    double Date; // yyyymmdd
    double Time; // hhnnss
};

// localtime_r converts to local time; 2:05:09 pm gives Time 140509.
TLocalTime LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return {double((t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday),
            double(t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec)};
}

// Half-up rounding as the whole program rounds, back to a double (NaN gives 0).
inline double RoundUp(double x) {
    return double(RoundHalfUp(x));
}

// The lowest bits of x truncated to a 64-bit integer.
inline std::uint64_t LowBits(double x) {
    return std::uint64_t(TruncToInt64(x));
}

// Count, the variable flag and maximum are stored for the compiler as given; slot index is the
// function number.
void Define(int index, const char* name, void (*code)(void*, int), int count, bool variable = false,
            int maximum = 0) {
    auto def = std::make_unique<TFunctionDefins>();
    def->Name = std::string(name);
    def->Call.Code = code;
    def->Count = count;
    def->VariableCount = variable;
    def->Maximum = maximum;
    FunctionTable[std::size_t(index)] = std::move(def);
}

} // namespace

void SetSheetSelectHook(TSheetSelectHook hook) {
    sheetSelectHook.store(hook);
}

// The scan starts with the last argument; a NaN there stays, later NaNs are passed over.
void TFunctionBase::Min(void*, int argCount) {
    double candidate = Pop();
    for (int i = 1; i < argCount; ++i) {
        const double x = Pop();
        if (x < candidate) candidate = x;
    }
    Push(candidate);
}

// Like Min, the scan starts with the last argument, and a NaN there stays because no comparison
// with it is true.
void TFunctionBase::Max(void*, int argCount) {
    double candidate = Pop();
    for (int i = 1; i < argCount; ++i) {
        const double x = Pop();
        if (x > candidate) candidate = x;
    }
    Push(candidate);
}

void TFunctionBase::Pi(void*, int) {
    Push(PiValue);
}

// sheet(3) passes index 2 to the hook and pushes the hook's answer + 1. sheet(0), or a value above
// the int range, passes −1.
void TFunctionBase::Sheet(void*, int) {
    const std::int64_t n = TruncToInt64(Pop());
    const TSheetSelectHook hook = sheetSelectHook.load(std::memory_order_relaxed);
    if (hook == nullptr) {
        Push(0.0);
        return;
    }
    // Tab n counts from 1; anything outside the int range is out of range for the tab row too.
    const int index = n < 1 || n > std::numeric_limits<int>::max() ? -1 : int(n - 1);
    Push(double(hook(index)) + 1.0);
}

// Arguments come off in reverse. With two arguments the else-value is 0, and the condition counts
// as true only above TruthLimit.
void TFunctionBase::If(void*, int argCount) {
    const double otherwise = argCount == 3 ? Pop() : 0.0;
    const double then = Pop();
    const double condition = Pop();
    Push(condition > TruthLimit ? then : otherwise);
}

void TFunctionBase::Sin(void*, int) {
    Unary([](double x) { return std::sin(x); });
}
void TFunctionBase::Cos(void*, int) {
    Unary([](double x) { return std::cos(x); });
}
void TFunctionBase::Tan(void*, int) {
    Unary([](double x) { return std::tan(x); });
}
void TFunctionBase::ArcSin(void*, int) {
    // A NaN argument fails both range tests and also gives NaN.
    Unary([](double x) { return x >= -1.0 && x <= 1.0 ? std::asin(x) : NaN; });
}
void TFunctionBase::ArcCos(void*, int) {
    Unary([](double x) { return x >= -1.0 && x <= 1.0 ? std::acos(x) : NaN; });
}
void TFunctionBase::ArcTan(void*, int) {
    Unary([](double x) { return std::atan(x); });
}
void TFunctionBase::Deg(void*, int) {
    Unary([](double x) { return x * 180.0 / PiValue; });
}
void TFunctionBase::Rad(void*, int) {
    Unary([](double x) { return x * PiValue / 180.0; });
}
void TFunctionBase::Sqrt(void*, int) {
    Unary([](double x) { return x >= 0.0 ? std::sqrt(x) : NaN; });
}

// The second argument is popped first: nroot(3, 8) computes 8^(1/3) = 2. A negative radicand gives
// NaN.
void TFunctionBase::NRoot(void*, int) {
    const double x = Pop();
    const double n = Pop();
    Push(x >= 0.0 ? Power(x, 1.0 / n) : NaN);
}

void TFunctionBase::Eule(void*, int) {
    Push(2.718281828459045);
}

void TFunctionBase::Log(void*, int) {
    Unary([](double x) { return x > 0.0 ? std::log10(x) : NaN; });
}
void TFunctionBase::Ln(void*, int) {
    Unary([](double x) { return x > 0.0 ? std::log(x) : NaN; });
}
void TFunctionBase::Abs(void*, int) {
    Unary([](double x) { return std::fabs(x); });
}

// Date·10^6 + Time joins both into one 14-digit yyyymmddhhnnss number. That stays below 2^53, so
// it is exact in a double.
void TFunctionBase::DateTime(void*, int) {
    const TLocalTime now = LocalNow();
    Push(now.Date * 1000000.0 + now.Time);
}
void TFunctionBase::Date(void*, int) {
    Push(LocalNow().Date);
}
void TFunctionBase::Time(void*, int) {
    Push(LocalNow().Time);
}

// Pops every argument and pushes 0.
void TFunctionBase::Null(void*, int argCount) {
    for (int i = 0; i < argCount; ++i)
        Pop();
    Push(0.0);
}

void TFunctionBase::Ans(void*, int) {
    Push(CompileContext.Ans);
}

// round(x, d) pops d first and takes it to the nearest integer, so the scale is 10^d. For example,
// round(1.25, 1) computes 12.5, which rounds half-up to 13, then 1.3.
void TFunctionBase::Round(void*, int argCount) {
    if (argCount == 1) {
        Push(RoundUp(Pop()));
        return;
    }
    const double d = std::nearbyint(Pop());
    const double x = Pop();
    const double p = Power(10.0, double(TruncToInt64(d)));
    Push(RoundUp(x * p) / p);
}

void TFunctionBase::Not(void*, int) {
    Unary([](double x) { return Bool(x < TruthLimit); });
}

// bitnot(x, bits) pops the width first, clamped to 1..32. For example, bitnot(5, 4) gives mask 15
// and ~5 & 15 = 10.
void TFunctionBase::BitNot(void*, int) {
    std::int64_t bits = TruncToInt64(Pop());
    if (bits < 1) bits = 1;
    if (bits > 32) bits = 32;
    const std::uint64_t mask = (std::uint64_t(1) << bits) - 1;
    Push(double(~LowBits(Pop()) & mask));
}

// These conversions wrap instead of saturating. int8(200) keeps the low byte and gives −56, and
// uint8(−1) gives 255.
void TFunctionBase::Int8(void*, int) {
    Unary([](double x) { return double(std::int8_t(LowBits(x))); });
}
void TFunctionBase::Int16(void*, int) {
    Unary([](double x) { return double(std::int16_t(LowBits(x))); });
}
void TFunctionBase::Int32(void*, int) {
    Unary([](double x) { return double(std::int32_t(LowBits(x))); });
}
void TFunctionBase::UInt8(void*, int) {
    Unary([](double x) { return double(std::uint8_t(LowBits(x))); });
}
void TFunctionBase::UInt16(void*, int) {
    Unary([](double x) { return double(std::uint16_t(LowBits(x))); });
}
void TFunctionBase::UInt32(void*, int) {
    Unary([](double x) { return double(std::uint32_t(LowBits(x))); });
}

// Every slot is cleared first, so a repeated registration leaves only these entries. if takes 2 or
// 3 arguments, round 1 or 2, and min, max and null take 1 or more.
void RegisterBuiltinFunctions() {
    for (auto& entry : FunctionTable)
        entry.reset();
    using F = TFunctionBase;
    Define(0, "min", F::Min, 1, true);
    Define(1, "max", F::Max, 1, true);
    Define(2, "pi", F::Pi, 0);
    Define(3, "sheet", F::Sheet, 1);
    Define(4, "if", F::If, 2, true, 3);
    Define(5, "sin", F::Sin, 1);
    Define(6, "cos", F::Cos, 1);
    Define(7, "tan", F::Tan, 1);
    Define(8, "arcsin", F::ArcSin, 1);
    Define(9, "arccos", F::ArcCos, 1);
    Define(10, "arctan", F::ArcTan, 1);
    Define(11, "deg", F::Deg, 1);
    Define(12, "rad", F::Rad, 1);
    Define(13, "sqrt", F::Sqrt, 1);
    Define(14, "nroot", F::NRoot, 2);
    Define(15, "eule", F::Eule, 0);
    Define(16, "log", F::Log, 1);
    Define(17, "ln", F::Ln, 1);
    Define(18, "abs", F::Abs, 1);
    Define(19, "datetime", F::DateTime, 0);
    Define(20, "date", F::Date, 0);
    Define(21, "time", F::Time, 0);
    Define(22, "null", F::Null, 1, true);
    Define(23, "ans", F::Ans, 0);
    Define(24, "round", F::Round, 1, true, 2);
    Define(25, "not", F::Not, 1);
    Define(26, "bitnot", F::BitNot, 2);
    Define(27, "int8", F::Int8, 1);
    Define(28, "int16", F::Int16, 1);
    Define(29, "int32", F::Int32, 1);
    Define(30, "uint8", F::UInt8, 1);
    Define(31, "uint16", F::UInt16, 1);
    Define(32, "uint32", F::UInt32, 1);
}
