#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <string>

class QPushButton;
class QResizeEvent;

// A push button inside the instrument frame that sends on its output channel, by mode: the
// number 1 on click, 1 on press and 0 on release, a fixed text on click, or a fixed number on
// click. Receives nothing. Main thread only.
class TOVButton : public TOVAnimElement {
public:
    enum TMode : std::int32_t { Standard = 0, DoubleNotify = 1, FreeText = 2, FreeNumber = 3 };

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

    // The button control's events; any mouse button counts for press and release.
    void ButtonClick();
    void ButtonMouseDown();
    void ButtonMouseUp();

    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    // The mode also decides whether "freeText" or "freeNumber" is saved.
    std::int32_t GetMode() const;
    void SetMode(std::int32_t m);
    const std::string& GetFreeText() const { return freeText; }
    void SetFreeText(const std::string& s);
    double GetFreeNumber() const { return freeNumber; }
    void SetFreeNumber(double x);
    TFontData GetFont() const { return font; }
    void SetFont(const TFontData& f);

    QPushButton& Button() const { return *button; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SelectModeKeys() const;

    static inline TFLSet* section = nullptr;
    static inline TFLEintrag* freeTextKey = nullptr;
    static inline TFLEintrag* freeNumberKey = nullptr;

    QPushButton* button;
    std::int32_t mode = Standard;
    std::string freeText;
    double freeNumber = 0;
    bool showDenom = true;
    bool showSource = false;
    TFontData font;
};
