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
constexpr int CaptionHeight = 13;
constexpr int Row1 = 18;
constexpr int Row2 = 52;
constexpr int RowHeight = 30;
constexpr int TallHeight = 64;
constexpr int FrameWidth = 158;

QLabel* NewLabel(QWidget* parent, const char* name, const TResourceString& text) {
    auto* label = new QLabel(RS(text), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Lays out one page: groups from left to right, each with a caption centred at its top and a
// separator line at its right; controls are placed relative to their group.
class TPageBuilder {
public:
    TPageBuilder(QWidget* page) : page(page), metrics(page->font()) {}
    ~TPageBuilder() { Finish(); }

    void Group(const char* labelName, const TResourceString& caption) {
        Finish();
        group = new QWidget(page);
        group->move(x, 0);
        captionLabel = NewLabel(group, labelName, caption);
        QFont font = captionLabel->font();
        SetFontHeight(font, CaptionHeight);
        captionLabel->setFont(font);
        QPalette palette = captionLabel->palette();
        palette.setColor(QPalette::WindowText, ToQColor(GroupCaptionColor));
        captionLabel->setPalette(palette);
        captionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    }

    // The width of a button that shows its caption beside a picture.
    int TextButtonWidth(const TResourceString& caption) const {
        return 30 + metrics.horizontalAdvance(RS(caption)) + 10;
    }
    int TextWidth(const TResourceString& caption) const { return metrics.horizontalAdvance(RS(caption)); }

    TRibbonButton* Button(const char* name, const QString& caption, TMainIcon icon, int left, int top,
                          int width, int height = RowHeight) {
        auto* button = new TRibbonButton(group);
        button->setObjectName(name);
        button->SetCustomColor(RibbonButtonColor);
        button->SetAlpha(clSilver);
        if (height == TallHeight) {
            button->SetAlignHorz(false);
            button->SetTextTop(35);
            button->SetPicLeft(1);
            button->SetPicTop(7);
            button->SetPicture(MainIcon(icon, 26));
        } else {
            button->SetTextLeft(30);
            button->SetTextTop(30);
            button->SetPicLeft(3);
            button->SetPicTop(3);
            button->SetPicture(MainIcon(icon, std::min(24, height - 6)));
        }
        button->SetCaption(caption);
        button->setGeometry(left, top, width, height);
        return button;
    }

    QLabel* Label(const char* name, const TResourceString& text, int left, int top, int height = RowHeight) {
        QLabel* label = NewLabel(group, name, text);
        label->setGeometry(left, top, TextWidth(text) + 2, height);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return label;
    }

    // A check box on its framed rectangle.
    QCheckBox* FramedCheckBox(const char* frameName, TShape*& frame, const char* name,
                              const TResourceString& caption, int left, int top, int width,
                              TColor fill = FrameFill) {
        frame = new TShape(group, fill, FrameOutline);
        frame->setObjectName(frameName);
        frame->setGeometry(left, top, width, RowHeight);
        auto* box = new QCheckBox(RS(caption), group);
        box->setObjectName(name);
        box->setGeometry(left + 8, top + 4, width - 12, RowHeight - 8);
        return box;
    }

    QWidget* Current() const { return group; }

private:
    void Finish() {
        if (!group) return;
        int right = 0;
        for (QWidget* child : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != captionLabel) right = std::max(right, child->geometry().right());
        const int width = std::max(right + 5, captionLabel->sizeHint().width() + 12);
        group->resize(width, 90);
        captionLabel->setGeometry(0, 1, width, 17);
        auto* line = new TShape(page, GroupLineColor, clNone);
        line->setGeometry(x + width, 8, 1, 72);
        x += width + 1;
        group = nullptr;
    }

    QWidget* page;
    QFontMetrics metrics;
    QWidget* group = nullptr;
    QLabel* captionLabel = nullptr;
    int x = 0;
};

// Wide enough for the longest description of a network interface with its number; a longer
// entry (a URL) shows whole in the list and in the tool tip.
int PortChoiceWidth(QComboBox* combo) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const QSize text(
        combo->fontMetrics().horizontalAdvance(QStringLiteral("99: TCP Server on 255.255.255.255 /65535")),
        combo->fontMetrics().height());
    return combo->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, combo).width();
}

