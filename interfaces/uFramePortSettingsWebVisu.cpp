/*
 * Builds the web visualisation's settings frame and its tile over a port that carries
 * TWebVisuSettings. The settings are reached by dynamic_cast, so LoadFields, StoreFields and
 * UpdateSummary do nothing for a port that lacks them. Intervals are stored in milliseconds and
 * shown in seconds. Seconds formats a value on load. On store, SecondsField parses the text,
 * clamps it to its range, rewrites the field and rounds down to whole milliseconds.
 */
#include "interfaces/uFramePortSettingsWebVisu.h"

#include "channels/uNumConvert.h"
#include "interfaces/uOVPorts.h"
#include "interfaces/uWebVisuSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace uframeportsettingswebvisu {
const TResourceString spbwebvisu{"uframeportsettingswebvisu.spbwebvisu", "Web-Visualisierung"};
} // namespace uframeportsettingswebvisu

namespace {

const TResourceString stitle{"tframeportsettingswebvisu.label_title.caption", "Web Visualisierung"};
const TResourceString sown{"tframeportsettingswebvisu.label_own.caption", "Eigene Adresse"};
const TResourceString sip{"tframeportsettingswebvisu.label_ip.caption", "IP-Adresse"};
const TResourceString sport{"tframeportsettingswebvisu.label_port.caption", "Port"};
const TResourceString sclient{"tframeportsettingswebvisu.label_client.caption", "Client-Aktualisierung"};
const TResourceString sinterval{"tframeportsettingswebvisu.label_interval.caption", "Intervall"};
const TResourceString stimeout{"tframeportsettingswebvisu.label_timeout.caption", "Timeout"};
const TResourceString ssec{"tframeportsettingswebvisu.label_sec.caption", "Sek."};

constexpr int SettingsHeight = 270;

// Returns null when the port is not a TWebVisuSettings, and each caller checks for that.
TWebVisuSettings* SettingsOf(TOVPort& port) {
    return dynamic_cast<TWebVisuSettings*>(&port);
}

// For example, 4350 ms becomes 4.35 before FloatToStrUser formats it.
QString Seconds(std::int32_t ms) {
    return QString::fromStdString(FloatToStrUser(ms / 1000.0));
}

// The seconds typed, inside lo..hi, as whole milliseconds; the field shows what was taken.
std::int32_t SecondsField(QLineEdit* edit, double lo, double hi) {
    bool ok = false;
    double seconds = TryStrToFloatAnySep(edit->text().trimmed().toStdString(), ok);
    // A failed parse or NaN becomes 0, which the clamp then raises to lo; for example "abc" in the
    // interval field is stored as 0.1 s, that is 100 ms.
    if (!ok || std::isnan(seconds)) seconds = 0;
    // std::clamp needs lo <= hi, which both callers keep; an infinite value ends at hi.
    seconds = std::clamp(seconds, lo, hi);
    const QString shown = QString::fromStdString(FloatToStrUser(seconds));
    // The field is rewritten only when its text differs from the formatted value, so a value
    // already typed in that form is left untouched.
    if (edit->text() != shown) edit->setText(shown);
    // Whole milliseconds; the small allowance keeps 4.35 s from becoming 4349 ms.
    return std::int32_t(std::floor(seconds * 1000 + 1e-6));
}

} // namespace

TframePortSettingsWebVisu::TframePortSettingsWebVisu(QWidget* parent)
    : TSettingsFrame(parent, stitle, 0, nullptr) {
    setObjectName("TframePortSettingsWebVisu");
    PortPanel->setObjectName("WebVisuPanel");
    AddCaption(0, sown, true);
    ComboBoxLocalIP = AddCombo(1, sip, {"0.0.0.0"}, true);
    EditLocalPort = AddEdit(2, sport);
    AddCaption(3, sclient, true);
    EditUpdateRate = AddEdit(4, sinterval);
    EditUpdateRate->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddUnit(EditUpdateRate, ssec);
    EditUpdateTimeout = AddEdit(5, stimeout);
    EditUpdateTimeout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AddUnit(EditUpdateTimeout, ssec);
}

void TframePortSettingsWebVisu::LoadFields(TOVPort& port) {
    const TWebVisuSettings* web = SettingsOf(port);
    if (!web) return;
    ComboBoxLocalIP->setEditText(QString::fromStdString(web->ip));
    EditLocalPort->setText(QString::fromStdString(web->port));
    EditUpdateRate->setText(Seconds(web->GetRefresh()));
    EditUpdateTimeout->setText(Seconds(web->GetAjaxTimeout()));
}

void TframePortSettingsWebVisu::StoreFields(TOVPort& port) {
    TWebVisuSettings* web = SettingsOf(port);
    if (!web) return;
    web->ip = FieldText(ComboBoxLocalIP->currentText());
    web->port = FieldText(EditLocalPort->text());
    // The refresh stays between 0.1 s and one hour and the time-out between 0.1 s and one minute,
    // so the setters receive 100..3600000 and 100..60000 ms.
    web->SetRefresh(SecondsField(EditUpdateRate, 0.1, 3600));
    web->SetAjaxTimeout(SecondsField(EditUpdateTimeout, 0.1, 60));
}

TPBWebVisu::TPBWebVisu(TOVPort& port)
    : TPortBox(port, TPortKind::WebVisu, uframeportsettingswebvisu::spbwebvisu, SettingsHeight) {
    // The tile has no channel filter, so its range label is cleared once and UpdateSummary never
    // calls ShowRange.
    RangeLabel->clear();
}

void TPBWebVisu::UpdateSummary() {
    if (const TWebVisuSettings* web = SettingsOf(*Port))
        ShowSummary(QString::fromStdString(web->ip + " /" + web->port + " | "));
}
