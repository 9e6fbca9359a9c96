#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <string>

class QLineEdit;
class QResizeEvent;
class TPaintedLabel;
class TSendButton;

// The numeric entry: an edit field for a number and a send button; a click on the button or
// Enter in the field sends the number (either decimal mark typed, exponents accepted) as a
// number value on the output channel, written with the user's decimal mark. Text that is no
// finite number is refused with the red bar and stays for correction. Receives nothing. Main
// thread only.
class TOVNumericOut : public TOVAnimElement {
public:
    static constexpr int MaxUnitLength = 10;

    explicit TOVNumericOut(QWidget* owner);

    // A new numeric entry on the current sheet, shown; null while there is no sheet.
    static TOVNumericOut* ElemCreate();
    // Declares the section "OVNUMERICOUT".
    static void DefineRecord();

    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::NumericOut); }

    // The send button's click, and Enter in the edit field.
    void SendClick();
    // Whether a typed character reaches the field: digits, "-", and with intOnly off also
    // ",", ".", "e" and "E". Control characters (backspace, shortcuts) always do.
    bool KeyAllowed(QChar c) const;

    const std::string& GetUnit() const { return unit; }
    void SetUnit(const std::string& s);
    bool GetShowName() const { return showName; }
    void SetShowName(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    bool GetShowUnit() const { return showUnit; }
    void SetShowUnit(bool on);
    bool GetIntOnly() const { return intOnly; }
    void SetIntOnly(bool on);
    TFontData GetFont() const { return font; }
    void SetFont(const TFontData& f);
    std::string GetEditText() const;
    void SetEditText(const std::string& s);

    QLineEdit& Edit() const { return *edit; }
    TSendButton& SendButton() const { return *sendButton; }
    TPaintedLabel& NameLabel() const { return *nameLabel; }
    TPaintedLabel& UnitLabel() const { return *unitLabel; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static inline TFLSet* section = nullptr;

    TPaintedLabel* nameLabel;
    QLineEdit* edit;
    TPaintedLabel* unitLabel;
    TSendButton* sendButton;
    std::string unit;
    bool showName = false;
    bool showSource = false;
    bool showUnit = false;
    bool intOnly = false;
    int unitWidth = 0;
    TFontData font;
};