QWidget* NewPage(QStackedWidget* bar, const char* name, TColor color) {
    auto* page = new QWidget;
    page->setObjectName(name);
    SetWindowColor(page, color);
    bar->addWidget(page);
    return page;
}

TIconButton* NewIconButton(QWidget* parent, const char* name, TMainIcon icon, int left, int top,
                           const TResourceString* hint = nullptr) {
    auto* button = new TIconButton(parent);
    button->setObjectName(name);
    button->setGeometry(left, top, 29, 29);
    button->SetAlpha(clSilver);
    button->SetPicture(MainIcon(icon, 27));
    if (hint) button->setToolTip(RS(*hint));
    return button;
}

const TResourceString sHintNeu{"tmainform.iconbuttonneu.hint", "Neu"};
const TResourceString sHintOeffnen{"tmainform.iconbuttonoeffnen.hint", "Öffnen"};
const TResourceString sHintSaveAs{"tmainform.iconbuttonsaveas.hint", "Speichern unter..."};
const TResourceString sHintSave{"tmainform.iconbuttonsave.hint", "Speichern"};
const TResourceString sHintExtras{"tmainform.iconbuttonextras.hint", "Extras"};
const TResourceString sStatusLabel{"tmainform.statuslabel.caption", "Getrennt"};

} // namespace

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
    for (int x : {29, 59, 89})
        (new TShape(Menue, 0xACACAC, clNone))->setGeometry(x, 0, 1, 29);

    ConnectStatus3 = new TShape(Menue, clSilver, 0x808080);
    ConnectStatus3->setObjectName("ConnectStatus3");
    StatusLabel = NewLabel(Menue, "StatusLabel", sStatusLabel);
    StatusLabel->setAlignment(Qt::AlignCenter);
    Alive = new TShape(Menue, clWhite, clNone);
    Alive->setObjectName("Alive");
    Alive->hide();
    LabelWebVisu = new QLabel(Menue);
    LabelWebVisu->setObjectName("LabelWebVisu");
    LabelWebVisu->setTextFormat(Qt::PlainText);
    LabelWebVisu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelWebVisu->hide();
    IconButtonExtras = NewIconButton(Menue, "IconButtonExtras", TMainIcon::Extras, 925, 0, &sHintExtras);
}

