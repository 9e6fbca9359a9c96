/*
 * Builds the terminal view: a character display on the left and, along the right edge, a header
 * strip and a table each for received and sent frames. TCommandList keeps its own copy of the last
 * MaxRows lines and rewrites its table from that copy. TTerm fills both lists and the display
 * through the sheet's public widget pointers, so the constructor creates every widget before the
 * terminal object. resizeEvent places all children from the sheet's size. Create builds the sheet
 * in the main window, registers it as the terminal view and wires the page's check box, clear
 * button and port choice to the terminal object.
 */
#include "workspace/uTermSheet.h"

#include "platform/uColors.h"
#include "platform/uFormTexts.h"
#include "platform/uResourceStrings.h"
#include "workspace/uMain.h"
#include "workspace/uRibbonButton.h"
#include "workspace/uShape.h"
#include "workspace/uTermBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

const TResourceString sRecvedCommands{"tterminalsheet.labelrecvedcommands.caption", "Empfangene Befehle"};
const TResourceString sProcessed{"tterminalsheet.labelprocessed.caption", "verarbeitet"};
const TResourceString sSentCommands{"tterminalsheet.labelsentcommands.caption", "Gesendete Befehle"};

constexpr TColor SheetColor = 0xE9DCD1;
constexpr TColor HeaderFill = 0xF4F4F4;
constexpr TColor HeaderOutline = 0xADADAD;
constexpr TColor GridLineColor = 0xD8D8D8;
constexpr int Margin = 16;
constexpr int ListTop = 40;
constexpr int HeaderHeight = 30;
constexpr int RecvListWidth = 326;
constexpr int SendListWidth = 272;
// Between the character display and the received list, and between the two lists.
constexpr int Gap = 10;

// Draws the horizontal grid line under every cell; the lists show no vertical ones.
class TRowLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints the cell normally, then a 1-pixel line along its bottom row, so every row ends in a
    // separator even though the grid is turned off.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        painter->fillRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1,
                          ToQColor(GridLineColor));
    }
};

QLabel* HeaderLabel(QWidget* parent, const char* name, const TResourceString& text, Qt::Alignment align) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    BindCaption(label, text);
    // Plain text, so a translated caption is never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

} // namespace

TCommandList::TCommandList(QWidget* parent, std::initializer_list<int> columnWidths) : QTableWidget(parent) {
    setColumnCount(int(columnWidths.size()));
    int column = 0;
    for (int width : columnWidths)
        setColumnWidth(column++, width);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    // Rows are the font height plus 4 pixels, whatever the style's default would be.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    // With the scroll bar always shown, the width left for the columns stays the same whether or
    // not the rows overflow.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setShowGrid(false);
    setItemDelegate(new TRowLineDelegate(this));
}

// Merges the new lines into the capped copy, then rewrites the table from it, touching only cells
// whose text changed. Example: 50 lines shown and 3 arriving leave 51, the two oldest dropped, and
// every row shifts up by two. Column 0 takes Text and every further column takes Mark, so a
// one-column list never shows the mark.
void TCommandList::AddRows(const std::vector<TCommandRow>& rows) {
    if (rows.empty()) return;
    for (const TCommandRow& row : rows) {
        shown.push_back(row);
        if (int(shown.size()) > MaxRows) shown.pop_front();
    }
    // Updates stay off while the rows are rewritten, so the table repaints once.
    setUpdatesEnabled(false);
    setRowCount(int(shown.size()));
    for (int r = 0; r < int(shown.size()); ++r) {
        const TCommandRow& row = shown[std::size_t(r)];
        for (int c = 0; c < columnCount(); ++c) {
            const QString& text = c == 0 ? row.Text : row.Mark;
            QTableWidgetItem* cell = item(r, c);
            if (!cell)
                setItem(r, c, new QTableWidgetItem(text));
            else if (cell->text() != text)
                cell->setText(text);
        }
    }
    setUpdatesEnabled(true);
    // Keeps the newest line in view.
    scrollToBottom();
}

void TCommandList::ClearRows() {
    // Both the copy and the table are emptied, or the next AddRows would bring the old lines back.
    shown.clear();
    setRowCount(0);
}

