/*
 * Implements the property rows. The base row places itself at the listing's current top and moves
 * that top down for the next row. The kinds built on it are titles, separator lines, descriptions,
 * text, input and output rows, number fields and pairs, and check boxes. Each kind's static Add
 * takes a row from Reuse when the page is rebuilt, or else creates one. Load shows the element's
 * values through Get and then runs EndLoad. A user edit goes Set, then Get again to show what the
 * element kept, then AfterStore, which marks an instrument changed and runs OnChange.
 */
#include "editing/uEERows.h"

#include "channels/uNumConvert.h"
#include "editing/uEERowEdit.h"
#include "editing/uEEStrings.h"
#include "instruments/uOVElementBasis.h"
#include "persistence/uFileLoader.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

namespace {

constexpr TColor LineColor = 0xC0C0C0;
constexpr TColor GreyedCaption = 0x808080;

QCheckBox* NewCheckBox(QWidget* row, int left, int top, int width) {
    auto* check = new QCheckBox(row);
    // Every check box is 20 pixels high; only its left edge, top and width vary.
    check->setGeometry(left, top, width, 20);
    return check;
}

// A check box as wide as its caption, at least minWidth.
void FitCheckCaption(QCheckBox* check, const QString& text, int minWidth) {
    check->setText(text);
    check->resize(std::max(minWidth, check->sizeHint().width()), 20);
}

// Shows the text the element keeps after a store (it may cut or refuse what was typed); an
// unchanged text is left alone, so the cursor stays where it is.
void ShowKept(TRowEdit* edit, const QString& kept) {
    // Show clears the modified flag and the refusal shading, so it is skipped when the field
    // already holds the kept text.
    if (edit->text() != kept) edit->Show(kept);
}

} // namespace

// The row base.

TEEEintrag::TEEEintrag(int height, int advance) {
    // Rows can only be made while a page is being built; a row made at any other time aborts the
    // program.
    TEEListing* listing = TPropertyEditor::BuildListing();
    if (!listing || !listing->Content()) qFatal("property row added without a page being built");
    Listing = listing;
    setParent(listing->Content());
    setAutoFillBackground(true);
    // The row starts at the listing's rowTop, and advance can differ from height. A line row
    // advances 1, a description row advances 0 and moves the top later through Advance, once its
    // height is known.
    setGeometry(0, listing->rowTop, RowWidth, height);
    listing->rowTop += advance;
    // The listing keeps its rows in build order.
    listing->rows.push_back(this);
    show();
}

void TEEEintrag::RebindMismatch(const char* kind) {
    // Aborts the program, naming the kind of row that was expected.
    qFatal("property page re-built with other rows than at first: %s expected", kind);
}

void TEEEintrag::Load(TPersistent*) {}

void TEEEintrag::SelectItem() const {
    // A row of a sub-listing that has an item selects that item first. An Indexed row then
    // overrides it with its own index, so the row's own index wins.
    if (const auto* sub = dynamic_cast<const TEESubListing*>(Listing); sub && sub->HasItem)
        TFileLoad::CurrentItemIndex = sub->ItemIndex;
    if (Indexed) TFileLoad::CurrentItemIndex = ItemIndex;
}

void TEEEintrag::AfterStore(TPersistent* element) {
    if (!element) return;
    // ElementChanged runs only for instruments whose EditImage is set. Any other element gets only
    // the OnChange hook, which runs after it.
    if (auto* instrument = dynamic_cast<TOVElement*>(element); instrument && instrument->EditImage())
        TOVElement::ElementChanged(instrument);
    if (OnChange) OnChange(element);
}

void TEEEintrag::SetHooks(const TEEHook& hook) {
    // One hook serves both paths, so the row reacts the same to a load and to an edit.
    AfterLoad = hook;
    OnChange = hook;
}

TPersistent* TEEEintrag::Element() {
    return TPropertyEditor::CurrentElement();
}

void TEEEintrag::EndLoad(TPersistent* element) {
    // No hook runs for a null element.
    if (AfterLoad && element) AfterLoad(element);
}

void TEEEintrag::Advance(int pixels) {
    // While rebinding, rows keep their places, so rowTop is left as it is.
    if (!TPropertyEditor::RebindMode() && Listing) Listing->rowTop += pixels;
}

