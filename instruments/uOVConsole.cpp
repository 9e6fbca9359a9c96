/*
 * Keeps a widget that lists each value of its source as one line in a read-only text box. SetValue
 * may run on the delivering thread; CaptureRow stores the value and an optional time as a row in a
 * bounded buffer. UpdateDisplay and StreamStop drain the buffer through AppendRows. AppendRows
 * builds each line's prefix, and AddLine inserts the line and trims the box to maxLineQty.
 * startTick is atomic because captures read it while StreamStart and ResetValue write it; elapsed
 * lets a stopped stream resume its relative time. Setters store the property, reapply the look or
 * title where needed, and report the change.
 */
#include "instruments/uOVConsole.h"

#include "channels/uNotifyFlags.h"
#include "channels/uNumConvert.h"
#include "channels/uVirtualTickCount64.h"
#include "instruments/uElementHooks.h"
#include "instruments/uGraphicsHelper.h"
#include "instruments/uPaintedLabel.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>

namespace {

constexpr int StartWidth = 400;
constexpr int StartHeight = 250;
constexpr TColor FrameFill = 0xF0F0F0;
constexpr TColor StartFontColor = 0xECFFFF;

std::uint64_t Now() {
    return VirtualTickCount().GetTickCount64();
}

bool BoxEmpty(const QTextDocument& doc) {
    return doc.isEmpty();
}

int LineCount(const QTextDocument& doc) {
    // A QTextDocument always holds at least one block, so an empty box counts as 0 lines rather
    // than 1.
    return BoxEmpty(doc) ? 0 : doc.blockCount();
}

// A line separator breaks the line inside its block; as a block of its own, LineCount sees it.
QString BoxText(const std::string& text) {
    return QString::fromStdString(text).replace(QChar::LineSeparator, QLatin1Char('\n'));
}

} // namespace

TOVConsole::TOVConsole(QWidget* owner) : TOVElement(owner) {
    ElementType = etConsole;
    InternalName = "OVConsole";
    SourceKind = skNumberOrText;
    Section = section;
    StreamFlag = true;
    font.Name = "Lucida Console";
    font.Size = 10;
    font.Color = StartFontColor;
    // The buffer keeps at most MaxRows undrained rows; an overflow is reported through
    // OnReceiveLoss with NotifyFlags.
    rows.SetMaxCount(MaxRows);
    rows.SetOverflowCallback(&OnReceiveLoss, &NotifyFlags);
    box = new QTextEdit(this);
    box->setReadOnly(true);
    box->setAcceptRichText(false);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The line limit bounds the memory only without an undo history.
    box->document()->setUndoRedoEnabled(false);
    // The user scrolling or selecting in the box changes what it shows.
    const auto notify = [box = box] { NotifyWebVisuOwner(*box); };
    QObject::connect(box->verticalScrollBar(), &QScrollBar::valueChanged, box, notify);
    QObject::connect(box->horizontalScrollBar(), &QScrollBar::valueChanged, box, notify);
    QObject::connect(box, &QTextEdit::selectionChanged, box, notify);
    nameLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    nameLabel->hide();
    SetFrameBrush(FrameFill);
    ApplyBoxLook();
    resize(StartWidth, StartHeight);
    RefreshFlag = true;
    PanelResize();
    MakeEditImage();
}

TOVConsole::~TOVConsole() {
    // No receive thread may capture a value once the fields start to go.
    Unregister();
}

TOVConsole* TOVConsole::ElemCreate() {
    return CreateOnCurrentSheet<TOVConsole>();
}

