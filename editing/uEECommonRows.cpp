/*
 * Builds the standard rows of an instrument page. Each helper passes a resource caption and the
 * base class's accessors to the row type's Add. The position and size rows also get BoundsChanged
 * as their OnChange, so that edits to them redraw the selection frames.
 */
#include "editing/uEECommonRows.h"

#include "editing/uEEDialogRows.h"
#include "editing/uEERowEdit.h"
#include "instruments/uElementStrings.h"
#include "instruments/uOVElementBasis.h"

using namespace uovelementbasis;

TEEETitelActive* AddTitleRow(const QString& caption) {
    return TEEETitelActive::Add(caption, &TOVElement::GetDisabled, &TOVElement::SetDisabled);
}

TEEEIntPaar* AddPositionRow() {
    TEEEIntPaar* row =
        TEEEIntPaar::Add(RS(sovpos), QStringLiteral("X ="), QStringLiteral("Y ="), &TOVElement::GetLeft,
                         &TOVElement::SetLeft, &TOVElement::GetTop, &TOVElement::SetTop);
    row->OnChange = &TEEOVControls::BoundsChanged;
    return row;
}

TEEEIntPaar* AddSizeRow() {
    TEEEIntPaar* row =
        TEEEIntPaar::Add(RS(sovsize), RS(sovwidth), RS(sovheight), &TOVElement::GetWidth,
                         &TOVElement::SetWidth, &TOVElement::GetHeight, &TOVElement::SetHeight);
    row->OnChange = &TEEOVControls::BoundsChanged;
    return row;
}

TEEEIntPaar* AddSizeRowOwnHeight() {
    TEEEIntPaar* row = AddSizeRow();
    // Edit(1) is the height field, bound to the second pair of accessors passed in AddSizeRow.
    row->Edit(1)->setEnabled(false);
    return row;
}

void ShowNewHeight(TEEEIntPaar* sizeRow, TPersistent* element) {
    // These are the same two steps as the hook that TEEEBitmapPage::AddShownSizeRow returns:
    // reload the row, then move the frames.
    sizeRow->Load(element);
    TEEOVControls::BoundsChanged(element);
}

TEEEZeichenUAuswahl* AddNameRow(TFLGetter<bool> getShow, TFLSetter<bool> setShow) {
    // The name text uses the base accessors, while the accessors for the show check box come from
    // the caller.
    return TEEEZeichenUAuswahl::Add(RS(sovname), RS(sovshow), &TOVElement::GetName, &TOVElement::SetName,
                                    std::move(getShow), std::move(setShow));
}

TEEEFarbe* AddBackColorRow() {
    return TEEEFarbe::Add(RS(sovbackcol), &TOVElement::GetBckGndColor, &TOVElement::SetBckGndColor);
}

TEEEFarbe* AddFrameColorRow() {
    return TEEEFarbe::Add(RS(sovframecol), &TOVElement::GetFrameColor, &TOVElement::SetFrameColor);
}

TEEEIntFeld* AddFrameWidthRow() {
    return TEEEIntFeld::Add(RS(sovframewidth), &TOVElement::GetFrameWidth, &TOVElement::SetFrameWidth);
}

TEEEBeschreibung* AddDescription(int height, const QString& text) {
    // The two lines are added before and after the description, so in row order it sits between
    // them.
    TEEELinie::Add();
    TEEEBeschreibung* row = TEEEBeschreibung::Add(height, text);
    TEEELinie::Add();
    return row;
}