void TMainForm::CreatePageRun() {
    static const TResourceString sGroupInterface{"tmainform.label1.caption", "Schnittstelle"};
    static const TResourceString sConnect{"tmainform.buttonconnect.caption", "Verbinden"};
    static const TResourceString sDisconnect{"tmainform.buttondisconnect.caption", "Trennen"};
    static const TResourceString sGroupInstruments{"tmainform.label2.caption", "Instrumente"};
    static const TResourceString sValReset{"tmainform.buttonvalreset.caption", "Werte löschen"};
    static const TResourceString sGroupManual{"tmainform.label3.caption", "Manuelle Befehle"};
    static const TResourceString sIn{"tmainform.label4.caption", "Eingang"};
    static const TResourceString sOut{"tmainform.label5.caption", "Ausgang"};
    static const TResourceString sRecvText{"tmainform.editsimulaterecv.text", "#1F10;"};
    static const TResourceString sSendText{"tmainform.editsimulatesend.text", "#25STest;"};
    static const TResourceString sGroupDisplay{"tmainform.label6.caption", "Anzeige"};
    static const TResourceString sCompileState{"tmainform.checkboxcompilestate.caption", "Kompilierstatus"};
    static const TResourceString sGroupView{"tmainform.label7.caption", "Ansicht"};
    static const TResourceString sFullWindow{"tmainform.buttonfullwindow.caption", "Vollfenster"};
    static const TResourceString sFullScreen{"tmainform.buttonfullscreen.caption", "Vollbild"};
    static const TResourceString sGroupNotices{"tmainform.label8.caption", "Meldungen"};
    static const TResourceString sRecvLoss{"tmainform.labelnotifyrecvloss.caption", "Paketverlust (Empfang)"};
    static const TResourceString sSendLoss{"tmainform.labelnotifysendloss.caption", "Paketverlust (Senden)"};
    static const TResourceString sConnLost{"tmainform.labelnotifyconnlost.caption", "Verbindungsabbruch"};

    PageRun = NewPage(MenueBar, "PageRun", RunEditPageColor);
    TPageBuilder b(PageRun);

    b.Group("Label1", sGroupInterface);
    int w = std::max(b.TextButtonWidth(sConnect), b.TextButtonWidth(sDisconnect));
    ButtonConnect = b.Button("ButtonConnect", RS(sConnect), TMainIcon::Connect, 4, Row1, w);
    ButtonDisconnect = b.Button("ButtonDisconnect", RS(sDisconnect), TMainIcon::Disconnect, 4, Row2, w);

    b.Group("Label2", sGroupInstruments);
    ButtonValReset = b.Button("ButtonValReset", RS(sValReset), TMainIcon::ClearValues, 4, Row1,
                              b.TextButtonWidth(sValReset));

    b.Group("Label3", sGroupManual);
    const int labelWidth = std::max(b.TextWidth(sIn), b.TextWidth(sOut)) + 8;
    b.Label("Label4", sIn, 4, Row1 + 1);
    b.Label("Label5", sOut, 4, Row2 + 1);
    // The two edits end at one right edge, in front of their buttons.
    const int editRight = 4 + labelWidth + 129;
    PanelRecvSimu = new QWidget(b.Current());
    PanelRecvSimu->setObjectName("PanelRecvSimu");
    PanelRecvSimu->setGeometry(editRight - 129, Row1, 129, 4);
    EditSimulateRecv = new QLineEdit(RS(sRecvText), b.Current());
    EditSimulateRecv->setObjectName("EditSimulateRecv");
    EditSimulateRecv->setGeometry(editRight - 129, Row1 + 5, 129, 25);
    ButtonValReset1 =
        b.Button("ButtonValReset1", QString(), TMainIcon::Receive, editRight + 4, Row1 + 1, 28, 28);
    PanelSendSimu = new QWidget(b.Current());
    PanelSendSimu->setObjectName("PanelSendSimu");
    PanelSendSimu->setGeometry(editRight - 125, Row2, 125, 4);
    EditSimulateSend = new QLineEdit(RS(sSendText), b.Current());
    EditSimulateSend->setObjectName("EditSimulateSend");
    EditSimulateSend->setGeometry(editRight - 125, Row2 + 5, 125, 25);
    ButtonValReset2 =
        b.Button("ButtonValReset2", QString(), TMainIcon::Send, editRight + 4, Row2 + 1, 28, 28);

    b.Group("Label6", sGroupDisplay);
    CheckBoxCompileState = b.FramedCheckBox("StatusFrame2", StatusFrame2, "CheckBoxCompileState",
                                            sCompileState, 4, Row1, FrameWidth);
    CheckBoxCompileState->setChecked(true);

    b.Group("Label7", sGroupView);
    w = std::max(b.TextButtonWidth(sFullWindow), b.TextButtonWidth(sFullScreen));
    ButtonFullWindow = b.Button("ButtonFullWindow", RS(sFullWindow), TMainIcon::FullWindow, 4, Row1, w);
    ButtonFullScreen = b.Button("ButtonFullScreen", RS(sFullScreen), TMainIcon::FullScreen, 4, Row2, w);
    ButtonFullWindow->setEnabled(false);
    ButtonFullScreen->setEnabled(false);

    b.Group("Label8", sGroupNotices);
    LabelNotifyRecvLoss = b.Label("LabelNotifyRecvLoss", sRecvLoss, 6, 19, 20);
    LabelNotifySendLoss = b.Label("LabelNotifySendLoss", sSendLoss, 6, 39, 20);
    LabelNotifyConnLost = b.Label("LabelNotifyConnLost", sConnLost, 6, 59, 20);
    for (QLabel* notice : {LabelNotifyRecvLoss, LabelNotifySendLoss, LabelNotifyConnLost}) {
        QPalette palette = notice->palette();
        palette.setColor(QPalette::Active, QPalette::WindowText, ToQColor(NoticeColor));
        palette.setColor(QPalette::Inactive, QPalette::WindowText, ToQColor(NoticeColor));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, ToQColor(clGray));
        notice->setPalette(palette);
        notice->setEnabled(false);
    }
}

