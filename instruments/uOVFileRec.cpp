/*
 * Records channel values as text lines in a file. Channel 1 is the recorder itself, and channels 2
 * to MaxChannels are hidden attached elements, each with its own source. A value that reaches the
 * recorder's own SetValue captures a row into a bounded buffer, with a time cell and the latest
 * stored value of each channel in use. On the main thread, UpdateDisplay drains the buffer through
 * WriteRows. AskBeforeStreamStart gets consent to rewrite, StreamStart opens the file (rewrite on
 * the first start, append afterwards), and StreamStop writes what is left and closes it. A fault
 * turns the frame red and shows its text in the file label until the next start clears it.
 */
#include "instruments/uOVFileRec.h"

#include "channels/uNotifyFlags.h"
#include "channels/uNumConvert.h"
#include "channels/uVirtualTickCount64.h"
#include "instruments/uElementHooks.h"
#include "instruments/uFunctionPictures.h"
#include "instruments/uPaintedLabel.h"
#include "instruments/uTimeStamp.h"
#include "persistence/uFileHandling.h"
#include "platform/uFormatSettings.h"
#include "platform/uResourceStrings.h"

#include <QDateTime>
#include <QPainter>
#include <algorithm>
#include <utility>

namespace {

// Each message has a resource key and a default text; the fault paths add the reason and the file
// name to it.
const TResourceString srecdenom{"uovfilerec.srecdenom", "Rekorder"};
const TResourceString srecoeffnen{"uovfilerec.srecoeffnen", "Datei kann nicht geöffnet werden"};
const TResourceString srecdoppelt{"uovfilerec.srecdoppelt",
                                  "Ein anderer Rekorder schreibt schon in diese Datei"};
const TResourceString srecabgelehnt{"uovfilerec.srecabgelehnt",
                                    "Überschreiben abgelehnt, keine Aufzeichnung"};
const TResourceString srecschreiben{"uovfilerec.srecschreiben",
                                    "Datei kann nicht geschrieben werden, Aufzeichnung beendet"};

constexpr int StartWidth = 160;
constexpr int StartHeight = 40;
constexpr int StartFrameWidth = 4;
constexpr int LabelHeight = 20;
// The picture fills the top-left 24×20 corner; the name label therefore starts at x 28.
const QRect PictureRect(0, 0, 24, 20);
// Used in the project path when no file name is set.
constexpr const char* DefaultFile = "record.dat";

std::uint64_t Now() {
    // startTick and elapsed are kept in the units of this tick count.
    return VirtualTickCount().GetTickCount64();
}

// A text cell on one line: a line break inside it would start a row of its own.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

} // namespace

TOVFileRec::TOVFileRec(QWidget* owner) : TOVElement(owner) {
    ElementType = etFileRec;
    InternalName = "OVFileRec";
    SourceKind = skNumberOrText;
    Section = section;
    StreamFlag = true;
    // Channel slots run from 1; Channel clamps its index, so slot 0 is never read.
    channels[1] = this;
    for (int n = 2; n <= MaxChannels; ++n) {
        auto* channel = new TOVElement(this);
        // Attached, so uncounted and hidden; the names run from OVFileRecCH2 upward.
        channel->MakeAttached("OVFileRecCH" + std::to_string(n));
        channel->SourceKind = skNumberOrText;
        channels[std::size_t(n)] = channel;
    }
    rows.SetMaxCount(MaxRows);
    // The buffer holds at most MaxRows rows; overflow is reported through OnReceiveLoss with
    // NotifyFlags.
    rows.SetOverflowCallback(&OnReceiveLoss, &NotifyFlags);
    // One channel, so two columns: the time and channel 1.
    SetChannelQty(1);
    resize(StartWidth, StartHeight);
    nameLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    fileLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    nameLabel->setGeometry(28, 0, StartWidth - 3, LabelHeight);
    fileLabel->setGeometry(3, LabelHeight, StartWidth - 3, LabelHeight);
    fileLabel->ShowFileName(fileName);
    SetFrameWidth(StartFrameWidth);
    SetName(RSUtf8(srecdenom));
    // The heartbeat calls UpdateDisplay, and with it WriteRows, only for elements on the refresh
    // list.
    RefreshFlag = true;
    MakeEditImage();
}

TOVFileRec::~TOVFileRec() {
    // No receive thread may capture a row once the fields start to go.
    Unregister();
}

TOVFileRec* TOVFileRec::ElemCreate() {
    return CreateOnCurrentSheet<TOVFileRec>();
}