void TEEEintrag::MakeCaption(bool title) {
    caption = new QLabel(this);
    // A title caption is 200 wide; any other caption is 130.
    caption->setGeometry(10, 10, title ? 200 : 130, 20);
    if (title) {
        QFont font = caption->font();
        font.setBold(true);
        caption->setFont(font);
    }
}

void TEEEintrag::SetCaption(const QString& text) {
    if (!caption) return;
    caption->setText(text);
    // Labels size themselves to their text.
    caption->resize(std::max(caption->width(), caption->sizeHint().width()), caption->height());
}

QLabel* TEEEintrag::MakeLabel(int left, int top, const QString& text) {
    auto* label = new QLabel(text, this);
    label->move(left, top);
    label->resize(label->sizeHint().width(), 20);
    return label;
}

void TEEEintrag::SetRowColor(TColor color) {
    QPalette p = palette();
    p.setColor(QPalette::Window, ToQColor(color));
    setPalette(p);
}

// Titles and layout rows.

TEEETitel::TEEETitel() : TEEETitel(true) {}

TEEETitel::TEEETitel(bool bold) {
    MakeCaption(true);
    if (!bold) {
        QFont font = caption->font();
        font.setBold(false);
        caption->setFont(font);
    }
}

TEEETitel* TEEETitel::Add(const QString& text) {
    TEEETitel* row = Reuse<TEEETitel>();
    if (!row) row = new TEEETitel;
    row->SetCaption(text);
    return row;
}

TEEESubTitel* TEEESubTitel::Add(const QString& text) {
    TEEESubTitel* row = Reuse<TEEESubTitel>();
    if (!row) row = new TEEESubTitel;
    row->SetCaption(text);
    return row;
}

TEEEIndexTitel* TEEEIndexTitel::Add(const QString& text) {
    TEEEIndexTitel* row = Reuse<TEEEIndexTitel>();
    if (!row) row = new TEEEIndexTitel;
    row->text = text;
    row->SetCaption(text);
    return row;
}

void TEEEIndexTitel::Load(TPersistent*) {
    SelectItem();
    // SelectItem runs first, so the number is the current item's index. Only the first 32
    // characters of the stored text are kept, then the index follows: a text ending in a space
    // with item 2 shows that text and then 2.
    SetCaption(text.left(32) + QString::number(TFileLoad::CurrentItemIndex));
}

TEEETitelActive::TEEETitelActive() {
    MakeCaption(true);
    check = NewCheckBox(this, 340, 10, 20);
    check->setChecked(true);
    // The box means active while the element stores disabled, so a checked box stores false. The
    // row's look is updated before the store.
    connect(check, &QCheckBox::clicked, this, [this](bool on) {
        ShowActive(on);
        Set(setter, !on);
        AfterStore(Element());
    });
}

TEEETitelActive* TEEETitelActive::Add(const QString& text, TFLGetter<bool> getDisabled,
                                      TFLSetter<bool> setDisabled) {
    TEEETitelActive* row = Reuse<TEEETitelActive>();
    if (!row) row = new TEEETitelActive;
    row->SetCaption(text);
    row->getter = std::move(getDisabled);
    row->setter = std::move(setDisabled);
    return row;
}

void TEEETitelActive::Load(TPersistent* element) {
    bool disabled = false;
    // When the getter yields nothing, disabled stays false and the row shows as active.
    Get(getter, element, disabled);
    check->setChecked(!disabled);
    ShowActive(!disabled);
}

void TEEETitelActive::ShowActive(bool active) {
    TEEListing::SetRowsEnabled(Listing, active);
    QPalette p = caption->palette();
    p.setColor(QPalette::WindowText, ToQColor(active ? clBlack : GreyedCaption));
    caption->setPalette(p);
}

// One pixel high, and it moves the next row down by one pixel.
TEEELinie::TEEELinie() : TEEEintrag(1, 1) {}

TEEELinie* TEEELinie::Add() {
    TEEELinie* row = Reuse<TEEELinie>();
    return row ? row : new TEEELinie;
}

void TEEELinie::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(10, 0, 350, 1, ToQColor(LineColor));
}

// Advances 0 here; Add advances by the height it is given.
TEEEBeschreibung::TEEEBeschreibung() : TEEEintrag(RowHeight, 0) {
    textLabel = new QLabel(this);
    textLabel->setGeometry(6, 10, 360, RowHeight - 10);
    textLabel->setWordWrap(true);
    textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Disabled, the text keeps its colour.
    QPalette p = textLabel->palette();
    // The Active text colour is copied into the Disabled group, so the disabled row does not grey
    // its text.
    p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
    textLabel->setPalette(p);
    setEnabled(false);
}

