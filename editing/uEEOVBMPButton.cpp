/*
 * Builds the property page of the bitmap button and keeps the output text and output number rows,
 * which ModeChanged shows or hides by mode. The size is not edited here. AddShownSizeRow yields a
 * hook, and only the rows that change the outer size get it: the unpressed picture and the frame
 * width. Each picture row receives a getter, a setter and a SlotOf instance that reaches the
 * matching picture of the button.
 */
#include "editing/uEEOVBMPButton.h"

#include "editing/uEEPictureRows.h"
#include "editing/uEERowEdit.h"
#include "instruments/uOVBMPButton.h"
#include "instruments/uPictureSlot.h"

using namespace uovelementbasis;

namespace {

const TResourceString sbmpbuttitel{"uovbmpbutton.sbmpbuttitel", "Bitmap-Taster"};
const TResourceString sbmpbutstandard{"uovbmpbutton.sbmpbutstandard", "Standard (F1)"};
const TResourceString sbmpbutonoff{"uovbmpbutton.sbmpbutonoff", "Ein-Aus-Signal (F1+F0)"};
const TResourceString sbmpbutfreitext{"uovbmpbutton.sbmpbutfreitext", "Freitext Zeichen (S)"};
const TResourceString sbmpbutfreizahl{"uovbmpbutton.sbmpbutfreizahl", "Freitext Zahl (F)"};
const TResourceString sbmpbutausgabetext{"uovbmpbutton.sbmpbutausgabetext", "Ausgabetext (S):"};
const TResourceString sbmpbutausgabewert{"uovbmpbutton.sbmpbutausgabewert", "Ausgabewert (F):"};
const TResourceString sbmpbutunpressed{"uovbmpbutton.sbmpbutunpressed", "Taster ungedrückt"};
const TResourceString sbmpbutpressed{"uovbmpbutton.sbmpbutpressed", "Taster gedrückt"};
const TResourceString sbmpbutmarked{"uovbmpbutton.sbmpbutmarked", "Taster markiert"};
const TResourceString sbmpbutdescr{
    "uovbmpbutton.sbmpbutdescr",
    "Die Bitmap-Instrumente können durch die zugewiesenen Bilddateien eine beliebige Gestalt annehmen. Die "
    "Größe bestimmt sich aus der Bitmap.\r\n"
    "Sendet beim Drücken des Tasters den Wert 1 als Zahlenwert (\"F\"). Im Modus \"Ein-Aus-Signal\" wird "
    "beim "
    "Durchdrücken des Tasters der Wert 1 und beim Loslassen der Wert 0 gesendet.\r\n"
    "Bsp: Mit Ausgang \"#5\" erzeugt ein Drücken den Befehl \"#5F1;\""};

// The slot of one of the button's pictures.
template <TPictureControl& (TOVBmpButton::*picture)() const>
const TPictureSlot* SlotOf(TPersistent* element) {
    // A null result stands for an element that is not a TOVBmpButton. The template argument
    // chooses the picture accessor at compile time, so one function body serves all three picture
    // rows.
    const auto* button = dynamic_cast<TOVBmpButton*>(element);
    return button ? &(button->*picture)().Slot() : nullptr;
}

} // namespace

void TEEBMPButton::Build() {
    BeginPage();
    AddTitleRow(RS(sbmpbuttitel));
    TEEELinie::Add();
    AddNameRow(&TOVBmpButton::GetShowDenom, &TOVBmpButton::SetShowDenom);
    TEEEAusgangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVBmpButton::GetShowSource,
                             &TOVBmpButton::SetShowSource);
    TEEELinie::Add();
    AddPositionRow();
    // The hook returned here is the one handed to the rows that alter the shown size.
    const TEEHook sizeChanged = AddShownSizeRow();
    TEEELinie::Add();
    TEEEAuswahlbox::Add(RS(sovmodus),
                        {RS(sbmpbutstandard), RS(sbmpbutonoff), RS(sbmpbutfreitext), RS(sbmpbutfreizahl)},
                        &TOVBmpButton::GetMode, &TOVBmpButton::SetMode)
        ->SetHooks([this](TPersistent* element) { ModeChanged(element); });
    TEEEZeichenfeld* freeText =
        TEEEZeichenfeld::Add(RS(sbmpbutausgabetext), &TOVBmpButton::GetFreeText, &TOVBmpButton::SetFreeText);
    // The output text edit is given the RefuseFrameMarks quote setting.
    freeText->Edit()->SetQuotes(TRowEdit::RefuseFrameMarks);
    // Stored as the base row type, which is all that ModeChanged needs for setVisible.
    freeTextRow = freeText;
    freeNumberRow =
        TEEERealFeld::Add(RS(sbmpbutausgabewert), &TOVBmpButton::GetFreeNumber, &TOVBmpButton::SetFreeNumber);
    // Both rows start hidden, so they stay out of view until ModeChanged shows the one its mode
    // asks for.
    freeTextRow->hide();
    freeNumberRow->hide();
    TEEELinie::Add();
    TEEESubTitel::Add(RS(sovbmpdarstellung));
    // Only the unpressed picture carries the size hook. Changing the pressed or marked pictures
    // does not reload the shown size.
    AddPictureRow(RS(sbmpbutunpressed), &TOVBmpButton::GetFileImageUp, &TOVBmpButton::SetFileImageUp,
                  &SlotOf<&TOVBmpButton::UpPicture>, sizeChanged);
    AddPictureRow(RS(sbmpbutpressed), &TOVBmpButton::GetFileImageDown, &TOVBmpButton::SetFileImageDown,
                  &SlotOf<&TOVBmpButton::DownPicture>);
    AddPictureRow(RS(sbmpbutmarked), &TOVBmpButton::GetFileImageOver, &TOVBmpButton::SetFileImageOver,
                  &SlotOf<&TOVBmpButton::OverPicture>);
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sovanimation), RS(sovshow), &TOVAnimElement::GetShowAnim,
                         &TOVAnimElement::SetShowAnim);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVBmpButton::GetFont, &TOVBmpButton::SetFont);
    AddFrameColorRow();
    // The frame lies around the picture: the size grows with it.
    AddFrameWidthRow()->OnChange = sizeChanged;
    AddDescription(200, RS(sbmpbutdescr));
    EndPage();
}

void TEEBMPButton::ModeChanged(TPersistent* element) {
    const auto* button = dynamic_cast<TOVBmpButton*>(element);
    // With no button the mode falls back to Standard. Standard, like any mode other than FreeText
    // and FreeNumber, hides both rows.
    const std::int32_t mode = button ? button->GetMode() : TOVBmpButton::Standard;
    freeTextRow->setVisible(mode == TOVBmpButton::FreeText);
    freeNumberRow->setVisible(mode == TOVBmpButton::FreeNumber);
    // The page is laid out again once both visibility changes are made.
    TPropertyEditor::LayoutCurrent();
}
