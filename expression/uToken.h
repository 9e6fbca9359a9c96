#pragma once

#include "channels/uLists.h"
#include "expression/uFunctionDefins.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum TTokenKind : std::int32_t {
    tkInteger = 1,
    tkReal = 2,
    tkString = 3,
    tkOperator = 4,
    tkFunction = 5,
    tkChannel = 7,
};

using TOperatorCallback = void (*)();

class TToken {
public:
    explicit TToken(TTokenKind kind) : Kind(kind) {}
    virtual ~TToken() = default;
    TToken(const TToken&) = delete;
    TToken& operator=(const TToken&) = delete;

    TTokenKind Kind;
};

class TIntToken final : public TToken {
public:
    explicit TIntToken(std::int32_t value) : TToken(tkInteger), Value(value) {}
    std::int32_t Value;
};

class TRealToken final : public TToken {
public:
    explicit TRealToken(double value) : TToken(tkReal), Value(value) {}
    double Value;
};

class TStringToken final : public TToken {
public:
    explicit TStringToken(std::string text) : TToken(tkString), Text(std::move(text)) {}
    std::string Text;
};

class TOperatorToken final : public TToken {
public:
    TOperatorToken(int id, TOperatorCallback callback) : TToken(tkOperator), Id(id), Callback(callback) {}
    int Id;                     // index in the operator table, 1..25
    TOperatorCallback Callback; // empty for operators that are never evaluated
};

class TFunctionToken final : public TToken {
public:
    explicit TFunctionToken(TFunctionDefins* definition)
        : TToken(tkFunction), Definition(definition), Call(definition->Call) {}
    TFunctionDefins* Definition; // not owned: a table entry, a memory-function instance or a lookup table
    TCallMethod Call;            // copied from the definition
    int ArgCount = 0;            // set by the parser
};

class TChannelToken final : public TToken {
public:
    explicit TChannelToken(int channel) : TToken(tkChannel), Channel(channel) {}
    int Channel; // 0..999
};

// An instrument's tokens; the list owns them.
using TTokenList = std::vector<std::unique_ptr<TToken>>;

// Postfix code: references to tokens of one token list, in execution order.
using TCodeList = TPtrList<TToken>;
