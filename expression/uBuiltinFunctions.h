#pragma once

#include "expression/uFunctionDefins.h"

#include <array>
#include <memory>

constexpr int FunctionTableSize = 100;

// The built-in functions in search order; the lexer stops at the first empty entry.
extern std::array<std::unique_ptr<TFunctionDefins>, FunctionTableSize> FunctionTable;

// Fills the function table; called once at start.
void RegisterBuiltinFunctions();

// The implementations of the built-ins. Each pops argCount values (the last argument first)
// from the value stack and pushes one result.
class TFunctionBase {
public:
    static void Min(void*, int argCount);
    static void Max(void*, int argCount);
    static void Pi(void*, int argCount);
    static void Sheet(void*, int argCount);
    static void If(void*, int argCount);
    static void Sin(void*, int argCount);
    static void Cos(void*, int argCount);
    static void Tan(void*, int argCount);
    static void ArcSin(void*, int argCount);
    static void ArcCos(void*, int argCount);
    static void ArcTan(void*, int argCount);
    static void Deg(void*, int argCount);
    static void Rad(void*, int argCount);
    static void Sqrt(void*, int argCount);
    static void NRoot(void*, int argCount);
    static void Eule(void*, int argCount);
    static void Log(void*, int argCount);
    static void Ln(void*, int argCount);
    static void Abs(void*, int argCount);
    static void DateTime(void*, int argCount);
    static void Date(void*, int argCount);
    static void Time(void*, int argCount);
    static void Null(void*, int argCount);
    static void Ans(void*, int argCount);
    static void Round(void*, int argCount);
    static void Not(void*, int argCount);
    static void BitNot(void*, int argCount);
    static void Int8(void*, int argCount);
    static void Int16(void*, int argCount);
    static void Int32(void*, int argCount);
    static void UInt8(void*, int argCount);
    static void UInt16(void*, int argCount);
    static void UInt32(void*, int argCount);
};

// How "sheet" reaches the sheet tab row: selects tab index (0-based) the way the tab row's
// selection does (the current tab and indexes out of range are ignored) and returns the index
// of the tab selected afterwards. It is called on the evaluating thread, usually a receive
// thread, so the installer decides how the switch reaches the main thread.
using TSheetSelectHook = int (*)(int index);

// Installs the hook (nullptr removes it). With none installed, "sheet" selects nothing and gives 0.
void SetSheetSelectHook(TSheetSelectHook hook);
