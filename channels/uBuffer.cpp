/*
 * Gives writer threads and one reader thread a way to hand items over through two banks that swap
 * roles. Writers store into the writer bank under the lock: Add fills the slot at the bank's
 * count, then CommitWrite counts it or calls Overflow. BeginRead swaps the banks under the lock,
 * and Next and Get then walk the taken bank without it. The extending variants grow a bank by the
 * capacity while it fills and shrink it back when it becomes the writer bank again. The row
 * buffers lay each bank out as count times columns cells.
 */
#include "channels/uBuffer.h"

#include <algorithm>

// ---- TBufferBase

TBufferBase::TBufferBase(int capacity) : capacity(std::max(capacity, 1)) {}

void TBufferBase::SetOverflowCallback(TOverflowProc proc, void* context) {
    std::lock_guard guard(lock);
    overflowProc = proc;
    overflowContext = context;
}

void TBufferBase::Clear() {
    std::lock_guard guard(lock);
    EmptyLocked();
}

bool TBufferBase::BeginRead() {
    std::lock_guard guard(lock);
    if (count[writer] == 0) return false;
    SwapLocked();
    return true;
}

bool TBufferBase::Next() {
    // Parking readIndex at readCount keeps every later Next false and makes ReadCell refuse, until
    // the next swap resets it to -1.
    if (readIndex + 1 >= readCount) {
        readIndex = readCount;
        return false;
    }
    ++readIndex;
    return true;
}

bool TBufferBase::CommitWrite() {
    // A bank keeps at most capacity - 1 items: with capacity 4 the commits at counts 0, 1 and 2
    // succeed, and at count 3 the check 3 + 1 >= 4 refuses. Slot 3 still exists, so Add can write
    // into it before the refusal.
    if (count[writer] + 1 >= capacity) {
        Overflow();
        return false;
    }
    ++count[writer];
    // Raised after the last item that fits, so Full turns true one Add before the refusal.
    if (count[writer] + 1 >= capacity) full.store(true, std::memory_order_relaxed);
    return true;
}

void TBufferBase::Overflow() {
    if (overflowProc) overflowProc(overflowContext);
}

void TBufferBase::SwapLocked() {
    // The filled bank goes to the reader, and readIndex -1 makes the first Next land on item 0.
    readBank = writer;
    readCount = count[writer];
    readIndex = -1;
    writer = 1 - writer;
    // What the reader left unread in its previous bank is dropped here.
    count[writer] = 0;
    full.store(false, std::memory_order_relaxed);
}

void TBufferBase::EmptyLocked() {
    count[0] = count[1] = 0;
    readCount = 0;
    readIndex = -1;
    full.store(false, std::memory_order_relaxed);
}

// ---- TExtendBufferBase

TExtendBufferBase::TExtendBufferBase(int capacity) : TBufferBase(capacity) {
    // Set directly rather than through SetLength, because a virtual call in a base constructor
    // would not reach a descendant's override. Each descendant sizes its own arrays in its
    // constructor.
    allocated[0] = allocated[1] = this->capacity;
}

void TExtendBufferBase::SetMaxCount(int m) {
    std::lock_guard guard(lock);
    maxCount = std::max(m, 0);
}

int TExtendBufferBase::AllocatedA() {
    std::lock_guard guard(lock);
    return allocated[0];
}

int TExtendBufferBase::AllocatedB() {
    std::lock_guard guard(lock);
    return allocated[1];
}

void TExtendBufferBase::Clear() {
    std::lock_guard guard(lock);
    EmptyLocked();
    ShrinkLocked(0);
    ShrinkLocked(1);
}

bool TExtendBufferBase::BeginRead() {
    std::lock_guard guard(lock);
    if (count[writer] == 0) return false;
    SwapLocked();
    // After the swap the writer bank is the one the reader just left, and its count is 0, so it
    // can be cut back to the capacity without losing items.
    ShrinkLocked(writer);
    return true;
}

void TExtendBufferBase::SetLengthA(int n) {
    allocated[0] = n;
}

void TExtendBufferBase::SetLengthB(int n) {
    allocated[1] = n;
}

void TExtendBufferBase::SetLength(int bank, int n) {
    if (bank == 0)
        SetLengthA(n);
    else
        SetLengthB(n);
}

