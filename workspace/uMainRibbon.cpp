/*
 * Builds the ribbon at the top of the main form: a quick-access row with a connection status
 * display, above a stack of five command pages, each laid out as a row of captioned groups. Each
 * page has a Create routine, which makes the page and adds it to the stack, and a Layout routine
 * driven by TPageBuilder. LangUpdate runs the Layout routines again after a language switch;
 * because TPageBuilder finds existing controls by object name, that second run only renews texts,
 * widths and positions. Starting states are set on the first run only, behind Making(). The
 * full-window and full-screen bars are small hidden rows of icon buttons.
 */
#include "platform/uFormTexts.h"
#include "platform/uResourceStrings.h"
#include "workspace/uFontHeight.h"
#include "workspace/uIconButton.h"
#include "workspace/uMain.h"
#include "workspace/uMainIcons.h"
#include "workspace/uRibbonButton.h"
#include "workspace/uShape.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <string>

// Building the ribbon: the quick-access row, the status display and the five command pages.

namespace {

constexpr TColor RibbonButtonColor = 0xF0E9E3;
constexpr TColor GroupCaptionColor = 0x686868;
constexpr TColor GroupLineColor = clSilver;
constexpr TColor MenueBarColor = 0xE4E4E4;
constexpr TColor RunEditPageColor = 0xFCF7F1;
constexpr TColor OtherPageColor = 0xFCF5EF;
constexpr TColor FrameFill = 0xF2EDE8;
constexpr TColor FrameRecFill = 0xF0E9E3;
constexpr TColor FrameOutline = 0xB4B4B4;
constexpr TColor NoticeColor = clRed;
// Pixel height for the group captions' font, applied with SetFontHeight when a caption is first
// made.
constexpr int CaptionHeight = 13;
// Tops of the two control rows in each group, below the caption. Row2 is Row1 + 34, so rows 30
// high leave a 4-pixel gap between them.
constexpr int Row1 = 18;
constexpr int Row2 = 52;
constexpr int RowHeight = 30;
// A tall button spans both rows: from Row1 at 18 down to 82, inside the 90-pixel height that
// Finish gives each group.
constexpr int TallHeight = 64;
// Shared width of the framed check boxes and of the buttons stacked under them, so that each pair
// lines up.
constexpr int FrameWidth = 158;
// The ribbon's buttons and check boxes are reached with Tab; a click leaves the keys with the
// shown view, so that the sheet's keys (Ctrl+S, edit mode's keys) go on working.
constexpr Qt::FocusPolicy RibbonFocus = Qt::TabFocus;

// A child of the parent by its name, made by the factory the first time.
template <class T, class Make> T* Reuse(QWidget* parent, const char* name, Make make) {
    // Only direct children are searched, so the same name under different groups or pages does not
    // collide. The type is part of the search: a child of another type with that name is not
    // found, and a second widget is made. The name is set after the factory returns, so the
    // factory cannot rely on it.
    if (T* found = parent->findChild<T*>(name, Qt::FindDirectChildrenOnly)) return found;
    T* made = make();
    made->setObjectName(name);
    return made;
}

QLabel* NewLabel(QWidget* parent, const char* name, const TResourceString& text) {
    // The plain-text format is set only when the label is made. The text is set on every call,
    // which is how a relayout after a language switch renews it.
    auto* label = Reuse<QLabel>(parent, name, [parent] {
        auto* made = new QLabel(parent);
        made->setTextFormat(Qt::PlainText);
        return made;
    });
    label->setText(RS(text));
    return label;
}

// Lays out one page: groups from left to right, each with a caption centred at its top and a
// separator line at its right; controls are placed relative to their group. The page's routine
// runs once to make the page and again after a language switch: then every control is found by
// its name and only takes its caption and place anew, so that the groups fit the new texts.
class TPageBuilder {
public:
    // A page with no child widget is being built for the first time; on every later run it already
    // holds its groups. The metrics come from the page's font at construction and measure every
    // width this builder computes.
    TPageBuilder(QWidget* page) : page(page), metrics(page->font()), making(!page->findChild<QWidget*>()) {}
    // Closing the last group is left to the destructor, so it also happens when a Layout routine
    // returns early at its Making() check.
    ~TPageBuilder() { Finish(); }

    // True while the page is being made, false when it is laid out again.
    bool Making() const { return making; }

