/*
 * Implements the property rows that use a dialog, a list or a table. Each type's Add first asks
 * Reuse for an existing row of that type and binds getter and setter only on a new one, so a
 * reused row keeps its first accessors and only gets its caption again. Load reads through Get,
 * shows the value and always ends with EndLoad. Edits go through Set, then AfterStore, and every
 * edit path returns at once when no element is shown. Swatches and arrow buttons come from the two
 * local factories with fixed geometry.
 */
#include "editing/uEEDialogRows.h"

#include "channels/uNumConvert.h"
#include "editing/uEEArrayModel.h"
#include "editing/uEEPictures.h"
#include "editing/uEERowEdit.h"
#include "editing/uEEStrings.h"
#include "editing/uEditDialogs.h"
#include "persistence/uFileHandling.h"
#include "persistence/uFileLoader.h"
#include "workspace/uRibbonButton.h"
#include "workspace/uShape.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QTableView>
#include <algorithm>

namespace {

const TResourceString seewertetabelle{"upropertyeditor.seewertetabelle", "Wertetabelle"};
const TResourceString seeindex{"upropertyeditor.seeindex", "Index"};
const TResourceString seewert{"upropertyeditor.seewert", "Wert"};
const TResourceString seekeinewerte{"upropertyeditor.seekeinewerte", "Keine Werte geladen"};

// Brush and pen that a swatch is created with, before any value is loaded into it.
constexpr TColor SwatchBrush = 0x4080FF;
constexpr TColor SwatchPen = 0xB4B4B4;

TShape* MakeSwatch(QWidget* row, const QRect& geometry) {
    auto* swatch = new TShape(row, SwatchBrush, SwatchPen);
    swatch->setGeometry(geometry);
    return swatch;
}

// The default colour is drawn black.
TColor SwatchColor(TColor color) {
    return color == clDefault ? clBlack : color;
}

TRibbonButton* MakeArrowButton(QWidget* row) {
    auto* button = new TRibbonButton(row);
    // The same fixed place at the right end of every row that has a button.
    button->setGeometry(332, 7, 28, 28);
    button->SetPicture(ArrowRightPicture());
    button->SetPicLeft(3);
    button->SetPicTop(2);
    return button;
}

} // namespace

// Colour.

TEEEFarbe::TEEEFarbe() {
    MakeCaption();
    edit = new TRowEdit(this, {140, 7, 90, 20}, TRowEdit::AnyText);
    swatch = MakeSwatch(this, {235, 7, 92, 28});
    button = MakeArrowButton(this);
    // The typed text is stored on OnDone, while the swatch and the button both open the same
    // colour dialog.
    edit->OnDone = [this] { StoreText(); };
    connect(swatch, &TShape::OnClick, this, [this] { ChooseColor(); });
    connect(button, &TRibbonButton::OnClick, this, [this] { ChooseColor(); });
}

TEEEFarbe* TEEEFarbe::Add(const QString& text, TFLGetter<TColor> get, TFLSetter<TColor> set) {
    TEEEFarbe* row = Reuse<TEEEFarbe>();
    if (!row) {
        row = new TEEEFarbe;
        row->getter = std::move(get);
        row->setter = std::move(set);
    }
    row->SetCaption(text);
    return row;
}

bool TEEEFarbe::Storable(std::int64_t value) {
    // Example: 0 and 0x00FFFFFF are storable but 0x01000000 is not; clDefault is accepted even
    // though it lies outside that range.
    return (value >= 0 && value <= 0xFFFFFF) || value == clDefault;
}

void TEEEFarbe::Show(TColor c) {
    color = c;
    // Edit and swatch both follow the shown colour, and color keeps it as the dialog's starting
    // value.
    edit->Show(QString::fromStdString(ColorToHexStr(c)));
    swatch->SetBrush(SwatchColor(c));
}

void TEEEFarbe::Load(TPersistent* element) {
    // When Get fails, the shown colour stays as it was, but EndLoad still runs.
    TColor c = 0;
    if (Get(getter, element, c)) Show(c);
    EndLoad(element);
}

void TEEEFarbe::CommitPending() {
    edit->CommitPending();
}

