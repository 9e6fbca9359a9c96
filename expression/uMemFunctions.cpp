/*
 * Registers the stateful expression functions, makes one instance of them per occurrence, and
 * implements each one's evaluation over the shared UPN stack. RegisterMemFunctions fills the
 * definition list with one factory per class. CreateInstance runs that factory, copies the
 * definition's name and counts into the instance, and gives ownership to the instance list. The
 * raw pointer it returns stays usable until FreeMemFunctions clears that list. Each instance's
 * Call pairs a templated trampoline with the object, so the evaluator reaches the final
 * FunctionCall with a plain function call.
 */
#include "expression/uMemFunctions.h"

#include "expression/uExprMath.h"
#include "expression/uUPNStack.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::vector<std::unique_ptr<TMemFunctionDefins>> MemFunctionDefinitions;
std::vector<std::unique_ptr<TMemFunction>> MemFunctionInstances;

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// Calls the final FunctionCall of T directly, without a virtual dispatch per evaluation.
template <class T> void CallOf(void* object, int argCount) {
    static_cast<T*>(object)->FunctionCall(argCount);
}

template <class T> std::unique_ptr<TMemFunction> Make() {
    auto instance = std::make_unique<T>();
    // Code and Object form a pair: Object is the address CallOf casts back to T. It survives the
    // later move into the instance list, because only the owning pointer moves, not the object.
    instance->Call.Code = CallOf<T>;
    instance->Call.Object = instance.get();
    return instance;
}

template <class T> void Register(const char* name, int count) {
    auto def = std::make_unique<TMemFunctionDefins>();
    def->Name = std::string(name);
    def->Count = count;
    def->Factory = Make<T>;
    MemFunctionDefinitions.push_back(std::move(def));
}

} // namespace

TMemFunction* TMemFunctionDefins::CreateInstance() const {
    std::unique_ptr<TMemFunction> instance = Factory();
    instance->Name = Name;
    instance->VariableCount = VariableCount;
    instance->Count = Count;
    instance->Maximum = Maximum;
    MemFunctionInstances.push_back(std::move(instance));
    return MemFunctionInstances.back().get();
}

void TMemFunction::ResetAll() {
    for (auto& instance : MemFunctionInstances)
        instance->Reset();
}

void RegisterMemFunctions() {
    // Clearing first makes a repeated call replace the six definitions instead of appending
    // duplicates.
    MemFunctionDefinitions.clear();
    Register<TMemFctLast>("last", 1);
    Register<TMemFctZ>("z", 1);
    Register<TMemFctSeqMin>("seqmin", 1);
    Register<TMemFctSeqMax>("seqmax", 1);
    Register<TMemFctCount>("count", 0);
    Register<TMemFctFloatAvg>("floatavg", 2);
}

void FreeMemFunctions() {
    MemFunctionInstances.clear();
}

void TMemFctLast::FunctionCall(int) {
    const double x = UPNStack.Pop();
    // The result is the value passed on the previous call, and 0 on the first call or after Reset.
    // For example, the inputs 3 and then 5 give 0 and then 3.
    UPNStack.Push(previous);
    previous = x;
}

void TMemFctZ::FunctionCall(int) {
    const double x = UPNStack.Pop();
    UPNStack.Push(previous);
    previous = x;
}

// A NaN never enters the running minimum or maximum.
void TMemFctSeqMin::FunctionCall(int) {
    const double x = UPNStack.Pop();
    if (x < minimum) minimum = x;
    UPNStack.Push(minimum);
}

void TMemFctSeqMin::Reset() {
    // Starting at +infinity makes the first non-NaN value the minimum; until one arrives, the
    // result is +infinity.
    minimum = Infinity;
}

void TMemFctSeqMax::FunctionCall(int) {
    const double x = UPNStack.Pop();
    if (x > maximum) maximum = x;
    UPNStack.Push(maximum);
}

void TMemFctSeqMax::Reset() {
    maximum = -Infinity;
}

void TMemFctCount::FunctionCall(int) {
    // No argument is popped. The first call after Reset gives 1, the next gives 2.
    counter += 1.0;
    UPNStack.Push(counter);
}

void TMemFctFloatAvg::FunctionCall(int) {
    // n is popped first because it is the second argument, and the right argument is on top of the
    // stack.
    const std::int64_t n64 = TruncToInt64(UPNStack.Pop());
    const double x = UPNStack.Pop();
    if (n64 <= 0) {
        UPNStack.Push(0.0);
        return;
    }
    // A window of 2000000 runs as 1000000, so the ring never holds more than MaxWindow doubles.
    const int n = int(std::min<std::int64_t>(n64, MaxWindow));
    if (n != window) {
        // A new length starts from a ring of zeros; assign reuses the storage it already has.
        window = n;
        ring.assign(std::size_t(n), 0.0);
        ring[0] = x;
        average = x / n;
        position = n == 1 ? 0 : 1;
    } else {
        // With n = 2: x = 4 gives ring {4, 0} and average 2. Then x = 6 replaces slot 1, giving 2
        // + (6 - 0) / 2 = 5. Then x = 8 replaces slot 0, giving 5 + (8 - 4) / 2 = 7, the mean of 6
        // and 8.
        average += (x - ring[std::size_t(position)]) / n;
        ring[std::size_t(position)] = x;
        if (++position == n) position = 0;
    }
    UPNStack.Push(average);
}

void TMemFctFloatAvg::Reset() {
    // window and position stay as they are, so a next call with the same n goes on in the zeroed
    // ring instead of starting again from x / n.
    std::fill(ring.begin(), ring.end(), 0.0);
    average = 0.0;
}
