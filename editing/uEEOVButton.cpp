/*
 * Builds the push button's property page, binding rows to TOVButton accessors. The output text and
 * output number rows are kept in fields. The mode box's hooks call ModeChanged, which shows at
 * most one of those two according to the selected mode and then lays out the page again. Both rows
 * start hidden, so the page shows neither until ModeChanged has run for an element.
 */
#include "editing/uEEOVButton.h"

#include "editing/uEERowEdit.h"
#include "instruments/uOVButton.h"

using namespace uovelementbasis;

namespace {

const TResourceString sbuttitel{"uovbutton.sbuttitel", "Taster"};
const TResourceString sbutstandard{"uovbutton.sbutstandard", "Standard (F1)"};
const TResourceString sbutonoff{"uovbutton.sbutonoff", "Ein-Aus-Signal (F1+F0)"};
const TResourceString sbutfreitext{"uovbutton.sbutfreitext", "Freitext Zeichen (S)"};
const TResourceString sbutfreizahl{"uovbutton.sbutfreizahl", "Freitext Zahl (F)"};
const TResourceString sbutausgabetext{"uovbutton.sbutausgabetext", "Ausgabetext (S):"};
const TResourceString sbutausgabewert{"uovbutton.sbutausgabewert", "Ausgabewert (F):"};
const TResourceString sbutdescr{
    "uovbutton.sbutdescr", "Sendet beim Drücken des Tasters den Wert 1 als Zahlenwert (\"F\"). Im Modus "
                           "\"Ein-Aus-Signal\" wird beim "
                           "Durchdrücken des Tasters der Wert 1 und beim Loslassen der Wert 0 gesendet.\r\n"
                           "Bsp: Mit Ausgang \"#5\" erzeugt ein Drücken den Befehl \"#5F1;\""};

} // namespace

void TEEButton::Build() {
    BeginPage();
    AddTitleRow(RS(sbuttitel));
    TEEELinie::Add();
    AddNameRow(&TOVButton::GetShowDenom, &TOVButton::SetShowDenom);
    TEEEAusgangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVButton::GetShowSource,
                             &TOVButton::SetShowSource);
    TEEELinie::Add();
    AddPositionRow();
    AddSizeRow();
    TEEELinie::Add();
    // Four modes: standard, on-off signal, free text and free number; only the last two have a row
    // of their own below.
    TEEEAuswahlbox::Add(RS(sovmodus), {RS(sbutstandard), RS(sbutonoff), RS(sbutfreitext), RS(sbutfreizahl)},
                        &TOVButton::GetMode, &TOVButton::SetMode)
        ->SetHooks([this](TPersistent* element) { ModeChanged(element); });
    TEEEZeichenfeld* freeText =
        TEEEZeichenfeld::Add(RS(sbutausgabetext), &TOVButton::GetFreeText, &TOVButton::SetFreeText);
    // Every click would only be refused.
    freeText->Edit()->SetQuotes(TRowEdit::RefuseFrameMarks);
    // Stored as the base row type so ModeChanged treats it just like the number row.
    freeTextRow = freeText;
    freeNumberRow =
        TEEERealFeld::Add(RS(sbutausgabewert), &TOVButton::GetFreeNumber, &TOVButton::SetFreeNumber);
    // Hidden until ModeChanged runs for a loaded element.
    freeTextRow->hide();
    freeNumberRow->hide();
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sovanimation), RS(sovshow), &TOVAnimElement::GetShowAnim,
                         &TOVAnimElement::SetShowAnim);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVButton::GetFont, &TOVButton::SetFont);
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(140, RS(sbutdescr));
    EndPage();
}

void TEEButton::ModeChanged(TPersistent* element) {
    const auto* button = dynamic_cast<TOVButton*>(element);
    // A missing or non-button element counts as Standard, which hides both rows.
    const std::int32_t mode = button ? button->GetMode() : TOVButton::Standard;
    // Each row shows only in its own mode: FreeText shows the text row, FreeNumber the number row,
    // and Standard and the on-off mode show neither.
    freeTextRow->setVisible(mode == TOVButton::FreeText);
    freeNumberRow->setVisible(mode == TOVButton::FreeNumber);
    TPropertyEditor::LayoutCurrent();
}
