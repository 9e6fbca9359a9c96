#pragma once

#include "editing/uPropertyEditor.h"
#include "persistence/uPersistent.h"
#include "platform/uColors.h"

#include <QString>
#include <cstdint>
#include <string>
#include <typeinfo>

class QCheckBox;
class QLabel;
class TRowEdit;

// The rows of a property page: titles, lines, help texts, texts, sources, check boxes, integers
// and reals. Each row kind has a class function Add that a page builder calls: in creation mode
// it makes the row at the end of the page being built and keeps the accessors, in re-bind mode
// it takes the page's next row (of the same kind) and only sets its captions again. A row stores
// when the user finished an edit (Return, or leaving a changed field; a click on a check box);
// a text that does not parse is never stored. Main thread only.

// Base of every row: a panel 380 wide and 40 high (unless the kind says otherwise).
class TEEEintrag : public QWidget {
public:
    static constexpr int RowWidth = 380;
    static constexpr int RowHeight = 40;
    static constexpr TColor InputRowColor = 0xFEEDDC;
    static constexpr TColor OutputRowColor = 0xDCFEDF;

    // Shows the element's value; the kinds that say so end with AfterLoad.
    virtual void Load(TPersistent* element);
    // Stores what was typed and not stored yet (the panel hides, a project command runs).
    virtual void CommitPending() {}
    // Sets CurrentItemIndex for the next accessor call: the item of the sub-page the row lies
    // on, and the row's own item when Indexed.
    void SelectItem() const;
    // After every finished edit: the element's edit image is redrawn, then OnChange.
    void AfterStore(TPersistent* element);
    // AfterLoad and OnChange at once.
    void SetHooks(const TEEHook& hook);
    QLabel* CaptionLabel() const { return caption; }
    // A page may caption a row of a fixed caption otherwise ("Wert" for an input row).
    void SetCaption(const QString& text);
    // A page may mark a row by its colour (a lookup table's name is its function name).
    void SetRowColor(TColor color);

    TEEListing* Listing = nullptr;
    bool Indexed = false;
    std::int32_t ItemIndex = 0;
    TEEHook AfterLoad;
    TEEHook OnChange;

protected:
    // A row at the next row position of BuildListing, height high; advance is how far the next
    // row moves down.
    explicit TEEEintrag(int height = RowHeight, int advance = RowHeight);
    // In re-bind mode the page's next row, which must be a Row; in creation mode null.
    template <class Row> static Row* Reuse() {
        if (!TPropertyEditor::RebindMode()) return nullptr;
        TEEEintrag* next = TPropertyEditor::NextRow();
        if (!next || typeid(*next) != typeid(Row)) RebindMismatch(typeid(Row).name());
        return static_cast<Row*>(next);
    }
    // The element the panel shows; null when it has gone.
    static TPersistent* Element();
    // Reads or writes the shown element's value with the row's item selected.
    template <class T> bool Get(const TFLGetter<T>& getter, TPersistent* element, T& value) const {
        SelectItem();
        return element && getter(element, value);
    }
    template <class T> bool Set(const TFLSetter<T>& setter, const T& value) const {
        SelectItem();
        TPersistent* element = Element();
        return element && setter(element, value);
    }
    void EndLoad(TPersistent* element);
    // Moves the next row of the listing being built down by pixels.
    void Advance(int pixels);
    // The caption label at 10, 10, 130 x 20 (bold for titles, 200 wide).
    void MakeCaption(bool title = false);
    QLabel* MakeLabel(int left, int top, const QString& text);

    QLabel* caption = nullptr;

private:
    [[noreturn]] static void RebindMismatch(const char* kind);
};

// A bold title.
class TEEETitel : public TEEEintrag {
public:
    static TEEETitel* Add(const QString& caption);
    TEEETitel();

protected:
    explicit TEEETitel(bool bold);
};

// A plain (not bold) title.
class TEEESubTitel : public TEEETitel {
public:
    static TEEESubTitel* Add(const QString& caption);
    TEEESubTitel() : TEEETitel(false) {}
};

// A bold title followed by the current item number: "Einstellungen Kurve 4".
class TEEEIndexTitel : public TEEETitel {
public:
    static TEEEIndexTitel* Add(const QString& caption);
    void Load(TPersistent* element) override;

private:
    QString text;
};

