#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <array>
#include <string>

class QResizeEvent;
class TPaintedLabel;
class TSwitch;

// The switch bar: a row or column of 1 to 10 drawn switches that sends one number whenever a
// switch is clicked. Mode xor: a radio row, sends the index of the pressed switch. Mode
// switchbar: independent switches, sends 10 x index + 1 (now down) or 10 x index (now up).
// Mode dipSwitch: independent switches, sends the bit sum of the switches that are down. A
// hidden control element lets the remote station set the switches in the same encoding; its
// values are applied on the main thread. Main thread only, but for the control element's
// SetValue.
class TOVSwitch : public TOVAnimElement {
public:
    enum TMode : std::int32_t { Xor = 0, SwitchBar = 1, DipSwitch = 2 };
    static constexpr int MaxSwitches = 10;

    explicit TOVSwitch(QWidget* owner);
    ~TOVSwitch() override;

    // A new switch bar on the current sheet, shown; null while there is no sheet.
    static TOVSwitch* ElemCreate();
    // Declares the section "OVSWITCH".
    static void DefineRecord();

    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::Switch); }

    // Switch i was clicked: change the states by the mode, then send.
    void SwitchClick(int i);
    // The control element's value handler; any thread. Off the main thread the value is
    // handed to the main thread. Values that are not finite or beyond the integer range are
    // ignored.
    void ControlValue(double v);
    // The control element's reset handler: the switches take initVal as a bit pattern.
    void ApplyInitVal();

    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    std::int32_t GetIsVert() const { return isVert ? 1 : 0; }
    void SetIsVert(std::int32_t vert);
    std::int32_t GetMode() const { return mode; }
    void SetMode(std::int32_t m);
    // Kept within 1..10; also decides which caption keys are saved.
    std::int32_t GetSwitchQty() const;
    void SetSwitchQty(std::int32_t n);
    // The caption of switch CurrentItemIndex; indexes at or above the count are ignored.
    std::string GetCaption() const;
    void SetCaption(const std::string& s);
    TFontData GetFont() const;
    void SetFont(const TFontData& f);
    const std::string& GetControlSource() const;
    void SetControlSource(const std::string& s);

    TSwitch& Switch(int i) const { return *switches[std::size_t(i)]; }
    int PressedIndex() const { return pressedIndex; }
    TPaintedLabel& TitleLabel() const { return *titleLabel; }
    int TitleHeight() const { return titleHeight; }
    TOVElement& ControlElement() const { return *controlElement; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyControlValue(std::int64_t n);
    // Bit j set while switch j is down.
    std::uint32_t DownMask() const;
    void SelectCaptionKeys() const;

    static inline TFLSet* section = nullptr;
    static inline std::array<TFLEintrag*, MaxSwitches> captionKeys{};

    std::array<TSwitch*, MaxSwitches> switches{};
    TPaintedLabel* titleLabel;
    TAttachedOVElement* controlElement = nullptr;
    std::int32_t count = 2;
    std::int32_t mode = Xor;
    bool isVert = false;
    int pressedIndex = 0;
    bool showDenom = false;
    bool showSource = false;
    int titleHeight = 0;
};
