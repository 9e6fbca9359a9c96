/*
 * Builds the property page of the bitmap switch and keeps the output text and output number rows,
 * which ModeChanged shows or hides by mode. The size is shown, not edited: AddShownSizeRow yields
 * a hook that only the position-0 picture and the frame width receive. Four picture rows reach the
 * switch's pictures through SlotOf instances indexed 0 to 3, in the same order as the rows.
 */
#include "editing/uEEOVBMPSwitch.h"

#include "editing/uEEPictureRows.h"
#include "editing/uEERowEdit.h"
#include "instruments/uOVBMPSwitch.h"
#include "instruments/uPictureSlot.h"

using namespace uovelementbasis;

namespace {

const TResourceString sbmpswititel{"uovbmpswitch.sbmpswititel", "Bitmap-Schalter"};
const TResourceString sbmpswistandard{"uovbmpswitch.sbmpswistandard", "Standard (F)"};
const TResourceString sbmpswifreitext{"uovbmpswitch.sbmpswifreitext", "Freitext Zeichen (S)"};
const TResourceString sbmpswifreizahl{"uovbmpswitch.sbmpswifreizahl", "Freitext Zahl (F)"};
const TResourceString sbmpswiausgabetext{"uovbmpswitch.sbmpswiausgabetext", "Ausgabetext (S):"};
const TResourceString sbmpswiausgabewert{"uovbmpswitch.sbmpswiausgabewert", "Ausgabewert (F):"};
const TResourceString sbmpswiswitchpos0{"uovbmpswitch.sbmpswiswitchpos0", "Schaltstellung 0"};
const TResourceString sbmpswiswitchpos1{"uovbmpswitch.sbmpswiswitchpos1", "Schaltstellung 1"};
const TResourceString sbmpswiswitchpos0marked{"uovbmpswitch.sbmpswiswitchpos0marked", "Stellung 0 markiert"};
const TResourceString sbmpswiswitchpos1marked{"uovbmpswitch.sbmpswiswitchpos1marked", "Stellung 1 markiert"};
const TResourceString sbmpswidescr{
    "uovbmpswitch.sbmpswidescr",
    "Die Bitmap-Instrumente können durch die zugewiesenen Bilddateien eine beliebige Gestalt annehmen. Die "
    "Größe bestimmt sich aus der Bitmap.\r\n"
    "Wechselt beim Drücken die Schalterstellung und sendet entsprechend den Wert 0 oder 1 als Zahlenwert "
    "(\"F\"). Im Modus Freitext und Freizahl kann dem Wert der Schaltstellung ein beliebiger Text "
    "vorangestellt werden"};

// The slot of picture i (position 0, position 1, marked position 0, marked position 1).
template <int i> const TPictureSlot* SlotOf(TPersistent* element) {
    // A null result stands for an element that is not a TOVBmpSwitch. The index is fixed at
    // compile time and passed to Picture, so each of the four rows gets its own instance.
    const auto* bmpSwitch = dynamic_cast<TOVBmpSwitch*>(element);
    return bmpSwitch ? &bmpSwitch->Picture(i).Slot() : nullptr;
}

} // namespace

void TEEBMPSwitch::Build() {
    BeginPage();
    AddTitleRow(RS(sbmpswititel));
    TEEELinie::Add();
    AddNameRow(&TOVBmpSwitch::GetShowDenom, &TOVBmpSwitch::SetShowDenom);
    TEEEAusgangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVBmpSwitch::GetShowSource,
                             &TOVBmpSwitch::SetShowSource);
    TEEELinie::Add();
    AddPositionRow();
    // The returned hook is passed only to the rows that change the shown size.
    const TEEHook sizeChanged = AddShownSizeRow();
    TEEELinie::Add();
    // The mode list has three entries, in contrast to the button's four, and ModeChanged is
    // attached as its only callback through SetHooks.
    TEEEAuswahlbox::Add(RS(sovmodus), {RS(sbmpswistandard), RS(sbmpswifreitext), RS(sbmpswifreizahl)},
                        &TOVBmpSwitch::GetMode, &TOVBmpSwitch::SetMode)
        ->SetHooks([this](TPersistent* element) { ModeChanged(element); });
    TEEEZeichenfeld* freeText =
        TEEEZeichenfeld::Add(RS(sbmpswiausgabetext), &TOVBmpSwitch::GetFreeText, &TOVBmpSwitch::SetFreeText);
    // The output text edit is given the RefuseFrameMarks quote setting, as on the bitmap button.
    freeText->Edit()->SetQuotes(TRowEdit::RefuseFrameMarks);
    freeTextRow = freeText;
    freeNumberRow =
        TEEERealFeld::Add(RS(sbmpswiausgabewert), &TOVBmpSwitch::GetFreeNumber, &TOVBmpSwitch::SetFreeNumber);
    // Both rows start hidden and stay so until ModeChanged shows the one its mode asks for.
    freeTextRow->hide();
    freeNumberRow->hide();
    TEEELinie::Add();
    TEEESubTitel::Add(RS(sovbmpdarstellung));
    // Only picture 0 carries the size hook, so the shown size follows position 0 alone.
    AddPictureRow(RS(sbmpswiswitchpos0), &TOVBmpSwitch::GetFileImage1, &TOVBmpSwitch::SetFileImage1,
                  &SlotOf<0>, sizeChanged);
    AddPictureRow(RS(sbmpswiswitchpos1), &TOVBmpSwitch::GetFileImage2, &TOVBmpSwitch::SetFileImage2,
                  &SlotOf<1>);
    // The marked pictures use indices 2 and 3, after the two plain positions.
    AddPictureRow(RS(sbmpswiswitchpos0marked), &TOVBmpSwitch::GetFileImage3, &TOVBmpSwitch::SetFileImage3,
                  &SlotOf<2>);
    AddPictureRow(RS(sbmpswiswitchpos1marked), &TOVBmpSwitch::GetFileImage4, &TOVBmpSwitch::SetFileImage4,
                  &SlotOf<3>);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sovanimation), RS(sovshow), &TOVAnimElement::GetShowAnim,
                         &TOVAnimElement::SetShowAnim);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVBmpSwitch::GetFont, &TOVBmpSwitch::SetFont);
    AddFrameColorRow();
    // The frame lies around the picture: the size grows with it.
    AddFrameWidthRow()->OnChange = sizeChanged;
    AddDescription(180, RS(sbmpswidescr));
    EndPage();
}

void TEEBMPSwitch::ModeChanged(TPersistent* element) {
    const auto* bmpSwitch = dynamic_cast<TOVBmpSwitch*>(element);
    // With no switch the mode falls back to Standard. Standard, like any mode other than FreeText
    // and FreeNumber, hides both rows.
    const std::int32_t mode = bmpSwitch ? bmpSwitch->GetMode() : TOVBmpSwitch::Standard;
    freeTextRow->setVisible(mode == TOVBmpSwitch::FreeText);
    freeNumberRow->setVisible(mode == TOVBmpSwitch::FreeNumber);
    // The page is laid out again once both visibility changes are made.
    TPropertyEditor::LayoutCurrent();
}