    // Finishes the previous group first; groups are therefore closed in the order they are opened,
    // and each one starts at the x left by the widths of those before it. The group widget's name
    // is the caption label's name plus "Group", and its line's name adds "Line".
    void Group(const char* labelName, const TResourceString& caption) {
        Finish();
        groupName = labelName;
        group = Reuse<QWidget>(page, (groupName + "Group").c_str(), [this] { return new QWidget(page); });
        group->move(x, 0);
        // Checked before NewLabel, which would create the label. The caption's font, colour and
        // alignment are set only on a new label, since they do not change with the language.
        const bool newCaption = !group->findChild<QLabel*>(labelName, Qt::FindDirectChildrenOnly);
        captionLabel = NewLabel(group, labelName, caption);
        if (newCaption) {
            QFont font = captionLabel->font();
            SetFontHeight(font, CaptionHeight);
            captionLabel->setFont(font);
            QPalette palette = captionLabel->palette();
            palette.setColor(QPalette::WindowText, ToQColor(GroupCaptionColor));
            captionLabel->setPalette(palette);
            captionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        }
    }

    // The width of a button that shows its caption beside a picture.
    int TextButtonWidth(const TResourceString& caption) const {
        // 30 pixels for the picture side, where the caption starts at TextLeft 30, then the
        // caption itself, then a 10-pixel margin: a caption 50 pixels wide gives a button 90 wide.
        return 30 + metrics.horizontalAdvance(RS(caption)) + 10;
    }
    int TextWidth(const TResourceString& caption) const { return metrics.horizontalAdvance(RS(caption)); }

    // A button with a caption, or a picture-only one when caption is null.
    TRibbonButton* Button(const char* name, const TResourceString* caption, TMainIcon icon, int left, int top,
                          int width, int height = RowHeight) {
        // The factory runs only the first time, so style and picture are fixed then. A tall button
        // puts a 26-pixel picture above its caption; any other gets its picture at the left,
        // height - 6 pixels high but no more than 24, so 24 for 30 and 22 for 28. The caption and
        // geometry are set on every run.
        auto* button = Reuse<TRibbonButton>(group, name, [&] {
            auto* made = new TRibbonButton(group);
            made->setFocusPolicy(RibbonFocus);
            made->SetCustomColor(RibbonButtonColor);
            made->SetAlpha(clSilver);
            if (height == TallHeight) {
                made->SetAlignHorz(false);
                made->SetTextTop(35);
                made->SetPicLeft(1);
                made->SetPicTop(7);
                made->SetPicture(MainIcon(icon, 26));
            } else {
                made->SetTextLeft(30);
                made->SetTextTop(30);
                made->SetPicLeft(3);
                made->SetPicTop(3);
                made->SetPicture(MainIcon(icon, std::min(24, height - 6)));
            }
            return made;
        });
        if (caption) button->SetCaption(RS(*caption));
        button->setGeometry(left, top, width, height);
        return button;
    }

    QLabel* Label(const char* name, const TResourceString& text, int left, int top, int height = RowHeight) {
        QLabel* label = NewLabel(group, name, text);
        // The width follows the current text plus 2 pixels, so it is measured again for each
        // language.
        label->setGeometry(left, top, TextWidth(text) + 2, height);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }

    // A check box on its framed rectangle.
    QCheckBox* FramedCheckBox(const char* frameName, TShape*& frame, const char* name,
                              const TResourceString& caption, int left, int top, int width,
                              TColor fill = FrameFill) {
        // frame is an out-parameter: the caller's member is set to the found or newly made shape.
        // The fill colour counts only when the shape is made.
        frame = Reuse<TShape>(group, frameName, [&] { return new TShape(group, fill, FrameOutline); });
        frame->setGeometry(left, top, width, RowHeight);
        auto* box = Reuse<QCheckBox>(group, name, [&] {
            auto* made = new QCheckBox(group);
            made->setFocusPolicy(RibbonFocus);
            return made;
        });
        box->setText(RS(caption));
        // The box sits inside its frame, 8 pixels in from the left and 4 from the top, 12 pixels
        // narrower and 22 high: with FrameWidth 158 it is 146 wide.
        box->setGeometry(left + 8, top + 4, width - 12, RowHeight - 8);
        return box;
    }

    // Any other control of the group, made by the factory the first time.
    template <class T, class Make> T* Control(const char* name, Make make) {
        // The factory gets the current group as the parent of the new control.
        return Reuse<T>(group, name, [&] { return make(group); });
    }

    QWidget* Current() const { return group; }

private:
    // The width is the rightmost edge of any control other than the caption, plus 5, but at least
    // the caption's preferred width plus 12, so a long caption widens a group of small controls.
    // For example, a group at x 0 whose widest control ends at 94, with a caption needing 60, is
    // 99 wide; its 1-pixel line stands at 99, from 8 to 80, and the next group starts at 100.
    void Finish() {
        if (!group) return;
        int right = 0;
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != captionLabel) right = std::max(right, child->geometry().right());
        const int width = std::max(right + 5, captionLabel->sizeHint().width() + 12);
        group->resize(width, 90);
        captionLabel->setGeometry(0, 1, width, 17);
        auto* line = Reuse<TShape>(page, (groupName + "Line").c_str(),
                                   [this] { return new TShape(page, GroupLineColor, clNone); });
        line->setGeometry(x + width, 8, 1, 72);
        x += width + 1;
        // Clearing group makes a second Finish a no-op, which the destructor relies on.
        group = nullptr;
    }