void TEEEFarbe::StoreText() {
    if (!Element()) return;
    bool ok = false;
    const std::int32_t value = TryStrToIntAny(edit->text().toStdString(), ok);
    // The number is taken as the 32 bits it names: "$80000005" (a system colour) and "-1" are
    // not stored.
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    // When the text is not a number or not storable, nothing is stored and color keeps its old
    // value, yet AfterStore still runs.
    if (ok && Storable(bits)) {
        color = bits;
        swatch->SetBrush(SwatchColor(color));
        Set(setter, color);
    }
    AfterStore(Element());
}

void TEEEFarbe::ChooseColor() {
    if (!Element()) return;
    // The dialog starts from the last shown or stored colour. A cancel changes nothing and skips
    // AfterStore.
    TColor chosen = color;
    if (!EditDialogs().ChooseColor(chosen)) return;
    Show(chosen);
    Set(setter, chosen);
    AfterStore(Element());
}

// Font.

TEEEFont::TEEEFont() {
    MakeCaption();
    // The name refuses quotes; the size accepts any text and is only checked when StoreFields
    // runs.
    nameEdit = new TRowEdit(this, {140, 7, 90, 20}, TRowEdit::RefuseQuotes);
    sizeEdit = new TRowEdit(this, {235, 7, 35, 20}, TRowEdit::AnyText);
    swatch = MakeSwatch(this, {275, 7, 52, 28});
    button = MakeArrowButton(this);
    // Finishing either field stores name and size together, taken from both edits.
    nameEdit->OnDone = [this] { StoreFields(); };
    sizeEdit->OnDone = [this] { StoreFields(); };
    connect(swatch, &TShape::OnClick, this, [this] { ChooseColor(); });
    connect(button, &TRibbonButton::OnClick, this, [this] { ChooseFont(); });
}

TEEEFont* TEEEFont::Add(const QString& text, TFLGetter<TFontData> get, TFLSetter<TFontData> set) {
    TEEEFont* row = Reuse<TEEEFont>();
    if (!row) {
        row = new TEEEFont;
        row->getter = std::move(get);
        row->setter = std::move(set);
    }
    row->SetCaption(text);
    return row;
}

void TEEEFont::Show(const TFontData& f) {
    // font is what both dialogs and StoreFields start from, so every Show updates it along with
    // the widgets.
    font = f;
    nameEdit->Show(QString::fromStdString(f.Name));
    sizeEdit->Show(QString::number(f.Size));
    swatch->SetBrush(SwatchColor(f.Color));
}

void TEEEFont::Load(TPersistent* element) {
    TFontData f;
    if (Get(getter, element, f)) Show(f);
    EndLoad(element);
}

void TEEEFont::CommitPending() {
    nameEdit->CommitPending();
    sizeEdit->CommitPending();
}

void TEEEFont::Store() {
    // The whole record (name, size and colour) is stored, even when only one part changed.
    Set(setter, font);
    AfterStore(Element());
}

void TEEEFont::StoreFields() {
    if (!Element()) return;
    nameEdit->setModified(false);
    sizeEdit->setModified(false);
    bool ok = false;
    const std::int32_t size = TryStrToIntDigits(sizeEdit->text().toStdString(), ok);
    // Example: "12" gives 12; a number below 1, such as 0, becomes 9; text that is not a number
    // leaves the previous size.
    if (ok) font.Size = size < 1 ? 9 : size;
    // A size that is not a number shows the font's size again; the name still applies.
    sizeEdit->Show(QString::number(font.Size));
    // The name is taken as typed, even when it is empty; only a name coming back from the font
    // dialog is replaced by "default".
    font.Name = nameEdit->text().toStdString();
    Store();
}

void TEEEFont::ChooseFont() {
    if (!Element()) return;
    TFontData chosen = font;
    if (!EditDialogs().ChooseFont(chosen)) return;
    if (chosen.Name.empty()) chosen.Name = "default";
    Show(chosen);
    Store();
}