void TOVConsole::DefineRecord() {
    section = &TFLSet::Create("OVCONSOLE", &TOVConsole::ElemCreate);
    DeclareDisabled();
    DeclareName();
    DeclareSource();
    TFLEBool::Create("showName", &TOVConsole::GetShowName, &TOVConsole::SetShowName);
    TFLEBool::Create("showSource", &TOVConsole::GetShowSource, &TOVConsole::SetShowSource);
    DeclarePosition();
    DeclareSize();
    TFLEInteger::Create("maxLineQty", &TOVConsole::GetMaxLineQty, &TOVConsole::SetMaxLineQty);
    TFLEBool::Create("ordinal", &TOVConsole::GetOrdinal, &TOVConsole::SetOrdinal);
    TFLEBool::Create("timestamp", &TOVConsole::GetTimestamp, &TOVConsole::SetTimestamp);
    TFLEEnum::Create("timeMode", &TOVConsole::GetTimeMode, &TOVConsole::SetTimeMode, TimeModeWords());
    TFLEString::Create("separator", &TOVConsole::GetSeparator, &TOVConsole::SetSeparator);
    TFLEFont::Create("font", &TOVConsole::GetFont, &TOVConsole::SetFont);
    TFLEColor::Create("fTagColor", &TOVConsole::GetTagColor, &TOVConsole::SetTagColor);
    TFLEColor::Create("bckGndColor", &TOVConsole::GetBoxColor, &TOVConsole::SetBoxColor);
    DeclareFrameColor();
    DeclareFrameWidth();
}

void TOVConsole::SetValue(double x) {
    TOVElement::SetValue(x);
    CaptureRow();
}

void TOVConsole::SetValue(const std::string& s) {
    TOVElement::SetValue(s);
    CaptureRow();
}

void TOVConsole::CaptureRow() {
    if (!Compiled) return;
    // The time is taken only when stamps are on, relative to startTick; the acquire load pairs
    // with the release stores in StreamStart and ResetValue.
    const double time =
        timestamp ? TimeStampValue(TTimeMode(timeMode), startTick.load(std::memory_order_acquire)) : 0;
    rows.BeginRow();
    rows.SetCellValue(time, 0);
    // Column 0 holds the time and column 1 the number or text; AppendRows reads the same columns
    // back.
    if (ValueIsNumber())
        rows.SetCellValue(Value(), 1);
    else
        rows.SetCellText(GetStringValue(), 1);
    rows.EndRow();
}

void TOVConsole::UpdateDisplay() {
    TOVElement::UpdateDisplay();
    AppendRows();
}

void TOVConsole::AppendRows() {
    // Nothing is done when the buffer offers nothing to read.
    if (!rows.BeginRead()) return;
    bool any = false;
    while (rows.NextRow()) {
        // The running number counts captured values, not box lines, so a value holding line breaks
        // takes one number.
        ++lineNumber;
        std::string prefix;
        if (ordinal) prefix += std::to_string(lineNumber) + separator;
        if (timestamp) prefix += TimeStampText(TTimeMode(timeMode), rows.CellValue(0)) + separator;
        AddLine(prefix, rows.CellIsValue(1) ? FloatToStrUser(rows.CellValue(1)) : rows.CellText(1));
        any = true;
    }
    if (!any) return;
    // After a batch the box scrolls to the newest line, and the web view is notified once per
    // batch rather than once per line.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    NotifyWebVisu(this);
}

void TOVConsole::AddLine(const std::string& prefix, const std::string& value) {
    QTextDocument& doc = *box->document();
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    // The first line fills the empty block the document already has; each later line opens a new
    // block.
    if (!BoxEmpty(doc)) cursor.insertBlock();
    QTextCharFormat tag;
    tag.setForeground(ToQColor(tagColor));
    QTextCharFormat text;
    text.setForeground(font.TextColor());
    // Plain text: a value never reaches the box as markup.
    if (!prefix.empty()) cursor.insertText(BoxText(prefix), tag);
    cursor.insertText(BoxText(value), text);
    // Trimmed after the insertion: a value holding line breaks shows as several lines, and the
    // limit counts the lines shown.
    DropOldestLines(maxLineQty);
}

void TOVConsole::DropOldestLines(int keep) {
    QTextDocument& doc = *box->document();
    // Example: keep 200 with 203 lines gives a surplus of 3, so the selection runs from the start
    // over 3 blocks, which are removed.
    const int surplus = LineCount(doc) - std::max(keep, 0);
    if (surplus <= 0) return;
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::Start);
    // NextBlock cannot move past the last block, so removing every line selects up to End instead.
    if (surplus >= doc.blockCount())
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    else
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, surplus);
    cursor.removeSelectedText();
}

