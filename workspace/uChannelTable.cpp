/*
 * Builds the channel table: TChannelTable owns a scrolling content widget that holds a title row
 * and one TChannelSet row per channel that compiled elements read or send on. Show compiles,
 * rebuilds the rows from every sheet, sorts them by channel and stacks them below the title. Each
 * row edits the comment kept in Terminal->Kanal[channel].Comment. A click marks the row as the
 * table's single selected row and passes the channel's instruments to SelectInstruments. Rows read
 * the global ChannelTable and the table's selected pointer, and a row clears that pointer when it
 * is destroyed.
 */
#include "workspace/uChannelTable.h"

#include "channels/uTerminal.h"
#include "expression/uCompileDriver.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uResourceStrings.h"
#include "workspace/uSheet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>

// Set by the TChannelTable constructor and cleared by that table's destructor.
TChannelTable* ChannelTable = nullptr;

namespace uchanneltable {
const TResourceString schtusedchannels{"uchanneltable.schtusedchannels", "Verwendete Kanäle"};
const TResourceString schtcomment{"uchanneltable.schtcomment", "Kommentar"};
const TResourceString schtinputoutput{"uchanneltable.schtinputoutput", "ein/aus"};
const TResourceString schtinput{"uchanneltable.schtinput", "ein"};
const TResourceString schtoutput{"uchanneltable.schtoutput", "aus"};
} // namespace uchanneltable

namespace {

using namespace uchanneltable;

constexpr TColor LineColor = 0xC0C0C0;
// The title row is RowHeight 25 high, so data rows start one pixel below it, the same one-pixel
// gap that Show leaves between rows.
constexpr int FirstRowTop = 26;

void SetStyle(QWidget* w, bool bold, bool italic) {
    QFont font = w->font();
    font.setBold(bold);
    font.setItalic(italic);
    w->setFont(font);
}

// The element that stands in the sheet for el: its host when it is hidden in one.
TOVElement* Holder(TOVElement* element) {
    // Climbs the parent widgets while the element is Attached and its parent is a TOVElement. If A
    // is attached inside B and B is not attached, the result is B.
    if (!element->Attached) return element;
    auto* host = dynamic_cast<TOVElement*>(element->parentWidget());
    return host ? Holder(host) : element;
}

// The comment as the channel keeps it, or false when the text is refused.
bool CleanComment(QString& text) {
    // A refused text leaves the stored comment unchanged. Line breaks become blanks before the
    // length is counted, so "ab\ncd" is kept as "ab cd", five characters; a 30-character text is
    // cut to its first 26.
    if (text.contains('"')) return false;
    text.replace('\r', ' ').replace('\n', ' ');
    // Characters, not UTF-16 units: a character beyond the basic plane stays whole.
    std::u32string chars = text.toStdU32String();
    if (chars.size() > std::size_t(TChannelSet::MaxCommentLength)) {
        chars.resize(std::size_t(TChannelSet::MaxCommentLength));
        text = QString::fromStdU32String(chars);
    }
    return true;
}

} // namespace

TChTitel::TChTitel(QWidget* parent) : QWidget(parent) {
    setObjectName("ChTitel");
    // The title occupies the slot above the first row.
    setGeometry(0, 0, TChannelSet::RowWidth, TChannelSet::RowHeight);
    SetWindowColor(this, TChannelTable::RowColor);
    LblTitel = new QLabel(this);
    LblTitel->setGeometry(10, 2, 150, 20);
    SetStyle(LblTitel, true, false);
    LblKommentar = new QLabel(this);
    LblKommentar->setGeometry(295, 2, 380, 20);
    SetStyle(LblKommentar, false, true);
    LangUpdate();
}

void TChTitel::LangUpdate() {
    LblTitel->setText(RS(schtusedchannels));
    LblKommentar->setText(RS(schtcomment));
}

