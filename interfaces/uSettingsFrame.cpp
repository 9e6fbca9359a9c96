/*
 * Builds and drives the settings frame that the interface page's port kinds share. The constructor
 * lays out a port panel with a title and an enable box, and optionally adds a channel filter block
 * and an address list panel. AddEdit, AddCombo, AddCheck and AddUnit let each kind add its own
 * rows. Every change passes through EditedPort, which refuses while connected and reloads what is
 * shown, and otherwise hides the connect indicator before the port is written. LoadPortSettings
 * fills the controls back from the current port.
 */
#include "interfaces/uSettingsFrame.h"

#include "channels/uNumConvert.h"
#include "channels/uTerminal.h"
#include "interfaces/uInterfaceSheet.h"
#include "interfaces/uOVPorts.h"
#include "platform/uFormTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

namespace uinterfacesheet {
// Captions of the filter block and the refresh button, each a translation key with its default
// text.
const TResourceString skanalfilter{"tframeportsettings.label_filter.caption", "Kanalfilter"};
const TResourceString saktiv{"tframeportsettings.checkboxfilter.caption", "aktiv"};
const TResourceString sbereich1{"tframeportsettings.label_range1.caption", "Bereich 1"};
const TResourceString sbereich2{"tframeportsettings.label_range2.caption", "Bereich 2"};
const TResourceString sbis{"tframeportsettings.label_to.caption", "bis"};
const TResourceString saktualisieren{"tframeportsettings.buttonrefresh.caption", "Aktualisieren"};
} // namespace uinterfacesheet

namespace {

// The port panel is 240 wide, with rows from y 40, captions at x 16 and controls at x 96 sized 128
// × 24. The address panel starts at x 264, leaving a 24-pixel gap after the port panel.
constexpr int PanelWidth = 240;
constexpr int FirstRowY = 40;
constexpr int CaptionX = 16;
constexpr int ControlX = 96;
constexpr int ControlWidth = 128;
constexpr int ControlHeight = 24;
constexpr int BoundWidth = 48;
constexpr TColor LineColor = 0xA0A0A0;
constexpr int AddressPanelX = 264;
constexpr int AddressPanelWidth = 232;
constexpr int ListRowHeight = 22;

// Top of a settings row: row 2 lies at 40 + 2 × RowHeight.
int RowY(int row) {
    return FirstRowY + row * TSettingsFrame::RowHeight;
}

void SetBold(QLabel* label) {
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

QLabel* NewLabel(QWidget* parent, const QString& text, int x, int y, int w = ControlWidth,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, ControlHeight);
    label->setAlignment(align);
    return label;
}

// A caption that a language switch sets again.
QLabel* NewLabel(QWidget* parent, const TResourceString& text, int x, int y, int w = ControlWidth,
                 Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
    QLabel* label = NewLabel(parent, QString(), x, y, w, align);
    BindCaption(label, text);
    return label;
}

QCheckBox* NewCheckBox(QWidget* parent, const TResourceString& text) {
    auto* check = new QCheckBox(parent);
    BindCaption(check, text);
    return check;
}

// False when there is no terminal; otherwise whether it reports a connection, which is what blocks
// editing in EditedPort.
bool Connected() {
    return Terminal && Terminal->Connected();
}

} // namespace

// Turns typed text into a filter bound from 1 to 999. It trims the text, drops one leading '#',
// then clamps a parsed number, so '#0' gives 1 and '1500' gives 999.
std::int32_t FilterBound(const QString& text) {
    constexpr std::int32_t Lowest = 1;
    constexpr std::int32_t Highest = 999;
    QString digits = text.trimmed();
    if (digits.startsWith('#')) digits.remove(0, 1);
    bool ok = false;
    const std::int32_t value = TryStrToIntDigits(digits.toStdString(), ok);
    if (ok) return std::clamp(value, Lowest, Highest);
    // Digits beyond the 32-bit range are still a number above 999.
    const bool allDigits = !digits.isEmpty() && std::all_of(digits.begin(), digits.end(),
                                                            [](QChar c) { return c >= '0' && c <= '9'; });
    // Text that is not all digits, including empty text, falls to 1. An over-long digit string
    // such as '99999999999' fails the parse but gives 999.
    return allDigits ? Highest : Lowest;
}

TSettingsPanel::TSettingsPanel(QWidget* parent, int separatorY) : QWidget(parent), separatorY(separatorY) {}

// Fills the panel with the settings colour and draws top and bottom border lines. A positive
// separatorY adds a line across at that height: the frame passes the filter block's top, and the
// address panel passes 0 for none.
void TSettingsPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(SettingsPanelColor));
    p.setPen(ToQColor(LineColor));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    if (separatorY > 0) p.drawLine(0, separatorY, width() - 1, separatorY);
}