std::vector<std::string> TOVConsole::Lines() const {
    std::vector<std::string> lines;
    const QTextDocument& doc = *box->document();
    if (BoxEmpty(doc)) return lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        lines.push_back(block.text().toStdString());
    return lines;
}

void TOVConsole::ResetValue() {
    TOVElement::ResetValue();
    SetStringValue({});
    box->clear();
    lineNumber = 0;
    // Numbering and relative time restart here, as on a first stream start.
    startTick.store(Now(), std::memory_order_release);
    elapsed = 0;
    NotifyWebVisu(this);
}

void TOVConsole::StreamStart() {
    // Rows captured before the stream started are discarded.
    rows.Clear();
    if (started) {
        // On a restart, startTick is moved back by the time already run, so relative stamps
        // continue. Example: stopping after 5000 ms and restarting at tick 20000 sets startTick to
        // 15000.
        startTick.store(Now() - elapsed, std::memory_order_release);
        return;
    }
    started = true;
    lineNumber = 0;
    elapsed = 0;
    startTick.store(Now(), std::memory_order_release);
}

void TOVConsole::StreamStop() {
    // Rows still in the buffer are shown before the stop, and the run time is kept for the next
    // start.
    AppendRows();
    elapsed = Now() - startTick.load(std::memory_order_acquire);
}

void TOVConsole::UpdateTitle() {
    std::string title;
    if (showName) title = GetName();
    // With only the source shown, the title begins with "=".
    if (showSource) title += "=" + GetSource();
    nameLabel->SetCaption(title);
    nameLabel->setVisible(showName || showSource);
    PanelResize();
}

void TOVConsole::SourceChanged() {
    UpdateTitle();
}

void TOVConsole::PanelResize() {
    const int f = LayoutFrameWidth();
    const int labelHeight = GetTextHeight(nameLabel->Font());
    // The title band is the label's text height plus 5 px, or nothing when neither the name nor
    // the source is shown.
    const int a = showName || showSource ? labelHeight + 5 : 0;
    box->setGeometry(f, a + f, std::max(width() - 2 * f, 0), std::max(height() - a - 2 * f, 0));
    nameLabel->setGeometry(f + 5, f + 3, std::max(width() - 2 * f - 10, 0), labelHeight);
}

void TOVConsole::Duplicate() {
    TOVConsole* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
}

void TOVConsole::SetShowName(bool on) {
    showName = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVConsole::SetShowSource(bool on) {
    showSource = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVConsole::SetMaxLineQty(std::int32_t n) {
    // The limit is at least 1, and lines above a new, smaller limit are dropped at once.
    maxLineQty = std::max(n, 1);
    DropOldestLines(maxLineQty);
    ElementChanged(this);
}

void TOVConsole::SetOrdinal(bool on) {
    ordinal = on;
    ElementChanged(this);
}

void TOVConsole::SetTimestamp(bool on) {
    timestamp = on;
    ElementChanged(this);
}

void TOVConsole::SetTimeMode(std::int32_t mode) {
    // Modes outside tmRelative..tmTime are ignored and the old mode stays.
    if (mode < tmRelative || mode > tmTime) return;
    timeMode = mode;
    ElementChanged(this);
}

void TOVConsole::SetSeparator(const std::string& s) {
    separator = s;
    ElementChanged(this);
}

void TOVConsole::SetFont(const TFontData& f) {
    font = f;
    ApplyBoxLook();
    ElementChanged(this);
}

void TOVConsole::SetTagColor(TColor c) {
    tagColor = c;
    ElementChanged(this);
}

void TOVConsole::SetBoxColor(TColor c) {
    boxColor = c;
    ApplyBoxLook();
    ElementChanged(this);
}

void TOVConsole::ApplyBoxLook() {
    box->setFont(font.ToQFont());
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, ToQColor(boxColor));
    // The palette's text colour matches the inserted text, so the box and its lines share the font
    // colour.
    palette.setColor(QPalette::Text, font.TextColor());
    box->setPalette(palette);
}

void TOVConsole::resizeEvent(QResizeEvent*) {
    PanelResize();
}