TChannelSet::TChannelSet(QWidget* parent, int channel)
    : QWidget(parent), Channel(channel), color(TChannelTable::RowColor) {
    resize(RowWidth, RowHeight);
    ChannelLabel = new QLabel("#" + QString::number(channel), this);
    ChannelLabel->setGeometry(10, 2, 150, 20);
    MarkLabel = new QLabel(this);
    MarkLabel->setGeometry(60, 2, 80, 20);
    MarkLabel->setAlignment(Qt::AlignCenter);
    CommentEdit = new QLineEdit(this);
    // The edit starts at x 160 and is RowWidth 400 minus 190, that is 210 pixels, wide.
    CommentEdit->setGeometry(160, 2, width() - 190, 20);
    CommentEdit->setFrame(false);
    SetStyle(CommentEdit, false, true);
    QPalette palette = CommentEdit->palette();
    palette.setColor(QPalette::Base, ToQColor(TChannelTable::RowColor));
    CommentEdit->setPalette(palette);
    // Channel 0 carries console text; the project keeps no comment for it.
    CommentEdit->setReadOnly(!TakesComment());
    // With no Terminal the edit starts empty.
    if (Terminal && TakesComment())
        CommentEdit->setText(QString::fromStdString(Terminal->Kanal[channel].Comment));
    // The filter lets the row see clicks that land in the edit.
    CommentEdit->installEventFilter(this);
    // editingFinished comes on Return or when the edit loses the focus.
    connect(CommentEdit, &QLineEdit::editingFinished, this, &TChannelSet::CommentDone);
}

TChannelSet::~TChannelSet() {
    // The edit loses the focus while the row is taken apart, which would finish its editing.
    CommentEdit->removeEventFilter(this);
    CommentEdit->disconnect(this);
    // The table would otherwise keep a pointer to a deleted row.
    if (ChannelTable && ChannelTable->selected == this) ChannelTable->selected = nullptr;
}

void TChannelSet::AddDirection(bool input) {
    (input ? Input : Output) = true;
    ShowDirection();
}

void TChannelSet::ShowDirection() {
    // Input and Output give the combined mark, Input alone gives the input mark, and any other
    // case gives the output mark.
    MarkLabel->setText(RS(Input && Output ? schtinputoutput : Input ? schtinput : schtoutput));
}

void TChannelSet::SetColor(TColor value) {
    color = value;
    update();
}

std::vector<TOVElement*> TChannelSet::Instruments() const {
    std::vector<TOVElement*> found;
    if (!Terminal) return found;
    TPtrList<TOVElement> both;
    // The find keeps each holder once, in the order first seen, so two hidden elements inside one
    // instrument give that instrument only once.
    both.Merge(Terminal->Kanal[Channel].Receivers, Terminal->Kanal[Channel].Senders);
    for (TOVElement* element : both.Items) {
        TOVElement* holder = Holder(element);
        if (std::find(found.begin(), found.end(), holder) == found.end()) found.push_back(holder);
    }
    return found;
}

void TChannelSet::MouseClick() {
    if (!ChannelTable) return;
    // Only one row shows the selected color at a time.
    if (ChannelTable->selected && ChannelTable->selected != this)
        ChannelTable->selected->SetColor(TChannelTable::RowColor);
    ChannelTable->selected = this;
    SetColor(TChannelTable::SelectedColor);
    // Called only when edit mode has installed a handler.
    if (TChannelTable::SelectInstruments) TChannelTable::SelectInstruments(Instruments());
}

void TChannelSet::CommentDone() {
    if (!Terminal || !TakesComment()) return;
    std::string& comment = Terminal->Kanal[Channel].Comment;
    QString text = CommentEdit->text();
    // A refused text leaves the stored comment unchanged; the edit is then reset to it, so typing
    // a"b brings back the previous comment, while a cut text shows its cut form.
    if (CleanComment(text)) comment = text.toStdString();
    const QString kept = QString::fromStdString(comment);
    // setText runs only when the shown text differs from what the channel keeps.
    if (CommentEdit->text() != kept) CommentEdit->setText(kept);
}

void TChannelSet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(color));
    p.setPen(ToQColor(LineColor));
    // Vertical separators at x 50 and 150.
    for (const int x : {50, 150})
        p.drawLine(x, 0, x, height() - 1);
}

