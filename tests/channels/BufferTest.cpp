/*
 * Tests the text, number and array buffers that keep two banks. Writers Add items into one bank,
 * BeginRead swaps the banks and hands over what was written, and Get or NextRow reads it back in
 * order. A parameterised suite checks how many items fixed and growing buffers keep and how often
 * the overflow callback runs. The other tests cover bank growth and shrinking, what a swap hands
 * over, dropping unread items, each item kind's fields, column changes in array buffers, combined
 * text and number rows, and writers on several threads.
 */
#include "channels/uBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The overflow callback gets the counter as a plain pointer; it is atomic because concurrent
// writers may call it.
void CountOverflow(void* counter) {
    ++*static_cast<std::atomic<int>*>(counter);
}

// Everything a text buffer holds, fixed or growing.
template <class Buffer> std::vector<std::string> ReadAll(Buffer& b) {
    std::vector<std::string> out;
    std::string s;
    if (b.BeginRead())
        while (b.Get(s))
            out.push_back(s);
    return out;
}

struct CapacityCase {
    const char* name;
    int capacity;
    int maximum; // -1: fixed buffer
    // Items added, named item0, item1 and so on.
    int written;
    // The kept items are the first expectedRead written; the rest are the drops.
    int expectedRead;
    int expectedOverflows;
};

std::ostream& operator<<(std::ostream& os, const CapacityCase& c) {
    return os << c.name;
}

class BufferCapacity : public ::testing::TestWithParam<CapacityCase> {};

// A fixed bank keeps capacity - 1 items, a growing one maximum + 1 (no limit for maximum 0);
// each dropped item calls the overflow callback once; the kept items come out in order.
TEST_P(BufferCapacity, KeepsWhatFitsAndCountsEveryDrop) {
    const CapacityCase& c = GetParam();
    std::atomic<int> overflows = 0;
    std::vector<std::string> read;
    std::vector<std::string> written;
    for (int i = 0; i < c.written; ++i)
        written.push_back("item" + std::to_string(i));

    if (c.maximum < 0) {
        TStringBuffer b(c.capacity);
        b.SetOverflowCallback(CountOverflow, &overflows);
        for (const auto& s : written)
            EXPECT_EQ(b.Add(s), int(&s - written.data()) < c.expectedRead);
        read = ReadAll(b);
    } else {
        TStringExtendBuffer b(c.capacity);
        b.SetMaxCount(c.maximum);
        b.SetOverflowCallback(CountOverflow, &overflows);
        for (const auto& s : written)
            EXPECT_EQ(b.Add(s), int(&s - written.data()) < c.expectedRead);
        read = ReadAll(b);
    }
    EXPECT_EQ(overflows, c.expectedOverflows);
    // Cuts the written list to the prefix that should have been kept, for comparison with what was
    // read.
    written.resize(std::size_t(c.expectedRead));
    EXPECT_EQ(read, written);
}