void TMainForm::CreatePageEdit() {
    static const TResourceString sGroupEdit{"tmainform.label9.caption", "Bearbeiten"};
    static const TResourceString sDelete{"tmainform.buttondelete.caption", "Entfernen"};
    static const TResourceString sGroupAdd{"tmainform.label10.caption", "Instrumente Hinzufügen"};
    static const TResourceString sAD{"tmainform.buttoninstad.caption", "Analog/Digital"};
    static const TResourceString sChart{"tmainform.buttoninstchart.caption", "Diagramme"};
    static const TResourceString sText{"tmainform.buttoninsttext.caption", "Textinstrumente"};
    static const TResourceString sSwitches{"tmainform.buttoninstswitches.caption", "Schaltinstrumente"};
    static const TResourceString sOpt{"tmainform.buttoninstopt.caption", "Optisch/Akustisch"};
    static const TResourceString sExt{"tmainform.buttoninstext.caption", "Erweiterte Instr."};
    static const TResourceString sBmp{"tmainform.buttoninstbmp.caption", "Bitmap-Instr."};
    static const TResourceString sGroupTools{"tmainform.label11.caption", "Hilfsmittel"};
    static const TResourceString sChannelList{"tmainform.buttonkanalliste.caption", "Kanalliste"};
    static const TResourceString sBackground{"tmainform.buttonhintergrund.caption", "Hintergrund"};

    PageEdit = NewPage(MenueBar, "PageEdit", RunEditPageColor);
    TPageBuilder b(PageEdit);

    b.Group("Label9", sGroupEdit);
    ButtonDelete = b.Button("ButtonDelete", RS(sDelete), TMainIcon::Delete, 4, Row1, 81, TallHeight);
    ButtonDelete->setEnabled(false);

    b.Group("Label10", sGroupAdd);
    constexpr int instWidth = 152;
    ButtonInstAD = b.Button("ButtonInstAD", RS(sAD), TMainIcon::GroupAnalogDigital, 4, Row1, instWidth);
    ButtonInstChart = b.Button("ButtonInstChart", RS(sChart), TMainIcon::GroupCharts, 159, Row1, instWidth);
    ButtonInstText = b.Button("ButtonInstText", RS(sText), TMainIcon::GroupText, 314, Row1, instWidth);
    ButtonInstSwitches =
        b.Button("ButtonInstSwitches", RS(sSwitches), TMainIcon::GroupSwitches, 469, Row1, instWidth);
    ButtonInstOpt = b.Button("ButtonInstOpt", RS(sOpt), TMainIcon::GroupOptical, 4, Row2, instWidth);
    ButtonInstExt = b.Button("ButtonInstExt", RS(sExt), TMainIcon::GroupExtended, 159, Row2, instWidth);
    ButtonInstBmp = b.Button("ButtonInstBmp", RS(sBmp), TMainIcon::GroupBitmap, 314, Row2, instWidth);

    b.Group("Label11", sGroupTools);
    const int w = std::max(b.TextButtonWidth(sChannelList), b.TextButtonWidth(sBackground));
    ButtonKanalliste = b.Button("ButtonKanalliste", RS(sChannelList), TMainIcon::ChannelList, 4, Row1, w);
    ButtonHintergrund = b.Button("ButtonHintergrund", RS(sBackground), TMainIcon::Background, 4, Row2, w);
    ButtonHintergrund->setEnabled(false);
}

