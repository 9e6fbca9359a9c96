#pragma once

#include <string>

// A method pointer: code plus the object it acts on. A function's call pops argCount values
// from the value stack (the last argument first) and pushes exactly one result.
struct TCallMethod {
    void (*Code)(void* object, int argCount) = nullptr;
    void* Object = nullptr;

    explicit operator bool() const { return Code != nullptr; }
    void operator()(int argCount) const { Code(Object, argCount); }
};

// One function definition of the expression language: a built-in, a memory function (its
// definition and each instance) or a lookup table.
class TFunctionDefins {
public:
    virtual ~TFunctionDefins() = default;

    TCallMethod Call;
    std::string Name; // at most 20 characters; lower case for the built-ins
    bool VariableCount = false;
    int Count = 0;   // the exact count, or the minimum when VariableCount is set
    int Maximum = 0; // the largest count when VariableCount is set; 0 means no limit

    // Whether argCount arguments fit this definition.
    bool AcceptsCount(int argCount) const {
        if (!VariableCount) return argCount == Count;
        return argCount >= Count && (Maximum == 0 || argCount <= Maximum);
    }
};