// The port panel starts 240 × 270 at the frame's origin, and the enable box starts checked. A
// positive filterLine both draws the separator and adds the filter block at that y. Without
// addressCaption, no address panel, list or refresh button is created here.
TSettingsFrame::TSettingsFrame(QWidget* parent, const TResourceString& title, int filterLine,
                               const TResourceString* addressCaption)
    : QWidget(parent), title(title) {
    PortPanel = new TSettingsPanel(this, filterLine);
    PortPanel->setObjectName("PortPanel");
    PortPanel->setGeometry(0, 0, PanelWidth, 270);
    TitleLabel = NewLabel(PortPanel, title, CaptionX, 8, 180);
    SetBold(TitleLabel);
    CheckBoxEnabled = new QCheckBox(PortPanel);
    CheckBoxEnabled->setObjectName("CheckBoxEnabled");
    CheckBoxEnabled->setGeometry(208, 8, 24, ControlHeight);
    CheckBoxEnabled->setChecked(true);
    connect(CheckBoxEnabled, &QCheckBox::clicked, this, &TSettingsFrame::EnabledCheckChange);
    if (filterLine > 0) CreateFilterBlock(filterLine);
    if (addressCaption) CreateAddressPanel(*addressCaption);
}

// findChildren searches all descendants, so the fields inside PortPanel and PanelAddresses are
// disconnected as well.
TSettingsFrame::~TSettingsFrame() {
    // A field that loses the focus while the page is taken apart finishes its editing, which
    // must no longer reach the page.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// Lays out three rows below filterLine. At +8 is the heading with the 'aktiv' box, and at +40
// range 1 is shown as fixed labels '#0' to '#49'. At +72 range 2 gets the two editable bounds.
void TSettingsFrame::CreateFilterBlock(int filterLine) {
    using namespace uinterfacesheet;
    SetBold(NewLabel(PortPanel, skanalfilter, CaptionX, filterLine + 8));
    CheckBoxFilter = NewCheckBox(PortPanel, saktiv);
    CheckBoxFilter->setObjectName("CheckBoxFilter");
    CheckBoxFilter->setGeometry(168, filterLine + 8, 64, ControlHeight);
    connect(CheckBoxFilter, &QCheckBox::clicked, this, &TSettingsFrame::FilterCheckChange);

    const int range1 = filterLine + 40;
    const int range2 = filterLine + 72;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    NewLabel(PortPanel, sbereich1, CaptionX, range1, 80);
    NewLabel(PortPanel, "#0", ControlX, range1, BoundWidth, right);
    NewLabel(PortPanel, sbis, 152, range1, 28, Qt::AlignCenter);
    NewLabel(PortPanel, "#49", 184, range1, BoundWidth, right);
    NewLabel(PortPanel, sbereich2, CaptionX, range2, 80);
    NewLabel(PortPanel, sbis, 152, range2, 28, Qt::AlignCenter);
    // Each bound edit is watched by eventFilter for keys and focus. It also reports finished
    // editing to FilterBoundDone with itself, which tells the low bound from the high one.
    const auto bound = [&](const char* name, int x) {
        auto* edit = new QLineEdit(PortPanel);
        edit->setObjectName(name);
        edit->setGeometry(x, range2, BoundWidth, ControlHeight);
        edit->setAlignment(right);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { FilterBoundDone(edit); });
        return edit;
    };
    EditFilterA = bound("EditFilterA", ControlX);
    EditFilterB = bound("EditFilterB", 184);
}

// Places the address list beside the port panel and just as high. It is a read-only one-column
// table where a click hands the row's text to PickListedAddress, and the refresh button calls
// UpdateAdresses. Watching PortPanel lets eventFilter keep both heights equal later.
void TSettingsFrame::CreateAddressPanel(const TResourceString& caption) {
    PanelAddresses = new TSettingsPanel(this, 0);
    PanelAddresses->setObjectName("PanelAddresses");
    PanelAddresses->setGeometry(AddressPanelX, 0, AddressPanelWidth, PortPanel->height());
    SetBold(NewLabel(PanelAddresses, caption, CaptionX, 6, 200));
    StringGridAddresses = new QTableWidget(0, 1, PanelAddresses);
    StringGridAddresses->setObjectName("StringGridAddresses");
    StringGridAddresses->setGeometry(CaptionX, 32, 200, 210);
    StringGridAddresses->horizontalHeader()->hide();
    StringGridAddresses->verticalHeader()->hide();
    StringGridAddresses->horizontalHeader()->setStretchLastSection(true);
    StringGridAddresses->verticalHeader()->setDefaultSectionSize(ListRowHeight);
    StringGridAddresses->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridAddresses->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(StringGridAddresses, &QTableWidget::cellClicked, this, [this](int row, int) {
        if (const QTableWidgetItem* item = StringGridAddresses->item(row, 0)) PickListedAddress(item->text());
    });
    ButtonRefresh = new QPushButton(PanelAddresses);
    BindCaption(ButtonRefresh, uinterfacesheet::saktualisieren);
    ButtonRefresh->setObjectName("ButtonRefresh");
    ButtonRefresh->setGeometry(CaptionX, 244, 120, ControlHeight);
    connect(ButtonRefresh, &QPushButton::clicked, this, [this] { UpdateAdresses(); });
    PortPanel->installEventFilter(this);
}