TTerminalSheet::TTerminalSheet(QWidget* parent, QCheckBox* checkBox, TShape* statusFrame,
                               QComboBox* portChoice)
    : QWidget(parent) {
    setObjectName("TerminalSheet");
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQColor(SheetColor));
    setPalette(palette);
    // Without auto-fill, the palette's window colour would not be painted.
    setAutoFillBackground(true);

    TermBox = new TTermBox(this);
    TermBox->setObjectName("TermBox");
    // Placeholder geometry; resizeEvent sets the real one.
    TermBox->setGeometry(Margin, Margin, 265, 278);

    Shape1 = new TShape(this, HeaderFill, HeaderOutline);
    LabelRecvedCommands = HeaderLabel(Shape1, "LabelRecvedCommands", sRecvedCommands, Qt::AlignLeft);
    LabelProcessed = HeaderLabel(Shape1, "LabelProcessed", sProcessed, Qt::AlignRight);
    CommandRecvList = new TCommandList(this, {276, 24});
    CommandRecvList->setObjectName("CommandRecvList");

    Shape2 = new TShape(this, HeaderFill, HeaderOutline);
    LabelSentCommands = HeaderLabel(Shape2, "LabelSentCommands", sSentCommands, Qt::AlignLeft);
    CommandSendList = new TCommandList(this, {272});
    CommandSendList->setObjectName("CommandSendList");

    // Created last: its constructor installs the terminal hooks, and a flush that reaches it uses
    // the widgets created above.
    term = std::make_unique<TTerm>(*this, checkBox, statusFrame, portChoice);
}

// Defined here, where TTerm is complete, as unique_ptr requires; the terminal object and its hooks
// are destroyed before the base class deletes the child widgets.
TTerminalSheet::~TTerminalSheet() = default;

void TTerminalSheet::resizeEvent(QResizeEvent*) {
    const int w = width();
    const int h = height();
    // Example: a height of 400 gives lists 344 high starting at y 40; a sheet lower than 56 gives
    // 0.
    const int listHeight = std::max(0, h - ListTop - Margin);
    const int sendLeft = w - Margin - SendListWidth;
    // Example: a width of 900 puts the sent list at x 612 and the received list at x 276.
    const int recvLeft = sendLeft - Gap - RecvListWidth;
    Shape1->setGeometry(recvLeft, Margin, RecvListWidth, HeaderHeight);
    Shape2->setGeometry(sendLeft, Margin, SendListWidth, HeaderHeight);
    // The lists cover the headers' lower edge; the labels stay in the part above it.
    const int labelHeight = ListTop - Margin;
    LabelRecvedCommands->setGeometry(6, 0, RecvListWidth - 12, labelHeight);
    // Same rectangle as the label above but right-aligned, so both captions share one strip.
    LabelProcessed->setGeometry(6, 0, RecvListWidth - 12, labelHeight);
    LabelSentCommands->setGeometry(6, 0, SendListWidth - 12, labelHeight);
    CommandRecvList->setGeometry(recvLeft, ListTop, RecvListWidth, listHeight);
    CommandSendList->setGeometry(sendLeft, ListTop, SendListWidth, listHeight);
    // Subtracting 52 makes the display end Gap before the received list: at width 900 it spans x
    // 16 to 266, and the list starts at 276.
    TermBox->setGeometry(Margin, Margin,
                         std::max(0, w - CommandRecvList->width() - CommandSendList->width() - 52),
                         std::max(0, h - 2 * Margin));
}

TTerminalSheet* TTerminalSheet::Create(TMainForm& form) {
    // The sheet lives in the client panel, together with its terminal object.
    auto* sheet = new TTerminalSheet(form.Panel1, form.CheckBox1, form.StatusFrame, form.ComboPortChoice);
    form.SetView(TView::Terminal, sheet);
    TTerm& term = sheet->Term();
    // ClearView empties everything at once, without the writer pause that Clear takes.
    term.ClearView();

    // The lambdas hold the terminal by reference; it lives as long as the sheet, and using the
    // sheet as the context drops the connections along with it.
    QObject::connect(form.CheckBox1, &QCheckBox::toggled, sheet, [&term] {
        // Pending events run before SetActive blocks the thread for its pause.
        QCoreApplication::processEvents();
        term.SetActive();
    });
    QObject::connect(form.ButtonClear, &TRibbonButton::OnClick, sheet, [&term] { term.Clear(); });
    // Only the user's choice counts; filling the list does not.
    QObject::connect(form.ComboPortChoice, &QComboBox::activated, sheet,
                     [&term] { term.PortChoiceChanged(); });
    // The page's controls are enabled only once everything they reach exists.
    for (QWidget* control : std::initializer_list<QWidget*>{form.CheckBox1, form.ButtonClear,
                                                            form.ComboPortChoice, form.StatusFrame})
        control->setEnabled(true);
    return sheet;
}