    QWidget* page;
    QFontMetrics metrics;
    QWidget* group = nullptr;
    QLabel* captionLabel = nullptr;
    bool making;
    std::string groupName;
    // Left edge of the next group on the page, increased by each group's width plus its separator
    // line.
    int x = 0;
};

// Wide enough for the longest description of a network interface with its number; a longer
// entry (a URL) shows whole in the list and in the tool tip.
int PortChoiceWidth(QComboBox* combo) {
    // The style computes the combo box's full width for the sample text, adding frame and
    // drop-down button, so the width follows the platform style and the box's font rather than a
    // fixed pixel count.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QSize text(
        combo->fontMetrics().horizontalAdvance(QStringLiteral("99: TCP Server on 255.255.255.255 /65535")),
        combo->fontMetrics().height());
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width();
}

QWidget* NewPage(QStackedWidget* bar, const char* name, TColor color) {
    // Created without a parent; addWidget makes the stack its parent. The pages take stack indices
    // in the order they are created.
    auto* page = new QWidget;
    page->setObjectName(name);
    SetWindowColor(page, color);
    bar->addWidget(page);
    return page;
}

// A 29-pixel square button with a 27-pixel picture at a fixed spot. The hint is optional; the
// window-mode bars pass none.
TIconButton* NewIconButton(QWidget* parent, const char* name, TMainIcon icon, int left, int top,
                           const TResourceString* hint = nullptr) {
    auto* button = new TIconButton(parent);
    button->setObjectName(name);
    button->setGeometry(left, top, 29, 29);
    button->SetAlpha(clSilver);
    button->SetPicture(MainIcon(icon, 27));
    if (hint) BindHint(button, *hint);
    return button;
}

const TResourceString sHintNeu{"tmainform.iconbuttonneu.hint", "Neu"};
const TResourceString sHintOeffnen{"tmainform.iconbuttonoeffnen.hint", "Öffnen"};
const TResourceString sHintSaveAs{"tmainform.iconbuttonsaveas.hint", "Speichern unter..."};
const TResourceString sHintSave{"tmainform.iconbuttonsave.hint", "Speichern"};
const TResourceString sHintExtras{"tmainform.iconbuttonextras.hint", "Extras"};
const TResourceString sStatusLabel{"tmainform.statuslabel.caption", "Getrennt"};

// Run page.
const TResourceString sGroupInterface1{"tmainform.label1.caption", "Schnittstelle"};
const TResourceString sConnect{"tmainform.buttonconnect.caption", "Verbinden"};
const TResourceString sDisconnect{"tmainform.buttondisconnect.caption", "Trennen"};
const TResourceString sGroupInstruments{"tmainform.label2.caption", "Instrumente"};
const TResourceString sValReset{"tmainform.buttonvalreset.caption", "Werte löschen"};
const TResourceString sGroupManual{"tmainform.label3.caption", "Manuelle Befehle"};
const TResourceString sIn{"tmainform.label4.caption", "Eingang"};
const TResourceString sOut{"tmainform.label5.caption", "Ausgang"};
const TResourceString sRecvText{"tmainform.editsimulaterecv.text", "#1F10;"};
const TResourceString sSendText{"tmainform.editsimulatesend.text", "#25STest;"};
const TResourceString sGroupDisplay{"tmainform.label6.caption", "Anzeige"};
const TResourceString sCompileState{"tmainform.checkboxcompilestate.caption", "Kompilierstatus"};
const TResourceString sGroupView{"tmainform.label7.caption", "Ansicht"};
const TResourceString sFullWindow{"tmainform.buttonfullwindow.caption", "Vollfenster"};
const TResourceString sFullScreen{"tmainform.buttonfullscreen.caption", "Vollbild"};
const TResourceString sGroupNotices{"tmainform.label8.caption", "Meldungen"};
const TResourceString sRecvLoss{"tmainform.labelnotifyrecvloss.caption", "Paketverlust (Empfang)"};
const TResourceString sSendLoss{"tmainform.labelnotifysendloss.caption", "Paketverlust (Senden)"};
const TResourceString sConnLost{"tmainform.labelnotifyconnlost.caption", "Verbindungsabbruch"};