// Plain captions are 80 wide and end before the control column at x 96. Italic captions span 200
// pixels, for rows whose only control is a check box on the right.
QLabel* TSettingsFrame::AddCaption(int row, const TResourceString& caption, bool italic) {
    QLabel* label = NewLabel(PortPanel, caption, CaptionX, RowY(row), italic ? 200 : 80);
    if (italic) {
        QFont font = label->font();
        font.setItalic(true);
        label->setFont(font);
    }
    return label;
}

// Finishing an edit (Return or losing focus) stores all of the port's fields through
// StorePortSettings, not just this one.
QLineEdit* TSettingsFrame::AddEdit(int row, const TResourceString& caption) {
    AddCaption(row, caption);
    auto* edit = new QLineEdit(PortPanel);
    edit->setGeometry(ControlX, RowY(row), ControlWidth, ControlHeight);
    connect(edit, &QLineEdit::editingFinished, this, &TSettingsFrame::StorePortSettings);
    return edit;
}

QComboBox* TSettingsFrame::AddCombo(int row, const TResourceString& caption, const QStringList& items,
                                    bool editable) {
    AddCaption(row, caption);
    auto* combo = new QComboBox(PortPanel);
    combo->setGeometry(ControlX, RowY(row), ControlWidth, ControlHeight);
    combo->setEditable(editable);
    combo->addItems(items);
    if (editable) {
        // What is typed stays a text of its own; the items are only offered.
        combo->setInsertPolicy(QComboBox::NoInsert);
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, &TSettingsFrame::StorePortSettings);
    }
    // activated fires only on a user's choice, so filling the items with addItems stores nothing.
    connect(combo, &QComboBox::activated, this, &TSettingsFrame::StorePortSettings);
    return combo;
}

QCheckBox* TSettingsFrame::AddCheck(int row, const TResourceString& caption, const TResourceString& box) {
    AddCaption(row, caption, true);
    auto* check = NewCheckBox(PortPanel, box);
    check->setGeometry(168, RowY(row), 64, ControlHeight);
    connect(check, &QCheckBox::clicked, this, &TSettingsFrame::StorePortSettings);
    return check;
}

// Shrinks the control by 36 pixels and puts the unit label 4 pixels to its right. A control at x
// 96 and 128 wide becomes 92 wide, and its unit starts at x 192.
void TSettingsFrame::AddUnit(QWidget* control, const TResourceString& unit) {
    constexpr int UnitWidth = 36;
    control->resize(ControlWidth - UnitWidth, control->height());
    NewLabel(PortPanel, unit, control->x() + control->width() + 4, control->y(), UnitWidth);
}