// For example, grow15_max100_150 keeps 101 (maximum + 1) and drops 150 - 101 = 49, and
// grow40_max300_301 keeps all 301. fixed100_exact writes 99, exactly capacity - 1, with no drop.
INSTANTIATE_TEST_SUITE_P(Buffers, BufferCapacity,
                         ::testing::Values(CapacityCase{"fixed3_four", 3, -1, 4, 2, 2},
                                           CapacityCase{"fixed1000_full", 1000, -1, 1000, 999, 1},
                                           CapacityCase{"fixed100_exact", 100, -1, 99, 99, 0},
                                           CapacityCase{"grow15_max100_102", 15, 100, 102, 101, 1},
                                           CapacityCase{"grow15_max100_150", 15, 100, 150, 101, 49},
                                           CapacityCase{"grow40_max300_301", 40, 300, 301, 301, 0},
                                           CapacityCase{"grow32_max64_66", 32, 64, 66, 65, 1},
                                           CapacityCase{"grow10_unlimited", 10, 0, 1000, 1000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Buffers, GrowingBankGrowsInStepsAndShrinksWhenTakenOverAgain) {
    TStringIntExtendBuffer b(15);
    b.SetMaxCount(100);
    for (int i = 0; i < 102; ++i)
        b.Add("f", i);
    // Bank A grows in steps of the initial 15 until it holds the 101 kept items (7 steps, 105),
    // while the idle bank B stays at 15.
    EXPECT_EQ(b.AllocatedA(), 105);
    EXPECT_EQ(b.AllocatedB(), 15);
    ASSERT_TRUE(b.BeginRead());
    std::string text;
    std::int32_t number = -1;
    for (int i = 0; i < 101; ++i) {
        ASSERT_TRUE(b.Get(text, number));
        EXPECT_EQ(number, i);
    }
    EXPECT_FALSE(b.Get(text, number));
    // A Get that fails leaves the text empty.
    EXPECT_TRUE(text.empty());
    b.Add("g", 7);
    ASSERT_TRUE(b.BeginRead()); // the writers take bank A over again
    // Once bank A is handed to the writers again, it is cut back to its starting size.
    EXPECT_EQ(b.AllocatedA(), 15);

    TStringExtendBuffer unlimited(10);
    for (int i = 0; i < 25; ++i)
        unlimited.Add("x");
    // Without a limit, 25 items make the bank grow in steps of 10, to 30; Clear shrinks it back
    // and drops the items.
    EXPECT_EQ(unlimited.AllocatedA(), 30);
    unlimited.Clear();
    EXPECT_EQ(unlimited.AllocatedA(), 10);
    EXPECT_FALSE(unlimited.BeginRead());
}

TEST(Buffers, SwapHandsOverOnlyWhatWasWrittenBefore) {
    TStringBuffer b(10);
    EXPECT_FALSE(b.BeginRead());
    b.Add("a");
    b.Add("b");
    ASSERT_TRUE(b.BeginRead());
    std::string s;
    ASSERT_TRUE(b.Get(s));
    EXPECT_EQ(s, "a");
    b.Add("c"); // while the reader reads: goes to the other bank
    ASSERT_TRUE(b.Get(s));
    EXPECT_EQ(s, "b");
    EXPECT_FALSE(b.Get(s));
    EXPECT_EQ(ReadAll(b), (std::vector<std::string>{"c"}));
    EXPECT_FALSE(b.BeginRead());
}

TEST(Buffers, UnreadItemsAreDroppedAtTheNextSwap) {
    TStringBuffer b(10);
    b.Add("old1");
    b.Add("old2");
    ASSERT_TRUE(b.BeginRead());
    std::string s;
    ASSERT_TRUE(b.Get(s)); // old2 stays unread
    b.Add("new1");
    ASSERT_TRUE(b.BeginRead());
    b.Add("new2"); // lands in the bank that still held old2
    ASSERT_TRUE(b.Get(s));
    EXPECT_EQ(s, "new1");
    EXPECT_FALSE(b.Get(s));
    EXPECT_EQ(ReadAll(b), (std::vector<std::string>{"new2"}));
}

TEST(Buffers, ItemKindsKeepTheirFields) {
    TCharBuffer chars(4);
    chars.Add(0x00);
    chars.Add(0xFF);
    ASSERT_TRUE(chars.BeginRead());
    // c starts at 1 so that a Get that wrote nothing would show for the 0x00 item.
    std::uint8_t c = 1;
    ASSERT_TRUE(chars.Get(c));
    EXPECT_EQ(c, 0x00);
    ASSERT_TRUE(chars.Get(c));
    EXPECT_EQ(c, 0xFF);
    EXPECT_FALSE(chars.Get(c));

    TStringBoolBuffer frames(4);
    frames.Add("'#1F2;'", true);
    frames.Add("'#3F4;'", false);
    ASSERT_TRUE(frames.BeginRead());
    std::string text;
    bool flag = false;
    ASSERT_TRUE(frames.Get(text, flag));
    EXPECT_EQ(text, "'#1F2;'");
    EXPECT_TRUE(flag);
    ASSERT_TRUE(frames.Get(text, flag));
    EXPECT_EQ(text, "'#3F4;'");
    EXPECT_FALSE(flag);
}

TEST(Buffers, ArrayRowsAndColumnChangesEmptyTheBuffer) {
    TRealArrayBuffer b(10);
    const double row1[] = {1.5, 2.5, 99};
    const double row2[] = {3.5};
    b.Add(row1);
    b.Add(row2); // a short row is completed with zeros
    ASSERT_TRUE(b.BeginRead());
    std::span<const double> row;
    ASSERT_TRUE(b.Get(row));
    // At the buffer's starting column count a three-value row is cut to its first two values.
    EXPECT_EQ(std::vector<double>(row.begin(), row.end()), (std::vector<double>{1.5, 2.5}));
    ASSERT_TRUE(b.Get(row));
    EXPECT_EQ(std::vector<double>(row.begin(), row.end()), (std::vector<double>{3.5, 0}));
    EXPECT_FALSE(b.Get(row));

    b.Add(row1);
    b.SetColumns(2); // unchanged: keeps the row
    // A real change of the column count empties the buffer, so the row added before is gone.
    b.SetColumns(3);
    EXPECT_FALSE(b.BeginRead());
    b.Add(row1);
    TDoubleArrayBuffer d(10);
    // An array buffer set to three columns returns whole three-value rows.
    d.SetColumns(3);
    d.Add(row1);
    ASSERT_TRUE(b.BeginRead());
    ASSERT_TRUE(d.BeginRead());
    ASSERT_TRUE(b.Get(row));
    EXPECT_EQ(std::vector<double>(row.begin(), row.end()), (std::vector<double>{1.5, 2.5, 99}));
    ASSERT_TRUE(d.Get(row));
    EXPECT_EQ(row.size(), 3u);
}

TEST(Buffers, KombiRowsHoldTextsAndNumbersAndUnsetCellsReadEmpty) {
    TKombiArrayExtendBuffer b(2);
    // A growing limit of 3 keeps four rows, so of six rows the last two are dropped and counted,
    // and EndRow returns false for them.
    b.SetMaxCount(3);
    std::atomic<int> overflows = 0;
    b.SetOverflowCallback(CountOverflow, &overflows);
    b.SetColumns(3);
    for (int i = 0; i < 6; ++i) {
        b.BeginRow();
        b.SetCellValue(i, 0);
        if (i == 0) b.SetCellText("first", 2);
        b.SetCellText("ignored", 3); // no such column
        EXPECT_EQ(b.EndRow(), i < 4);
    }
    EXPECT_EQ(overflows, 2);
    ASSERT_TRUE(b.BeginRead());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(b.NextRow());
        EXPECT_TRUE(b.CellIsValue(0));
        EXPECT_EQ(b.CellValue(0), i);
        EXPECT_FALSE(b.CellIsValue(1));
        EXPECT_EQ(b.CellText(1), "");
        EXPECT_EQ(b.CellText(2), i == 0 ? "first" : "");
        EXPECT_EQ(b.CellText(3), "");
    }
    EXPECT_FALSE(b.NextRow());

    // A later row in a reused slot does not show the earlier row's cells.
    b.BeginRow();
    b.SetCellText("once", 1);
    b.EndRow();
    ASSERT_TRUE(b.BeginRead());
    // This empty row goes to the other bank while the reader holds the "once" row; after the next
    // swap it must read empty, not the older cells.
    b.BeginRow();
    b.EndRow();
    ASSERT_TRUE(b.NextRow());
    ASSERT_TRUE(b.BeginRead());
    ASSERT_TRUE(b.NextRow());
    EXPECT_EQ(b.CellText(1), "");
    EXPECT_EQ(b.CellText(2), "");
    EXPECT_FALSE(b.CellIsValue(0));

    b.BeginRow();
    b.EndRow();
    // The column change drops the row that was just ended, so nothing is left to read.
    b.SetColumns(2);
    EXPECT_FALSE(b.BeginRead());
}

// Writers on several threads, one reader swapping meanwhile: every item is either read once,
// in its writer's order, or counted as dropped.
TEST(Buffers, ConcurrentWritersLoseNothingUncounted) {
    constexpr int writers = 4;
    constexpr int perWriter = 20000;
    TStringIntExtendBuffer b(15);
    b.SetMaxCount(100);
    std::atomic<int> overflows = 0;
    b.SetOverflowCallback(CountOverflow, &overflows);
    std::atomic<int> running = writers;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int i = 0; i < perWriter; ++i)
                b.Add(std::to_string(w), i);
            --running;
        });
    int read = 0;
    std::vector<int> last(writers, -1);
    std::string text;
    std::int32_t number = 0;
    bool ordered = true;
    // Checks that each writer's numbers arrive strictly increasing; last starts at -1 so item 0
    // passes.
    auto drain = [&] {
        if (!b.BeginRead()) return;
        while (b.Get(text, number)) {
            const int w = std::stoi(text);
            ordered = ordered && number > last[std::size_t(w)];
            last[std::size_t(w)] = number;
            ++read;
        }
    };
    while (running > 0)
        drain();
    for (auto& t : threads)
        t.join();
    // A last drain after all writers joined picks up what the loop above missed.
    drain();
    EXPECT_TRUE(ordered);
    // Each of the 80000 items must be either read or counted as an overflow.
    EXPECT_EQ(read + overflows, writers * perWriter);
}

} // namespace
