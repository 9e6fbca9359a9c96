/*
 * Turns lookup-table instruments into one-argument functions of the expression language. Collect,
 * installed as the first step of each compile pass, loads each enabled table. Register then sorts
 * it by name into the accepted or the rejected list. Finish publishes the accepted definitions in
 * DynaFunctionList, flags every table of both lists, and empties the lists. A published
 * definition's call pops x and pushes its table's value for x.
 */
#include "expression/uDynaFunctionManager.h"

#include "expression/uBuiltinFunctions.h"
#include "expression/uCompileDriver.h"
#include "expression/uDynaFunctionList.h"
#include "expression/uMemFunctions.h"
#include "expression/uUPNStack.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"

#include <algorithm>
#include <limits>

namespace {

// Count is 1, so exactly one value is popped. A null table pushes NaN instead of calling Lookup.
void CallLookup(void* object, int) {
    auto* def = static_cast<TDynaFunctionDefins*>(object);
    const double x = UPNStack.Pop();
    UPNStack.Push(def->Table ? def->Lookup(def->Table, x) : std::numeric_limits<double>::quiet_NaN());
}

// Only the first MaxNameLength bytes count, and ASCII capitals are lowered, so "TempCurve" and
// "TEMPCURVE" fold alike and collide.
std::string FoldedName(const std::string& name) {
    std::string folded = CutText(name, TDynaFunctionManager::MaxNameLength);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return folded;
}

bool CollidesWithAny(const std::vector<TDynaTable*>& tables, const std::string& name) {
    return std::any_of(tables.begin(), tables.end(), [&](const TDynaTable* t) {
        return TDynaFunctionManager::NamesCollide(t->TableName(), name);
    });
}

} // namespace

TDynaFunctionDefins::TDynaFunctionDefins(TLookup lookup, void* table) : Lookup(lookup), Table(table) {
    Count = 1;
    Call.Code = CallLookup;
    Call.Object = this;
}

bool TDynaFunctionManager::NamesCollide(const std::string& a, const std::string& b) {
    return FoldedName(a) == FoldedName(b);
}

std::string TDynaFunctionManager::ShadowingFunction(const std::string& name) {
    // The lexer tries these before the tables, each by prefix and without regard to case.
    const std::string folded = FoldedName(name);
    const auto begins = [&](const std::string& function) {
        // Mirrors the lexer: a function name that is a prefix of the table's name would be matched
        // first, so that table could never be reached.
        return !function.empty() && folded.compare(0, function.size(), function) == 0;
    };
    for (const auto& def : FunctionTable) {
        if (!def) break;
        if (begins(def->Name)) return def->Name;
    }
    for (const auto& def : MemFunctionDefinitions)
        if (begins(def->Name)) return def->Name;
    return {};
}

void TDynaFunctionManager::Collect() {
    DynaFunctionList.Clear();
    // Every source is compiled anew in this pass; none refers to a retired table afterwards.
    retired.clear();
    for (TOVElement* e : SheetHooks().Elements()) {
        if (e->ElementType != etLUT || e->Disabled) continue;
        auto* table = dynamic_cast<TDynaTable*>(e);
        // Only tables that load reach Register; the others get no compiled flag from this pass.
        if (table && table->PrepareLUT()) Register(table);
    }
    Finish();
}

void TDynaFunctionManager::Register(TDynaTable* table) {
    const std::string& name = table->TableName();
    // Once a name is rejected, every later table colliding with it is rejected too. A third table
    // named like a refused pair stays uncallable.
    if (CollidesWithAny(rejected, name) || !ShadowingFunction(name).empty()) {
        rejected.push_back(table);
        return;
    }
    const auto earlier = std::find_if(accepted.begin(), accepted.end(), [&](const TDynaTable* t) {
        return NamesCollide(t->TableName(), name);
    });
    // A second table with an accepted table's name moves both tables to rejected, so neither is
    // callable.
    if (earlier != accepted.end()) {
        rejected.push_back(*earlier);
        rejected.push_back(table);
        accepted.erase(earlier);
        return;
    }
    accepted.push_back(table);
}

void TDynaFunctionManager::Finish() {
    for (TDynaTable* table : accepted) {
        TDynaFunctionDefins& def = table->Definition();
        // Cut to the same length that NamesCollide compares, so the published names are distinct
        // after case folding.
        def.Name = CutText(table->TableName(), MaxNameLength);
        DynaFunctionList.Add(&def);
        table->SetTableCompiled(true);
    }
    for (TDynaTable* table : rejected) {
        table->SetTableCompiled(false);
        table->RefuseName();
    }
    accepted.clear();
    rejected.clear();
}

// The definition leaves the list now but stays alive in retired until the next Collect. Code
// compiled earlier may still hold a pointer to it.
void TDynaFunctionManager::Retire(std::unique_ptr<TDynaFunctionDefins> definition) {
    std::erase(DynaFunctionList.Items, definition.get());
    retired.push_back(std::move(definition));
}

// Start-up only: the list starts empty, and Collect then refills it at every pass.
void CreateDynaFunctionList() {
    DynaFunctionList.Clear();
    InstallLookupTableCollector(&TDynaFunctionManager::Collect);
}
