/*
 * Exercises the list containers and the tick counter: TIntList starts with the requested count of
 * zeros, TPtrList::Merge joins two lists in first-seen order without repeats, TRealList grows its
 * capacity in steps and Trim shrinks it to the count, and VirtualTickCount measures milliseconds.
 */
#include "channels/uLists.h"
#include "channels/uVirtualTickCount64.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(Lists, IntListStartsWithZeros) {
    TIntList list(3);
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(list[i], 0);
    // Add returns the new count, 4 after the three initial zeros.
    EXPECT_EQ(list.Add(7), 4);
    EXPECT_EQ(list[3], 7);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(Lists, PtrListMergeKeepsOrderAndDropsDuplicates) {
    int x = 0, y = 0, z = 0;
    TPtrList<int> a, b, merged;
    a.Add(&x);
    a.Add(&y);
    b.Add(&y);
    b.Add(&z);
    merged.Merge(a, b);
    EXPECT_EQ(merged.Items, (std::vector<int*>{&x, &y, &z}));

    TPtrList<int> empty, onlyZ;
    onlyZ.Add(&z);
    merged.Merge(empty, onlyZ);
    // Merge replaces the target's earlier contents instead of appending to them.
    EXPECT_EQ(merged.Items, (std::vector<int*>{&z}));
}

TEST(Lists, RealListGrowsInStepsAndTrims) {
    TRealList list(100);
    int growths = 0;
    int capacity = list.Capacity();
    for (int i = 0; i < 250; ++i) {
        list.Add(i * 0.5);
        if (list.Capacity() != capacity) {
            ++growths;
            capacity = list.Capacity();
        }
    }
    // Three growths for 250 items, ending at capacity 300.
    EXPECT_EQ(growths, 3);
    EXPECT_EQ(list.Capacity(), 300);
    list.Trim();
    EXPECT_EQ(list.Capacity(), 250);
    EXPECT_EQ(list.Count(), 250);
    EXPECT_EQ(list[249], 124.5);
}

TEST(Lists, TickCountAdvancesInMilliseconds) {
    const auto t0 = VirtualTickCount().GetTickCount64();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t1 = VirtualTickCount().GetTickCount64();
    // The lower bound allows 1 ms of rounding below the 20 ms slept, and the upper bound gives a
    // slow machine plenty of room.
    EXPECT_GE(t1 - t0, 19u);
    EXPECT_LT(t1 - t0, 5000u);
}

} // namespace
