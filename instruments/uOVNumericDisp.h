#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <string>

class TPaintedLabel;
class QResizeEvent;

// Shows the number its source expression yields, cut to a count of decimals, optionally with a
// unit and a title made of its name and source. Keeps only the last value; the heartbeat draws it.
class TOVNumericDisp : public TOVElement {
public:
    static constexpr int MaxUnitLength = 10;
    static constexpr int MaxDecimals = 20;

    explicit TOVNumericDisp(QWidget* owner);

    // A new numeric display on the current sheet, shown; null while there is no sheet.
    static TOVNumericDisp* ElemCreate();
    // Declares the section "OVNUMERICDISP".
    static void DefineRecord();

    void UpdateDisplay() override;
    bool ShowsLatestValueOnly() const override { return true; }
    void ResetValue() override;
    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::NumericDisp); }

    const std::string& GetUnit() const { return unit; }
    void SetUnit(const std::string& s);
    bool GetShowName() const { return showName; }
    void SetShowName(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    bool GetShowUnit() const { return showUnit; }
    void SetShowUnit(bool on);
    std::int32_t GetDecimal() const { return decimal; }
    void SetDecimal(std::int32_t n);
    bool GetFixedDecimal() const { return fixedDecimal; }
    void SetFixedDecimal(bool on);
    TFontData GetFont() const;
    void SetFont(const TFontData& f);

    TPaintedLabel& TitleLabel() const { return *titleLabel; }
    TPaintedLabel& ValueLabel() const { return *valueLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static inline TFLSet* section = nullptr;

    TPaintedLabel* valueLabel;
    TPaintedLabel* titleLabel;
    std::string unit;
    bool showName = false;
    bool showSource = false;
    bool showUnit = false;
    std::int32_t decimal = 2;
    bool fixedDecimal = false;
};
