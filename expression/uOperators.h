#pragma once

#include "expression/uToken.h"

#include <array>
#include <string>

// One operator; the callback pops its operands (right one first) and pushes the result.
struct TOperatorDef {
    int Id = 0; // 0 ends the table
    TOperatorCallback Callback = nullptr;
    std::string Name; // at most 20 characters
    int Priority = 0; // higher binds tighter
    bool Binary = false;
};

constexpr int OperatorTableSize = 100;

// Entry id - 1 holds operator id; the lexer searches in id order up to the first empty entry.
extern std::array<TOperatorDef, OperatorTableSize> OperatorTable;

constexpr int OpIdOpenBracket = 3;
constexpr int OpIdCloseBracket = 4;
constexpr int OpIdSemicolon = 6;
constexpr int OpIdMinus = 13;
constexpr int OpIdMultiply = 14;

inline const TOperatorDef& OperatorDef(int id) {
    return OperatorTable[std::size_t(id - 1)];
}

// Fills the operator table; called once at start.
void InitOperators();
