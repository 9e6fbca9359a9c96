#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uPixelCanvas.h"
#include "platform/uFont.h"

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <string>

class TPaintedLabel;
class QResizeEvent;

// The painted row of LEDs inside the LED row: one LED per bit of the pattern, the least
// significant at the right, with gaps and a corner notch in the gap colour. Main thread only.
class TLEDBar : public QWidget {
public:
    static constexpr int MinBits = 2;
    static constexpr int MaxBits = 32;

    explicit TLEDBar(QWidget* owner);

    std::uint64_t Bits() const { return pattern; }
    // Shows the pattern.
    void SetBits(std::uint64_t bits);

    TColor GapColor = 0xC0C0C0;
    TColor LedColor = 0x11BCEE;
    TColor LedOffColor = 0x064B5F;
    std::int32_t BitCount = 8;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintLEDs();

    TPixelCanvas canvas;
    std::uint64_t pattern = 0;
};

// Shows a number as a row of bits: the number its source yields, taken to the nearest whole
// number, lights one LED per set bit. A title and the number can show above the LEDs. Every
// value shows at once: SetValue posts to the main thread, at most one post pending at a time.
class TOVMultiLED : public TOVElement {
public:
    explicit TOVMultiLED(QWidget* owner);
    ~TOVMultiLED() override;

    // A new LED row on the current sheet, shown; null while there is no sheet.
    static TOVMultiLED* ElemCreate();
    // Declares the section "OVMultiLED".
    static void DefineRecord();
    // What the LEDs show for a value: the nearest whole number (halves to even), negatives 0,
    // cut to its low 32 bits; NaN, infinities and numbers beyond 64 bits show 0.
    static std::uint64_t BitPattern(double value);

    using TOVElement::SetValue;
    void SetValue(double x) override;
    // Shows the last value (posted by SetValue).
    void SetOutput(bool on) override;
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::MultiLED); }

    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    bool GetShowValue() const { return showValue; }
    void SetShowValue(bool on);
    std::int32_t GetBits() const { return bar->BitCount; }
    void SetBits(std::int32_t n);
    // The user's light colour: the off colour becomes 40 % of it.
    TColor GetLedColor() const { return bar->LedColor; }
    void SetLedColor(TColor c);
    TColor GetLedOffColor() const { return bar->LedOffColor; }
    void SetLedOffColor(TColor c);
    // The frame colour is also the colour between the LEDs.
    void SetFrameAndGapColor(TColor c);
    TFontData GetFont() const;
    void SetFont(const TFontData& f);

    TLEDBar& Bar() const { return *bar; }
    TPaintedLabel& TitleLabel() const { return *titleLabel; }
    TPaintedLabel& ValueLabel() const { return *valueLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void FlagChanged();

    static inline TFLSet* section = nullptr;

    TLEDBar* bar;
    TPaintedLabel* titleLabel;
    TPaintedLabel* valueLabel;
    int labelHeight = 0;
    bool showDenom = false;
    bool showSource = false;
    bool showValue = false;
    std::atomic<bool> outputPosted{false};
};