// Edit page.
const TResourceString sGroupEdit9{"tmainform.label9.caption", "Bearbeiten"};
const TResourceString sDelete{"tmainform.buttondelete.caption", "Entfernen"};
const TResourceString sGroupAddInstruments{"tmainform.label10.caption", "Instrumente Hinzufügen"};
const TResourceString sAD{"tmainform.buttoninstad.caption", "Analog/Digital"};
const TResourceString sChart{"tmainform.buttoninstchart.caption", "Diagramme"};
const TResourceString sText{"tmainform.buttoninsttext.caption", "Textinstrumente"};
const TResourceString sSwitches{"tmainform.buttoninstswitches.caption", "Schaltinstrumente"};
const TResourceString sOpt{"tmainform.buttoninstopt.caption", "Optisch/Akustisch"};
const TResourceString sExt{"tmainform.buttoninstext.caption", "Erweiterte Instr."};
const TResourceString sBmp{"tmainform.buttoninstbmp.caption", "Bitmap-Instr."};
const TResourceString sGroupTools11{"tmainform.label11.caption", "Hilfsmittel"};
const TResourceString sChannelList{"tmainform.buttonkanalliste.caption", "Kanalliste"};
const TResourceString sBackground{"tmainform.buttonhintergrund.caption", "Hintergrund"};

// Console page.
const TResourceString sGroupAction12{"tmainform.label12.caption", "Aktion"};
const TResourceString sConsActive{"tmainform.checkboxconsactive.caption", "Konsole aktiv"};
const TResourceString sClear1{"tmainform.buttonclear1.caption", "Anzeige Löschen"};
const TResourceString sGroupInterface13{"tmainform.label13.caption", "Schnittstelle"};
const TResourceString sConnect2{"tmainform.buttonconnect2.caption", "Verbinden"};
const TResourceString sDisconnect2{"tmainform.buttondisconnect2.caption", "Trennen"};
const TResourceString sGroupOptions{"tmainform.label14.caption", "Optionen"};
const TResourceString sFont{"tmainform.label15.caption", "Schriftart"};
const TResourceString sRecord{"tmainform.checkboxconsrec.caption", "Dateiaufzeichnung"};
const TResourceString sGroupHelp16{"tmainform.label16.caption", "Hilfe"};
const TResourceString sHelpCons{"tmainform.buttonhelpcons.caption", "Hilfe"};

// Terminal page.
const TResourceString sGroupAction18{"tmainform.label18.caption", "Aktion"};
const TResourceString sTermActive{"tmainform.checkbox1.caption", "Terminal aktiv"};
const TResourceString sClear{"tmainform.buttonclear.caption", "Anzeige Löschen"};
const TResourceString sGroupInterface19{"tmainform.label19.caption", "Schnittstelle"};
const TResourceString sConnect3{"tmainform.buttonconnect3.caption", "Verbinden"};
const TResourceString sDisconnect3{"tmainform.buttondisconnect3.caption", "Trennen"};
const TResourceString sGroupChoice{"tmainform.label20.caption", "Auswahl"};
const TResourceString sPort{"tmainform.label21.caption", "Terminalschnittstelle:"};
const TResourceString sGroupHelp22{"tmainform.label22.caption", "Hilfe"};
const TResourceString sHelpTerm{"tmainform.buttonhelpterm.caption", "Hilfe"};

// Interface page.
const TResourceString sGroupEdit23{"tmainform.label23.caption", "Bearbeiten"};
const TResourceString sEntf{"tmainform.bitbtnentf.caption", "Entfernen"};
const TResourceString sGroupAddInterface{"tmainform.label24.caption", "Schnittstelle Hinzufügen"};
const TResourceString sCom{"tmainform.bitbtncom.caption", "Serielle"};
const TResourceString sUdp{"tmainform.bitbtnudp.caption", "UDP-Verbindung"};
const TResourceString sServer{"tmainform.bitbtntcpserv.caption", "Server"};
const TResourceString sClient{"tmainform.bitbtntcpconn.caption", "Client"};
const TResourceString sUrl{"tmainform.bitbtnurl.caption", "URL-Anfrage"};
const TResourceString sGroupTools25{"tmainform.label25.caption", "Hilfsmittel"};
const TResourceString sHelpInterf{"tmainform.buttonhelpinterf.caption", "Hilfe"};
const TResourceString sTest{"tmainform.buttontest.caption", "Verbindungstest"};
const TResourceString sWebVisu{"tmainform.bitbtnwebvisu.caption", "Visualisierung"};

} // namespace