// The page's title with the activity check box: ticked when the element is not disabled;
// unticked greys the caption and disables every row from the third on.
class TEEETitelActive : public TEEEintrag {
public:
    static TEEETitelActive* Add(const QString& caption, TFLGetter<bool> getDisabled,
                                TFLSetter<bool> setDisabled);
    TEEETitelActive();
    void Load(TPersistent* element) override;
    QCheckBox* CheckBox() const { return check; }

private:
    void ShowActive(bool active);

    QCheckBox* check;
    TFLGetter<bool> getter;
    TFLSetter<bool> setter;
};

// A thin line, one pixel high.
class TEEELinie : public TEEEintrag {
public:
    static TEEELinie* Add();
    TEEELinie();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The page's help text, of the given height; it takes no focus and no clicks.
class TEEEBeschreibung : public TEEEintrag {
public:
    static TEEEBeschreibung* Add(int height, const QString& text);
    TEEEBeschreibung();
    QLabel* Text() const { return textLabel; }

private:
    QLabel* textLabel;
};

// One text; after a store the field shows the text as the element keeps it.
class TEEEZeichenfeld : public TEEEintrag {
public:
    static TEEEZeichenfeld* Add(const QString& caption, TFLGetter<std::string> get,
                                TFLSetter<std::string> set);
    TEEEZeichenfeld();
    void Load(TPersistent* element) override;
    void CommitPending() override;
    TRowEdit* Edit() const { return edit; }

protected:
    // The layout of the input and output rows: a marker after the caption, a source field.
    TEEEZeichenfeld(const QString& marker, int markerLeft, TColor color);

    TRowEdit* edit;
    TFLGetter<std::string> getter;
    TFLSetter<std::string> setter;

private:
    void Store();
};

// A text and a check box.
class TEEEZeichenUAuswahl : public TEEEintrag {
public:
    static TEEEZeichenUAuswahl* Add(const QString& caption, const QString& checkCaption,
                                    TFLGetter<std::string> getText, TFLSetter<std::string> setText,
                                    TFLGetter<bool> getCheck, TFLSetter<bool> setCheck);
    TEEEZeichenUAuswahl();
    void Load(TPersistent* element) override;
    void CommitPending() override;
    TRowEdit* Edit() const { return edit; }
    QCheckBox* CheckBox() const { return check; }
    void SetCheckCaption(const QString& text);

protected:
    TEEEZeichenUAuswahl(const QString& marker, int markerLeft, TColor color);
    // The captions again (re-bind mode too), with the accessors on creation.
    template <class Row>
    static Row* AddRow(const QString& caption, const QString& checkCaption, TFLGetter<std::string> getText,
                       TFLSetter<std::string> setText, TFLGetter<bool> getCheck, TFLSetter<bool> setCheck);

private:
    void StoreText();
    void StoreCheck();

    TRowEdit* edit;
    QCheckBox* check;
    TFLGetter<std::string> textGetter;
    TFLSetter<std::string> textSetter;
    TFLGetter<bool> checkGetter;
    TFLSetter<bool> checkSetter;
};

// The input source with its show check box: "Eingang =".
class TEEEEingangUAuswahl : public TEEEZeichenUAuswahl {
public:
    static TEEEEingangUAuswahl* Add(TFLGetter<std::string> getSource, TFLSetter<std::string> setSource,
                                    TFLGetter<bool> getShow, TFLSetter<bool> setShow);
    TEEEEingangUAuswahl();
};

// The output channel with its show check box: "Ausgang >>".
class TEEEAusgangUAuswahl : public TEEEZeichenUAuswahl {
public:
    static TEEEAusgangUAuswahl* Add(TFLGetter<std::string> getOutput, TFLSetter<std::string> setOutput,
                                    TFLGetter<bool> getShow, TFLSetter<bool> setShow);
    TEEEAusgangUAuswahl();
};

// The input source alone: "Eingang =".
class TEEEEingang : public TEEEZeichenfeld {
public:
    static TEEEEingang* Add(TFLGetter<std::string> getSource, TFLSetter<std::string> setSource);
    TEEEEingang();

protected:
    TEEEEingang(const QString& marker, int markerLeft, TColor color);
};

// The output channel alone: "Ausgang >>".
class TEEEAusgang : public TEEEEingang {
public:
    static TEEEAusgang* Add(TFLGetter<std::string> getOutput, TFLSetter<std::string> setOutput);
    TEEEAusgang();
};

// The number texts of the number rows: integers in plain decimal (an optional "-" and digits),
// reals in the shortest form with the user's decimal mark ("," or "." read, exponents too).
template <class T> struct TNumberText;
template <> struct TNumberText<std::int32_t> {
    static QString Format(std::int32_t value);
    static bool Parse(const QString& text, std::int32_t& value);
};
template <> struct TNumberText<double> {
    static QString Format(double value);
    static bool Parse(const QString& text, double& value);
};

// Two numbers under one caption, each with its sub-caption: "Position  X = [..]  Y = [..]".
class TEEEPaarFeld : public TEEEintrag {
public:
    // Parses the edited field only and stores it.
    virtual void Store(QObject* sender) = 0;
    void CommitPending() override;
    TRowEdit* Edit(int i) const { return edits[i]; }

protected:
    TEEEPaarFeld();
    void SetCaptions(const QString& caption, const QString& first, const QString& second);