void TOVFileRec::DefineRecord() {
    // The constructor copies this static section into Section, so DefineRecord has to run before a
    // recorder is created.
    section = &TFLSet::Create("OVFILEREC", &TOVFileRec::ElemCreate);
    DeclareDisabled();
    DeclareName();
    TFLEInteger::Create("channelQty", &TOVFileRec::GetChannelQty, &TOVFileRec::SetChannelQty);
    DeclareSource();
    for (int n = 2; n <= MaxChannels; ++n)
        channelKeys[n] = &TFLEString::Create("source" + std::to_string(n), &TOVFileRec::GetChannelSource,
                                             &TOVFileRec::SetChannelSource)
                              .SetIndex(n);
    TFLEBool::Create("showDenom", &TOVFileRec::GetShowDenom, &TOVFileRec::SetShowDenom);
    TFLEBool::Create("showSource", &TOVFileRec::GetShowSource, &TOVFileRec::SetShowSource);
    DeclarePosition();
    DeclareSize();
    TFLEString::Create("file", &TOVFileRec::GetFile, &TOVFileRec::SetFile);
    TFLEBool::Create("ordinal", &TOVFileRec::GetOrdinal, &TOVFileRec::SetOrdinal);
    TFLEBool::Create("timestamp", &TOVFileRec::GetTimestamp, &TOVFileRec::SetTimestamp);
    TFLEEnum::Create("timeMode", &TOVFileRec::GetTimeMode, &TOVFileRec::SetTimeMode, TimeModeWords());
    TFLEBool::Create("writeBuffered", &TOVFileRec::GetWriteBuffered, &TOVFileRec::SetWriteBuffered);
    TFLEBool::Create("csvfile", &TOVFileRec::GetCsvFile, &TOVFileRec::SetCsvFile);
    TFLEBool::Create("hideInRun", &TOVElement::HideInRun);
}

void TOVFileRec::SetValue(double x) {
    TOVElement::SetValue(x);
    // Base first, so the row sees this value as channel 1.
    CaptureRow();
}

void TOVFileRec::SetValue(const std::string& s) {
    TOVElement::SetValue(s);
    CaptureRow();
}

// Nothing is captured until CompileFinished has marked the recorder compiled. Other channels give
// their latest stored values, which may come from earlier deliveries.
void TOVFileRec::CaptureRow() {
    if (!Compiled) return;
    rows.BeginRow();
    // Timed under the buffer's lock: a row kept past a start's clear is timed from that start.
    const double time =
        timestamp ? TimeStampValue(TTimeMode(timeMode), startTick.load(std::memory_order_acquire)) : 0;
    rows.SetCellValue(time, 0);
    for (int n = 1; n <= channelQty; ++n) {
        const TOVElement& channel = Channel(n);
        // An empty source leaves its cell empty.
        if (channel.Warning) continue;
        if (channel.ValueIsNumber())
            rows.SetCellValue(channel.Value(), n);
        else
            rows.SetCellText(channel.GetStringValue(), n);
    }
    rows.EndRow();
}

void TOVFileRec::UpdateDisplay() {
    // Clears the changed flag first, then writes on the main thread.
    TOVElement::UpdateDisplay();
    WriteRows();
}

void TOVFileRec::WriteRows() {
    // With the file closed, each buffered row is read and discarded.
    if (!file.IsOpen()) {
        // Values that came while nothing records (typed-in frames) are dropped, not kept until
        // the buffer overflows.
        if (rows.BeginRead())
            while (rows.NextRow()) {
            }
        return;
    }
    if (!writeBuffered) {
        // Unbuffered mode closes and reopens for append on each heartbeat, and stops at the first
        // write or open failure.
        file.Close();
        if (!CheckWrite() || OpenFile(false) != TRecordOpen::Opened) return;
    }
    if (!rows.BeginRead()) return;
    const std::string separator = csvFile ? ";" : " ";
    // With ordinal on, no timestamp, CSV, and two text cells a and b, the seventh row becomes
    // "7;a;b".
    while (rows.NextRow()) {
        ++runningNumber;
        std::string line;
        if (ordinal) line += std::to_string(runningNumber) + separator;
        if (timestamp) line += TimeStampText(TTimeMode(timeMode), rows.CellValue(0)) + separator;
        for (int n = 1; n < rows.Columns(); ++n) {
            if (n > 1) line += separator;
            line += rows.CellIsValue(n) ? FloatToStrUser(rows.CellValue(n)) : OneLine(rows.CellText(n));
        }
        file.WriteLine(line);
    }
    if (!writeBuffered) file.Flush();
    CheckWrite();
}

void TOVFileRec::ResetValue() {
    // Only clears started, so the next start asks again, rewrites, and restarts numbering and
    // time; the base reset is not called.
    started = false;
}