// The pages are made in this order, which gives their order in MenueBar: run, edit, console,
// terminal, interface.
void TMainForm::CreateRibbon() {
    Menue = new QWidget(form);
    Menue->setObjectName("Menue");
    SetWindowColor(Menue, clSilver);
    CreateQuickAccess();

    Shape8 = new TShape(Menue, 0x8F8F8F, clNone);
    Shape8->setObjectName("Shape8");
    MenueBar = new QStackedWidget(Menue);
    MenueBar->setObjectName("MenueBar");
    SetWindowColor(MenueBar, MenueBarColor);
    MenueLineBottom = new TShape(Menue, 0xB3A999, clNone);
    MenueLineBottom->setObjectName("MenueLineBottom");

    CreatePageRun();
    CreatePageEdit();
    CreatePageConsole();
    CreatePageTerm();
    CreatePageInterface();
}

void TMainForm::CreateQuickAccess() {
    IconButtonNeu = NewIconButton(Menue, "IconButtonNeu", TMainIcon::New, 0, 0, &sHintNeu);
    IconButtonOeffnen = NewIconButton(Menue, "IconButtonOeffnen", TMainIcon::Open, 30, 0, &sHintOeffnen);
    IconButtonSaveAs = NewIconButton(Menue, "IconButtonSaveAs", TMainIcon::SaveAs, 60, 0, &sHintSaveAs);
    IconButtonSave = NewIconButton(Menue, "IconButtonSave", TMainIcon::Save, 90, 0, &sHintSave);
    // One-pixel separators, each on the last column before the next button, since the 29-pixel
    // buttons start 30 apart.
    for (int x : {29, 59, 89})
        (new TShape(Menue, 0xACACAC, clNone))->setGeometry(x, 0, 1, 29);

    ConnectStatus3 = new TShape(Menue, clSilver, 0x808080);
    ConnectStatus3->setObjectName("ConnectStatus3");
    StatusLabel = NewLabel(Menue, "StatusLabel", sStatusLabel);
    StatusLabel->setAlignment(Qt::AlignCenter);
    Alive = new TShape(Menue, clWhite, clNone);
    Alive->setObjectName("Alive");
    // The Alive marker and the web visualisation label both start hidden.
    Alive->hide();
    LabelWebVisu = new QLabel(Menue);
    LabelWebVisu->setObjectName("LabelWebVisu");
    LabelWebVisu->setTextFormat(Qt::PlainText);
    LabelWebVisu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelWebVisu->hide();
    IconButtonExtras = NewIconButton(Menue, "IconButtonExtras", TMainIcon::Extras, 925, 0, &sHintExtras);
}

void TMainForm::CreatePageRun() {
    PageRun = NewPage(MenueBar, "PageRun", RunEditPageColor);
    LayoutPageRun();
}

