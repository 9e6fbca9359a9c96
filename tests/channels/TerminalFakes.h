/*
 * Gives each hook interface of the channel store a recording fake, plus a gtest fixture,
 * TerminalTest, that installs them all around a fresh TTerminal. Values the store announces reach
 * Receiver objects through Evaluation, which reads the channel back. Frames reach Ports::SendToAll
 * on the transmit thread and are kept under sentLock. Setup clears the global notify flags and
 * resets the decimal mark before installing the hooks. Teardown disconnects and destroys the store
 * before uninstalling the hooks.
 */
#pragma once

#include "channels/uNumConvert.h"
#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// Stand-ins for the modules above the channel store. They record what the store asks of them;
// the main-thread hooks also write one line per call into a shared log, so tests can check order.

namespace fakes {

using Log = std::vector<std::string>;

// An instrument registered on a channel. The fake evaluation reads the channel as the compile
// driver would and keeps every number and text it was told (always under ValuesLock).
struct Receiver {
    // Set by AddReceiver; Evaluation reads the channel from this store.
    TTerminal* terminal = nullptr;
    int channel = 0;
    std::vector<double> numbers;
    std::vector<std::string> texts;
    std::function<void(Receiver&)> onValue; // runs inside the notification, e.g. to forward

    // The store is given the Receiver's own address as its element handle, and Of turns that
    // handle back. Only handles made by Element may reach Evaluation.
    TOVElement* Element() { return reinterpret_cast<TOVElement*>(this); }
    static Receiver& Of(TOVElement* e) { return *reinterpret_cast<Receiver*>(e); }
};

class Evaluation : public TEvaluationHooks {
public:
    // Value is read at notification time, so the receiver records what the store held then. For
    // example, SendFloat(5, 1.5) records 1.5.
    void Calculate(TOVElement* e) override {
        Receiver& r = Receiver::Of(e);
        r.numbers.push_back(r.terminal->Kanal[r.channel].Value);
        if (r.onValue) r.onValue(r);
    }
    void CalculateString(TOVElement* e) override {
        Receiver& r = Receiver::Of(e);
        r.texts.push_back(r.terminal->Kanal[r.channel].Text);
        if (r.onValue) r.onValue(r);
    }
};

class Instruments : public TInstrumentHooks {
public:
    explicit Instruments(Log& log) : log(log) {}
    void HideCompileStateAll() override { log.push_back("HideCompileStateAll"); }
    void AskBeforeStreamStartAll() override { log.push_back("AskBeforeStreamStartAll"); }
    void StreamStartAll() override { log.push_back("StreamStartAll"); }
    void StreamStopAll() override { log.push_back("StreamStopAll"); }
    void RefreshAll() override { log.push_back("RefreshAll"); }

private:
    Log& log;
};

class Ports : public TPortHooks {
public:
    explicit Ports(Log& log) : log(log) {}

    bool ConnectAll() override {
        log.push_back("ConnectAll");
        ++connectCalls;
        closed = false;
        // A failed connect raises the ConnLost flag, as a lost port would.
        if (!connectResult) NotifyFlags.ConnLost = true;
        return connectResult;
    }
    void DisconnectAll() override {
        log.push_back("DisconnectAll");
        closed = true;
    }
    void StartAll() override { log.push_back("StartAll"); }
    bool CheckConnections() override {
        log.push_back("CheckConnections");
        ++checkCalls;
        // exchange reports a lost connection once, then false until lostOnce is set again.
        return lostOnce.exchange(false);
    }
    bool AnyPortConnected() override { return anyConnected; }
    void HideIndicators() override { log.push_back("HideIndicators"); }
    bool HasPortForChannel(std::int32_t) override { return hasPort; }

    void SendToAll(std::int32_t channel, std::string_view frame) override {
        // Counts frames handed over after DisconnectAll, so a test can see sends that outlast the
        // close.
        if (closed) ++sentAfterClose;
        // onSend runs outside sentLock, so a gate that blocks in it does not stop a test from
        // reading Sent or SentCount.
        if (onSend) onSend();
        std::lock_guard guard(sentLock);
        ++sentCount;
        // With keepFrames false, frames are only counted, not stored.
        if (keepFrames) sent.emplace_back(channel, std::string(frame));
    }

    std::vector<std::pair<int, std::string>> Sent() {
        std::lock_guard guard(sentLock);
        // Returns a copy, so the caller can examine it while the transmit thread keeps appending.
        return sent;
    }
    int SentCount() {
        std::lock_guard guard(sentLock);
        return sentCount;
    }

    bool connectResult = true;
    bool anyConnected = true;
    bool keepFrames = true;
    std::atomic<bool> hasPort{true};
    std::atomic<bool> lostOnce{false};
    // Starts true because no port is open until ConnectAll.
    std::atomic<bool> closed{true};
    std::atomic<int> sentAfterClose{0};
    int connectCalls = 0;
    std::atomic<int> checkCalls{0};
    std::function<void()> onSend; // runs on the transmit thread before each frame is recorded

private:
    Log& log;
    std::mutex sentLock;
    std::vector<std::pair<int, std::string>> sent;
    int sentCount = 0;
};

class TermView : public TTermViewHooks {
public:
    explicit TermView(Log& log) : log(log) {}
    bool Active() override {
        log.push_back("TermActive");
        return active;
    }
    void Flush() override { ++flushes; }
    void UpdateIndicator() override { log.push_back("TermUpdateIndicator"); }

