#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVButtonSender.h"
#include "platform/uFont.h"

#include <string>

class QPushButton;
class QResizeEvent;

// A push button inside the instrument frame that sends on its output channel, by mode: the
// number 1 on click, 1 on press and 0 on release, a fixed text on click, or a fixed number on
// click. Receives nothing. Main thread only.
class TOVButton : public TOVButtonSender {
public:
    explicit TOVButton(QWidget* owner);

    // A new push button on the current sheet, shown; null while there is no sheet.
    static TOVButton* ElemCreate();
    // Declares the section "OVBUTTON".
    static void DefineRecord();

    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::Button); }

    TFontData GetFont() const { return font; }
    void SetFont(const TFontData& f);

    QPushButton& Button() const { return *button; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TFLEintrag* FreeTextKey() const override { return freeTextKey; }
    TFLEintrag* FreeNumberKey() const override { return freeNumberKey; }

    static inline TFLSet* section = nullptr;
    static inline TFLEintrag* freeTextKey = nullptr;
    static inline TFLEintrag* freeNumberKey = nullptr;

    QPushButton* button;
    TFontData font;
};
