#include "tests/instruments/InstrumentFixture.h"

#include "tests/support/TestWait.h"
#include "workspace/uRunSheet.h"

#include <thread>

namespace {

using insttest::InstrumentTest;
using insttest::TestInstrument;

// A receive thread delivers numbers and texts while the main thread draws and destroys the
// instruments one by one: nothing reaches a destroyed instrument, and its queued output
// messages do nothing. Run under AddressSanitizer and ThreadSanitizer.
TEST_F(InstrumentTest, DestroyingInstrumentsWhileFramesArrive) {
    TRunSheet runSheet;
    std::vector<TestInstrument*> elements;
    for (int i = 0; i < 24; ++i) {
        const std::int32_t kinds[] = {skNumber, skText, skNumberOrText};
        const char* sources[] = {"#1 + last(#2)", "#3", "#3"};
        TestInstrument* e = Add(kinds[i % 3], sources[i % 3]);
        e->postsOutput = i % 2 == 0;
        elements.push_back(e);
    }
    CompileAndInit();

    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        bool ok = false;
        for (int i = 0; !stop.load(); ++i) {
            const std::string n = std::to_string(i % 1000);
            terminal->ParseFrame("#1F" + n + ";", nullptr, true, ok);
            terminal->ParseFrame("#2F" + n + ";", nullptr, true, ok);
            terminal->ParseFrame("#3SText " + n + ";", nullptr, true, ok);
        }
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return elements[0]->received > 10 && elements[1]->Changed(); }));

    while (!elements.empty()) {
        TOVElement::RefreshAll();
        QCoreApplication::processEvents();
        delete elements.back();
        elements.pop_back();
    }
    stop = true;
    receiver.join();
    QCoreApplication::processEvents();

    for (const TKanal& k : terminal->Kanal) {
        EXPECT_EQ(k.Receivers.Count(), 0);
        EXPECT_EQ(k.Senders.Count(), 0);
    }
}

// Numbers and texts written on one thread are read whole on another.
TEST_F(InstrumentTest, TextAndNumberAreReadWhole) {
    TestInstrument* e = Add(skNumberOrText, "#3");
    CompileAndInit();
    std::atomic<bool> stop{false};
    std::thread receiver([&] {
        bool ok = false;
        for (int i = 0; !stop.load(); ++i) {
            const std::string n = std::to_string(i);
            terminal->ParseFrame("#3S" + n + "-" + n + ";", nullptr, true, ok);
        }
    });
    int torn = 0;
    for (int round = 0; round < 2000; ++round) {
        const std::string t = e->GetStringValue();
        const std::size_t dash = t.find('-');
        if (!t.empty() && (dash == std::string::npos || t.substr(0, dash) != t.substr(dash + 1))) ++torn;
    }
    stop = true;
    receiver.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