    TRowEdit* edits[2];
    QLabel* subCaptions[2];
};

template <class Self, class T> class TEEENumberPair : public TEEEPaarFeld {
public:
    static Self* Add(const QString& caption, const QString& first, const QString& second,
                     TFLGetter<T> getFirst, TFLSetter<T> setFirst, TFLGetter<T> getSecond,
                     TFLSetter<T> setSecond);
    void Load(TPersistent* element) override;
    void Store(QObject* sender) override;

private:
    TFLGetter<T> getters[2];
    TFLSetter<T> setters[2];
};

// Integers; a stored value shows as the element keeps it, a text that does not parse stays.
class TEEEIntPaar final : public TEEENumberPair<TEEEIntPaar, std::int32_t> {};
// Reals; after every edit both fields show the element's values again.
class TEEERealPaar final : public TEEENumberPair<TEEERealPaar, double> {};

// One number; after a store the field shows the value as the element keeps it.
class TEEEEinfachFeld : public TEEEintrag {
public:
    virtual void Store(QObject* sender) = 0;
    void CommitPending() override;
    TRowEdit* Edit() const { return edit; }

protected:
    TEEEEinfachFeld();

    TRowEdit* edit;
};

template <class Self, class T> class TEEENumberField : public TEEEEinfachFeld {
public:
    static Self* Add(const QString& caption, TFLGetter<T> get, TFLSetter<T> set);
    void Load(TPersistent* element) override;
    void Store(QObject* sender) override;

private:
    TFLGetter<T> getter;
    TFLSetter<T> setter;
};

class TEEEIntFeld final : public TEEENumberField<TEEEIntFeld, std::int32_t> {};
class TEEERealFeld final : public TEEENumberField<TEEERealFeld, double> {};

// Two numbers with captions of their own; an edit of either stores both fields that parse, which
// then show the values as the element keeps them.
class TEEEDoppelFeld : public TEEEintrag {
public:
    virtual void Store(QObject* sender) = 0;
    void CommitPending() override;
    TRowEdit* Edit(int i) const { return edits[i]; }
    QLabel* SecondCaption() const { return secondCaption; }

protected:
    TEEEDoppelFeld();

    TRowEdit* edits[2];
    QLabel* secondCaption;
};

template <class Self, class T> class TEEENumberDouble : public TEEEDoppelFeld {
public:
    static Self* Add(const QString& first, const QString& second, TFLGetter<T> getFirst,
                     TFLSetter<T> setFirst, TFLGetter<T> getSecond, TFLSetter<T> setSecond);
    void Load(TPersistent* element) override;
    void Store(QObject* sender) override;

private:
    TFLGetter<T> getters[2];
    TFLSetter<T> setters[2];
};

class TEEEIntDoppel final : public TEEENumberDouble<TEEEIntDoppel, std::int32_t> {};
class TEEERealDoppel final : public TEEENumberDouble<TEEERealDoppel, double> {};

// A check box.
class TEEEAuswahlFeld : public TEEEintrag {
public:
    static TEEEAuswahlFeld* Add(const QString& caption, const QString& checkCaption, TFLGetter<bool> get,
                                TFLSetter<bool> set);
    TEEEAuswahlFeld();
    void Load(TPersistent* element) override;
    virtual void Store(QObject* sender);
    QCheckBox* CheckBox() const { return check; }

private:
    QCheckBox* check;
    TFLGetter<bool> getter;
    TFLSetter<bool> setter;
};
