#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Double-bank exchange buffers: any number of writer threads append to the active bank while
// exactly one reader swaps the banks (BeginRead) and then reads the bank it took away without
// holding the lock. Writers hold the lock only for one store, the reader only for the swap.
//
// Reader-side calls (BeginRead, Next, Get, Clear, SetColumns) belong to the one reader thread,
// or to the owner while no reader runs. Unread items of the bank being read are dropped at the
// next swap. Every Add returns whether the item was kept; a dropped item calls the overflow
// callback once (under the buffer's lock, so the callback must only set a flag or count).

using TOverflowProc = void (*)(void* context);

class TBufferBase {
public:
    explicit TBufferBase(int capacity);
    virtual ~TBufferBase() = default;
    TBufferBase(const TBufferBase&) = delete;
    TBufferBase& operator=(const TBufferBase&) = delete;

    void SetOverflowCallback(TOverflowProc proc, void* context);
    int Capacity() const { return capacity; }

    virtual void Clear();
    // Swaps the banks when the writers' bank holds items; false (and no swap) when it is empty.
    virtual bool BeginRead();
    // Any thread, without the lock: the next item would be dropped. A writer that sees it may
    // drop its item before building it (Refuse); the answer may be a swap late.
    bool Full() const { return full.load(std::memory_order_relaxed); }
    // Drops an item without storing it, as a full bank does: the overflow callback runs.
    void Refuse() { Overflow(); }
    // Advances to the next item of the bank being read; false at its end.
    bool Next();

protected:
    // Counts the item just stored at the writer's position; false when it did not fit.
    bool CommitWrite();
    void Overflow();
    // The swap itself; the caller holds the lock and has seen items in the writers' bank.
    void SwapLocked();
    // Drops the items of both banks; the caller holds the lock.
    void EmptyLocked();

    std::mutex lock;
    const int capacity;
    int count[2] = {0, 0};
    int writer = 0;   // the bank the writers append to
    int readBank = 1; // reader side only
    int readCount = 0;
    int readIndex = -1;
    // Set under the lock whenever the writers' bank can take no further item.
    std::atomic<bool> full{false};

private:
    TOverflowProc overflowProc = nullptr;
    void* overflowContext = nullptr;
};

// A bank grows by the capacity whenever it fills up; with a maximum count m > 0 it keeps at most
// m + 1 items, and it shrinks back to the capacity when the writers take it over again.
class TExtendBufferBase : public TBufferBase {
public:
    explicit TExtendBufferBase(int capacity);

    void SetMaxCount(int m);
    int AllocatedA();
    int AllocatedB();

    void Clear() override;
    bool BeginRead() override;

protected:
    // Each descendant resizes its bank's arrays to n items, then calls the base.
    virtual void SetLengthA(int n);
    virtual void SetLengthB(int n);
    void SetLength(int bank, int n);
    void ShrinkLocked(int bank);
    bool CommitWrite();

    int maxCount = 0;
    int allocated[2];
};

// The fixed buffers that hold one item per slot.
template <class Item> class TItemBuffer : public TBufferBase {
protected:
    explicit TItemBuffer(int capacity) : TBufferBase(capacity) {
        bank[0].resize(std::size_t(this->capacity));
        bank[1].resize(std::size_t(this->capacity));
    }
    Item& WriteSlot() { return bank[writer][std::size_t(count[writer])]; }
    const Item& ReadSlot() const { return bank[readBank][std::size_t(readIndex)]; }

    std::vector<Item> bank[2];
};

