#include "instruments/uOVLED.h"
#include "instruments/uOVNumericDisp.h"
#include "tests/instruments/WireFixture.h"

#include <string>

namespace {

using insttest::WireTest;

// A station's burst arrives in one read: displays that only show a channel may skip to its last
// number, but what they show, and what every other receiver sees, is as if each frame came alone.
TEST_F(WireTest, ABurstLeavesEveryReceiverWhereSingleFramesWould) {
    auto* shown = new TOVNumericDisp(sheet.get());
    shown->SetSource("#1");
    auto* led = new TOVLED(sheet.get());
    led->SetSource("#1");
    auto* plain = new TOVNumericDisp(sheet.get());
    plain->SetSource("#2");
    auto* sum = new TOVNumericDisp(sheet.get());
    sum->SetSource("ans()+#2");
    auto* end = new TOVNumericDisp(sheet.get());
    end->SetSource("#3");
    ConnectStation();

    // A silent frame changes the channel but none of its receivers. Noise after the frames
    // keeps them away from the end of the read.
    ASSERT_TRUE(station.Send("#1F1;#1F2,5;/#1F3;#2F1;#2F2;#2F4;#3F1;" + std::string(64, ' ')));
    ASSERT_TRUE(testsupport::WaitFor([&] { return end->Value() == 1; }));
    EXPECT_EQ(shown->Value(), 2.5);
    EXPECT_EQ(led->Value(), 2.5);
    EXPECT_EQ(plain->Value(), 4);
    EXPECT_EQ(sum->Value(), 7);
    std::lock_guard guard(terminal->ValuesLock);
    EXPECT_EQ(terminal->Kanal[1].Value, 3);
}

} // namespace
