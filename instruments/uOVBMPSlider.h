#pragma once

#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uFont.h"

#include <QPoint>
#include <string>

class QResizeEvent;
class TMouseLabel;
class TPictureControl;

// A slider drawn from pictures: a knob dragged along a background, vertically or
// horizontally. On release the knob's position, mapped to minScale..maxScale in slideSteps
// steps and cut to "decimal" decimals, is sent as a number. Marked background and knob
// pictures are shown while the pointer is on the slider. The size follows the background
// picture. Main thread only.
class TOVBmpSlider : public TOVAnimElement {
public:
    static constexpr int MaxDecimals = 20;

    explicit TOVBmpSlider(QWidget* owner);

    // A new bitmap slider on the current sheet, shown; null while there is no sheet.
    static TOVBmpSlider* ElemCreate();
    // Declares the section "OVBmpSlider".
    static void DefineRecord();

    void UpdateTitle() override;
    void SourceChanged() override;
    void PanelResize() override;
    void Duplicate() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::BmpSlider); }

    // Positions in the instrument's coordinates.
    void SliderMouseDown(Qt::MouseButton button, QPoint at);
    void SliderMouseMove(QPoint at);
    void SliderMouseUp(QPoint at);
    void MouseEnter();
    void MouseLeave();
    // The ends of the knob centre's travel, from the pictures, the frame and the end offsets.
    void CalcTrack();
    // The fraction (0..1, in steps) under the pointer; outside the slider, the last value's.
    void MouseToPos(QPoint at);
    void PosToKnob();
    // The fraction of a value and the value of a fraction; fewer than one step or an empty
    // range map to the minimum.
    double ValueToPos(double v) const;
    double PosToValue(double f) const;
    void UpdateMarked();
    void UpdateMarkFlags();

    std::int32_t GetIsVert() const { return isVert ? 1 : 0; }
    void SetIsVert(std::int32_t vert);
    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    bool GetShowSource() const { return showSource; }
    void SetShowSource(bool on);
    // Files of the background, knob, marked background and marked knob pictures.
    const std::string& GetFileImage1() const;
    void SetFileImage1(const std::string& s);
    const std::string& GetFileImage2() const;
    void SetFileImage2(const std::string& s);
    const std::string& GetFileImage3() const;
    void SetFileImage3(const std::string& s);
    const std::string& GetFileImage4() const;
    void SetFileImage4(const std::string& s);
    std::int32_t GetEndOffset1() const { return endOffset1; }
    void SetEndOffset1(std::int32_t v);
    std::int32_t GetEndOffset2() const { return endOffset2; }
    void SetEndOffset2(std::int32_t v);
    std::int32_t GetAxialOffset() const { return axialOffset; }
    void SetAxialOffset(std::int32_t v);
    std::int32_t GetSlideSteps() const { return slideSteps; }
    void SetSlideSteps(std::int32_t n);
    double GetMinScale() const { return minScale; }
    void SetMinScale(double v);
    double GetMaxScale() const { return maxScale; }
    void SetMaxScale(double v);
    std::int32_t GetDecimal() const { return decimal; }
    void SetDecimal(std::int32_t n);
    bool GetFixedDecimal() const { return fixedDecimal; }
    void SetFixedDecimal(bool on);
    TFontData GetFont() const;
    void SetFont(const TFontData& f);

    double Fraction() const { return fraction; }
    int TrackStart() const { return trackStart; }
    int TrackEnd() const { return trackEnd; }
    TPictureControl& Background() const { return *background; }
    TPictureControl& MarkedBackground() const { return *markedBackground; }
    TPictureControl& Knob() const { return *knob; }
    TPictureControl& MarkedKnob() const { return *markedKnob; }
    TMouseLabel& TitleLabel() const { return *titleLabel; }
    bool UseMarkedBar() const { return useMarkedBar; }
    bool UseMarkedKnob() const { return useMarkedKnob; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LoadImage1();
    void LoadImage2();
    void Changed();

    static inline TFLSet* section = nullptr;

    TPictureControl* background;
    TPictureControl* markedBackground;
    TPictureControl* knob;
    TPictureControl* markedKnob;
    TMouseLabel* titleLabel;
    bool isVert = true;
    double minScale = 0;
    double maxScale = 100;
    std::int32_t slideSteps = 20;
    std::int32_t decimal = MaxDecimals;
    bool fixedDecimal = false;
    std::int32_t endOffset1 = 0;
    std::int32_t endOffset2 = 0;
    std::int32_t axialOffset = 0;
    bool showDenom = false;
    bool showSource = false;
    double fraction = 0;
    int trackStart = 0;
    int trackEnd = 1;
    bool dragging = false;
    bool over = false;
    bool useMarkedBar = true;
    bool useMarkedKnob = true;
};
