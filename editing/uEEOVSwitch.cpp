/*
 * Builds the switch bar's page plus a sub-page for its control channel. Name and source changes
 * alter the bar's size, so they run SizeChanged, which reloads the size row and reports bounds.
 * Orientation changes refresh the frames and the page. Caption rows for all MaxSwitches switches
 * are created up front, indexed from 0, and SwitchQtyChanged shows those below the switch count.
 * The control page is built after the description and attached to its sub-lister row.
 */
#include "editing/uEEOVSwitch.h"

#include "instruments/uOVSwitch.h"

using namespace uovelementbasis;

namespace {

const TResourceString sswititel{"uovswitch.sswititel", "Schalterleiste"};
const TResourceString sswixor{"uovswitch.sswixor", "XOR - Radioleiste"};
const TResourceString sswiswibar{"uovswitch.sswiswibar", "Schalterleiste"};
const TResourceString sswidip{"uovswitch.sswidip", "DIP-Schalter"};
const TResourceString sswiquanty{"uovswitch.sswiquanty", "Schaltflächen"};
const TResourceString sswibeschr{"uovswitch.sswibeschr", "Beschriftung"};
const TResourceString sswidescr{
    "uovswitch.sswidescr",
    "Schalterleiste mit 1 bis 10 Schaltelementen. Es sind drei unterschiedliche Modi möglich:\r"
    "1. Im XOR-Modus ist immer nur ein Schalter gedrückt, wird ein anderer Schalter gedrückt, löst sich "
    "automatisch der zuvor gedrückte. In diesem Modus wird der Index (0..9) als Wert an die Schnittstelle "
    "geschickt. Zum Beispiel mit #5 als Ausgang ergibt sich der Befehl #5F2; wenn der dritte Schalter von "
    "links (bzw. oben) gedrückt wurde.\r"
    "2. Im Modus \"Schaltleiste\" können auch mehrere Schalter gleichzeitig gedrückt sein. Beim Drücken wird "
    "die Schalternummer gefolgt vom Zustand (0 oder 1) gesendet. Bei Drücken des dritten Schalters ergibt "
    "sich #5F20;, wenn er zuvor schon gedrückt war, ansonsten #5F21; (ist nun gedrückt).\r"
    "3. Beim Modus DIP-Schalter können ebenfalls mehrere Schalter gleichzeitig gedrückt sein. Der "
    "Schalterindex wird binär interpretiert (2 hoch Index) und bei Druck einer Taste gesendet. Bei "
    "gedrückten "
    "Tasten 0 und 2 ergibt sich der Wert 5 (=1+4) für den Ausgang (z.B. #5F5;).\r"
    "Der Initialwert entspricht dem DIP-Schalter Modus. Ein Wert von 1 setzt den Schalter 0, ein Wert von 3 "
    "setzt den Schalter 0 und 1, usw."};
const TResourceString sswisteuerkanaldescr{
    "uovswitch.sswisteuerkanaldescr",
    "Über den Steuerkanal lassen sich die Schalter von der Gegenstelle aus setzen. Die Werte sind als "
    "Zahlenwerte (F) entsprechend dem eingestellten Modus (XOR/Schalterleiste/DIP) in gleicher Weise zu "
    "senden, wie auch Orvelan bei Tastendruck Werte sendet."};

} // namespace

