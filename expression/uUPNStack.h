#pragma once

// The interpreter's value stack. One instance serves every evaluation; evaluations are
// serialised by Terminal->ValuesLock. A fixed array, so pushing and popping never allocate.
class TUPNStack {
public:
    static constexpr int Capacity = 1000;

    // A push onto a full stack is reported and the value dropped.
    void Push(double x) {
        if (Count == Capacity) {
            ReportOverflow();
            return;
        }
        Items[Count++] = x;
    }
    // A pop from the empty stack is reported and gives 0.
    double Pop() {
        if (Count == 0) {
            ReportEmpty();
            return 0.0;
        }
        return Items[--Count];
    }
    void Clear() { Count = 0; }

    double Items[Capacity];
    int Count = 0;

private:
    static void ReportOverflow();
    static void ReportEmpty();
};

extern TUPNStack UPNStack;