void TExtendBufferBase::ShrinkLocked(int bank) {
    if (allocated[bank] > capacity) SetLength(bank, capacity);
}

bool TExtendBufferBase::CommitWrite() {
    int& n = count[writer];
    // The test runs before the increment, so with maxCount 3 the counts 0 to 3 pass. The bank
    // holds up to 4 items, and the 5th is refused.
    if (maxCount != 0 && n > maxCount) {
        Overflow();
        return false;
    }
    ++n;
    // Keep one free slot ahead, so the next item always has a place to be written.
    if (n >= allocated[writer]) SetLength(writer, allocated[writer] + capacity);
    // Reached only by the item that makes the count maxCount + 1, the last one kept.
    if (maxCount != 0 && n > maxCount) full.store(true, std::memory_order_relaxed);
    return true;
}

// ---- item buffers

bool TCharBuffer::Add(std::uint8_t c) {
    std::lock_guard guard(lock);
    // A refused value stays in the uncounted slot and is overwritten by the next Add.
    WriteSlot() = c;
    return CommitWrite();
}

bool TCharBuffer::Get(std::uint8_t& c) {
    if (!Next()) return false;
    c = ReadSlot();
    return true;
}

template <class Slots> bool TTextBuffer<Slots>::Add(std::string_view text) {
    std::lock_guard guard(this->lock);
    this->WriteSlot().assign(text);
    return this->CommitWrite();
}

template <class Slots> bool TTextBuffer<Slots>::Get(std::string& text) {
    if (!this->Next()) {
        text.clear();
        return false;
    }
    text = this->ReadSlot();
    return true;
}

// The member templates are defined in this file, so the two slot kinds the named buffers use are
// instantiated here.
template class TTextBuffer<TItemBuffer<std::string>>;
template class TTextBuffer<TExtendItemBuffer<std::string>>;

bool TStringBoolBuffer::Add(std::string_view text, bool flag) {
    std::lock_guard guard(lock);
    TStringBoolItem& slot = WriteSlot();
    slot.Text.assign(text);
    slot.Flag = flag;
    return CommitWrite();
}

bool TStringBoolBuffer::Get(std::string& text, bool& flag) {
    if (!Next()) {
        text.clear();
        flag = false;
        return false;
    }
    text = ReadSlot().Text;
    flag = ReadSlot().Flag;
    return true;
}

bool TStringIntExtendBuffer::Add(std::string_view text, std::int32_t number) {
    std::lock_guard guard(lock);
    TStringIntItem& slot = WriteSlot();
    slot.Text.assign(text);
    slot.Number = number;
    return CommitWrite();
}

bool TStringIntExtendBuffer::Get(std::string& text, std::int32_t& number) {
    if (!Next()) {
        text.clear();
        number = 0;
        return false;
    }
    text = ReadSlot().Text;
    number = ReadSlot().Number;
    return true;
}

// ---- TRealArrayBuffer

TRealArrayBuffer::TRealArrayBuffer(int capacity) : TBufferBase(capacity) {
    // The row buffers start with the header's two columns, so each bank holds capacity times 2
    // doubles.
    bank[0].resize(std::size_t(this->capacity * columns));
    bank[1].resize(std::size_t(this->capacity * columns));
}

void TRealArrayBuffer::SetColumns(int n) {
    n = std::max(n, 0);
    std::lock_guard guard(lock);
    // Keeping the same count leaves queued rows untouched. Any other count discards them, since
    // the old rows would not fit the new stride.
    if (n == columns) return;
    EmptyLocked();
    columns = n;
    for (auto& b : bank) {
        b.assign(std::size_t(capacity * columns), 0.0);
        b.shrink_to_fit();
    }
}

bool TRealArrayBuffer::Add(std::span<const double> row) {
    std::lock_guard guard(lock);
    double* slot = bank[writer].data() + std::size_t(count[writer]) * std::size_t(columns);
    // Short rows are padded and long rows cut. With 3 columns, the row {1.5} is stored as {1.5, 0,
    // 0}.
    const std::size_t given = std::min(row.size(), std::size_t(columns));
    std::copy_n(row.begin(), given, slot);
    std::fill(slot + given, slot + columns, 0.0);
    return CommitWrite();
}