void TEESwitch::Build() {
    BeginPage();
    // A single hook object is shared by the name row and the source row.
    const TEEHook sizeChanged = [this](TPersistent* element) { SizeChanged(element); };
    AddTitleRow(RS(sswititel));
    TEEELinie::Add();
    // The title takes room of its own: the bar grows or shrinks with it.
    AddNameRow(&TOVSwitch::GetShowDenom, &TOVSwitch::SetShowDenom)->OnChange = sizeChanged;
    TEEEAusgangUAuswahl::Add(&TOVElement::GetSource, &TOVElement::SetSource, &TOVSwitch::GetShowSource,
                             &TOVSwitch::SetShowSource)
        ->OnChange = sizeChanged;
    TEEELinie::Add();
    // The size changes too; OnChange only, as the page's reload runs every AfterLoad.
    TEEEAuswahlbox::Add(RS(sovorient), {RS(sovhorz), RS(sovvert)}, &TOVSwitch::GetIsVert,
                        &TOVSwitch::SetIsVert)
        ->OnChange = &TEEOVControls::RefreshFramesAndPage;
    // According to the description, XOR sends the pressed index: the third switch on #5 gives
    // "#5F2;". The switch bar sends the number followed by the state, for example "#5F21;". DIP
    // sends the sum of 2 to the power of each pressed index, so switches 0 and 2 give 5.
    TEEEAuswahlbox::Add(RS(sovmodus), {RS(sswixor), RS(sswiswibar), RS(sswidip)}, &TOVSwitch::GetMode,
                        &TOVSwitch::SetMode);
    TEEELinie::Add();
    AddPositionRow();
    sizeRow = AddSizeRow();
    TEEELinie::Add();
    TEEEIntFeld::Add(RS(sswiquanty), &TOVSwitch::GetSwitchQty, &TOVSwitch::SetSwitchQty)
        ->SetHooks([this](TPersistent* element) { SwitchQtyChanged(element); });
    // Captions are indexed from 0, unlike the LED and picture rows, and rows 0 and 1 start
    // visible. captionRows has 10 slots, so MaxSwitches must not be more than 10.
    for (int n = 0; n < TOVSwitch::MaxSwitches; ++n) {
        TEEEintrag* row = TEEEZeichenfeld::Add(RS(sswibeschr) + " (=" + QString::number(n) + ")",
                                               &TOVSwitch::GetCaption, &TOVSwitch::SetCaption);
        row->Indexed = true;
        row->ItemIndex = n;
        row->setVisible(n < 2);
        captionRows[n] = row;
    }
    TEEELinie::Add();
    // According to the description, the initial value is read as a DIP pattern: 1 sets switch 0,
    // and 3 sets switches 0 and 1.
    TEEEIntFeld::Add(RS(sovinitval), &TOVElement::GetInitVal, &TOVElement::SetInitVal);
    TEEESubLister* controlRow = TEEESubLister::Add(RS(sovsteuerkanal));
    TEEELinie::Add();
    TEEEAuswahlFeld::Add(RS(sovanimation), RS(sovshow), &TOVAnimElement::GetShowAnim,
                         &TOVAnimElement::SetShowAnim);
    TEEELinie::Add();
    TEEEFont::Add(RS(sovfont), &TOVSwitch::GetFont, &TOVSwitch::SetFont);
    AddBackColorRow();
    AddFrameColorRow();
    AddFrameWidthRow();
    AddDescription(500, RS(sswidescr));

    // The control page holds a title, the control input and its description. Values sent there
    // follow the same mode rules as the values the bar sends.
    BeginSubPage(controlPage);
    TEEETitel::Add(RS(sovsteuerkanal));
    TEEELinie::Add();
    TEEEEingang::Add(&TOVSwitch::GetControlSource, &TOVSwitch::SetControlSource);
    TEEELinie::Add();
    TEEEBeschreibung::Add(160, RS(sswisteuerkanaldescr));
    EndSubPage();
    // The sub-lister row is linked to the control page once EndSubPage has closed it.
    controlRow->SubListing = controlPage;
    EndPage();
}

void TEESwitch::SwitchQtyChanged(TPersistent* element) {
    const auto* bar = dynamic_cast<TOVSwitch*>(element);
    // When the element is not a TOVSwitch, the count falls back to 1 and only row 0 shows. Row 0
    // is never hidden, because the loop starts at 1. A count of 4 shows rows 0 to 3.
    const int count = bar ? bar->GetSwitchQty() : 1;
    for (int n = 1; n < TOVSwitch::MaxSwitches; ++n)
        captionRows[n]->setVisible(n < count);
    TPropertyEditor::LayoutCurrent();
}

void TEESwitch::SizeChanged(TPersistent* element) {
    // Reloads the size row from the element, so it shows the height that changed with the title,
    // then reports the bounds.
    sizeRow->Load(element);
    TEEOVControls::BoundsChanged(element);
}
