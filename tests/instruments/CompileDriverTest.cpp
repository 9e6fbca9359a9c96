#include "tests/instruments/InstrumentFixture.h"

#include "channels/uNotifyFlags.h"
#include "expression/uDynaFunctionList.h"

#include <cmath>

namespace {

using insttest::InstrumentTest;
using insttest::TestInstrument;

struct FrameCase {
    std::int32_t kind;
    const char* source;
    const char* frame;
    bool reaches;
    bool number;
    double value;
    const char* text;
};

// A frame parsed by the channel store arrives through the compiled source, as a number or a
// text depending on the source kind.
TEST_F(InstrumentTest, FramesReachInstrumentsThroughTheirCompiledSource) {
    const FrameCase cases[] = {
        {skNumber, "#1*2", "#1F10;", true, true, 20, ""},
        {skNumber, "#1*2", "#1SZehn;", false, false, 0, ""},
        {skNumber, "#11 + #12", "#12F0,5;", true, true, 0.5, ""},
        {skText, "#7", "#7SEins;", true, false, 0, "Eins"},
        {skText, "#7", "#7F3;", false, false, 0, ""},
        {skNumberOrText, "#3", "#3F3;", true, true, 3, ""},
        {skNumberOrText, "#3", "#3SDrei;", true, false, 0, "Drei"},
        {skNumberOrText, "-#3", "#3F3;", true, true, -3, ""},
        {skNumberOrText, "-#3", "#3SDrei;", false, false, 0, ""},
        {skOutput, "#5", "#5F7;", false, false, 0, ""},
        {skNumber, "#1*2", "/#1F10;", false, false, 0, ""},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " " + c.frame);
        TestInstrument* e = Add(c.kind, c.source);
        CompileAndInit();
        ASSERT_TRUE(e->Compiled);
        const std::string_view frame(c.frame);
        bool ok = false;
        if (frame.front() == '/')
            terminal->ParseFrame(frame.substr(1), nullptr, false, ok);
        else
            terminal->ParseFrame(frame, nullptr, true, ok);
        EXPECT_EQ(e->Changed(), c.reaches);
        if (c.reaches) {
            EXPECT_EQ(e->ValueIsNumber(), c.number);
            if (c.number)
                EXPECT_DOUBLE_EQ(e->Value(), c.value);
            else
                EXPECT_EQ(e->GetStringValue(), c.text);
        }
        delete e;
    }
}

struct CompileCase {
    std::int32_t kind;
    const char* source;
    bool compiled;
    bool warning;
    int outputChannel;
    std::vector<int> receiverOf;
};

TEST_F(InstrumentTest, CompilingSetsFlagsAndRegistersReceiversAndSenders) {
    const CompileCase cases[] = {
        {skOutput, "#5", true, false, 5, {}},       {skOutput, "#5 + 1", false, false, 0, {}},
        {skOutput, "5", false, false, 0, {}},       {skText, "#7", true, false, 0, {7}},
        {skText, "#7 + 1", false, false, 0, {}},    {skNumber, "#1 + #1 * #2", true, false, 0, {1, 2}},
        {skNumber, "", false, true, 0, {}},         {skNumber, "#1 +", false, false, 0, {}},
        {skNumber, "#1 + #x", false, false, 0, {}}, {skNumberOrText, "last(#4)", true, false, 0, {4}},
    };
    for (const CompileCase& c : cases) {
        SCOPED_TRACE(std::string(c.source));
        TestInstrument* e = Add(c.kind, c.source);
        e->OutputChannel = 99; // a previous pass's output channel must not survive
        CompileAndInit();
        EXPECT_EQ(e->Compiled, c.compiled);
        EXPECT_EQ(e->Warning, c.warning);
        EXPECT_EQ(e->OutputChannel, c.outputChannel);
        for (int ch = 0; ch < ChannelCount; ++ch) {
            const bool expected =
                std::find(c.receiverOf.begin(), c.receiverOf.end(), ch) != c.receiverOf.end();
            ASSERT_EQ(terminal->Kanal[ch].Receivers.Count(), expected ? 1 : 0) << "channel " << ch;
            ASSERT_EQ(terminal->Kanal[ch].Senders.Count(), ch == c.outputChannel && ch != 0 ? 1 : 0)
                << "channel " << ch;
        }
        if (c.kind == skOutput) {
            EXPECT_EQ(e->InputChannels.Count(), 0);
        }
        delete e;
    }
}