bool TRealArrayBuffer::Get(std::span<const double>& row) {
    if (!Next()) {
        row = {};
        return false;
    }
    row = std::span<const double>(bank[readBank].data() + std::size_t(readIndex) * std::size_t(columns),
                                  std::size_t(columns));
    return true;
}

// ---- TKombiArrayExtendBuffer

TKombiArrayExtendBuffer::TKombiArrayExtendBuffer(int capacity) : TExtendBufferBase(capacity) {
    ResizeBank(0, this->capacity);
    ResizeBank(1, this->capacity);
}

void TKombiArrayExtendBuffer::ResizeBank(int b, int rows) {
    std::vector<TKombiCell>& cells = bank[b];
    const std::size_t n = std::size_t(rows) * std::size_t(columns);
    // Memory is returned only when a bank gets smaller. Growth keeps the vector's spare room.
    const bool shrinking = n < cells.size();
    cells.resize(n);
    if (shrinking) cells.shrink_to_fit();
}

void TKombiArrayExtendBuffer::SetLengthA(int n) {
    ResizeBank(0, n);
    TExtendBufferBase::SetLengthA(n);
}

void TKombiArrayExtendBuffer::SetLengthB(int n) {
    ResizeBank(1, n);
    TExtendBufferBase::SetLengthB(n);
}

void TKombiArrayExtendBuffer::SetColumns(int n) {
    n = std::max(n, 0);
    std::lock_guard guard(lock);
    if (n == columns) return;
    EmptyLocked();
    columns = n;
    for (int b = 0; b < 2; ++b) {
        // Emptying first makes the resize default-construct every cell instead of reusing cells
        // laid out for the old column count. SetLength also resets allocated to the capacity.
        bank[b].clear();
        SetLength(b, capacity);
    }
}

void TKombiArrayExtendBuffer::BeginRow() {
    // Taken here and released in EndRow, so each BeginRow must be paired with an EndRow on the
    // same thread, with only SetCellText and SetCellValue between them.
    lock.lock();
    // The slot may hold a row that was read or dropped earlier: start from empty cells.
    for (int c = 0; c < columns; ++c) {
        TKombiCell& cell = *WriteCell(c);
        cell.Text.clear();
        cell.Value = 0;
        cell.IsValue = false;
    }
}

void TKombiArrayExtendBuffer::SetCellText(std::string_view text, int column) {
    TKombiCell* cell = WriteCell(column);
    if (!cell) return;
    cell->Text.assign(text);
    cell->IsValue = false;
}

void TKombiArrayExtendBuffer::SetCellValue(double value, int column) {
    TKombiCell* cell = WriteCell(column);
    if (!cell) return;
    cell->Value = value;
    cell->IsValue = true;
}

bool TKombiArrayExtendBuffer::EndRow() {
    // A refused row stays in the uncounted slot, and the next BeginRow clears it.
    const bool kept = CommitWrite();
    lock.unlock();
    return kept;
}

TKombiCell* TKombiArrayExtendBuffer::WriteCell(int column) {
    // Out-of-range columns give null, and the setters then ignore them.
    if (column < 0 || column >= columns) return nullptr;
    return &bank[writer][std::size_t(count[writer]) * std::size_t(columns) + std::size_t(column)];
}

const TKombiCell* TKombiArrayExtendBuffer::ReadCell(int column) const {
    // Null before the first NextRow (readIndex -1) and after the end (readIndex == readCount), so
    // the getters return their defaults there.
    if (column < 0 || column >= columns || readIndex < 0 || readIndex >= readCount) return nullptr;
    return &bank[readBank][std::size_t(readIndex) * std::size_t(columns) + std::size_t(column)];
}

bool TKombiArrayExtendBuffer::CellIsValue(int column) const {
    const TKombiCell* cell = ReadCell(column);
    return cell && cell->IsValue;
}

double TKombiArrayExtendBuffer::CellValue(int column) const {
    const TKombiCell* cell = ReadCell(column);
    return cell ? cell->Value : 0.0;
}

const std::string& TKombiArrayExtendBuffer::CellText(int column) const {
    // A reference is returned even when there is no cell, so the getter needs an object that
    // outlives the call.
    static const std::string empty;
    const TKombiCell* cell = ReadCell(column);
    return cell ? cell->Text : empty;
}