void TChannelSet::enterEvent(QEnterEvent*) {
    // A selected row keeps its selected color while the mouse passes over it; with no table, every
    // row shows the hover color.
    if (!ChannelTable || ChannelTable->selected != this) SetColor(TChannelTable::HoverColor);
}

void TChannelSet::leaveEvent(QEvent*) {
    if (!ChannelTable || ChannelTable->selected != this) SetColor(TChannelTable::RowColor);
}

void TChannelSet::mousePressEvent(QMouseEvent* event) {
    // The press is accepted so that the release is delivered to this row.
    event->accept();
}

void TChannelSet::mouseReleaseEvent(QMouseEvent* event) {
    // The click counts only if the button is released inside the row, so dragging out of it
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) MouseClick();
}

bool TChannelSet::eventFilter(QObject* watched, QEvent* event) {
    // A click into the comment marks the row too; the edit still takes it.
    if (watched == CommentEdit && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        MouseClick();
    // Returning false lets the edit still handle the click itself.
    return false;
}

TChannelTable::TChannelTable(QWidget* panel, QScrollArea* scrollBox) : QObject(panel), panel(panel) {
    content = new QWidget;
    content->setObjectName("ChannelRows");
    // With no rows, the content is only as tall as the title row.
    content->resize(TChannelSet::RowWidth, FirstRowTop);
    scrollBox->setWidget(content);
    titel = new TChTitel(content);
    ChannelTable = this;
}

TChannelTable::~TChannelTable() {
    if (ChannelTable == this) ChannelTable = nullptr;
}

void TChannelTable::ClearRows() {
    // An edit in progress is taken before its row goes.
    for (TChannelSet* row : rows)
        if (row->CommentEdit->hasFocus()) row->CommentDone();
    // The selection is dropped before the rows it could point to are deleted.
    selected = nullptr;
    for (TChannelSet* row : rows)
        delete row;
    rows.clear();
}

void TChannelTable::AddRow(int channel, bool input) {
    // Channels outside 0..ChannelCount-1 are ignored.
    if (channel < 0 || channel >= ChannelCount) return;
    auto found =
        std::find_if(rows.begin(), rows.end(), [&](TChannelSet* row) { return row->Channel == channel; });
    // An existing row is reused, so a channel that many elements use still gets one row.
    TChannelSet* row = found != rows.end() ? *found : rows.emplace_back(new TChannelSet(content, channel));
    row->AddDirection(input);
}

void TChannelTable::Show() {
    ClearRows();
    // Compiling first sets the Compiled flags and channel lists that the loops below read.
    CompileAndInit();
    for (TSheet* sheet : SheetList.Items)
        for (TOVElement* element : sheet->Elements().Items)
            if (element->Compiled)
                for (const std::int32_t channel : element->InputChannels.Items)
                    AddRow(channel, true);
    for (TSheet* sheet : SheetList.Items)
        for (TOVElement* element : sheet->Elements().Items)
            if (element->Compiled && element->OutputChannel != 0) AddRow(element->OutputChannel, false);
    // Rows are created in the order they are found, so they are sorted here by channel.
    std::sort(rows.begin(), rows.end(),
              [](TChannelSet* a, TChannelSet* b) { return a->Channel < b->Channel; });
    int top = FirstRowTop;
    for (TChannelSet* row : rows) {
        row->move(0, top);
        row->show();
        // Rows land at y 26, 52, 78 and so on: 25 pixels of row plus one pixel of gap.
        top += row->height() + 1;
    }
    // Three rows leave top at 104; with no rows, the max keeps the title height of 26.
    content->resize(TChannelSet::RowWidth, std::max(top, FirstRowTop));
    panel->show();
    panel->raise();
}

void TChannelTable::Hide() {
    panel->hide();
    // The row's selected color is reset before the pointer is dropped.
    if (selected) selected->SetColor(RowColor);
    selected = nullptr;
}

void TChannelTable::LangUpdate() {
    titel->LangUpdate();
    // Only the direction marks depend on the language; channel numbers and comments do not.
    for (TChannelSet* row : rows)
        row->ShowDirection();
}
