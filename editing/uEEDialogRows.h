#pragma once

#include "editing/uEERows.h"
#include "platform/uFont.h"

#include <QStringList>
#include <string>
#include <vector>

class QComboBox;
class QTableView;
class TEEArrayModel;
class TRibbonButton;
class TShape;

// The rows that work with a dialog (editing/uEditDialogs.h), a choice list, a sub-page or a
// table: colour, font, choice, file, sub-page, chart curve and value table.

// A colour as "$" and 8 hexadecimal digits, with a swatch and the colour dialog.
class TEEEFarbe : public TEEEintrag {
public:
    static TEEEFarbe* Add(const QString& caption, TFLGetter<TColor> get, TFLSetter<TColor> set);
    TEEEFarbe();
    void Load(TPersistent* element) override;
    void CommitPending() override;
    // The swatch's and the button's dialog.
    void ChooseColor();
    // Colours a row stores: plain colours up to $00FFFFFF and the default colour.
    static bool Storable(std::int64_t value);

    TRowEdit* Edit() const { return edit; }
    TShape* Swatch() const { return swatch; }
    TRibbonButton* Button() const { return button; }

private:
    void StoreText();
    void Show(TColor color);

    TRowEdit* edit;
    TShape* swatch;
    TRibbonButton* button;
    TColor color = 0x4080FF;
    TFLGetter<TColor> getter;
    TFLSetter<TColor> setter;
};

// A font: name and size fields, a colour swatch (colour dialog) and the font dialog.
class TEEEFont : public TEEEintrag {
public:
    static TEEEFont* Add(const QString& caption, TFLGetter<TFontData> get, TFLSetter<TFontData> set);
    TEEEFont();
    void Load(TPersistent* element) override;
    void CommitPending() override;
    void ChooseFont();
    void ChooseColor();

    TRowEdit* NameEdit() const { return nameEdit; }
    TRowEdit* SizeEdit() const { return sizeEdit; }
    TShape* Swatch() const { return swatch; }
    TRibbonButton* Button() const { return button; }

private:
    void StoreFields();
    void Show(const TFontData& font);
    void Store();

    TRowEdit* nameEdit;
    TRowEdit* sizeEdit;
    TShape* swatch;
    TRibbonButton* button;
    // The font the dialogs start from and the fields edit.
    TFontData font;
    TFLGetter<TFontData> getter;
    TFLSetter<TFontData> setter;
};

// One of a fixed list of texts; the value is its 0-based position.
class TEEEAuswahlbox : public TEEEintrag {
public:
    static TEEEAuswahlbox* Add(const QString& caption, const QStringList& items, TFLGetter<std::int32_t> get,
                               TFLSetter<std::int32_t> set);
    TEEEAuswahlbox();
    void Load(TPersistent* element) override;
    QComboBox* ComboBox() const { return combo; }

private:
    QComboBox* combo;
    TFLGetter<std::int32_t> getter;
    TFLSetter<std::int32_t> setter;
};

// A file name with its dialog; a file chosen inside the project folder is stored as its bare
// name. A typed name is stored as typed.
class TEEEDateiFeld : public TEEEintrag {
public:
    void Load(TPersistent* element) override;
    void CommitPending() override;
    // The button: the dialog opens in the project folder (else the start folder).
    void ChooseFile();

    TRowEdit* Edit() const { return edit; }
    TRibbonButton* Button() const { return button; }

protected:
    TEEEDateiFeld();
    // The dialog of the kind; the empty text when cancelled.
    virtual std::string RunDialog(const std::string& folder) = 0;
    template <class Row>
    static Row* AddRow(const QString& caption, TFLGetter<std::string> get, TFLSetter<std::string> set);

    std::string startFolder;

private:
    void Store();

    TRowEdit* edit;
    TRibbonButton* button;
    TFLGetter<std::string> getter;
    TFLSetter<std::string> setter;
};

// A file to write (save dialog).
class TEEEDateiauswahl : public TEEEDateiFeld {
public:
    static TEEEDateiauswahl* Add(const QString& caption, TFLGetter<std::string> get,
                                 TFLSetter<std::string> set);

protected:
    std::string RunDialog(const std::string& folder) override;
};

// An existing file (open dialog).
class TEEEDateiOeffnen : public TEEEDateiFeld {
public:
    static TEEEDateiOeffnen* Add(const QString& caption, TFLGetter<std::string> get,
                                 TFLSetter<std::string> set);

protected:
    std::string RunDialog(const std::string& folder) override;
};

// An existing picture file (open dialog for picture formats).
class TEEEBildDatei : public TEEEDateiFeld {
public:
    static TEEEBildDatei* Add(const QString& caption, TFLGetter<std::string> get, TFLSetter<std::string> set);

protected:
    std::string RunDialog(const std::string& folder) override;
};

// The button to a sub-page (SubListing, set by the page builder).
class TEEESubLister : public TEEEintrag {
public:
    static TEEESubLister* Add(const QString& caption);
    TEEESubLister();
    // The button: the sub-page for this row's item.
    void Open();
    TRibbonButton* Button() const { return button; }

    TEESubListing* SubListing = nullptr;

private:
    TRibbonButton* button;
};

// A chart curve: its source, its colour and the button to the curve's sub-page.
class TEEEEingColSub : public TEEEintrag {
public:
    static TEEEEingColSub* Add(const QString& caption, TFLGetter<std::string> getSource,
                               TFLSetter<std::string> setSource, TFLGetter<TColor> getColor,
                               TFLSetter<TColor> setColor);
    TEEEEingColSub();
    void Load(TPersistent* element) override;
    void CommitPending() override;
    void ChooseColor();
    void Open();

    TRowEdit* Edit() const { return edit; }
    TShape* Swatch() const { return swatch; }
    TRibbonButton* Button() const { return button; }

    TEESubListing* SubListing = nullptr;

private:
    void StoreSource();

    TRowEdit* edit;
    TShape* swatch;
    TRibbonButton* button;
    TColor color = 0x4080FF;
    TFLGetter<std::string> sourceGetter;
    TFLSetter<std::string> sourceSetter;
    TFLGetter<TColor> colorGetter;
    TFLSetter<TColor> colorSetter;
};

// The values of a lookup table as two columns under a caption; fills its page. The caption
// wraps within the row, so that a long reason is read whole. The view reads the element's
// columns where they are held, only the cells in sight.
class TEEEArrayViewer : public TEEEintrag {
public:
    using TColumnGetter = TFLGetter<const std::vector<double>*>;

    static TEEEArrayViewer* Add(TFLGetter<std::string> getCaption, TColumnGetter getX, TColumnGetter getY);
    TEEEArrayViewer();
    void Load(TPersistent* element) override;
    QTableView* Grid() const { return grid; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowUnloadedTexts();
    void ShowCaption(const QString& text);
    // The grid below the caption, down to the row's foot.
    void PlaceGrid();

    QTableView* grid;
    TEEArrayModel* model;
    TFLGetter<std::string> captionGetter;
    TColumnGetter xGetter;
    TColumnGetter yGetter;
};