std::string TOVFileRec::FileToRecord() const {
    return fileName.empty() ? TFileLoad::ProjectPath + DefaultFile : TFileHandling::InProjectFolder(fileName);
}

void TOVFileRec::AskBeforeStreamStart() {
    refusedFile.clear();
    // Appending needs no consent.
    if (started) return;
    const std::string path = FileToRecord();
    // A refusal is remembered by path; StreamStart acts on it only if the path is still the same.
    if (!ConsentBeforeRewrite(path)) refusedFile = path;
}

void TOVFileRec::StreamStart() {
    const std::string refused = std::exchange(refusedFile, std::string());
    // The start is set before the rows taken so far are dropped: every row kept is timed from it.
    startTick.store(Now() - (started ? elapsed : 0), std::memory_order_release);
    rows.Clear();
    ClearFault();
    fullFileName = FileToRecord();
    // Another recorder with this file open makes this one refuse; identity is compared, not the
    // path text.
    const std::string wanted = RecordFileIdentity(fullFileName);
    for (TOVElement* e : SheetHooks().Elements()) {
        const auto* other = dynamic_cast<const TOVFileRec*>(e);
        if (other && other != this && other->FileOpen() && other->identity == wanted) {
            ShowFault(TLangText(srecdoppelt) + ": " + fullFileName);
            return;
        }
    }
    if (started) {
        OpenFile(false);
    } else {
        if (refused == fullFileName) {
            ShowRefused();
            return;
        }
        // Only a refusal returns here; for other failures, the IsOpen check below stops the start.
        if (OpenFile(true) == TRecordOpen::Refused) return;
        started = true;
        runningNumber = 0;
        elapsed = 0;
        if (csvFile) file.WriteLine("sep=;");
    }
    if (!file.IsOpen()) return;
    // Set only when the file is open, since other recorders compare against it.
    identity = RecordFileIdentity(fullFileName);
    const QDateTime now = QDateTime::currentDateTime();
    file.WriteLine("--- " + FormatShortDate(now) + " " + FormatLongTime(now) + " ---");
    CheckWrite();
}

void TOVFileRec::StreamStop() {
    // Rows still buffered are written before the file closes.
    WriteRows();
    elapsed = Now() - startTick.load(std::memory_order_acquire);
    file.Close();
    CheckWrite();
    // Cleared so that another recorder may now open the file.
    identity.clear();
}

TRecordOpen TOVFileRec::OpenFile(bool rewrite) {
    TLangText error;
    TRecordOpen opened = OpenRecordFile(file, fullFileName, rewrite, error);
    // A plain failure is retried once; the error text comes from the last attempt.
    if (opened == TRecordOpen::Failed) opened = OpenRecordFile(file, fullFileName, rewrite, error);
    if (opened == TRecordOpen::Opened) return opened;
    identity.clear();
    if (opened == TRecordOpen::Refused)
        ShowRefused();
    else
        ShowFault(TLangText(srecoeffnen) + " (" + error + "): " + fullFileName);
    return opened;
}

bool TOVFileRec::CheckWrite() {
    // Any write error stored by the file is taken here, so each one is reported once.
    const TLangText error = file.TakeWriteError();
    if (error.IsEmpty()) return true;
    identity.clear();
    ShowFault(TLangText(srecschreiben) + " (" + error + "): " + fullFileName);
    return false;
}

void TOVFileRec::ShowRefused() {
    ShowFault(TLangText(srecabgelehnt) + ": " + fullFileName);
}

void TOVFileRec::ShowFault(const TLangText& reason) {
    fault = reason;
    SetFramePen(ErrorFrameColor);
    ShowFaultText();
}

void TOVFileRec::ShowFaultText() {
    // Shows the fault in place of the file name, with the same text as the tooltip.
    fileLabel->SetCaption(fault.Utf8());
    fileLabel->SetAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ShowLangToolTip(*this, fault);
    // Browsers show the red frame and the text as the window does.
    NotifyWebVisu(this);
}

void TOVFileRec::LanguageUpdate() {
    // The fault is kept as a TLangText, so it is shown again in the new language.
    if (!fault.IsEmpty()) ShowFaultText();
}

void TOVFileRec::ClearFault() {
    // Nothing to restore without a fault; otherwise the frame returns to the user's colour and the
    // label to the file name.
    if (fault.IsEmpty()) return;
    fault = {};
    SetFramePen(GetFrameColor());
    fileLabel->ShowFileName(fileName);
    ShowLangToolTip(*this, fault);
    NotifyWebVisu(this);
}