TEEEBeschreibung* TEEEBeschreibung::Add(int height, const QString& text) {
    TEEEBeschreibung* row = Reuse<TEEEBeschreibung>();
    if (!row) row = new TEEEBeschreibung;
    QString shown = text;
    // CRLF is replaced before a lone CR, so that a CRLF pair becomes a single line break and not
    // two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    row->textLabel->setText(shown);
    row->resize(RowWidth, height);
    row->textLabel->resize(360, height);
    // The row is sized first, then the next row's top is moved by the same height. In rebind mode
    // nothing moves.
    row->Advance(height);
    row->setEnabled(false);
    return row;
}

// Text rows.

TEEEZeichenfeld::TEEEZeichenfeld() {
    MakeCaption();
    // Name and text rows refuse double quotes. The marker constructor below, used by input and
    // output rows, turns them into apostrophes.
    edit = new TRowEdit(this, {140, 7, 220, 20}, TRowEdit::RefuseQuotes);
    edit->OnDone = [this] { Store(); };
}

TEEEZeichenfeld::TEEEZeichenfeld(const QString& marker, int markerLeft, TColor color) {
    MakeCaption();
    MakeLabel(markerLeft, 10, marker);
    edit = new TRowEdit(this, {140, 7, 220, 20}, TRowEdit::QuotesToApostrophes);
    edit->OnDone = [this] { Store(); };
    SetRowColor(color);
}

TEEEZeichenfeld* TEEEZeichenfeld::Add(const QString& text, TFLGetter<std::string> get,
                                      TFLSetter<std::string> set) {
    TEEEZeichenfeld* row = Reuse<TEEEZeichenfeld>();
    // The accessors are bound only when the row is created; a reused row keeps them and only gets
    // its caption again.
    if (!row) {
        row = new TEEEZeichenfeld;
        row->getter = std::move(get);
        row->setter = std::move(set);
    }
    row->SetCaption(text);
    return row;
}

void TEEEZeichenfeld::Load(TPersistent* element) {
    std::string value;
    // If the getter yields nothing, the field keeps the text it had.
    if (Get(getter, element, value)) edit->Show(QString::fromStdString(value));
    EndLoad(element);
}

void TEEEZeichenfeld::CommitPending() {
    edit->CommitPending();
}

void TEEEZeichenfeld::Store() {
    // With no element shown, the edit is not stored.
    if (!Element()) return;
    Set(setter, edit->text().toStdString());
    if (std::string kept; Get(getter, Element(), kept)) ShowKept(edit, QString::fromStdString(kept));
    AfterStore(Element());
}

// Input rows show "=" at 128 in the input row colour; output rows show ">>" at 118 in the output
// row colour.
TEEEEingang::TEEEEingang() : TEEEEingang(QStringLiteral("="), 128, InputRowColor) {}

TEEEEingang::TEEEEingang(const QString& marker, int markerLeft, TColor color)
    : TEEEZeichenfeld(marker, markerLeft, color) {}

TEEEEingang* TEEEEingang::Add(TFLGetter<std::string> getSource, TFLSetter<std::string> setSource) {
    TEEEEingang* row = Reuse<TEEEEingang>();
    if (!row) {
        row = new TEEEEingang;
        row->getter = std::move(getSource);
        row->setter = std::move(setSource);
    }
    // The caption is set on every Add, so a page can replace it afterwards with SetCaption.
    row->SetCaption(RS(upropertyeditor::seeinput));
    return row;
}

TEEEAusgang::TEEEAusgang() : TEEEEingang(QStringLiteral(">>"), 118, OutputRowColor) {}

TEEEAusgang* TEEEAusgang::Add(TFLGetter<std::string> getOutput, TFLSetter<std::string> setOutput) {
    TEEEAusgang* row = Reuse<TEEEAusgang>();
    if (!row) {
        row = new TEEEAusgang;
        row->getter = std::move(getOutput);
        row->setter = std::move(setOutput);
    }
    row->SetCaption(RS(upropertyeditor::seeoutput));
    return row;
}