void TEEEFont::ChooseColor() {
    if (!Element()) return;
    // Only the colour part changes. The name and size edits are not read here, so a typed but
    // unfinished name is not stored by this path.
    TColor chosen = font.Color;
    if (!EditDialogs().ChooseColor(chosen)) return;
    font.Color = chosen;
    swatch->SetBrush(SwatchColor(chosen));
    Store();
}

// Choice list.

TEEEAuswahlbox::TEEEAuswahlbox() {
    MakeCaption();
    combo = new QComboBox(this);
    combo->setGeometry(140, 6, 220, 28);
    combo->setEditable(false);
    // QComboBox emits activated only on a user's choice, not on setCurrentIndex, so Load and Add
    // never store back.
    connect(combo, &QComboBox::activated, this, [this](int index) {
        if (!Element()) return;
        Set(setter, std::int32_t(index));
        AfterStore(Element());
    });
}

TEEEAuswahlbox* TEEEAuswahlbox::Add(const QString& text, const QStringList& items,
                                    TFLGetter<std::int32_t> get, TFLSetter<std::int32_t> set) {
    TEEEAuswahlbox* row = Reuse<TEEEAuswahlbox>();
    if (!row) {
        row = new TEEEAuswahlbox;
        row->getter = std::move(get);
        row->setter = std::move(set);
    }
    row->SetCaption(text);
    // The selected position is kept across the new list when it still exists. Example: with item 3
    // selected and a new list of 3 items, 3 < 3 fails and nothing is selected until the next Load.
    const int current = row->combo->currentIndex();
    row->combo->clear();
    row->combo->addItems(items);
    row->combo->setCurrentIndex(current < items.size() ? current : -1);
    return row;
}

void TEEEAuswahlbox::Load(TPersistent* element) {
    std::int32_t index = 0;
    if (Get(getter, element, index))
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    EndLoad(element);
}

// File rows.

TEEEDateiFeld::TEEEDateiFeld() : startFolder(QDir::currentPath().toStdString()) {
    // startFolder holds the working directory from the moment this row was created, and it is used
    // whenever no project path is set.
    MakeCaption();
    edit = new TRowEdit(this, {140, 7, 187, 20}, TRowEdit::RefuseQuotes);
    button = MakeArrowButton(this);
    edit->OnDone = [this] { Store(); };
    connect(button, &TRibbonButton::OnClick, this, [this] { ChooseFile(); });
}

// Shared by the three file rows: Reuse looks for the exact subclass, so each kind of file row
// keeps its own rows.
template <class Row>
Row* TEEEDateiFeld::AddRow(const QString& text, TFLGetter<std::string> get, TFLSetter<std::string> set) {
    Row* row = Reuse<Row>();
    if (!row) {
        row = new Row;
        row->getter = std::move(get);
        row->setter = std::move(set);
    }
    row->SetCaption(text);
    return row;
}

void TEEEDateiFeld::Load(TPersistent* element) {
    std::string name;
    if (Get(getter, element, name)) edit->Show(QString::fromStdString(name));
    EndLoad(element);
}

void TEEEDateiFeld::CommitPending() {
    edit->CommitPending();
}

void TEEEDateiFeld::Store() {
    if (!Element()) return;
    Set(setter, edit->text().toStdString());
    AfterStore(Element());
}

void TEEEDateiFeld::ChooseFile() {
    if (!Element()) return;
    const std::string folder = TFileLoad::ProjectPath.empty() ? startFolder : TFileLoad::ProjectPath;
    const std::string chosen = RunDialog(folder);
    // A cancelled dialog returns empty text, and then nothing changes, not even AfterStore.
    if (chosen.empty()) return;
    const std::string name = TFileHandling::MakeRelative(chosen);
    // The edit shows the name as stored, after MakeRelative.
    edit->Show(QString::fromStdString(name));
    Set(setter, name);
    AfterStore(Element());
}

TEEEDateiauswahl* TEEEDateiauswahl::Add(const QString& text, TFLGetter<std::string> get,
                                        TFLSetter<std::string> set) {
    return AddRow<TEEEDateiauswahl>(text, std::move(get), std::move(set));
}

std::string TEEEDateiauswahl::RunDialog(const std::string& folder) {
    return EditDialogs().ChooseSaveFile(RSUtf8(upropertyeditor::seefilename), folder, {});
}

