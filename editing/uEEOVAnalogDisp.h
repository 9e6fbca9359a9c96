#pragma once

#include "editing/uPropertyPages.h"

// The analog gauge's page. The mode decides which of the input and output rows show, with the
// name rows beside them, and whether the slider steps can be edited; options that resize the
// gauge reload the size row.
class TEEAnalogDisp : public TEEPage {
public:
    void Build() override;

private:
    void ModeLoaded(TPersistent* element);
    void ModeChanged(TPersistent* element);
    void OrientationChanged(TPersistent* element);
    // The gauge keeps its scale's size and grows or shrinks around it.
    void SizeChanged(TPersistent* element);

    TEEEintrag* inputRow = nullptr;
    TEEEintrag* outputRow = nullptr;
    TEEEintrag* nameRow = nullptr;
    TEEEintrag* outNameRow = nullptr;
    TEEEIntFeld* sliderStepsRow = nullptr;
    TEEEIntPaar* sizeRow = nullptr;
};
