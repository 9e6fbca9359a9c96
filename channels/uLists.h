#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

// Takes out the item's last entry; false when there is none. The search starts at the end,
// where items usually leave: a list is cleared from its last entry to its first.
template <class T> bool RemoveLast(std::vector<T*>& items, const T* item) {
    const auto at = std::find(items.rbegin(), items.rend(), item);
    if (at == items.rend()) return false;
    items.erase(std::next(at).base());
    return true;
}

// Small growable lists. Entries are read by index 0..Count()-1 directly; no bounds checks.

class TIntList {
public:
    explicit TIntList(int n = 0) : Items(std::size_t(n > 0 ? n : 0), 0) {}
    int Add(std::int32_t value) {
        Items.push_back(value);
        return Count();
    }
    void Clear() { Items.clear(); }
    int Count() const { return int(Items.size()); }
    std::int32_t& operator[](int i) { return Items[std::size_t(i)]; }
    std::int32_t operator[](int i) const { return Items[std::size_t(i)]; }

    std::vector<std::int32_t> Items;
};

template <class T> class TPtrList {
public:
    int Add(T* item) {
        Items.push_back(item);
        return Count();
    }
    void Clear() { Items.clear(); }
    int Count() const { return int(Items.size()); }
    T* operator[](int i) const { return Items[std::size_t(i)]; }
    bool Contains(const T* item) const {
        for (T* p : Items)
            if (p == item) return true;
        return false;
    }
    // Takes out the item's last entry (RemoveLast).
    bool Remove(const T* item) { return RemoveLast(Items, item); }
    // The entries of a, then each entry of b that a does not hold, in b's order.
    void Merge(const TPtrList& a, const TPtrList& b) {
        std::vector<T*> merged = a.Items;
        for (T* p : b.Items)
            if (!a.Contains(p)) merged.push_back(p);
        Items = std::move(merged);
    }

    std::vector<T*> Items;
};

class TRealList {
public:
    explicit TRealList(int step = 100) : growthStep(step > 0 ? step : 1) {}
    int Add(double value) {
        if (count == int(Items.size())) Items.resize(Items.size() + std::size_t(growthStep));
        Items[std::size_t(count)] = value;
        return ++count;
    }
    void Trim() { Items.resize(std::size_t(count)); }
    void Clear() {
        Items.clear();
        count = 0;
    }
    int Count() const { return count; }
    int Capacity() const { return int(Items.size()); }
    double& operator[](int i) { return Items[std::size_t(i)]; }
    double operator[](int i) const { return Items[std::size_t(i)]; }

    std::vector<double> Items;

private:
    int count = 0;
    int growthStep;
};
