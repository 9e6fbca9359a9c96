/*
 * Builds the picture instrument's page and keeps its size row in step with the picture mode. The
 * mode, the size and every picture file share one hook, SizeChanged, which rewrites the size
 * fields from the instrument and reports new bounds. The mode box's AfterLoad runs only the
 * size-field update. The picture file rows are all created up front, and PicQtyChanged shows those
 * up to the picture count.
 */
#include "editing/uEEOVPicture.h"

using namespace uovelementbasis;

namespace {

const TResourceString spictitel{"uovpicture.spictitel", "Bildanzeige"};
const TResourceString spicmodus{"uovpicture.spicmodus", "Bildmodus"};
const TResourceString spicmfit{"uovpicture.spicmfit", "Einpassen"};
const TResourceString spicmstretch{"uovpicture.spicmstretch", "Strecken"};
const TResourceString spicmfixedwidth{"uovpicture.spicmfixedwidth", "Feste Breite"};
const TResourceString spicmfixedheight{"uovpicture.spicmfixedheight", "Feste Höhe"};
const TResourceString spicmorigsize{"uovpicture.spicmorigsize", "Originalgröße"};
const TResourceString spicpicqty{"uovpicture.spicpicqty", "Anzahl Bilder"};
const TResourceString spicfile{"uovpicture.spicfile", "Bilddatei"};
const TResourceString spicinitval{"uovpicture.spicinitval", "Anfangswert"};
const TResourceString spicdescr{
    "uovpicture.spicdescr",
    "Bildanzeige für die Formate PNG, BMP und JPG. Es können bis zu 10 Bilder hinterlegt werden. Jedem Bild "
    "ist ein Index zugeordnet über welchen es über den Eingang angewählt werden kann. Ein Eingangswert von 0 "
    "blendet das Instrument aus, ein Wert von 1 zeigt Bild 1 usw.. Zwischenwerte werden aufgerundet.\r"
    "Das Instrument ist genauso zur statischen Anzeige eines Bildes geeignet. Der Eingang bleibt in diesem "
    "Fall frei."};

} // namespace

void TEEPicture::Build() {
    using P = TOVPicture;
    // A single hook object is shared by the mode box, the size row and every file row, so all
    // three paths run the same update.
    const TEEHook sizeChanged = [this](TPersistent* element) { SizeChanged(element); };
    BeginPage();
    AddTitleRow(RS(spictitel));
    TEEELinie::Add();
    AddNameRow(&P::GetShowDenom, &P::SetShowDenom);
    TEEEEingangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &P::GetShowSource,
                             &P::SetShowSource);
    TEEELinie::Add();
    TEEEAuswahlbox* mode = TEEEAuswahlbox::Add(
        RS(spicmodus),
        {RS(spicmfit), RS(spicmstretch), RS(spicmfixedwidth), RS(spicmfixedheight), RS(spicmorigsize)},
        &P::GetViewMode, &P::SetViewMode);
    // After loading, only the size fields are refreshed; no bounds are reported.
    mode->AfterLoad = [this](TPersistent* element) { UpdateSizeRow(element); };
    mode->OnChange = sizeChanged;
    TEEELinie::Add();
    AddPositionRow();
    // Must be stored before any hook runs, because UpdateSizeRow dereferences sizeRow without a
    // check.
    sizeRow = AddSizeRow();
    sizeRow->OnChange = sizeChanged;
    TEEELinie::Add();
    TEEEIntFeld::Add(RS(spicpicqty), &P::GetPicQty, &P::SetPicQty)->SetHooks([this](TPersistent* element) {
        PicQtyChanged(element);
    });
    // The file rows follow the same scheme as the LED colours: they are indexed from 1, only row 1
    // starts visible, and fileRows has MaxPictures + 1 slots.
    for (int n = 1; n <= P::MaxPictures; ++n) {
        TEEEintrag* row = TEEEBildDatei::Add(RS(spicfile) + QStringLiteral(" (=%1)").arg(n), &P::GetPicFile,
                                             &P::SetPicFile);
        row->Indexed = true;
        row->ItemIndex = n;
        // A new picture file can change the instrument's size in modes that take a side from the
        // picture.
        row->OnChange = sizeChanged;
        row->setVisible(n == 1);
        fileRows[n] = row;
    }
    TEEELinie::Add();
    TEEERealFeld::Add(RS(spicinitval), &P::GetInit, &P::SetInitValue);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &P::GetFont, &P::SetFont);
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(220, RS(spicdescr));
    EndPage();
}

void TEEPicture::UpdateSizeRow(TPersistent* element) {
    const auto* picture = dynamic_cast<TOVPicture*>(element);
    // For an element that is not a TOVPicture, the fields are left as they are.
    if (!picture) return;
    const std::int32_t mode = picture->GetViewMode();
    // Shows the instrument's actual width and height, which the mode may have taken from the
    // picture.
    sizeRow->Edit(0)->Show(QString::number(picture->width()));
    sizeRow->Edit(1)->Show(QString::number(picture->height()));
    // For FixWidth, width stays editable and height is disabled, since the height is the side
    // taken from the picture. For FixHeight it is the other way round. Orig disables both fields.
    sizeRow->Edit(0)->setEnabled(mode != TOVPicture::FixHeight && mode != TOVPicture::Orig);
    sizeRow->Edit(1)->setEnabled(mode != TOVPicture::FixWidth && mode != TOVPicture::Orig);
}

void TEEPicture::PicQtyChanged(TPersistent* element) {
    const auto* picture = dynamic_cast<TOVPicture*>(element);
    // When the element is not a TOVPicture, the count falls back to 1, so only file row 1 stays
    // visible.
    const int count = picture ? picture->GetPicQty() : 1;
    for (int n = 2; n <= TOVPicture::MaxPictures; ++n)
        fileRows[n]->setVisible(n <= count);
    TPropertyEditor::LayoutCurrent();
}

// The size fields are updated before the bounds are reported.
void TEEPicture::SizeChanged(TPersistent* element) {
    UpdateSizeRow(element);
    TEEOVControls::BoundsChanged(element);
}