    bool active = false;
    int flushes = 0;

private:
    Log& log;
};

class Console : public TConsoleHooks {
public:
    explicit Console(Log& log) : log(log) {}
    void AddText(std::string_view text, bool& taken) override {
        // textsLock is public so a test can read texts while AddText runs.
        std::lock_guard guard(textsLock);
        texts.emplace_back(text);
        // taken reports acceptance only while active is set.
        taken = active;
    }
    bool ActiveOrRecording() override {
        log.push_back("ConsoleActiveOrRecording");
        return active;
    }
    void Flush() override { ++flushes; }
    void AskBeforeStart() override { log.push_back("ConsoleAskBeforeStart"); }
    void Start() override { log.push_back("ConsoleStart"); }
    void Stop() override { log.push_back("ConsoleStop"); }

    std::atomic<bool> active{false};
    std::mutex textsLock;
    std::vector<std::string> texts;
    int flushes = 0;

private:
    Log& log;
};

class MainWindow : public TMainWindowHooks {
public:
    explicit MainWindow(Log& log) : log(log) {}
    void SetStatusColor(TColor c) override {
        statusColor = c;
        log.push_back("StatusColor " + ColorToHexStr(c));
    }
    void SetStatusCaption(const QString& caption) override {
        statusCaption = caption.toStdString();
        log.push_back("StatusCaption " + statusCaption);
    }
    void SetAliveVisible(bool visible) override {
        aliveVisible = visible;
        log.push_back(visible ? "AliveShown" : "AliveHidden");
    }
    // Alive colours are collected in order but not written to the log.
    void SetAliveColor(TColor c) override { aliveColors.push_back(c); }
    void SetNoticeEnabled(TNotice notice, bool enabled) override {
        // notices is indexed by the TNotice value and has three slots.
        notices[int(notice)] = enabled;
        log.push_back(std::string(NoticeName(notice)) + (enabled ? " on" : " off"));
    }
    void SetEditTabEnabled(bool enabled) override {
        editTabEnabled = enabled;
        log.push_back(enabled ? "EditTab on" : "EditTab off");
    }
    void SelectModeTab(int index) override {
        modeTab = index;
        log.push_back("ModeTab " + std::to_string(index));
    }
    void ProcessPendingEvents() override { log.push_back("ProcessPendingEvents"); }

    static const char* NoticeName(TNotice n) {
        // Any notice other than SendLoss or RecvLoss is named ConnLost.
        return n == TNotice::SendLoss ? "SendLoss" : n == TNotice::RecvLoss ? "RecvLoss" : "ConnLost";
    }

    TColor statusColor = 0;
    std::string statusCaption;
    bool aliveVisible = false;
    std::vector<TColor> aliveColors;
    bool notices[3] = {false, false, false};
    bool editTabEnabled = true;
    // Stays -1 until SelectModeTab is called.
    int modeTab = -1;

private:
    Log& log;
};

// A store of its own with every fake installed; the global store pointer follows it.
class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flags are global, so a notice raised in one test would otherwise show in the next.
        NotifyFlags.SendLoss = NotifyFlags.RecvLoss = NotifyFlags.ConnLost = false;
        SetUserDecimalMark('.');
        InstallEvaluationHooks(&evaluation);
        InstallInstrumentHooks(&instruments);
        InstallPortHooks(&ports);
        InstallTermViewHooks(&termView);
        InstallConsoleHooks(&console);
        InstallMainWindowHooks(&window);
        terminal = std::make_unique<TTerminal>();
        // Terminal is the global store pointer; it points at this store until TearDown.
        Terminal = terminal.get();
    }
    void TearDown() override {
        // Disconnect runs while every fake is still installed and before the store is destroyed.
        terminal->Disconnect();
        terminal.reset();
        Terminal = nullptr;
        InstallEvaluationHooks(nullptr);
        InstallInstrumentHooks(nullptr);
        InstallPortHooks(nullptr);
        InstallTermViewHooks(nullptr);
        InstallConsoleHooks(nullptr);
        InstallMainWindowHooks(nullptr);
        // Undoes a mark that a test, such as the comma test, may have set.
        SetUserDecimalMark('.');
    }

    // Each receiver sits in its own allocation, so the address handed to the store stays valid as
    // more receivers are added.
    Receiver& AddReceiver(int channel) {
        receivers.push_back(std::make_unique<Receiver>());
        Receiver& r = *receivers.back();
        r.terminal = terminal.get();
        r.channel = channel;
        terminal->AddReceiver(channel, r.Element());
        return r;
    }

    // Members are built in order, so log exists before the fakes that keep a reference to it.
    // terminal, declared last, is destroyed first.
    Log log;
    Evaluation evaluation;
    Instruments instruments{log};
    Ports ports{log};
    TermView termView{log};
    Console console{log};
    MainWindow window{log};
    std::vector<std::unique_ptr<Receiver>> receivers;
    std::unique_ptr<TTerminal> terminal;
};

} // namespace fakes
