#pragma once

#include "expression/uFunctionDefins.h"

#include <memory>
#include <string>
#include <vector>

// A lookup table's entry in the expression language: one argument x, the table's y for it.
class TDynaFunctionDefins : public TFunctionDefins {
public:
    using TLookup = double (*)(void* table, double x);

    // Calls lookup on table for every evaluation; a null table gives NaN.
    TDynaFunctionDefins(TLookup lookup, void* table);

    TLookup Lookup;
    void* Table;
};

// What the manager asks of a lookup-table instrument.
class TDynaTable {
public:
    virtual ~TDynaTable() = default;
    // Loads and checks the table; true when it can be called.
    virtual bool PrepareLUT() = 0;
    // The name it is called by (before cutting to the function name's length).
    virtual const std::string& TableName() const = 0;
    virtual TDynaFunctionDefins& Definition() = 0;
    virtual void SetTableCompiled(bool compiled) = 0;
    // The table is not published because a source could not call it by its name.
    virtual void RefuseName() = 0;
};

// Publishes the lookup tables as functions at the start of every compile pass. Tables whose
// names a source could not tell apart (the first MaxNameLength bytes, ignoring case) are all
// rejected: none of them is callable. So is a table whose name a built-in or memory function
// would take first in a source. Main thread, while disconnected.
class TDynaFunctionManager {
public:
    static constexpr std::size_t MaxNameLength = 20;

    // Loads every enabled table of every sheet and publishes the usable ones in
    // DynaFunctionList; decides the compiled flag of each table that loaded.
    static void Collect();
    // Accepts the table, or rejects it together with an accepted one of the same name.
    static void Register(TDynaTable* table);
    // Publishes the accepted tables, marks the rejected ones, and empties both lists.
    static void Finish();
    // Whether a source could not tell the two names apart.
    static bool NamesCollide(const std::string& a, const std::string& b);
    // The built-in or memory function that a source calling the table by this name would get
    // instead (its name begins the table's name); empty when there is none.
    static std::string ShadowingFunction(const std::string& name);
    // Takes over the definition of a table that goes: compiled code may still call it until the
    // next pass, which frees it. Its table must be null by then (the call gives NaN).
    static void Retire(std::unique_ptr<TDynaFunctionDefins> definition);

private:
    static inline std::vector<TDynaTable*> accepted;
    static inline std::vector<TDynaTable*> rejected;
    static inline std::vector<std::unique_ptr<TDynaFunctionDefins>> retired;
};

// Start-up: an empty list of lookup-table functions, and Collect as the compile pass's first step.
void CreateDynaFunctionList();
