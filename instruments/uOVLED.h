#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <array>
#include <string>

class TPaintedLabel;
class QResizeEvent;

// A lamp that fills its frame with one of up to eleven colours: the number its source yields
// picks it, 0 the night colour, 1 the first light colour and so on, values between going up to
// the next colour. Its name and source can show in its middle. The heartbeat draws it.
class TOVLED : public TOVElement {
public:
    static constexpr int MaxColors = 10;

    explicit TOVLED(QWidget* owner);

    // A new LED on the current sheet, shown; null while there is no sheet.
    static TOVLED* ElemCreate();
    // Declares the section "OVLED".
    static void DefineRecord();
    // The colour index a value picks among colorQty light colours: the first i with
    // value - 0.000001 < i, else colorQty (NaN included).
    static int ColorIndex(double value, int colorQty);

    void UpdateDisplay() override;
    bool ShowsLatestValueOnly() const override { return true; }
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::LED); }

    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    // 1..10; both accessors decide which light colours the section writes.
    std::int32_t GetColorQty() const;
    void SetColorQty(std::int32_t n);
    // Colour 0, the night colour.
    TColor GetLedOff() const { return colors[0]; }
    void SetLedOff(TColor c);
    // Light colour CurrentItemIndex (1..10), as the numbered keys and rows address it.
    TColor GetLedColor() const;
    void SetLedColor(TColor c);
    TColor Color(int index) const { return colors[std::size_t(index)]; }
    TFontData GetFont() const;
    void SetFont(const TFontData& f);

    TPaintedLabel& Label() const { return *label; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetColor(int index, TColor c);
    void SelectColorKeys() const;

    static inline TFLSet* section = nullptr;
    static inline TFLEintrag* colorKeys[MaxColors + 1] = {};

    TPaintedLabel* label;
    std::array<TColor, MaxColors + 1> colors;
    std::int32_t colorQty = 1;
    bool showDenom = false;
    bool showSource = false;
};

// The caption of the LED and blink LED: name and source as the show flags ask.
std::string LedTitle(const TOVElement& e, bool showDenom, bool showSource);
// The centred label of both lamps at creation: empty, grey text.
TPaintedLabel* NewLedLabel(QWidget* lamp);
