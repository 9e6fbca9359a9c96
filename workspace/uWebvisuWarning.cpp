/*
 * Builds the network-security notice as an embedded modal dialog and links the web visualisation
 * port to the main window. CreateWebvisuWarning creates the form and its dialog item, then
 * installs the link. ShowWebvisuWarning and ConfirmWebvisuServing both show the same item, the
 * latter with a Cancel button. The global pointer tracks the form, so the notice and the hooks end
 * with it.
 */
#include "workspace/uWebvisuWarning.h"

#include "interfaces/uWebVisuPort.h"
#include "platform/uFormTexts.h"
#include "platform/uResourceStrings.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uLangStrings.h"
#include "workspace/uMain.h"

#include <QLabel>
#include <QPlainTextEdit>

TDlgWebvisuWarning* DlgWebvisuWarning = nullptr;

namespace {

constexpr int DesignWidth = 722;
constexpr int DesignHeight = 316;

const TResourceString sCaption{"tdlgwebvisuwarning.caption", "Netzwerksicherheit"};
const TResourceString sLabel1{"tdlgwebvisuwarning.label1.caption", "ACHTUNG:"};
const TResourceString sMemo1{
    "tdlgwebvisuwarning.memo1.lines.text",
    "Die Orvelan-Webvisualisierung ist nur zur Verwendung in geschlossenen Netzwerken, ohne Zugriff über das "
    "Internet, vorgesehen und darf entsprechend nur in diesem Rahmen eingesetzt werden.\n\nSie stellt "
    "mithilfe "
    "des Betriebssystems einen Zugriffspunkt im Netzwerk bereit, der durch Dritte für Angriffe auf den "
    "Computer "
    "benutzt werden könnte. Der Betreiber ist selbst dafür verantwortlich, jegliche Angriffsszenarien "
    "auszuschließen.\n\nDie Datenübertragung erfolgt unverschlüsselt."};

// What the web visualisation port asks of the main window.
class TWebVisuLink final : public TWebVisuUiHooks {
public:
    bool ConfirmServing() override { return ConfirmWebvisuServing(); }
    void ShowServing(const std::string& address) override {
        // Nothing is shown once the main window is gone.
        if (MainForm) MainForm->ShowWebVisuServing(QString::fromStdString(address));
    }
};

TWebVisuLink webVisuLink;

bool ShowNotice(bool withCancel) {
    // Without the form or its item, the notice counts as not confirmed.
    if (!DlgWebvisuWarning || !DlgWebvisuWarning->Item) return false;
    TEmbeddedModalFormItem& item = *DlgWebvisuWarning->Item;
    item.ShowCancel = withCancel;
    item.CancelCaption = RS(ulangstrings::sabbrechen);
    const bool ok = item.ShowModal();
    // Reset so that the next plain notice shows OK only.
    item.ShowCancel = false;
    return ok;
}

} // namespace

TDlgWebvisuWarning::TDlgWebvisuWarning(QWidget* owner) : QWidget(owner) {
    setObjectName("DlgWebvisuWarning");
    BindWindowTitle(this, sCaption);
    resize(DesignWidth, DesignHeight);

    Label1 = new QLabel(this);
    QFont font = Label1->font();
    font.setBold(true);
    Label1->setFont(font);
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(palette);
    Label1->move(16, 26);
    BindText(Label1, sLabel1, [label = Label1](const QString& s) {
        label->setText(s);
        // Resized to fit each translated text.
        label->adjustSize();
    });

    Memo1 = new QPlainTextEdit(this);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    BindText(Memo1, sMemo1, [memo = Memo1](const QString& s) { memo->setPlainText(s); });
    DlgWebvisuWarning = this;
}

TDlgWebvisuWarning::~TDlgWebvisuWarning() {
    // Destroying an older form leaves the current form's registration alone.
    if (DlgWebvisuWarning != this) return;
    DlgWebvisuWarning = nullptr;
    InstallWebVisuUiHooks(nullptr);
}

// Keeps the memo's design distances to every edge: at 722 by 316 the memo spans 690 by 244, and
// each extra pixel of the form goes to the memo, so a width of 800 gives 768.
void TDlgWebvisuWarning::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Anchored on all sides.
    Memo1->setGeometry(16, 56, width() - (DesignWidth - 690), height() - (DesignHeight - 244));
}

void CreateWebvisuWarning() {
    auto* form = new TDlgWebvisuWarning(MainForm);
    form->Item = TEmbeddedModalFormItem::Create(EmbeddedModalFormManager, form);
    form->Item->ShowTitleBar = true;
    // Installed only after the item exists, so a request to confirm serving can show the notice.
    InstallWebVisuUiHooks(&webVisuLink);
}

bool ShowWebvisuWarning() {
    return ShowNotice(false);
}

bool ConfirmWebvisuServing() {
    return ShowNotice(true);
}
