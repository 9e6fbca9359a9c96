/*
 * Builds the about form: a bold name label, a borderless read-only text area for the version lines
 * and a running-cheetah widget kept at a fixed distance from the right edge. The constructor only
 * lays the widgets out; the version text appears once FillVersionTexts is called. The cheetah
 * animates only between showEvent and hideEvent. The global FormAbout refers to the form from its
 * construction until its own destruction.
 */
#include "workspace/uAbout.h"

#include "platform/uColors.h"
#include "platform/uFormTexts.h"
#include "workspace/EmbeddedModalForm.h"
#include "workspace/uFontHeight.h"
#include "workspace/uRunningCheetah.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QSysInfo>

TFormAbout* FormAbout = nullptr;

namespace uabout {

const TResourceString saboutorvelan{"uabout.saboutorvelan", "Über Orvelan"};
const TResourceString saboutversion{"uabout.saboutversion", "Version: "};
const TResourceString saboutdate{"uabout.saboutdate", "Datum: "};

} // namespace uabout

namespace {

// The design size that every child position below assumes; resizeEvent recomputes only the
// cheetah's position.
constexpr int DesignWidth = 720;
constexpr int DesignHeight = 616;
constexpr TColor FormColor = 0xF0F0F0;
constexpr int NameHeight = 30;
// The cheetah keeps its distance from the right edge.
constexpr int CheetahRight = DesignWidth - 568;

const TResourceString sLabel1{"tformabout.label1.caption", "Orvelan"};
const char* const Version = "V1.8";
const char* const Date = "15.12.2021";

// The system the program runs on and its processor, for example "Linux x86_64".
QString PlatformName() {
    const QString kernel = QSysInfo::kernelType();
    QString system = kernel;
    // Only these three kernel names get a display name; any other, such as "freebsd", is shown as
    // Qt reports it.
    if (kernel == QLatin1String("linux"))
        system = QStringLiteral("Linux");
    else if (kernel == QLatin1String("winnt"))
        system = QStringLiteral("Windows");
    else if (kernel == QLatin1String("darwin"))
        system = QStringLiteral("macOS");
    return system + QLatin1Char(' ') + QSysInfo::currentCpuArchitecture();
}

} // namespace

TFormAbout::TFormAbout(QWidget* owner) : QWidget(owner) {
    setObjectName("FormAbout");
    resize(DesignWidth, DesignHeight);
    QPalette palette = this->palette();
    // Window and Base both get the form color, so the form and any widget that paints its own base
    // share one background; autoFillBackground makes the form actually paint it.
    palette.setColor(QPalette::Window, ToQColor(FormColor));
    palette.setColor(QPalette::Base, ToQColor(FormColor));
    setPalette(palette);
    setAutoFillBackground(true);

    Label1 = new QLabel(this);
    QFont font = Label1->font();
    SetFontHeight(font, NameHeight);
    font.setBold(true);
    Label1->setFont(font);
    Label1->move(16, 8);
    // Each time the caption's text is set, the label is resized to fit it, so a longer translation
    // is not clipped at its old width.
    BindText(Label1, sLabel1, [label = Label1](const QString& s) {
        label->setText(s);
        label->adjustSize();
    });

    MemoVersion = new QPlainTextEdit(this);
    MemoVersion->setGeometry(16, 48, 691, 88);
    MemoVersion->setFrameShape(QFrame::NoFrame);
    MemoVersion->setReadOnly(true);

    RunningCheetah1 = new TRunningCheetah(this);
    RunningCheetah1->move(DesignWidth - CheetahRight, 8);
    // Stays still until the form is shown.
    RunningCheetah1->SetAnimated(false);
    FormAbout = this;
}

TFormAbout::~TFormAbout() {
    // Clears the global only when it still refers to this form.
    if (FormAbout == this) FormAbout = nullptr;
}

void TFormAbout::FillVersionTexts() {
    // Gives two lines, for example "Version: V1.8 (Linux x86_64)" and then the date line; the
    // prefixes come from the resource strings, so they follow the current language.
    MemoVersion->setPlainText(RS(uabout::saboutversion) + Version + " (" + PlatformName() + ")\n" +
                              RS(uabout::saboutdate) + Date);
}

void TFormAbout::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The animation starts after the base class has shown the form and stops before the base class
    // hides it.
    RunningCheetah1->SetAnimated(true);
}

void TFormAbout::hideEvent(QHideEvent* event) {
    RunningCheetah1->SetAnimated(false);
    QWidget::hideEvent(event);
}

void TFormAbout::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Keeps the cheetah's distance from the right edge: at the design width of 720 it sits at x
    // 568, and at a width of 900 it moves to x 748.
    RunningCheetah1->move(width() - CheetahRight, 8);
}
