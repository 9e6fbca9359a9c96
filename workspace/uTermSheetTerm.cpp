/*
 * Implements the terminal object that links the receive threads to the terminal view. Writers
 * append to three buffers and set hasData; Flush, on the main thread, drains raw bytes into the
 * character display and frames into the two lists. The busy flag, set during Clear, makes writers
 * drop raw data and makes flushes skip, while a 100 ms pause lets writes in progress end before
 * the view and buffers are emptied. SetActive, FillPortChoice and PortChoiceChanged decide which
 * port is monitored, each passing through no port first.
 */
#include "channels/uNotifyFlags.h"
#include "channels/uTerminal.h"
#include "interfaces/uOVPorts.h"
#include "workspace/uShape.h"
#include "workspace/uTermBox.h"
#include "workspace/uTermSheet.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QStyle>
#include <algorithm>
#include <chrono>
#include <thread>

TTerm* Term = nullptr;

namespace {

constexpr std::uint8_t Escape = 0xFF;
constexpr TColor IndicatorOff = 0xB4B4B4;
// Lets a receive thread finish what it was writing before the view or the monitored port changes.
constexpr auto WriterPause = std::chrono::milliseconds(100);

// Frames are shown as UTF-8 text.
QString FrameText(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

TTerm::TTerm(TTerminalSheet& sheet, QCheckBox* checkBox, TShape* statusFrame, QComboBox* portChoice)
    : sheet(sheet), checkBox(checkBox), statusFrame(statusFrame), portChoice(portChoice) {
    // Overflow of either receive buffer raises the receive-loss notice; overflow of the sent
    // buffer raises the send-loss notice.
    rawBytes.SetOverflowCallback(OnReceiveLoss, &NotifyFlags);
    receivedFrames.SetOverflowCallback(OnReceiveLoss, &NotifyFlags);
    sentFrames.SetOverflowCallback(OnSendLoss, &NotifyFlags);
    sentFrames.SetMaxCount(SentMaximum);
    // The global pointer and the hooks are set last, once the buffers are configured.
    Term = this;
    InstallTermViewHooks(this);
    InstallPortMonitorHooks(this);
}

TTerm::~TTerm() {
    InstallPortMonitorHooks(nullptr);
    InstallTermViewHooks(nullptr);
    // Cleared only while it still points here, so a newer terminal object stays registered.
    if (Term == this) Term = nullptr;
}

void TTerm::AddRawBytes(std::string_view bytes) {
    if (busy) return;
    for (const char c : bytes) {
        const auto value = static_cast<std::uint8_t>(c);
        rawBytes.Add(value);
        // Doubling lets the reader tell a data $FF from a marker: the bytes 41 FF 42 are stored as
        // 41 FF FF 42.
        if (value == Escape) rawBytes.Add(Escape);
    }
    // An empty call leaves hasData alone, so it triggers no flush.
    if (!bytes.empty()) hasData = true;
}

void TTerm::AddBlockEnd() {
    if (busy) return;
    rawBytes.Add(Escape);
    rawBytes.Add(BlockEndMarker);
    hasData = true;
}

void TTerm::AddStreamEnd() {
    if (busy) return;
    rawBytes.Add(Escape);
    rawBytes.Add(StreamEndMarker);
    hasData = true;
}

void TTerm::AddReceivedCommand(std::string_view text, bool taken) {
    // Frames are stored even while clearing; the flush skips them while busy.
    receivedFrames.Add(text, taken);
    hasData = true;
}

void TTerm::AddSentCommand(std::string_view text) {
    sentFrames.Add(text);
    hasData = true;
}

void TTerm::Flush() {
    if (!hasData || busy) return;
    // Cleared before reading, so data written during this flush sets it again and the next flush
    // picks that data up.
    hasData = false;
    FlushRawBytes();
    FlushReceived();
    FlushSent();
}

void TTerm::ShowByte(std::uint8_t value) {
    // Bytes that have a control picture are shown as that picture; all other bytes are shown as
    // characters.
    if (const char16_t picture = ControlPicture(value))
        sheet.TermBox->AddControlChar(value, picture);
    else
        sheet.TermBox->AddChar(value);
}

void TTerm::FlushRawBytes() {
    // When there is nothing to read, any pending escape waits for the next flush.
    if (!rawBytes.BeginRead()) return;
    do {
        std::uint8_t value = 0;
        while (rawBytes.Get(value)) {
            // The byte after $FF is either a marker or, for a doubled $FF, the $FF itself, which
            // is shown as a plain character.
            if (pendingEscape) {
                pendingEscape = false;
                if (value == BlockEndMarker)
                    sheet.TermBox->AddBlockMarker();
                else if (value == StreamEndMarker)
                    sheet.TermBox->AddStreamMarker();
                else
                    sheet.TermBox->AddChar(value);
            } else if (value == Escape) {
                pendingEscape = true;
            } else {
                ShowByte(value);
            }
        }
        // A pair split between the banks is completed from the next bank, now or at the next flush.
    } while (pendingEscape && rawBytes.BeginRead());
}

void TTerm::FlushReceived() {
    std::vector<TCommandRow> rows;
    std::string text;
    bool taken = false;
    if (receivedFrames.BeginRead())
        while (receivedFrames.Get(text, taken)) {
            // Empty frames, and frames read while clearing, are not counted.
            if (text.empty() || busy) continue;
            ++receivedCount;
            // Example: the seventh frame, taken by an instrument, becomes "7 | frame" with the
            // mark x.
            rows.push_back({QString::number(receivedCount) + " | " + FrameText(text), taken ? "x" : ""});
        }
    // An empty list of rows leaves the table untouched.
    sheet.CommandRecvList->AddRows(rows);
}

void TTerm::FlushSent() {
    std::vector<TCommandRow> rows;
    std::string text;
    if (sentFrames.BeginRead())
        while (sentFrames.Get(text)) {
            if (text.empty() || busy) continue;
            ++sentCount;
            rows.push_back({QString::number(sentCount) + " | " + FrameText(text), {}});
        }
    sheet.CommandSendList->AddRows(rows);
}

void TTerm::ClearView() {
    sheet.TermBox->Clear();
    sheet.CommandRecvList->ClearRows();
    sheet.CommandSendList->ClearRows();
    receivedCount = 0;
    sentCount = 0;
    rawBytes.Clear();
    receivedFrames.Clear();
    sentFrames.Clear();
    // A half pair from before the clear must not pair with the first new byte.
    pendingEscape = false;
}

void TTerm::Clear() {
    // Set first, so writers drop raw data and flushes stop while the pause runs.
    busy = true;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(WriterPause);
    ClearView();
    busy = false;
}

void TTerm::SetActive() {
    active = checkBox->isChecked();
    UpdateIndicator();
    // Monitoring stops before the new choice applies; the entry at index i is monitored as port
    // i+1.
    TOVPort::SetMonitoredPort(0);
    // The deadline is taken before PrepareCells, so preparing the cells counts toward the pause.
    const auto resume = std::chrono::steady_clock::now() + WriterPause;
    // The pause also serves to make the cell pictures before traffic arrives.
    if (active) sheet.TermBox->PrepareCells();
    std::this_thread::sleep_until(resume);
    if (active) TOVPort::SetMonitoredPort(portIndex + 1);
}

void TTerm::UpdateIndicator() {
    const bool connected = Terminal && Terminal->Connected();
    statusFrame->SetPen(!active ? IndicatorOff : connected ? clLime : clYellow);
}

void TTerm::FillPortChoice() {
    // Hidden while it is refilled and shown again once sized.
    portChoice->hide();
    portChoice->clear();
    // The port list changes only on this thread.
    for (int i = 0; i < PortList.Count(); ++i)
        portChoice->addItem(QString::number(i + 1) + ": " +
                            QString::fromStdString(PortList[i]->GetDescription()));
    // An index past the end of a shorter list falls back to the first port.
    if (portIndex >= portChoice->count()) portIndex = 0;
    portChoice->setCurrentIndex(portIndex);
    // The list opens as wide as its longest entry, beyond the box if need be.
    QAbstractItemView* list = portChoice->view();
    int widest = 0;
    for (int i = 0; i < portChoice->count(); ++i)
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(portChoice->itemText(i)));
    const int margins = 2 * list->frameWidth() + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                        2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
    list->setMinimumWidth(widest + margins);
    // The tooltip shows the whole entry when the box cuts it off.
    portChoice->setToolTip(portChoice->currentText());
    portChoice->show();
    // Monitoring is applied anew for the index, which may have changed.
    SetActive();
}

void TTerm::PortChoiceChanged() {
    // currentIndex is -1 for an empty box; that case maps to the first port.
    portIndex = std::max(0, portChoice->currentIndex());
    portChoice->setToolTip(portChoice->currentText());
    SetActive();
    // Clear comes after SetActive, so frames from the old port written during its pause are
    // emptied as well.
    Clear();
}