// Every pass starts from empty lists: an instrument that no longer compiles, or whose source moved
// to another channel, is registered only where its new source says.
TEST_F(InstrumentTest, EachPassRebuildsTheRegistrations) {
    TestInstrument* e = Add(skNumber, "#1");
    TestInstrument* hidden = Add(skNumber, "#1");
    hidden->RegisterDependencies = false;
    CompileAndInit();
    EXPECT_TRUE(hidden->Compiled);
    EXPECT_EQ(terminal->Kanal[1].Receivers.Count(), 1);

    e->SetSource("#2");
    CompileAndInit();
    EXPECT_EQ(terminal->Kanal[1].Receivers.Count(), 0);
    EXPECT_EQ(terminal->Kanal[2].Receivers.Count(), 1);

    e->SetSource("#2 +");
    CompileAndInit();
    EXPECT_EQ(terminal->Kanal[2].Receivers.Count(), 0);
    EXPECT_FALSE(Parse("#2F1;"));
}

// A disabled instrument is skipped: it keeps its flags but is registered nowhere and never run,
// although its old tokens refer to memory functions that the pass has freed.
TEST_F(InstrumentTest, DisabledInstrumentIsNeverEvaluated) {
    TestInstrument* e = Add(skNumber, "last(#1) + 1");
    CompileAndInit();
    ASSERT_TRUE(e->Compiled);
    e->Disabled = true;
    CompileAndInit();
    EXPECT_TRUE(e->Compiled);
    EXPECT_EQ(terminal->Kanal[1].Receivers.Count(), 0);
    terminal->CalculateLocked(e);
    EXPECT_EQ(e->received, 0);
}

TEST_F(InstrumentTest, CompilingWhileConnectedChangesNothing) {
    TestInstrument* e = Add(skNumber, "#1");
    CompileAndInit();
    terminal->Connect();
    ASSERT_TRUE(terminal->Connected());
    NotifyFlags.RecvLoss = true;
    e->SetSource("#2");
    CompileAndInit();
    EXPECT_EQ(terminal->Kanal[1].Receivers.Count(), 1);
    EXPECT_EQ(terminal->Kanal[2].Receivers.Count(), 0);
    EXPECT_TRUE(NotifyFlags.RecvLoss);
    NotifyFlags.RecvLoss = false;
}

// The pass resets the memory functions at its end and empties the lookup-table functions when
// no lookup-table manager is installed, or lets the installed one fill them.
TEST_F(InstrumentTest, PassResetsMemoryFunctionsAndCollectsLookupTables) {
    TestInstrument* e = Add(skNumber, "count()");
    CompileAndInit();
    terminal->CalculateLocked(e);
    terminal->CalculateLocked(e);
    EXPECT_EQ(e->Value(), 2);
    CompileAndInit();
    terminal->CalculateLocked(e);
    EXPECT_EQ(e->Value(), 1);

    static TFunctionDefins stale;
    DynaFunctionList.Add(&stale);
    CompileAndInit();
    EXPECT_EQ(DynaFunctionList.Count(), 0);

    static int collected = 0;
    InstallLookupTableCollector([] { ++collected; });
    CompileAndInit();
    InstallLookupTableCollector(nullptr);
    EXPECT_EQ(collected, 1);
}

// The value before the evaluation is its "ans".
TEST_F(InstrumentTest, PreviousResultIsTheAnsOfTheNextEvaluation) {
    TestInstrument* e = Add(skNumber, "ans() + #1");
    CompileAndInit();
    ASSERT_TRUE(e->Compiled);
    for (const char* frame : {"#1F1;", "#1F2;", "#1F3;"})
        Parse(frame);
    EXPECT_EQ(e->Value(), 6);
}

// A sender of output channel 5 echoes locally to the displays that read channel 5.
TEST_F(InstrumentTest, SendOnOutputChannelReachesItsReaders) {
    TestInstrument* sender = Add(skOutput, "#5");
    TestInstrument* display = Add(skNumber, "#5 * 10");
    CompileAndInit();
    terminal->Connect();
    ASSERT_TRUE(sender->CanSend());
    bool ok = false;
    terminal->SendFloat(sender->OutputChannel, 1.5, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(display->Value(), 15);
    EXPECT_EQ(sender->received, 0);
}

} // namespace
