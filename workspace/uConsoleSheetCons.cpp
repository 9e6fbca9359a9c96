/*
 * Implements the console object. Texts from the frame parser are queued on any thread; a flush on
 * the main thread splits them into lines, adds them to the memo in one insertion and writes them
 * to the record file. The active and recording flags decide at both ends: AddText drops a text
 * when both are off, and each piece reaches the file only while recording and the memo only while
 * active. Start and Stop tie the file to the connection. appendNext makes the first opening of a
 * run create the file and later openings append. Error boxes and consent questions wait for a
 * later event-loop pass.
 */
#include "channels/uNotifyFlags.h"
#include "channels/uTerminal.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "persistence/uProjectsettings.h"
#include "platform/uFormatSettings.h"
#include "platform/uHandOver.h"
#include "platform/uResourceStrings.h"
#include "workspace/uConsoleDialogs.h"
#include "workspace/uConsoleSheet.h"
#include "workspace/uMessageBox.h"
#include "workspace/uShape.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>

TCons* Cons = nullptr;

namespace {

const TResourceString sdatei{"ulangstrings.sdatei", "Datei"};
const TResourceString srecfiletitle{"uconsolesheet.srecfiletitle", "Dateiaufzeichnung"};
const TResourceString srecfileerror{"uconsolesheet.srecfileerror",
                                    "Fehler beim Öffnen der Aufzeichnungsdatei."};
const TResourceString srecwriteerror{
    "uconsolesheet.srecwriteerror",
    "Fehler beim Schreiben der Aufzeichnungsdatei, die Aufzeichnung ist beendet."};

constexpr TColor IndicatorOff = 0xB4B4B4;
constexpr const char* LineEnd = "\n";

bool Connected() {
    return Terminal && Terminal->Connected();
}

TColor IndicatorColor(bool on) {
    // Off gives IndicatorOff; on gives lime while the terminal is connected and yellow otherwise.
    return !on ? IndicatorOff : Connected() ? clLime : clYellow;
}

} // namespace

TCons::TCons(TConsoleSheet& sheet, const TConsControls& controls)
    : sheet(sheet), controls(controls), dialogFolder(QDir::currentPath().toStdString()) {
    queue.SetOverflowCallback(OnReceiveLoss, &NotifyFlags);
    queue.SetMaxCount(QueueMaximum);
    // Takes over the settings kept until the console existed.
    const TConsoleSettings& kept = ConsoleSettings();
    // The whole state is taken over before Cons and the hooks are installed, so the channel store
    // only calls into a complete object.
    RecordFileName = kept.GetRecordFile();
    SetFont(kept.GetFont());
    SetBackColor(kept.GetBackColor());
    SetActive(kept.GetActive());
    SetRecording(kept.GetRecording());
    Cons = this;
    InstallConsoleHooks(this);
}

TCons::~TCons() {
    // Uninstalling first stops the channel store from handing texts to an object being destroyed.
    InstallConsoleHooks(nullptr);
    if (Cons == this) Cons = nullptr;
}

void TCons::AddText(std::string_view text, bool& taken) {
    taken = active || recording;
    if (!taken) return;
    queue.Add(text);
    // The monitor timer drains the queue while connected; typed-in frames need a pass of their own.
    if (!Connected() && !flushPosted.exchange(true))
        QueueCall(&sheet, [this] {
            // Cleared before flushing, so a text added during this pass posts a new one; until
            // then the exchange above lets only one pass be posted.
            flushPosted = false;
            Flush();
        });
}

void TCons::Flush() {
    if (queue.BeginRead()) {
        std::string text;
        while (queue.Get(text))
            ProcessText(text);
    }
    // The memo gets the whole pass in one insertion, and the file is flushed and checked once per
    // pass rather than once per text.
    ShowPending();
    recordFile.Flush();
    CheckRecordFile();
}

void TCons::ProcessText(std::string_view s) {
    // Only texts beginning with F, S, f or s are shown, and that first character is skipped. The
    // rest splits at the two-character sequence backslash-n and at CR or LF: for Fab\ncd the
    // pieces are ab, a line end, then cd, which stays the open line.
    if (s.empty() || (s[0] != 'F' && s[0] != 'S' && s[0] != 'f' && s[0] != 's')) return;
    std::size_t b = 1;
    while (b < s.size()) {
        std::size_t i = s.find("\\n", b);
        if (i != std::string_view::npos) {
            AppendText(s.substr(b, i - b));
            NewLine();
            b = i + 2;
            continue;
        }
        i = s.find_first_of("\r\n", b);
        if (i != std::string_view::npos) {
            AppendText(s.substr(b, i - b));
            NewLine();
            b = i + 1;
            continue;
        }
        AppendText(s.substr(b));
        return;
    }
}