TEEEZeichenUAuswahl::TEEEZeichenUAuswahl() {
    MakeCaption();
    edit = new TRowEdit(this, {140, 7, 150, 20}, TRowEdit::RefuseQuotes);
    check = NewCheckBox(this, 300, 9, 60);
    edit->OnDone = [this] { StoreText(); };
    // Qt sends clicked only for user clicks and not for setChecked, so showing a value in Load
    // never stores it.
    connect(check, &QCheckBox::clicked, this, [this] { StoreCheck(); });
}

TEEEZeichenUAuswahl::TEEEZeichenUAuswahl(const QString& marker, int markerLeft, TColor color) {
    MakeCaption();
    MakeLabel(markerLeft, 10, marker);
    edit = new TRowEdit(this, {140, 7, 150, 20}, TRowEdit::QuotesToApostrophes);
    check = NewCheckBox(this, 300, 9, 60);
    edit->OnDone = [this] { StoreText(); };
    connect(check, &QCheckBox::clicked, this, [this] { StoreCheck(); });
    SetRowColor(color);
}

template <class Row>
Row* TEEEZeichenUAuswahl::AddRow(const QString& text, const QString& checkCaption,
                                 TFLGetter<std::string> getText, TFLSetter<std::string> setText,
                                 TFLGetter<bool> getCheck, TFLSetter<bool> setCheck) {
    Row* row = Reuse<Row>();
    if (!row) {
        row = new Row;
        row->textGetter = std::move(getText);
        row->textSetter = std::move(setText);
        row->checkGetter = std::move(getCheck);
        row->checkSetter = std::move(setCheck);
    }
    row->SetCaption(text);
    // The check caption is fitted again on each Add and is at least 60 wide.
    FitCheckCaption(row->check, checkCaption, 60);
    return row;
}

TEEEZeichenUAuswahl* TEEEZeichenUAuswahl::Add(const QString& text, const QString& checkCaption,
                                              TFLGetter<std::string> getText, TFLSetter<std::string> setText,
                                              TFLGetter<bool> getCheck, TFLSetter<bool> setCheck) {
    return AddRow<TEEEZeichenUAuswahl>(text, checkCaption, std::move(getText), std::move(setText),
                                       std::move(getCheck), std::move(setCheck));
}

void TEEEZeichenUAuswahl::Load(TPersistent* element) {
    std::string text;
    if (Get(textGetter, element, text)) edit->Show(QString::fromStdString(text));
    bool on = false;
    if (Get(checkGetter, element, on)) check->setChecked(on);
    EndLoad(element);
}

void TEEEZeichenUAuswahl::SetCheckCaption(const QString& text) {
    FitCheckCaption(check, text, 60);
}

void TEEEZeichenUAuswahl::CommitPending() {
    edit->CommitPending();
}

void TEEEZeichenUAuswahl::StoreText() {
    if (!Element()) return;
    Set(textSetter, edit->text().toStdString());
    if (std::string kept; Get(textGetter, Element(), kept)) ShowKept(edit, QString::fromStdString(kept));
    AfterStore(Element());
}

void TEEEZeichenUAuswahl::StoreCheck() {
    if (!Element()) return;
    // Only the check value is stored, and the text field's pending edit is left alone.
    Set(checkSetter, check->isChecked());
    AfterStore(Element());
}

TEEEEingangUAuswahl::TEEEEingangUAuswahl() : TEEEZeichenUAuswahl(QStringLiteral("="), 128, InputRowColor) {}

TEEEEingangUAuswahl* TEEEEingangUAuswahl::Add(TFLGetter<std::string> getSource,
                                              TFLSetter<std::string> setSource, TFLGetter<bool> getShow,
                                              TFLSetter<bool> setShow) {
    return AddRow<TEEEEingangUAuswahl>(RS(upropertyeditor::seeinput), RS(upropertyeditor::seeshow),
                                       std::move(getSource), std::move(setSource), std::move(getShow),
                                       std::move(setShow));
}

TEEEAusgangUAuswahl::TEEEAusgangUAuswahl() : TEEEZeichenUAuswahl(QStringLiteral(">>"), 118, OutputRowColor) {}

TEEEAusgangUAuswahl* TEEEAusgangUAuswahl::Add(TFLGetter<std::string> getOutput,
                                              TFLSetter<std::string> setOutput, TFLGetter<bool> getShow,
                                              TFLSetter<bool> setShow) {
    return AddRow<TEEEAusgangUAuswahl>(RS(upropertyeditor::seeoutput), RS(upropertyeditor::seeshow),
                                       std::move(getOutput), std::move(setOutput), std::move(getShow),
                                       std::move(setShow));
}