void TMainForm::CreatePageConsole() {
    static const TResourceString sGroupAction{"tmainform.label12.caption", "Aktion"};
    static const TResourceString sActive{"tmainform.checkboxconsactive.caption", "Konsole aktiv"};
    static const TResourceString sClear{"tmainform.buttonclear1.caption", "Anzeige Löschen"};
    static const TResourceString sGroupInterface{"tmainform.label13.caption", "Schnittstelle"};
    static const TResourceString sConnect{"tmainform.buttonconnect2.caption", "Verbinden"};
    static const TResourceString sDisconnect{"tmainform.buttondisconnect2.caption", "Trennen"};
    static const TResourceString sGroupOptions{"tmainform.label14.caption", "Optionen"};
    static const TResourceString sFont{"tmainform.label15.caption", "Schriftart"};
    static const TResourceString sRecord{"tmainform.checkboxconsrec.caption", "Dateiaufzeichnung"};
    static const TResourceString sGroupHelp{"tmainform.label16.caption", "Hilfe"};
    static const TResourceString sHelp{"tmainform.buttonhelpcons.caption", "Hilfe"};

    PageConsole = NewPage(MenueBar, "PageConsole", OtherPageColor);
    TPageBuilder b(PageConsole);

    b.Group("Label12", sGroupAction);
    CheckBoxConsActive =
        b.FramedCheckBox("StatusFrame1", StatusFrame1, "CheckBoxConsActive", sActive, 4, Row1, FrameWidth);
    ButtonClear1 = b.Button("ButtonClear1", RS(sClear), TMainIcon::ClearView, 4, Row2, FrameWidth);

    b.Group("Label13", sGroupInterface);
    const int w = std::max(b.TextButtonWidth(sConnect), b.TextButtonWidth(sDisconnect));
    ButtonConnect2 = b.Button("ButtonConnect2", RS(sConnect), TMainIcon::Connect, 4, Row1, w);
    ButtonDisconnect2 = b.Button("ButtonDisconnect2", RS(sDisconnect), TMainIcon::Disconnect, 4, Row2, w);

    b.Group("Label14", sGroupOptions);
    b.Label("Label15", sFont, 4, Row1);
    const int swatchLeft = 4 + b.TextWidth(sFont) + 8;
    ConsFontColor = new TShape(b.Current(), 0xECFFFF, FrameOutline);
    ConsFontColor->setObjectName("ConsFontColor");
    ConsFontColor->setGeometry(swatchLeft, Row1, 30, 30);
    ConsBackColor = new TShape(b.Current(), 0x474747, FrameOutline);
    ConsBackColor->setObjectName("ConsBackColor");
    ConsBackColor->setGeometry(swatchLeft + 34, Row1, 30, 30);
    ButtonConsFont = b.Button("ButtonConsFont", QString(), TMainIcon::Font, swatchLeft + 68, Row1, 30, 30);
    CheckBoxConsRec = b.FramedCheckBox("StatusFrameConsRec", StatusFrameConsRec, "CheckBoxConsRec", sRecord,
                                       4, Row2, FrameWidth, FrameRecFill);
    ButtonConsFile = b.Button("ButtonConsFile", QString(), TMainIcon::File, 4 + FrameWidth + 4, Row2, 30, 30);

    b.Group("Label16", sGroupHelp);
    ButtonHelpCons =
        b.Button("ButtonHelpCons", RS(sHelp), TMainIcon::Help, 4, Row1, b.TextButtonWidth(sHelp));

    for (QWidget* later :
         std::initializer_list<QWidget*>{CheckBoxConsActive, ButtonClear1, ConsFontColor, ConsBackColor,
                                         ButtonConsFont, CheckBoxConsRec, ButtonConsFile})
        later->setEnabled(false);
}

void TMainForm::CreatePageTerm() {
    static const TResourceString sGroupAction{"tmainform.label18.caption", "Aktion"};
    static const TResourceString sActive{"tmainform.checkbox1.caption", "Terminal aktiv"};
    static const TResourceString sClear{"tmainform.buttonclear.caption", "Anzeige Löschen"};
    static const TResourceString sGroupInterface{"tmainform.label19.caption", "Schnittstelle"};
    static const TResourceString sConnect{"tmainform.buttonconnect3.caption", "Verbinden"};
    static const TResourceString sDisconnect{"tmainform.buttondisconnect3.caption", "Trennen"};
    static const TResourceString sGroupChoice{"tmainform.label20.caption", "Auswahl"};
    static const TResourceString sPort{"tmainform.label21.caption", "Terminalschnittstelle:"};
    static const TResourceString sGroupHelp{"tmainform.label22.caption", "Hilfe"};
    static const TResourceString sHelp{"tmainform.buttonhelpterm.caption", "Hilfe"};

    PageTerm = NewPage(MenueBar, "PageTerm", OtherPageColor);
    TPageBuilder b(PageTerm);

    b.Group("Label18", sGroupAction);
    CheckBox1 = b.FramedCheckBox("StatusFrame", StatusFrame, "CheckBox1", sActive, 4, Row1, FrameWidth);
    ButtonClear = b.Button("ButtonClear", RS(sClear), TMainIcon::ClearView, 4, Row2, FrameWidth);

    b.Group("Label19", sGroupInterface);
    const int w = std::max(b.TextButtonWidth(sConnect), b.TextButtonWidth(sDisconnect));
    ButtonConnect3 = b.Button("ButtonConnect3", RS(sConnect), TMainIcon::Connect, 4, Row1, w);
    ButtonDisconnect3 = b.Button("ButtonDisconnect3", RS(sDisconnect), TMainIcon::Disconnect, 4, Row2, w);

    b.Group("Label20", sGroupChoice);
    b.Label("Label21", sPort, 4, Row1);
    ComboPortChoice = new QComboBox(b.Current());
    ComboPortChoice->setObjectName("ComboPortChoice");
    ComboPortChoice->setGeometry(4, Row2 + 1, PortChoiceWidth(ComboPortChoice), 28);

    b.Group("Label22", sGroupHelp);
    ButtonHelpTerm =
        b.Button("ButtonHelpTerm", RS(sHelp), TMainIcon::Help, 4, Row1, b.TextButtonWidth(sHelp));

    for (QWidget* later : std::initializer_list<QWidget*>{CheckBox1, ButtonClear, ComboPortChoice})
        later->setEnabled(false);
}