TEEEDateiOeffnen* TEEEDateiOeffnen::Add(const QString& text, TFLGetter<std::string> get,
                                        TFLSetter<std::string> set) {
    return AddRow<TEEEDateiOeffnen>(text, std::move(get), std::move(set));
}

std::string TEEEDateiOeffnen::RunDialog(const std::string& folder) {
    return EditDialogs().ChooseOpenFile(RSUtf8(upropertyeditor::seefileopentitle), folder, {});
}

TEEEBildDatei* TEEEBildDatei::Add(const QString& text, TFLGetter<std::string> get,
                                  TFLSetter<std::string> set) {
    return AddRow<TEEEBildDatei>(text, std::move(get), std::move(set));
}

std::string TEEEBildDatei::RunDialog(const std::string& folder) {
    // The filter is the translated format name followed by a fixed list of picture patterns.
    return EditDialogs().ChooseOpenFile(RSUtf8(upropertyeditor::seepicfiletitle), folder,
                                        RSUtf8(upropertyeditor::seebildformate) +
                                            " (*.png *.bmp *.jpg *.jpeg)");
}

// Sub-page button.

TEEESubLister::TEEESubLister() {
    MakeCaption();
    button = MakeArrowButton(this);
    connect(button, &TRibbonButton::OnClick, this, [this] { Open(); });
}

TEEESubLister* TEEESubLister::Add(const QString& text) {
    TEEESubLister* row = Reuse<TEEESubLister>();
    // The sub-page is not set here: a reused row keeps its SubListing, and a new row has null
    // until the page builder sets it.
    if (!row) row = new TEEESubLister;
    row->SetCaption(text);
    return row;
}

void TEEESubLister::Open() {
    // SelectItem runs before the sub-page opens; TEEEEingColSub::Open shows its sub-page without
    // it.
    SelectItem();
    TPropertyEditor::ShowSubListing(SubListing, this);
}

// Chart curve.

TEEEEingColSub::TEEEEingColSub() {
    MakeCaption();
    // The caption is set to the input text at once, and Add then overwrites it with the caption it
    // is given.
    SetCaption(RS(upropertyeditor::seeinput));
    MakeLabel(128, 10, QStringLiteral("="));
    edit = new TRowEdit(this, {140, 7, 151, 20}, TRowEdit::QuotesToApostrophes);
    swatch = MakeSwatch(this, {290, 7, 37, 28});
    button = MakeArrowButton(this);
    edit->OnDone = [this] { StoreSource(); };
    connect(swatch, &TShape::OnClick, this, [this] { ChooseColor(); });
    connect(button, &TRibbonButton::OnClick, this, [this] { Open(); });
}

TEEEEingColSub* TEEEEingColSub::Add(const QString& text, TFLGetter<std::string> getSource,
                                    TFLSetter<std::string> setSource, TFLGetter<TColor> getColor,
                                    TFLSetter<TColor> setColor) {
    TEEEEingColSub* row = Reuse<TEEEEingColSub>();
    if (!row) {
        row = new TEEEEingColSub;
        row->sourceGetter = std::move(getSource);
        row->sourceSetter = std::move(setSource);
        row->colorGetter = std::move(getColor);
        row->colorSetter = std::move(setColor);
    }
    row->SetCaption(text);
    // The row colour is set on every Add, so a reused row gets it again.
    row->SetRowColor(InputRowColor);
    return row;
}

void TEEEEingColSub::Load(TPersistent* element) {
    std::string source;
    // Source and colour are read separately: a failing source getter leaves the text as it was,
    // and a failing colour getter leaves the swatch.
    if (Get(sourceGetter, element, source)) edit->Show(QString::fromStdString(source));
    TColor c = 0;
    if (Get(colorGetter, element, c)) {
        color = c;
        swatch->SetBrush(SwatchColor(c));
    }
    EndLoad(element);
}

void TEEEEingColSub::CommitPending() {
    edit->CommitPending();
}

void TEEEEingColSub::StoreSource() {
    if (!Element()) return;
    Set(sourceSetter, edit->text().toStdString());
    AfterStore(Element());
}

