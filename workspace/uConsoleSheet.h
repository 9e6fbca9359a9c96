#pragma once

#include "channels/uBuffer.h"
#include "channels/uTerminalHooks.h"
#include "persistence/uRecordFile.h"
#include "platform/uColors.h"
#include "platform/uFont.h"

#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

class QCheckBox;
class QPlainTextEdit;
class QScrollArea;
class TCons;
class TConsoleSettings;
class TMainForm;
class TShape;
struct TResourceString;

// The controls of the console page that the console object drives.
struct TConsControls {
    QCheckBox* Active = nullptr;
    QCheckBox* Recording = nullptr;
    TShape* ActiveFrame = nullptr;    // StatusFrame1
    TShape* RecordingFrame = nullptr; // StatusFrameConsRec
    TShape* FontColor = nullptr;      // ConsFontColor
    TShape* BackColor = nullptr;      // ConsBackColor
};

// The console view: the channel-0 text in a read-only memo. It owns the console object.
// Shown in console mode.
class TConsoleSheet : public QWidget {
public:
    // Start-up: the view in the main window's client panel, its console object, and the console
    // page's controls connected and enabled.
    static TConsoleSheet* Create(TMainForm& form);

    TConsoleSheet(QWidget* parent, const TConsControls& controls);
    ~TConsoleSheet() override;

    QScrollArea* ScrollBox1 = nullptr;
    TShape* Shape1 = nullptr;
    QPlainTextEdit* MemoCons = nullptr;

    TCons& Cons() const { return *cons; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<TCons> cons;
    std::unique_ptr<TConsoleSettings> settings;
};

// The console object: the frame parser hands it the payload of every channel-0 frame; the
// channel store's monitor timer (or, while disconnected, the main thread's next pass) splits the
// queued texts into lines, shows them and, while recording, writes them to the record file.
// Installed as the channel store's console while it lives.
//
// Threads: AddText runs on any thread and touches only the queue and the two flags; everything
// else runs on the main thread.
class TCons : public TConsoleHooks {
public:
    static constexpr int QueueCapacity = 32;
    static constexpr int QueueMaximum = 64;
    // The memo keeps the last lines, the current one included.
    static constexpr int MaxLines = 201;
    // A longer line goes on in the next memo line, so that text without line breaks cannot
    // grow the memo without end. The record file keeps the text as it came.
    static constexpr int MaxLineLength = 2000;

    TCons(TConsoleSheet& sheet, const TConsControls& controls);
    ~TCons() override;
    TCons(const TCons&) = delete;
    TCons& operator=(const TCons&) = delete;

    // Queues the text when the console shows or records; taken tells which.
    void AddText(std::string_view text, bool& taken) override;
    bool ActiveOrRecording() override { return active || recording; }
    // Every queued text through ProcessText.
    void Flush() override;
    // A connect asks before its first port opens whether the recording may empty its file; a no
    // switches the recording off.
    void AskBeforeStart() override;
    // Connecting and disconnecting start and end the recording.
    void Start() override;
    void Stop() override;

    TConsoleSheet& Sheet() const { return sheet; }
    bool Active() const { return active; }
    bool Recording() const { return recording; }
    bool FileOpen() const { return recordFile.IsOpen(); }
    // The check box follows; the indicators show the new state.
    void SetActive(bool on);
    void SetRecording(bool on);
    // The memo with one empty line, the queue empty.
    void Clear();
    void ChooseTextColor();
    void ChooseBackColor();
    void ChooseFont();
    // Only while the record file is closed; the next start creates the chosen file anew.
    void ChooseRecordFile();
    void UpdateIndicators();
    // Opens the record file (created anew at the first start of the run, appended to later) and
    // writes the header line; a file that cannot be opened is shown to the user and stays closed.
    // Rewriting an existing file that needs the user's consent (a connect asked for it before) waits
    // for the user's yes, asked once the caller is done; a no switches the recording off.
    void RecStart();
    // Writes what is still queued and closes the file.
    void RecStop();

    // As stored in the project: relative to the project folder when the file lies in it.
    std::string RecordFileName;
    const TFontData& Font() const { return font; }
    void SetFont(const TFontData& value);
    TColor BackColor() const { return backColor; }
    void SetBackColor(TColor value);
    // The full name the next recording opens.
    std::string RecordFilePath() const;

private:
    void ProcessText(std::string_view s);
    void AppendText(std::string_view piece);
    void NewLine();
    // What this flush adds to the memo, in one insertion.
    void ShowPending();
    void ApplyMemoLook();
    void ShowFileError(const TResourceString& what, const std::string& path, const TLangText& reason);
    // A failed write of the record file is shown and ends the recording.
    void CheckRecordFile();
    // Opens the record file by the record-file rule and writes the header line.
    void OpenRecording(const std::string& path);

    TConsoleSheet& sheet;
    TConsControls controls;
    std::atomic<bool> active{false};
    std::atomic<bool> recording{false};
    TStringExtendBuffer queue{QueueCapacity};
    TRecordFile recordFile;
    bool appendNext = false;
    // A question about emptying the record file is on its way to the user.
    bool rewriteAsked = false;
    // The folder the save dialog starts in: the current one when the console was made.
    std::string dialogFolder;
    TFontData font;
    TColor backColor = clBlack;
    QString pending;
    // Characters in the memo's last line, pending text included.
    int lineLength = 0;
    std::atomic<bool> flushPosted{false};
};

// The console object while the view exists.
extern TCons* Cons;