void TMainForm::CreatePageInterface() {
    static const TResourceString sGroupEdit{"tmainform.label23.caption", "Bearbeiten"};
    static const TResourceString sDelete{"tmainform.bitbtnentf.caption", "Entfernen"};
    static const TResourceString sGroupAdd{"tmainform.label24.caption", "Schnittstelle Hinzufügen"};
    static const TResourceString sCom{"tmainform.bitbtncom.caption", "Serielle"};
    static const TResourceString sUdp{"tmainform.bitbtnudp.caption", "UDP-Verbindung"};
    static const TResourceString sServer{"tmainform.bitbtntcpserv.caption", "Server"};
    static const TResourceString sClient{"tmainform.bitbtntcpconn.caption", "Client"};
    static const TResourceString sUrl{"tmainform.bitbtnurl.caption", "URL-Anfrage"};
    static const TResourceString sGroupTools{"tmainform.label25.caption", "Hilfsmittel"};
    static const TResourceString sHelp{"tmainform.buttonhelpinterf.caption", "Hilfe"};
    static const TResourceString sTest{"tmainform.buttontest.caption", "Verbindungstest"};
    static const TResourceString sWebVisu{"tmainform.bitbtnwebvisu.caption", "Visualisierung"};

    PageInterface = NewPage(MenueBar, "PageInterface", OtherPageColor);
    TPageBuilder b(PageInterface);

    b.Group("Label23", sGroupEdit);
    BitBtnEntf = b.Button("BitBtnEntf", RS(sDelete), TMainIcon::Delete, 4, Row1, 89, TallHeight);

    b.Group("Label24", sGroupAdd);
    BitBtnCom = b.Button("BitBtnCom", RS(sCom), TMainIcon::SerialPort, 4, Row1, 121, TallHeight);
    BitBtnUDP = b.Button("BitBtnUDP", RS(sUdp), TMainIcon::UdpPort, 129, Row1, 121, TallHeight);
    BitBtnTCPServ = b.Button("BitBtnTCPServ", RS(sServer), TMainIcon::TcpServer, 254, Row1, 121);
    BitBtnTCPConn = b.Button("BitBtnTCPConn", RS(sClient), TMainIcon::TcpClient, 254, Row2, 121);
    BitBtnURL = b.Button("BitBtnURL", RS(sUrl), TMainIcon::UrlPort, 379, Row1, 121, TallHeight);

    b.Group("Label25", sGroupTools);
    const int w = std::max(b.TextButtonWidth(sHelp), b.TextButtonWidth(sTest));
    ButtonHelpInterf = b.Button("ButtonHelpInterf", RS(sHelp), TMainIcon::Help, 4, Row1, w);
    ButtonTest = b.Button("ButtonTest", RS(sTest), TMainIcon::ConnectionTest, 4, Row2, w);

    BitBtnWebVisu = b.Button("BitBtnWebVisu", RS(sWebVisu), TMainIcon::WebVisu, 4, Row1, 121, TallHeight);
    BitBtnWebVisu->setParent(PageInterface);
    BitBtnWebVisu->hide();
}

void TMainForm::CreateWindowModeBars() {
    FullWindowMenu = new QWidget(form);
    FullWindowMenu->setObjectName("FullWindowMenu");
    SetWindowColor(FullWindowMenu, clSilver);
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
    ButtonFSClose = NewIconButton(FullScreenMenu, "ButtonFSClose", TMainIcon::Close, 90, 0);
    ButtonStopFullScreen->setEnabled(false);
    FullScreenMenu->hide();
}