void TMainForm::LayoutPageRun() {
    TPageBuilder b(PageRun);

    b.Group("Label1", sGroupInterface1);
    // Both buttons get the wider of the two widths, so the stacked pair lines up. Captions 60 and
    // 48 pixels wide give 100 for both.
    int w = std::max(b.TextButtonWidth(sConnect), b.TextButtonWidth(sDisconnect));
    ButtonConnect = b.Button("ButtonConnect", &sConnect, TMainIcon::Connect, 4, Row1, w);
    ButtonDisconnect = b.Button("ButtonDisconnect", &sDisconnect, TMainIcon::Disconnect, 4, Row2, w);

    b.Group("Label2", sGroupInstruments);
    ButtonValReset =
        b.Button("ButtonValReset", &sValReset, TMainIcon::ClearValues, 4, Row1, b.TextButtonWidth(sValReset));

    b.Group("Label3", sGroupManual);
    // Wider label plus 8 pixels, the space before the edits.
    const int labelWidth = std::max(b.TextWidth(sIn), b.TextWidth(sOut)) + 8;
    b.Label("Label4", sIn, 4, Row1 + 1);
    b.Label("Label5", sOut, 4, Row2 + 1);
    // The two edits end at one right edge, in front of their buttons.
    const int editRight = 4 + labelWidth + 129;
    auto newWidget = [](QWidget* group) { return new QWidget(group); };
    PanelRecvSimu = b.Control<QWidget>("PanelRecvSimu", newWidget);
    // A 4-pixel strip the width of the edit, directly above it; the edit starts 5 pixels lower.
    PanelRecvSimu->setGeometry(editRight - 129, Row1, 129, 4);
    // The edits' texts are the user's: a language switch leaves them as typed.
    EditSimulateRecv = b.Control<QLineEdit>(
        "EditSimulateRecv", [](QWidget* group) { return new QLineEdit(RS(sRecvText), group); });
    EditSimulateRecv->setGeometry(editRight - 129, Row1 + 5, 129, 25);
    ButtonValReset1 =
        b.Button("ButtonValReset1", nullptr, TMainIcon::Receive, editRight + 4, Row1 + 1, 28, 28);
    PanelSendSimu = b.Control<QWidget>("PanelSendSimu", newWidget);
    PanelSendSimu->setGeometry(editRight - 125, Row2, 125, 4);
    EditSimulateSend = b.Control<QLineEdit>(
        "EditSimulateSend", [](QWidget* group) { return new QLineEdit(RS(sSendText), group); });
    EditSimulateSend->setGeometry(editRight - 125, Row2 + 5, 125, 25);
    ButtonValReset2 = b.Button("ButtonValReset2", nullptr, TMainIcon::Send, editRight + 4, Row2 + 1, 28, 28);

    b.Group("Label6", sGroupDisplay);
    CheckBoxCompileState = b.FramedCheckBox("StatusFrame2", StatusFrame2, "CheckBoxCompileState",
                                            sCompileState, 4, Row1, FrameWidth);

    b.Group("Label7", sGroupView);
    w = std::max(b.TextButtonWidth(sFullWindow), b.TextButtonWidth(sFullScreen));
    ButtonFullWindow = b.Button("ButtonFullWindow", &sFullWindow, TMainIcon::FullWindow, 4, Row1, w);
    ButtonFullScreen = b.Button("ButtonFullScreen", &sFullScreen, TMainIcon::FullScreen, 4, Row2, w);

    b.Group("Label8", sGroupNotices);
    // The three notices stack 20 pixels apart, at 19, 39 and 59, each 20 high, so all three fit in
    // the group.
    LabelNotifyRecvLoss = b.Label("LabelNotifyRecvLoss", sRecvLoss, 6, 19, 20);
    LabelNotifySendLoss = b.Label("LabelNotifySendLoss", sSendLoss, 6, 39, 20);
    LabelNotifyConnLost = b.Label("LabelNotifyConnLost", sConnLost, 6, 59, 20);

    // Everything below sets starting states. On a relayout the routine stops here, so the controls
    // keep the states they have reached.
    if (!b.Making()) return;
    CheckBoxCompileState->setChecked(true);
    ButtonFullWindow->setEnabled(false);
    ButtonFullScreen->setEnabled(false);
    for (QLabel* notice : {LabelNotifyRecvLoss, LabelNotifySendLoss, LabelNotifyConnLost}) {
        QPalette palette = notice->palette();
        // The notices show red while enabled and grey while disabled; since they start disabled,
        // they appear grey at first.
        palette.setColor(QPalette::Active, QPalette::WindowText, ToQColor(NoticeColor));
        palette.setColor(QPalette::Inactive, QPalette::WindowText, ToQColor(NoticeColor));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(clGray));
        notice->setPalette(palette);
        notice->setEnabled(false);
    }
}

void TMainForm::CreatePageEdit() {
    PageEdit = NewPage(MenueBar, "PageEdit", RunEditPageColor);
    LayoutPageEdit();
}

void TMainForm::LayoutPageEdit() {
    TPageBuilder b(PageEdit);

    b.Group("Label9", sGroupEdit9);
    // The only tall button on the page, spanning both rows.
    ButtonDelete = b.Button("ButtonDelete", &sDelete, TMainIcon::Delete, 4, Row1, 81, TallHeight);

    b.Group("Label10", sGroupAddInstruments);
    // Buttons 152 wide at lefts 4, 159, 314 and 469, each 155 from the last: four on the top row
    // and three below.
    constexpr int instWidth = 152;
    ButtonInstAD = b.Button("ButtonInstAD", &sAD, TMainIcon::GroupAnalogDigital, 4, Row1, instWidth);
    ButtonInstChart = b.Button("ButtonInstChart", &sChart, TMainIcon::GroupCharts, 159, Row1, instWidth);
    ButtonInstText = b.Button("ButtonInstText", &sText, TMainIcon::GroupText, 314, Row1, instWidth);
    ButtonInstSwitches =
        b.Button("ButtonInstSwitches", &sSwitches, TMainIcon::GroupSwitches, 469, Row1, instWidth);
    ButtonInstOpt = b.Button("ButtonInstOpt", &sOpt, TMainIcon::GroupOptical, 4, Row2, instWidth);
    ButtonInstExt = b.Button("ButtonInstExt", &sExt, TMainIcon::GroupExtended, 159, Row2, instWidth);
    ButtonInstBmp = b.Button("ButtonInstBmp", &sBmp, TMainIcon::GroupBitmap, 314, Row2, instWidth);

    b.Group("Label11", sGroupTools11);
    const int w = std::max(b.TextButtonWidth(sChannelList), b.TextButtonWidth(sBackground));
    ButtonKanalliste = b.Button("ButtonKanalliste", &sChannelList, TMainIcon::ChannelList, 4, Row1, w);
    ButtonHintergrund = b.Button("ButtonHintergrund", &sBackground, TMainIcon::Background, 4, Row2, w);

    if (!b.Making()) return;
    ButtonDelete->setEnabled(false);
    ButtonHintergrund->setEnabled(false);
}