void TCons::AppendText(std::string_view piece) {
    // An empty piece, as between two adjacent breaks, changes nothing.
    if (piece.empty()) return;
    if (recording) recordFile.Write(piece);
    if (!active) return;
    QString text = QString::fromUtf8(piece.data(), qsizetype(piece.size()));
    // A line break inside a piece stays inside the memo's line.
    text.replace(QLatin1Char('\r'), QChar::LineSeparator).replace(QLatin1Char('\n'), QChar::LineSeparator);
    qsizetype from = 0;
    // Wraps so no memo line passes MaxLineLength: with lineLength 1990 and 25 new characters, 10
    // fill the line, a line break follows, and the other 15 start the next line with lineLength
    // 15.
    while (lineLength + (text.size() - from) > MaxLineLength) {
        const qsizetype room = MaxLineLength - lineLength;
        pending += QStringView(text).mid(from, room);
        pending += QLatin1Char('\n');
        from += room;
        lineLength = 0;
    }
    pending += QStringView(text).mid(from);
    lineLength += int(text.size() - from);
}

void TCons::NewLine() {
    if (recording) recordFile.Write(LineEnd);
    if (!active) return;
    pending += QLatin1Char('\n');
    lineLength = 0;
}

void TCons::ShowPending() {
    if (pending.isEmpty()) return;
    QScrollBar* bar = sheet.MemoCons->verticalScrollBar();
    // Read before inserting, since insertion moves the maximum; the view follows new text only
    // when the user was at the end.
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(sheet.MemoCons->document());
    cursor.movePosition(QTextCursor::End);
    // The document drops its first lines beyond MaxLines.
    cursor.insertText(pending);
    pending.clear();
    if (atEnd) bar->setValue(bar->maximum());
}

void TCons::Clear() {
    sheet.MemoCons->clear();
    queue.Clear();
    pending.clear();
    lineLength = 0;
}

void TCons::SetActive(bool on) {
    // The blocker keeps the check box's toggled signal from calling SetActive again while the box
    // follows the flag.
    active = on;
    const QSignalBlocker blocker(controls.Active);
    controls.Active->setChecked(on);
    UpdateIndicators();
}

void TCons::SetRecording(bool on) {
    recording = on;
    {
        const QSignalBlocker blocker(controls.Recording);
        controls.Recording->setChecked(on);
    }
    // Outside the blocker. The file opens at once only while connected; otherwise the next Start
    // opens it.
    if (on && Connected()) RecStart();
    if (!on && FileOpen()) RecStop();
    UpdateIndicators();
}

void TCons::AskBeforeStart() {
    // Asks only for a file this run would create anew: recording on, the file closed, and no
    // opening in this run since the file was chosen.
    if (recording && !FileOpen() && !appendNext && !ConsentBeforeRewrite(RecordFilePath()))
        SetRecording(false);
}

void TCons::Start() {
    if (recording) RecStart();
    UpdateIndicators();
}

void TCons::Stop() {
    if (recording) RecStop();
    UpdateIndicators();
}

void TCons::UpdateIndicators() {
    controls.ActiveFrame->SetPen(IndicatorColor(active));
    controls.RecordingFrame->SetPen(IndicatorColor(recording));
}

std::string TCons::RecordFilePath() const {
    // Without a name the file lies in the project folder under a default name; a stored relative
    // name is made absolute.
    if (RecordFileName.empty()) return TFileLoad::ProjectPath + "record.dat";
    return TFileHandling::MakeAbsolute(RecordFileName);
}