void TOVFileRec::UpdateTitle() {
    const bool name = showDenom && !GetName().empty();
    const bool source = showSource && !GetSource().empty();
    std::string title;
    if (name) title = GetName();
    // Name "Rec" with source "A1" gives "Rec=A1"; the source alone gives "=A1".
    if (source) title += "=" + GetSource();
    nameLabel->SetCaption(title);
}

void TOVFileRec::SourceChanged() {
    UpdateTitle();
}

void TOVFileRec::PanelResize() {
    // Both labels take the width less 3, never below 0.
    const int w = std::max(width() - 3, 0);
    nameLabel->resize(w, LabelHeight);
    fileLabel->resize(w, LabelHeight);
    if (fault.IsEmpty()) fileLabel->ShowFileName(fileName);
}

void TOVFileRec::Duplicate() {
    TOVFileRec* copy = ElemCreate();
    if (!copy) return;
    // Copies every persisted key through the section, then moves the copy to the origin.
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVFileRec::ShowCompileState() {
    bool allEmpty = true;
    // All channels in use having warnings means every source is empty, and the frame shows grey.
    for (int n = 1; n <= channelQty; ++n)
        allEmpty = allEmpty && Channel(n).Warning;
    if (Disabled || allEmpty)
        SetFramePen(InactiveFrameColor);
    else
        SetFramePen(Compiled && fault.IsEmpty() ? CompiledFrameColor : ErrorFrameColor);
}

void TOVFileRec::HideCompileState() {
    // A recording that failed stays red until the next start.
    if (fault.IsEmpty()) TOVElement::HideCompileState();
}

void TOVFileRec::CompileFinished() {
    // Channel 1's own result combined with channels 2 to channelQty, each of which must be
    // compiled or empty. A failed third channel of three leaves the recorder uncompiled, so
    // CaptureRow takes nothing.
    bool all = Compiled;
    for (int n = 2; n <= channelQty; ++n)
        all = all && (Channel(n).Compiled || Channel(n).Warning);
    Compiled = all;
}

std::int32_t TOVFileRec::GetChannelQty() const {
    // Only the sources of the channels in use are saved.
    for (int n = 2; n <= MaxChannels; ++n)
        if (channelKeys[n]) channelKeys[n]->Write = n <= channelQty;
    return channelQty;
}

void TOVFileRec::SetChannelQty(std::int32_t n) {
    // Clamped: 0 gives 1.
    channelQty = std::clamp(n, 1, MaxChannels);
    GetChannelQty();
    for (int c = 2; c <= MaxChannels; ++c)
        Channel(c).RegisterDependencies = c <= channelQty;
    // One column per channel plus the time column.
    rows.SetColumns(channelQty + 1);
    ElementChanged(this);
}

std::string TOVFileRec::GetChannelSource() const {
    const int n = TFileLoad::CurrentItemIndex;
    // An index outside 2 to MaxChannels reads as empty, and SetChannelSource ignores it.
    if (n < 2 || n > MaxChannels) return {};
    return Channel(n).GetSource();
}

void TOVFileRec::SetChannelSource(const std::string& s) {
    const int n = TFileLoad::CurrentItemIndex;
    if (n < 2 || n > MaxChannels) return;
    Channel(n).SetSource(s);
    ElementChanged(this);
}

void TOVFileRec::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVFileRec::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVFileRec::SetFile(const std::string& name) {
    fileName = name;
    if (fault.IsEmpty()) fileLabel->ShowFileName(fileName);
    ElementChanged(this);
}

void TOVFileRec::SetOrdinal(bool on) {
    ordinal = on;
    ElementChanged(this);
}

void TOVFileRec::SetTimestamp(bool on) {
    timestamp = on;
    ElementChanged(this);
}

void TOVFileRec::SetTimeMode(std::int32_t mode) {
    // A mode outside tmRelative to tmTime is ignored.
    if (mode < tmRelative || mode > tmTime) return;
    timeMode = mode;
    ElementChanged(this);
}

void TOVFileRec::SetWriteBuffered(bool on) {
    writeBuffered = on;
    ElementChanged(this);
}

void TOVFileRec::SetCsvFile(bool on) {
    csvFile = on;
    ElementChanged(this);
}

TOVElement& TOVFileRec::Channel(int n) const {
    // Clamps the index: 0 gives channel 1, the recorder itself.
    return *channels[std::size_t(std::clamp(n, 1, MaxChannels))];
}

void TOVFileRec::paintEvent(QPaintEvent* event) {
    TOVElement::paintEvent(event);
    QPainter p(this);
    // The icon is drawn over the base fill and frame.
    p.drawImage(PictureRect, FileRecPicture());
}

void TOVFileRec::resizeEvent(QResizeEvent*) {
    PanelResize();
}