// Setting the row count first drops rows beyond the new list; each row gets a new item, which the
// table then owns.
void TSettingsFrame::FillList(const std::vector<std::string>& entries) {
    StringGridAddresses->setRowCount(int(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        StringGridAddresses->setItem(int(i), 0, new QTableWidgetItem(QString::fromStdString(entries[i])));
}

// Flattens line breaks to spaces so pasted text stays one setting line: 'a\r\nb' becomes 'a  b'.
std::string TSettingsFrame::FieldText(const QString& text) {
    QString line = text;
    line.replace('\r', ' ').replace('\n', ' ');
    return line.toStdString();
}

// Parses a trimmed whole number and yields its magnitude, so '-20' gives 20 and the field then
// shows 20. A failed parse puts the stored value back in the field and returns false.
bool TSettingsFrame::NumberField(QLineEdit* edit, std::int32_t stored, std::int32_t& value) {
    bool ok = false;
    const std::int64_t typed = TryStrToIntDigits(edit->text().trimmed().toStdString(), ok);
    // The most negative number has no positive twin.
    if (!ok || typed == std::numeric_limits<std::int32_t>::min()) {
        edit->setText(QString::number(stored));
        return false;
    }
    value = std::int32_t(typed < 0 ? -typed : typed);
    if (typed < 0) edit->setText(QString::number(value));
    return true;
}

// Without a current port nothing changes. Kinds without the filter block get the base panel
// height; otherwise ShowFilterRows sets the height from the filter state.
void TSettingsFrame::LoadPortSettings() {
    TOVPort* port = CurrentPort();
    if (!port) return;
    CheckBoxEnabled->setChecked(!port->Disabled);
    if (InterfaceSheet) InterfaceSheet->SetPortPropertiesEnabledDisabled(!port->Disabled, CheckBoxEnabled);
    LoadFields(*port);
    if (CheckBoxFilter) {
        CheckBoxFilter->setChecked(port->GetFilterActive());
        ShowFilterRows(port->GetFilterActive());
        // Bounds are shown with a leading '#', which FocusIn strips again for typing.
        EditFilterA->setText("#" + QString::number(port->GetFilterLow()));
        EditFilterB->setText("#" + QString::number(port->GetFilterHigh()));
    } else {
        PortPanel->resize(PortPanel->width(), CurrentPortBox->PanelHeight);
    }
}

// Returns the port that a change may write, or null. Every change handler asks it first.
TOVPort* TSettingsFrame::EditedPort() {
    TOVPort* port = CurrentPort();
    if (!port) return nullptr;
    // A run keeps the settings it started with, and the page shows them.
    if (Connected()) {
        // Reloading writes the port's values back over what was just typed or clicked.
        LoadPortSettings();
        return nullptr;
    }
    // A shown connect result no longer applies.
    TOVPort::HideIndicator(port);
    return port;
}

void TSettingsFrame::StorePortSettings() {
    TOVPort* port = EditedPort();
    if (!port) return;
    // StoreFields writes every field of the kind; the summary then shows the new values.
    StoreFields(*port);
    CurrentPortBox->UpdateSummary();
}

void TSettingsFrame::EnabledCheckChange(bool checked) {
    TOVPort* port = EditedPort();
    if (!port) return;
    port->SetDisabled(!checked);
    if (InterfaceSheet) InterfaceSheet->SetPortPropertiesEnabledDisabled(checked, CheckBoxEnabled);
}

void TSettingsFrame::FilterCheckChange(bool checked) {
    TOVPort* port = EditedPort();
    if (!port) return;
    port->SetFilterActive(checked);
    ShowFilterRows(checked);
    CurrentPortBox->UpdateSummary();
}

// The panel grows by FilterRowsHeight while the rows are shown. When an address panel exists,
// PortPanel is watched, so this resize also resizes that panel.
void TSettingsFrame::ShowFilterRows(bool shown) {
    const int height = CurrentPortBox->PanelHeight + (shown ? FilterRowsHeight : 0);
    PortPanel->resize(PortPanel->width(), height);
    // Out of the keyboard's way too while hidden.
    EditFilterA->setVisible(shown);
    EditFilterB->setVisible(shown);
}

// The bound is normalised and shown even when the edit is then refused, in which case EditedPort
// reloads the port's value over it. For example, '#1200' shows as '#999' and reaches the port only
// when not connected.
void TSettingsFrame::FilterBoundDone(QLineEdit* edit) {
    const std::int32_t bound = FilterBound(edit->text());
    edit->setText("#" + QString::number(bound));
    TOVPort* port = EditedPort();
    if (!port) return;
    if (edit == EditFilterA)
        port->SetFilterLow(bound);
    else
        port->SetFilterHigh(bound);
    CurrentPortBox->UpdateSummary();
}

bool TSettingsFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == PortPanel) {
        // The address panel is as high as the settings panel.
        if (event->type() == QEvent::Resize && PanelAddresses)
            PanelAddresses->resize(PanelAddresses->width(), PortPanel->height());
        return false;
    }
    // Only the two filter bounds are handled here; every other watched object's events pass on.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || (edit != EditFilterA && edit != EditFilterB)) return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Only digits can be typed; keys that type nothing (moving, deleting, shortcuts) pass.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Returning true swallows the key. 'a' is dropped, while '7' or Backspace, whose text is
        // empty or not printable, goes through.
        return !text.isEmpty() && text.front().isPrint() && (text.front() < '0' || text.front() > '9');
    }
    case QEvent::FocusIn:
        // Strips the '#' so the bound is edited as plain digits.
        if (edit->text().startsWith('#')) edit->setText(edit->text().mid(1));
        return false;
    case QEvent::FocusOut:
        // Event filters run before the edit's own focus handling, so the text is normalised (an
        // empty field becomes '#1') before editingFinished reaches FilterBoundDone.
        edit->setText("#" + QString::number(FilterBound(edit->text())));
        return false;
    default:
        return false;
    }
}