void TEEEEingColSub::ChooseColor() {
    if (!Element()) return;
    TColor chosen = color;
    if (!EditDialogs().ChooseColor(chosen)) return;
    color = chosen;
    swatch->SetBrush(SwatchColor(chosen));
    Set(colorSetter, chosen);
    AfterStore(Element());
}

void TEEEEingColSub::Open() {
    TPropertyEditor::ShowSubListing(SubListing, this);
}

// Value table.

TEEEArrayViewer::TEEEArrayViewer() {
    MakeCaption();
    // Wrapping lets ShowCaption grow the caption's height to fit a long text.
    caption->setWordWrap(true);
    grid = new QTableView(this);
    // The model is a Qt child of the grid, so it is deleted along with it.
    model = new TEEArrayModel(grid);
    grid->setModel(model);
    // Placeholder headers and rows are shown until the first Load.
    ShowUnloadedTexts();
    grid->verticalHeader()->hide();
    // Every row as high as the first: the view need not measure millions of rows.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->setColumnWidth(0, 80);
    grid->setColumnWidth(1, 290);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    PlaceGrid();
}

TEEEArrayViewer* TEEEArrayViewer::Add(TFLGetter<std::string> getCaption, TColumnGetter getX,
                                      TColumnGetter getY) {
    TEEEArrayViewer* row = Reuse<TEEEArrayViewer>();
    if (!row) {
        row = new TEEEArrayViewer;
        row->captionGetter = std::move(getCaption);
        row->xGetter = std::move(getX);
        row->yGetter = std::move(getY);
    } else {
        // A rebuild after a language switch: the texts until the next load in the new language.
        row->ShowUnloadedTexts();
    }
    return row;
}

void TEEEArrayViewer::ShowUnloadedTexts() {
    ShowCaption(RS(seewertetabelle));
    model->ShowPlaceholder(RS(seeindex), RS(seewert));
}

void TEEEArrayViewer::Load(TPersistent* element) {
    std::string text;
    if (Get(captionGetter, element, text)) ShowCaption(QString::fromStdString(text));
    // The columns of the element the panel shows at the time a cell is drawn.
    model->ShowColumns(
        [this] {
            TEEArrayModel::TColumns columns;
            // Element() is read at draw time, so cells drawn after the panel has switched elements
            // read the new element's columns. A failing getter gives a null column, which the
            // model treats as empty.
            TPersistent* shown = Element();
            if (!Get(xGetter, shown, columns.X)) columns.X = nullptr;
            if (!Get(yGetter, shown, columns.Y)) columns.Y = nullptr;
            return columns;
        },
        RS(seekeinewerte));
    // Each newly loaded table starts at its first row.
    grid->scrollToTop();
    // The row fills the room of its page.
    if (Listing && Listing->ScrollBox()) {
        // Example: a viewport 600 high with the row at y 200 gives 400. The height never falls
        // below two row heights.
        const int room = Listing->ScrollBox()->viewport()->height() - y();
        resize(RowWidth, std::max(RowHeight * 2, room));
    }
    EndLoad(element);
}

void TEEEArrayViewer::ShowCaption(const QString& text) {
    caption->setText(text);
    const QRect place = caption->geometry();
    // The caption keeps the same margin on the right as on the left: its width is RowWidth minus
    // twice its x.
    const int w = RowWidth - 2 * place.x();
    // The height is at least half a row, and more when the wrapped text needs it.
    caption->setGeometry(place.x(), place.y(), w, std::max(RowHeight / 2, caption->heightForWidth(w)));
    PlaceGrid();
}

void TEEEArrayViewer::PlaceGrid() {
    // The grid starts 11 pixels below the caption's bottom edge and takes the rest of the row's
    // height, never a negative amount.
    const int top = caption->geometry().bottom() + 11;
    grid->setGeometry(0, top, width(), std::max(0, height() - top));
}

void TEEEArrayViewer::resizeEvent(QResizeEvent*) {
    // Every resize, including Load's stretch to fill the page, places the grid again.
    PlaceGrid();
}