// Number rows.

QString TNumberText<std::int32_t>::Format(std::int32_t value) {
    return QString::number(value);
}

bool TNumberText<std::int32_t>::Parse(const QString& text, std::int32_t& value) {
    bool ok = false;
    const std::int32_t v = TryStrToIntDigits(text.toStdString(), ok);
    // On a failed parse, value is left as it was.
    if (ok) value = v;
    return ok;
}

QString TNumberText<double>::Format(double value) {
    return QString::fromStdString(FloatToStrUser(value));
}

bool TNumberText<double>::Parse(const QString& text, double& value) {
    bool ok = false;
    const double v = TryStrToRealAnySep(text.toStdString(), ok);
    if (ok) value = v;
    return ok;
}

TEEEPaarFeld::TEEEPaarFeld() {
    MakeCaption();
    subCaptions[0] = MakeLabel(145, 10, {});
    // Number fields take any text; parsing happens only on store.
    edits[0] = new TRowEdit(this, {195, 7, 50, 20}, TRowEdit::AnyText);
    subCaptions[1] = MakeLabel(260, 10, {});
    edits[1] = new TRowEdit(this, {310, 7, 50, 20}, TRowEdit::AnyText);
    for (TRowEdit* edit : edits)
        edit->OnDone = [this, edit] { Store(edit); };
}

void TEEEPaarFeld::SetCaptions(const QString& text, const QString& first, const QString& second) {
    SetCaption(text);
    for (int i = 0; i < 2; ++i) {
        subCaptions[i]->setText(i == 0 ? first : second);
        // Each sub caption is at least 50 wide.
        subCaptions[i]->resize(std::max(50, subCaptions[i]->sizeHint().width()), 20);
    }
}

void TEEEPaarFeld::CommitPending() {
    for (TRowEdit* edit : edits)
        edit->CommitPending();
}

template <class Self, class T>
Self* TEEENumberPair<Self, T>::Add(const QString& text, const QString& first, const QString& second,
                                   TFLGetter<T> getFirst, TFLSetter<T> setFirst, TFLGetter<T> getSecond,
                                   TFLSetter<T> setSecond) {
    Self* row = Reuse<Self>();
    if (!row) {
        row = new Self;
        row->getters[0] = std::move(getFirst);
        row->setters[0] = std::move(setFirst);
        row->getters[1] = std::move(getSecond);
        row->setters[1] = std::move(setSecond);
    }
    row->SetCaptions(text, first, second);
    return row;
}

template <class Self, class T> void TEEENumberPair<Self, T>::Load(TPersistent* element) {
    for (int i = 0; i < 2; ++i) {
        T value{};
        if (Get(getters[i], element, value)) edits[i]->Show(TNumberText<T>::Format(value));
    }
    EndLoad(element);
}

template <class Self, class T> void TEEENumberPair<Self, T>::Store(QObject* sender) {
    if (!Element()) return;
    // Any sender other than the second field counts as the first.
    const int i = sender == edits[1] ? 1 : 0;
    T value{};
    if (TNumberText<T>::Parse(edits[i]->text(), value)) {
        Set(setters[i], value);
        // The field shows the value as the element keeps it (a refused value: the old one).
        if (Get(getters[i], Element(), value)) ShowKept(edits[i], TNumberText<T>::Format(value));
    }
    // A real pair shows the kept values again, also in place of a text that did not parse.
    if constexpr (std::is_same_v<T, double>) Load(Element());
    AfterStore(Element());
}

// Explicit instantiations make the member definitions in this file usable by other files for these
// two row types.
template class TEEENumberPair<TEEEIntPaar, std::int32_t>;
template class TEEENumberPair<TEEERealPaar, double>;

TEEEEinfachFeld::TEEEEinfachFeld() {
    MakeCaption();
    edit = new TRowEdit(this, {140, 7, 90, 20}, TRowEdit::AnyText);
    edit->OnDone = [this] { Store(edit); };
}

void TEEEEinfachFeld::CommitPending() {
    edit->CommitPending();
}

template <class Self, class T>
Self* TEEENumberField<Self, T>::Add(const QString& text, TFLGetter<T> get, TFLSetter<T> set) {
    Self* row = Reuse<Self>();
    if (!row) {
        row = new Self;
        row->getter = std::move(get);
        row->setter = std::move(set);
    }
    row->SetCaption(text);
    return row;
}

