#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <QRect>
#include <string>

class QLineEdit;
class QResizeEvent;
class TPaintedLabel;
class TSendButton;

// The text sender: an edit field and a send button; a click on the button or Enter in the
// field sends the typed text unchanged as a text value on the output channel. A text that no
// frame can carry (";", "#", a frame above 255 characters) is refused with the red bar.
// Receives nothing. Main thread only.
class TOVStringSend : public TOVAnimElement {
public:
    explicit TOVStringSend(QWidget* owner);

    // A new text sender on the current sheet, shown; null while there is no sheet.
    static TOVStringSend* ElemCreate();
    // Declares the section "OVSTRINGSEND".
    static void DefineRecord();

    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::StringSend); }

    // The send button's click, and Enter in the edit field.
    void SendClick();

    bool GetShowName() const { return showName; }
    void SetShowName(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    TFontData GetFont() const { return font; }
    void SetFont(const TFontData& f);
    // clDefault: the edit field's own colour.
    TColor GetEditBackColor() const { return editBackColor; }
    void SetEditBackColor(TColor c);
    std::string GetEditText() const;
    void SetEditText(const std::string& s);

    QLineEdit& Edit() const { return *edit; }
    TSendButton& SendButton() const { return *sendButton; }
    TPaintedLabel& TitleLabel() const { return *titleLabel; }
    int TitleHeight() const { return titleHeight; }
    // The dark backing that the edit field and the send button sit on.
    QRect ShapeRect() const { return shapeRect; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static inline TFLSet* section = nullptr;

    QLineEdit* edit;
    TSendButton* sendButton;
    TPaintedLabel* titleLabel;
    QRect shapeRect;
    int titleHeight = 0;
    bool showName = false;
    bool showSource = false;
    TFontData font;
    TColor editBackColor = clDefault;
};