void TCons::RecStart() {
    // rewriteAsked keeps a second start from opening or asking while a question waits.
    if (FileOpen() || rewriteAsked) return;
    const std::string path = RecordFilePath();
    // Left to ask only when the recording is switched on while connected (a connect has asked in
    // AskBeforeStart); the question waits until the switch is done: no box in the middle of it.
    if (!appendNext && OverwriteNeedsConsent(path)) {
        rewriteAsked = true;
        // A zero timer on the sheet runs the question on a later pass, and not at all once the
        // sheet is gone.
        QTimer::singleShot(0, &sheet, [this, path] {
            rewriteAsked = false;
            // Meanwhile the user may have disconnected, switched the recording off or chosen
            // another file.
            if (recording && Connected() && !FileOpen() && path == RecordFilePath()) OpenRecording(path);
        });
        return;
    }
    OpenRecording(path);
}

void TCons::OpenRecording(const std::string& path) {
    TLangText error;
    // Truncates unless this run already opened a recording. Refused switches the recording off;
    // Failed leaves the flag on with the file closed.
    switch (OpenRecordFile(recordFile, path, !appendNext, error)) {
    case TRecordOpen::Opened:
        break;
    case TRecordOpen::Refused:
        SetRecording(false);
        return;
    case TRecordOpen::Failed:
        ShowFileError(srecfileerror, path, error);
        return;
    }
    // An appended run is set apart by an empty line before its date-and-time header; from here on
    // every start of this run appends.
    if (appendNext) recordFile.Write(LineEnd);
    const QDateTime now = QDateTime::currentDateTime();
    recordFile.WriteLine("--- " + FormatShortDate(now) + " " + FormatLongTime(now) + " ---");
    recordFile.Flush();
    appendNext = true;
    CheckRecordFile();
}

void TCons::RecStop() {
    if (!FileOpen()) return;
    // Writes what is still queued while the file is open, so closing loses nothing.
    Flush();
    recordFile.Close();
    CheckRecordFile();
}

void TCons::CheckRecordFile() {
    // TakeWriteError empties the stored error, so the Flush and close that SetRecording(false)
    // reaches through RecStop do not report it again.
    const TLangText error = recordFile.TakeWriteError();
    if (error.IsEmpty()) return;
    ShowFileError(srecwriteerror, RecordFilePath(), error);
    // Nothing more is written: the recording is off, and its indicator says so.
    SetRecording(false);
}

void TCons::ShowFileError(const TResourceString& what, const std::string& path, const TLangText& reason) {
    TLangText text = TLangText(what) + "\n" + path;
    if (!reason.IsEmpty()) text += TLangText::Plain("\n") + reason;
    // Shown after the caller (a connect, or the check box) has finished.
    QTimer::singleShot(0, &sheet, [text] { ShowMessageBox(RS(srecfiletitle), text.Text()); });
}

void TCons::ApplyMemoLook() {
    sheet.MemoCons->setFont(font.ToQFont());
    QPalette palette = sheet.MemoCons->palette();
    palette.setColor(QPalette::Base, ToQColor(backColor));
    palette.setColor(QPalette::Text, font.TextColor());
    sheet.MemoCons->setPalette(palette);
}

void TCons::SetFont(const TFontData& value) {
    font = value;
    ApplyMemoLook();
    controls.FontColor->SetBrush(value.Color);
}

void TCons::SetBackColor(TColor value) {
    backColor = value;
    ApplyMemoLook();
    controls.BackColor->SetBrush(value);
}

void TCons::ChooseTextColor() {
    // Starts from the swatch, which SetFont keeps equal to font.Color; only the colour changes.
    TColor color = controls.FontColor->Brush();
    if (!ConsoleDialogs().ChooseColor(color)) return;
    font.Color = color;
    ApplyMemoLook();
    controls.FontColor->SetBrush(color);
}

void TCons::ChooseBackColor() {
    TColor color = controls.BackColor->Brush();
    if (!ConsoleDialogs().ChooseColor(color)) return;
    SetBackColor(color);
}

void TCons::ChooseFont() {
    // The dialog edits a copy, so a cancel leaves the font untouched; the colour stays, so the
    // swatch needs no update.
    TFontData chosen = font;
    if (!ConsoleDialogs().ChooseFont(chosen)) return;
    font = chosen;
    ApplyMemoLook();
}

void TCons::ChooseRecordFile() {
    // While the file is open the choice is refused. A new file is created anew at its next start
    // and so may ask for consent again.
    if (FileOpen()) return;
    const std::string chosen = ConsoleDialogs().ChooseSaveFile(RSUtf8(sdatei), dialogFolder, RecordFileName);
    if (chosen.empty()) return;
    RecordFileName = TFileHandling::MakeRelative(chosen);
    appendNext = false;
}
