#pragma once

#include "expression/uFunctionDefins.h"

#include <limits>
#include <memory>
#include <vector>

// A function with a state that lives from one evaluation to the next. Every occurrence of a
// memory function in a source gets an instance of its own, made by the lexer through the
// definition's factory; the instance list owns all of them.
class TMemFunction : public TFunctionDefins {
public:
    // Pops the arguments, updates the state, pushes the result.
    virtual void FunctionCall(int argCount) = 0;
    // Back to the start state.
    virtual void Reset() = 0;

    // Resets every instance: after every compile pass and by the value-reset button, which
    // holds the channel store's ValuesLock, since receive threads may evaluate meanwhile.
    static void ResetAll();
};

using TMemFactory = std::unique_ptr<TMemFunction> (*)();

// The definition of one memory function; the lexer searches these by name.
class TMemFunctionDefins : public TFunctionDefins {
public:
    TMemFactory Factory = nullptr;

    // Makes a new instance with this definition's name and counts, calling its own FunctionCall,
    // and appends it to the instance list.
    TMemFunction* CreateInstance() const;
};

// The six definitions in registration order.
extern std::vector<std::unique_ptr<TMemFunctionDefins>> MemFunctionDefinitions;
// Every instance made since the last FreeMemFunctions.
extern std::vector<std::unique_ptr<TMemFunction>> MemFunctionInstances;

// Registers the six definitions; called once at start.
void RegisterMemFunctions();
// Destroys every instance (start of every compile pass). Tokens that refer to them must not run again.
void FreeMemFunctions();

class TMemFctLast final : public TMemFunction {
public:
    void FunctionCall(int argCount) override;
    void Reset() override { previous = 0.0; }

private:
    double previous = 0.0;
};

// "z": the same as "last", under the name of the unit delay.
class TMemFctZ final : public TMemFunction {
public:
    void FunctionCall(int argCount) override;
    void Reset() override { previous = 0.0; }

private:
    double previous = 0.0;
};

class TMemFctSeqMin final : public TMemFunction {
public:
    void FunctionCall(int argCount) override;
    void Reset() override;

private:
    double minimum = std::numeric_limits<double>::infinity();
};

class TMemFctSeqMax final : public TMemFunction {
public:
    void FunctionCall(int argCount) override;
    void Reset() override;

private:
    double maximum = -std::numeric_limits<double>::infinity();
};

class TMemFctCount final : public TMemFunction {
public:
    void FunctionCall(int argCount) override;
    void Reset() override { counter = 0.0; }

private:
    double counter = 0.0;
};

// floatavg(x; n): the moving average of the last n values, kept incrementally in a ring.
class TMemFctFloatAvg final : public TMemFunction {
public:
    // Longer windows are cut to this length.
    static constexpr int MaxWindow = 1000000;

    void FunctionCall(int argCount) override;
    void Reset() override;

private:
    int window = 0;
    std::vector<double> ring;
    int position = 0;
    double average = 0.0;
};