void TMainForm::CreatePageConsole() {
    PageConsole = NewPage(MenueBar, "PageConsole", OtherPageColor);
    LayoutPageConsole();
}

void TMainForm::LayoutPageConsole() {
    TPageBuilder b(PageConsole);

    b.Group("Label12", sGroupAction12);
    CheckBoxConsActive = b.FramedCheckBox("StatusFrame1", StatusFrame1, "CheckBoxConsActive", sConsActive, 4,
                                          Row1, FrameWidth);
    ButtonClear1 = b.Button("ButtonClear1", &sClear1, TMainIcon::ClearView, 4, Row2, FrameWidth);

    b.Group("Label13", sGroupInterface13);
    const int w = std::max(b.TextButtonWidth(sConnect2), b.TextButtonWidth(sDisconnect2));
    ButtonConnect2 = b.Button("ButtonConnect2", &sConnect2, TMainIcon::Connect, 4, Row1, w);
    ButtonDisconnect2 = b.Button("ButtonDisconnect2", &sDisconnect2, TMainIcon::Disconnect, 4, Row2, w);

    b.Group("Label14", sGroupOptions);
    b.Label("Label15", sFont, 4, Row1);
    // The two colour swatches are 30 wide and start 8 pixels after the font label, 34 apart, with
    // the font button 34 further right. A label 60 wide puts them at 72, 106 and 140.
    const int swatchLeft = 4 + b.TextWidth(sFont) + 8;
    ConsFontColor = b.Control<TShape>(
        "ConsFontColor", [](QWidget* group) { return new TShape(group, 0xECFFFF, FrameOutline); });
    ConsFontColor->setGeometry(swatchLeft, Row1, 30, 30);
    ConsBackColor = b.Control<TShape>(
        "ConsBackColor", [](QWidget* group) { return new TShape(group, 0x474747, FrameOutline); });
    ConsBackColor->setGeometry(swatchLeft + 34, Row1, 30, 30);
    ButtonConsFont = b.Button("ButtonConsFont", nullptr, TMainIcon::Font, swatchLeft + 68, Row1, 30, 30);
    CheckBoxConsRec = b.FramedCheckBox("StatusFrameConsRec", StatusFrameConsRec, "CheckBoxConsRec", sRecord,
                                       4, Row2, FrameWidth, FrameRecFill);
    // Right of the record frame: 4 + 158 + 4 = 166.
    ButtonConsFile = b.Button("ButtonConsFile", nullptr, TMainIcon::File, 4 + FrameWidth + 4, Row2, 30, 30);

    b.Group("Label16", sGroupHelp16);
    ButtonHelpCons =
        b.Button("ButtonHelpCons", &sHelpCons, TMainIcon::Help, 4, Row1, b.TextButtonWidth(sHelpCons));

    if (!b.Making()) return;
    // These controls of the console page start disabled; the help button and the connect pair are
    // left enabled.
    for (QWidget* later :
         std::initializer_list<QWidget*>{CheckBoxConsActive, ButtonClear1, ConsFontColor, ConsBackColor,
                                         ButtonConsFont, CheckBoxConsRec, ButtonConsFile})
        later->setEnabled(false);
}

void TMainForm::CreatePageTerm() {
    PageTerm = NewPage(MenueBar, "PageTerm", OtherPageColor);
    LayoutPageTerm();
}

void TMainForm::LayoutPageTerm() {
    TPageBuilder b(PageTerm);

    b.Group("Label18", sGroupAction18);
    CheckBox1 = b.FramedCheckBox("StatusFrame", StatusFrame, "CheckBox1", sTermActive, 4, Row1, FrameWidth);
    ButtonClear = b.Button("ButtonClear", &sClear, TMainIcon::ClearView, 4, Row2, FrameWidth);

    b.Group("Label19", sGroupInterface19);
    const int w = std::max(b.TextButtonWidth(sConnect3), b.TextButtonWidth(sDisconnect3));
    ButtonConnect3 = b.Button("ButtonConnect3", &sConnect3, TMainIcon::Connect, 4, Row1, w);
    ButtonDisconnect3 = b.Button("ButtonDisconnect3", &sDisconnect3, TMainIcon::Disconnect, 4, Row2, w);

    b.Group("Label20", sGroupChoice);
    b.Label("Label21", sPort, 4, Row1);
    ComboPortChoice =
        b.Control<QComboBox>("ComboPortChoice", [](QWidget* group) { return new QComboBox(group); });
    // The width comes from PortChoiceWidth on every run, not from the label above, so it does not
    // change with the language.
    ComboPortChoice->setGeometry(4, Row2 + 1, PortChoiceWidth(ComboPortChoice), 28);

    b.Group("Label22", sGroupHelp22);
    ButtonHelpTerm =
        b.Button("ButtonHelpTerm", &sHelpTerm, TMainIcon::Help, 4, Row1, b.TextButtonWidth(sHelpTerm));

    if (!b.Making()) return;
    for (QWidget* later : std::initializer_list<QWidget*>{CheckBox1, ButtonClear, ComboPortChoice})
        later->setEnabled(false);
}

