/*
 * Shared fixture for the port tests. Recording implementations of the tile, page, monitor,
 * evaluation and main-window hooks only store what the code under test tells them, so tests can
 * assert on tile colors, monitored bytes and frames, notification counts and shown notices.
 * PortTest installs these hooks, initializes the ports and creates the terminal. Tests create
 * their ports after SetUp and rely on TearDown to disconnect and free them before the hooks are
 * removed.
 */
#pragma once

#include "channels/uNumConvert.h"
#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uPortMonitor.h"
#include "interfaces/uPortTile.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ports {

// A tile that keeps what the port showed on it.
class Tile : public TPortTile {
public:
    // Keeps the last color and marks the indicator visible; HideIndicator clears only the visible
    // flag and leaves the color.
    void ShowIndicator(TColor c) override {
        indicator = c;
        shown = true;
    }
    void HideIndicator() override { shown = false; }
    void SetControlsEnabled(bool enabled) override { controlsEnabled = enabled; }
    void UpdateSummary() override { ++summaries; }

    TColor indicator = 0;
    bool shown = false;
    bool controlsEnabled = true;
    int summaries = 0;
};

class Page : public TPortPageHooks {
public:
    // Every port gets a Tile, which is what lets TileOf cast without a check.
    std::unique_ptr<TPortTile> CreateTile(TOVPort&, TPortKind) override { return std::make_unique<Tile>(); }
};

// What the monitored port handed to the terminal view.
class Monitor : public TPortMonitorHooks {
public:
    void AddRawBytes(std::string_view bytes) override {
        // One mutex guards every field, because the test polls the getters while the port may
        // still be adding data.
        std::lock_guard guard(lock);
        raw.append(bytes);
    }
    void AddBlockEnd() override {
        std::lock_guard guard(lock);
        ++blockEnds;
    }
    void AddStreamEnd() override {
        std::lock_guard guard(lock);
        ++streamEnds;
    }
    void AddReceivedCommand(std::string_view text, bool taken) override {
        std::lock_guard guard(lock);
        // A taken frame gets " x" appended, so a test compares one string per frame.
        receivedFrames.emplace_back(std::string(text) + (taken ? " x" : ""));
    }
    void AddSentCommand(std::string_view text) override {
        std::lock_guard guard(lock);
        sentFrames.emplace_back(text);
    }

    // The getters return copies, so a caller never holds a reference into data still being
    // appended.
    std::string Raw() {
        std::lock_guard guard(lock);
        return raw;
    }
    std::vector<std::string> Received() {
        std::lock_guard guard(lock);
        return receivedFrames;
    }
    std::vector<std::string> Sent() {
        std::lock_guard guard(lock);
        return sentFrames;
    }
    int BlockEnds() {
        std::lock_guard guard(lock);
        return blockEnds;
    }
    int StreamEnds() {
        std::lock_guard guard(lock);
        return streamEnds;
    }

private:
    std::mutex lock;
    std::string raw;
    std::vector<std::string> receivedFrames, sentFrames;
    int blockEnds = 0;
    int streamEnds = 0;
};

// Counts the notifications of the channels that have a receiver.
class Evaluation : public TEvaluationHooks {
public:
    void Calculate(TOVElement*) override { ++notified; }
    void CalculateString(TOVElement*) override { ++notified; }
    std::atomic<int> notified{0};
};

// Records the connection and send-loss notices the heartbeat shows.
class Window : public TMainWindowHooks {
public:
    void SetNoticeEnabled(TNotice notice, bool enabled) override {
        // Only switching a notice on is recorded; switching it off leaves the flag set until a
        // test clears it.
        if (notice == TNotice::ConnLost && enabled) connectionLostShown = true;
        if (notice == TNotice::SendLoss && enabled) sendLossShown = true;
    }
    bool connectionLostShown = false;
    bool sendLossShown = false;
};

// A channel store of its own with the port routines installed as its port hooks.
class PortTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared so that notices raised in an earlier test cannot satisfy this one's
        // expectations.
        NotifyFlags.SendLoss = NotifyFlags.RecvLoss = NotifyFlags.ConnLost = false;
        SetUserDecimalMark('.');
        InstallEvaluationHooks(&evaluation);
        InstallPortPageHooks(&page);
        InstallPortMonitorHooks(&monitor);
        InstallMainWindowHooks(&window);
        InitPorts();
        terminal = std::make_unique<TTerminal>();
        Terminal = terminal.get();
    }
    void TearDown() override {
        // The terminal and ports disconnect first, then the ports are freed, then the terminal and
        // the global Terminal pointer go. The hooks, including the port hooks, are removed last.
        terminal->Disconnect();
        TOVPort::DisconnectAll();
        TOVPort::FreeAllPorts();
        terminal.reset();
        Terminal = nullptr;
        InstallPortHooks(nullptr);
        InstallMainWindowHooks(nullptr);
        InstallPortMonitorHooks(nullptr);
        InstallPortPageHooks(nullptr);
        InstallEvaluationHooks(nullptr);
    }

    double Value(int channel) {
        // Taken under the terminal's ValuesLock, the same lock guarding the values that received
        // frames update.
        std::lock_guard guard(terminal->ValuesLock);
        return terminal->Kanal[channel].Value;
    }
    std::string Text(int channel) {
        std::lock_guard guard(terminal->ValuesLock);
        return terminal->Kanal[channel].Text;
    }
    // The fixture's address serves only as a non-null element; Evaluation ignores the pointer it
    // is given.
    void AddReceiver(int channel) { terminal->AddReceiver(channel, reinterpret_cast<TOVElement*>(this)); }
    static Tile& TileOf(TOVPort* port) { return static_cast<Tile&>(*port->Tile); }
    // Connecting with the port as the only one fails: the program stays disconnected, the port's
    // tile turns red, the connection-lost notice shows, and the port names the failed step.
    void ExpectConnectFails(TOVPort* port, std::string_view step = {}) {
        // Cleared first so that a notice from an earlier connect cannot pass this check.
        window.connectionLostShown = false;
        terminal->Connect();
        EXPECT_FALSE(terminal->Connected());
        EXPECT_FALSE(port->Connected);
        EXPECT_EQ(TileOf(port).indicator, 0x0000FFu);
        EXPECT_TRUE(window.connectionLostShown);
        const std::string reason = port->FailReason.Utf8();
        EXPECT_TRUE(reason.starts_with(step)) << reason;
        // The reason must run past the step name, so that it also gives the cause.
        EXPECT_GT(reason.size(), step.size()) << "and why it failed";
    }

    Evaluation evaluation;
    Page page;
    Monitor monitor;
    Window window;
    std::unique_ptr<TTerminal> terminal;
};

} // namespace ports