// The growing buffers that hold one item per slot.
template <class Item> class TExtendItemBuffer : public TExtendBufferBase {
protected:
    explicit TExtendItemBuffer(int capacity) : TExtendBufferBase(capacity) {
        bank[0].resize(std::size_t(this->capacity));
        bank[1].resize(std::size_t(this->capacity));
    }
    void SetLengthA(int n) override {
        Resize(bank[0], n);
        TExtendBufferBase::SetLengthA(n);
    }
    void SetLengthB(int n) override {
        Resize(bank[1], n);
        TExtendBufferBase::SetLengthB(n);
    }
    Item& WriteSlot() { return bank[writer][std::size_t(count[writer])]; }
    const Item& ReadSlot() const { return bank[readBank][std::size_t(readIndex)]; }

    std::vector<Item> bank[2];

private:
    static void Resize(std::vector<Item>& v, int n) {
        const bool shrinking = std::size_t(n) < v.size();
        v.resize(std::size_t(n));
        if (shrinking) v.shrink_to_fit();
    }
};

// One text per slot, over the fixed or the growing slots.
template <class Slots> class TTextBuffer : public Slots {
public:
    explicit TTextBuffer(int capacity) : Slots(capacity) {}
    bool Add(std::string_view text);
    // Empty text at the end.
    bool Get(std::string& text);
};

class TCharBuffer : public TItemBuffer<std::uint8_t> {
public:
    explicit TCharBuffer(int capacity) : TItemBuffer(capacity) {}
    bool Add(std::uint8_t c);
    bool Get(std::uint8_t& c);
};

class TStringBuffer : public TTextBuffer<TItemBuffer<std::string>> {
public:
    using TTextBuffer::TTextBuffer;
};

struct TStringBoolItem {
    std::string Text;
    bool Flag = false;
};

class TStringBoolBuffer : public TItemBuffer<TStringBoolItem> {
public:
    explicit TStringBoolBuffer(int capacity) : TItemBuffer(capacity) {}
    bool Add(std::string_view text, bool flag);
    bool Get(std::string& text, bool& flag);
};

// Rows of Columns() doubles (2 at creation).
class TRealArrayBuffer : public TBufferBase {
public:
    explicit TRealArrayBuffer(int capacity);
    int Columns() const { return columns; }
    // A new column count empties the buffer.
    void SetColumns(int n);
    // Copies the first Columns() values of row; missing values are stored as 0.
    bool Add(std::span<const double> row);
    // The row stays valid until the next BeginRead, Clear or SetColumns.
    bool Get(std::span<const double>& row);

private:
    std::vector<double> bank[2];
    int columns = 2;
};

class TDoubleArrayBuffer : public TRealArrayBuffer {
public:
    using TRealArrayBuffer::TRealArrayBuffer;
};

class TStringExtendBuffer : public TTextBuffer<TExtendItemBuffer<std::string>> {
public:
    using TTextBuffer::TTextBuffer;
};

struct TStringIntItem {
    std::string Text;
    std::int32_t Number = 0;
};

class TStringIntExtendBuffer : public TExtendItemBuffer<TStringIntItem> {
public:
    explicit TStringIntExtendBuffer(int capacity) : TExtendItemBuffer(capacity) {}
    bool Add(std::string_view text, std::int32_t number);
    bool Get(std::string& text, std::int32_t& number);
};

struct TKombiCell {
    std::string Text;
    double Value = 0;
    bool IsValue = false;
};

// Rows of Columns() cells (2 at creation), each a text or a number. A writer fills one row
// between BeginRow and EndRow, holding the lock throughout; cells it does not set read as
// empty text.
class TKombiArrayExtendBuffer : public TExtendBufferBase {
public:
    explicit TKombiArrayExtendBuffer(int capacity);
    int Columns() const { return columns; }
    // A new column count empties the buffer.
    void SetColumns(int n);

    void BeginRow();
    void SetCellText(std::string_view text, int column);
    void SetCellValue(double value, int column);
    bool EndRow();

    bool NextRow() { return Next(); }
    bool CellIsValue(int column) const;
    double CellValue(int column) const;
    const std::string& CellText(int column) const;

protected:
    void SetLengthA(int n) override;
    void SetLengthB(int n) override;

private:
    TKombiCell* WriteCell(int column);
    const TKombiCell* ReadCell(int column) const;
    void ResizeBank(int bank, int rows);

    std::vector<TKombiCell> bank[2];
    int columns = 2;
};