void TMainForm::CreatePageInterface() {
    PageInterface = NewPage(MenueBar, "PageInterface", OtherPageColor);
    LayoutPageInterface();
}

void TMainForm::LayoutPageInterface() {
    TPageBuilder b(PageInterface);

    b.Group("Label23", sGroupEdit23);
    BitBtnEntf = b.Button("BitBtnEntf", &sEntf, TMainIcon::Delete, 4, Row1, 89, TallHeight);

    b.Group("Label24", sGroupAddInterface);
    // Tall buttons start 125 apart at 4, 129, 379 and 504; the server and client buttons share the
    // column at 254, one on each row. This page has no Making() block, so all its controls start
    // enabled.
    BitBtnCom = b.Button("BitBtnCom", &sCom, TMainIcon::SerialPort, 4, Row1, 121, TallHeight);
    BitBtnUDP = b.Button("BitBtnUDP", &sUdp, TMainIcon::UdpPort, 129, Row1, 121, TallHeight);
    BitBtnTCPServ = b.Button("BitBtnTCPServ", &sServer, TMainIcon::TcpServer, 254, Row1, 121);
    BitBtnTCPConn = b.Button("BitBtnTCPConn", &sClient, TMainIcon::TcpClient, 254, Row2, 121);
    BitBtnURL = b.Button("BitBtnURL", &sUrl, TMainIcon::UrlPort, 379, Row1, 121, TallHeight);
    BitBtnWebVisu = b.Button("BitBtnWebVisu", &sWebVisu, TMainIcon::WebVisu, 504, Row1, 121, TallHeight);

    b.Group("Label25", sGroupTools25);
    const int w = std::max(b.TextButtonWidth(sHelpInterf), b.TextButtonWidth(sTest));
    ButtonHelpInterf = b.Button("ButtonHelpInterf", &sHelpInterf, TMainIcon::Help, 4, Row1, w);
    ButtonTest = b.Button("ButtonTest", &sTest, TMainIcon::ConnectionTest, 4, Row2, w);
}

// Re-runs every Layout routine. The pages already have children, so each builder finds the
// existing controls, renews their texts and re-measures the groups without touching their states.
// ShowWebVisuServing is then called again with webVisuAddress.
void TMainForm::LangUpdate() {
    LayoutPageRun();
    LayoutPageEdit();
    LayoutPageConsole();
    LayoutPageTerm();
    LayoutPageInterface();
    ShowWebVisuServing(webVisuAddress);
}

void TMainForm::CreateWindowModeBars() {
    FullWindowMenu = new QWidget(form);
    FullWindowMenu->setObjectName("FullWindowMenu");
    SetWindowColor(FullWindowMenu, clSilver);
    // Icon buttons 30 apart, with no hints; the stop button of each bar starts disabled, and both
    // bars start hidden.
    ButtonFWConnect = NewIconButton(FullWindowMenu, "ButtonFWConnect", TMainIcon::Connect, 0, 0);
    ButtonFWDisconnect = NewIconButton(FullWindowMenu, "ButtonFWDisconnect", TMainIcon::Disconnect, 30, 0);
    ButtonStopFullWindow =
        NewIconButton(FullWindowMenu, "ButtonStopFullWindow", TMainIcon::StopFullWindow, 60, 0);
    ButtonStopFullWindow->setEnabled(false);
    FullWindowMenu->hide();

    FullScreenMenu = new QWidget(form);
    FullScreenMenu->setObjectName("FullScreenMenu");
    SetWindowColor(FullScreenMenu, clSilver);
    ButtonFSConnect = NewIconButton(FullScreenMenu, "ButtonFSConnect", TMainIcon::Connect, 0, 0);
    ButtonFSDisconnect = NewIconButton(FullScreenMenu, "ButtonFSDisconnect", TMainIcon::Disconnect, 30, 0);
    ButtonStopFullScreen =
        NewIconButton(FullScreenMenu, "ButtonStopFullScreen", TMainIcon::StopFullScreen, 60, 0);
    // The close button exists only in the full-screen bar, as a fourth button at x 90.
    ButtonFSClose = NewIconButton(FullScreenMenu, "ButtonFSClose", TMainIcon::Close, 90, 0);
    ButtonStopFullScreen->setEnabled(false);
    FullScreenMenu->hide();
}