template <class Self, class T> void TEEENumberField<Self, T>::Load(TPersistent* element) {
    T value{};
    if (Get(getter, element, value)) edit->Show(TNumberText<T>::Format(value));
    EndLoad(element);
}

template <class Self, class T> void TEEENumberField<Self, T>::Store(QObject*) {
    if (!Element()) return;
    T value{};
    // A stored value is shown as the element keeps it (clamped, rounded); a text that does not
    // parse stays.
    if (TNumberText<T>::Parse(edit->text(), value)) {
        Set(setter, value);
        // Reloading shows the kept value and clears the field's modified flag.
        Load(Element());
    }
    AfterStore(Element());
}

template class TEEENumberField<TEEEIntFeld, std::int32_t>;
template class TEEENumberField<TEEERealFeld, double>;

TEEEDoppelFeld::TEEEDoppelFeld() {
    MakeCaption();
    edits[0] = new TRowEdit(this, {140, 7, 50, 20}, TRowEdit::AnyText);
    secondCaption = MakeLabel(200, 10, {});
    edits[1] = new TRowEdit(this, {310, 7, 50, 20}, TRowEdit::AnyText);
    for (TRowEdit* edit : edits)
        edit->OnDone = [this, edit] { Store(edit); };
}

void TEEEDoppelFeld::CommitPending() {
    for (TRowEdit* edit : edits)
        edit->CommitPending();
}

template <class Self, class T>
Self* TEEENumberDouble<Self, T>::Add(const QString& first, const QString& second, TFLGetter<T> getFirst,
                                     TFLSetter<T> setFirst, TFLGetter<T> getSecond, TFLSetter<T> setSecond) {
    Self* row = Reuse<Self>();
    if (!row) {
        row = new Self;
        row->getters[0] = std::move(getFirst);
        row->setters[0] = std::move(setFirst);
        row->getters[1] = std::move(getSecond);
        row->setters[1] = std::move(setSecond);
    }
    row->SetCaption(first);
    row->secondCaption->setText(second);
    row->secondCaption->resize(row->secondCaption->sizeHint().width(), 20);
    return row;
}

template <class Self, class T> void TEEENumberDouble<Self, T>::Load(TPersistent* element) {
    for (int i = 0; i < 2; ++i) {
        T value{};
        if (Get(getters[i], element, value)) edits[i]->Show(TNumberText<T>::Format(value));
    }
    EndLoad(element);
}

template <class Self, class T> void TEEENumberDouble<Self, T>::Store(QObject*) {
    if (!Element()) return;
    // Both fields, first then second; each one that parses is stored.
    for (int i = 0; i < 2; ++i) {
        // Cleared before parsing, so the other field is not stored a second time on a later
        // commit, even when its text did not parse.
        edits[i]->setModified(false);
        T value{};
        if (!TNumberText<T>::Parse(edits[i]->text(), value)) continue;
        Set(setters[i], value);
        if (Get(getters[i], Element(), value)) ShowKept(edits[i], TNumberText<T>::Format(value));
    }
    AfterStore(Element());
}

template class TEEENumberDouble<TEEEIntDoppel, std::int32_t>;
template class TEEENumberDouble<TEEERealDoppel, double>;

// Check-box row.

TEEEAuswahlFeld::TEEEAuswahlFeld() {
    MakeCaption();
    check = NewCheckBox(this, 145, 9, 60);
    // clicked fires only for user clicks, so Load's setChecked does not store.
    connect(check, &QCheckBox::clicked, this, [this] { Store(check); });
}

TEEEAuswahlFeld* TEEEAuswahlFeld::Add(const QString& text, const QString& checkCaption, TFLGetter<bool> get,
                                      TFLSetter<bool> set) {
    TEEEAuswahlFeld* row = Reuse<TEEEAuswahlFeld>();
    if (!row) row = new TEEEAuswahlFeld;
    row->SetCaption(text);
    FitCheckCaption(row->check, checkCaption, 60);
    // Unlike the text rows, this row binds its accessors on every Add, including for a reused row.
    row->getter = std::move(get);
    row->setter = std::move(set);
    return row;
}

void TEEEAuswahlFeld::Load(TPersistent* element) {
    bool on = false;
    if (Get(getter, element, on)) check->setChecked(on);
    EndLoad(element);
}

void TEEEAuswahlFeld::Store(QObject*) {
    if (!Element()) return;
    Set(setter, check->isChecked());
    AfterStore(Element());
}
