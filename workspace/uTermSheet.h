#pragma once

#include "channels/uBuffer.h"
#include "channels/uTerminalHooks.h"
#include "interfaces/uPortMonitor.h"

#include <QString>
#include <QTableWidget>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class TMainForm;
class TShape;
class TTerm;
class TTermBox;

// One line of a frame list: the count, " | " and the frame; the mark "x" when an instrument
// took a received frame.
struct TCommandRow {
    QString Text;
    QString Mark;
};

// A frame list of the terminal view: the newest line at the bottom, at most MaxRows lines.
class TCommandList : public QTableWidget {
public:
    static constexpr int MaxRows = 51;

    TCommandList(QWidget* parent, std::initializer_list<int> columnWidths);

    // Appends the lines in one update; the oldest lines beyond MaxRows leave at the top.
    void AddRows(const std::vector<TCommandRow>& rows);
    void ClearRows();

private:
    std::deque<TCommandRow> shown;
};

// The terminal view: the character display and the lists of received and sent frames. It owns
// the terminal object. Shown in terminal mode.
class TTerminalSheet : public QWidget {
public:
    // Start-up: the view in the main window's client panel, its terminal object, and the terminal
    // page's controls connected and enabled.
    static TTerminalSheet* Create(TMainForm& form);

    TTerminalSheet(QWidget* parent, QCheckBox* checkBox, TShape* statusFrame, QComboBox* portChoice);
    ~TTerminalSheet() override;

    TTermBox* TermBox = nullptr;
    TShape* Shape1 = nullptr;
    QLabel* LabelRecvedCommands = nullptr;
    QLabel* LabelProcessed = nullptr;
    TCommandList* CommandRecvList = nullptr;
    TShape* Shape2 = nullptr;
    QLabel* LabelSentCommands = nullptr;
    TCommandList* CommandSendList = nullptr;

    TTerm& Term() const { return *term; }

protected:
    // Lays the lists along the right edge and gives the character display the rest.
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<TTerm> term;
};

// The terminal object: the monitored interface's threads write its exchange buffers, and the
// channel store's monitor timer moves them into the view on the main thread (Flush). Installed
// as the ports' monitor and the channel store's terminal view while it lives.
//
// Threads: the Add... writers run on any thread and touch only the buffers and two flags;
// everything else runs on the main thread.
class TTerm : public TTermViewHooks, public TPortMonitorHooks {
public:
    // What the buffers take between two flushes; the excess is lost and raises the receive-loss
    // notice (for sent frames the send-loss notice).
    static constexpr int RawCapacity = 1000;
    static constexpr int ReceivedCapacity = 100;
    static constexpr int SentCapacity = 40;
    static constexpr int SentMaximum = 300;

    TTerm(TTerminalSheet& sheet, QCheckBox* checkBox, TShape* statusFrame, QComboBox* portChoice);
    ~TTerm() override;
    TTerm(const TTerm&) = delete;
    TTerm& operator=(const TTerm&) = delete;

    // Writers. Received bytes go in as they are, except that $FF is kept as $FF $FF; $FF $00
    // marks a block end, $FF $01 a stream end. Raw bytes and markers are dropped while clearing.
    void AddRawBytes(std::string_view bytes) override;
    void AddBlockEnd() override;
    void AddStreamEnd() override;
    void AddReceivedCommand(std::string_view text, bool taken) override;
    void AddSentCommand(std::string_view text) override;

    bool Active() override { return active.load(); }
    void Flush() override;
    // The outline of the terminal page's status frame: yellow when on and disconnected, lime when
    // on and connected, grey when off.
    void UpdateIndicator() override;

    // Empties the display, the lists, the counters and the buffers; writers arriving meanwhile
    // are dropped.
    void Clear();
    // Monitoring follows the check box: no port for 100 ms, then the chosen one when on.
    void SetActive();
    // The interface choice lists every port; then monitoring is applied anew.
    void FillPortChoice();
    // The user chose another interface: it is monitored and the view starts empty.
    void PortChoiceChanged();

    int PortIndex() const { return portIndex; }
    int ReceivedCount() const { return receivedCount; }

private:
    friend class TTerminalSheet;
    // The view and the counters emptied at once, without waiting for the writers.
    void ClearView();
    void FlushRawBytes();
    void ShowByte(std::uint8_t value);
    void FlushReceived();
    void FlushSent();

    TTerminalSheet& sheet;
    QCheckBox* checkBox;
    TShape* statusFrame;
    QComboBox* portChoice;

    std::atomic<bool> active{false};
    int portIndex = 0;
    std::atomic<bool> hasData{false};
    std::atomic<bool> busy{false};
    TCharBuffer rawBytes{RawCapacity};
    TStringBoolBuffer receivedFrames{ReceivedCapacity};
    TStringExtendBuffer sentFrames{SentCapacity};
    int receivedCount = 0;
    int sentCount = 0;
    // A bank ended right after $FF: the next byte read completes the pair.
    bool pendingEscape = false;
};

// The terminal object while the view exists.
extern TTerm* Term;
