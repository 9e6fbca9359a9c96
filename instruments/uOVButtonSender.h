#pragma once

#include "instruments/uOVElementBasis.h"

#include <cstdint>
#include <string>

// What the push button and the bitmap button share: they send, by mode, the number 1 on click,
// 1 on press and 0 on release, a fixed text on click, or a fixed number on click, and title
// themselves by the two show flags. Main thread only.
class TOVButtonSender : public TOVAnimElement {
public:
    enum TMode : std::int32_t { Standard = 0, DoubleNotify = 1, FreeText = 2, FreeNumber = 3 };

    using TOVAnimElement::TOVAnimElement;

    // The control's events; any mouse button counts for press and release.
    void ButtonClick();
    virtual void ButtonMouseDown();
    virtual void ButtonMouseUp();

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

protected:
    // Declares "mode", "freeText" and "freeNumber" in the section being defined; the free keys
    // are the caller's, one pair per section.
    static void DeclareSendKeys(TFLEintrag*& textKey, TFLEintrag*& numberKey);
    // The free keys of this instrument's section.
    virtual TFLEintrag* FreeTextKey() const = 0;
    virtual TFLEintrag* FreeNumberKey() const = 0;

    bool showDenom = true;
    bool showSource = false;

private:
    void SelectModeKeys() const;

    std::int32_t mode = Standard;
    std::string freeText;
    double freeNumber = 0;
};
