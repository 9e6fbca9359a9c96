/*
 * Builds the settings frame and the tile summary for an HTTP polling port. The constructor lays
 * out rows for the address, the time-out, a login caption, the user and the password. LoadFields
 * copies a TURLPort's values into those rows and StoreFields writes the edits back; both use
 * static_cast, so the port handed in must be a TURLPort. The address always passes through
 * ShownAddress before it reaches a field or the tile. The stored address is replaced only when the
 * field text differs from that shown form.
 */
#include "interfaces/uFramePortSettingsURLPort.h"

#include "interfaces/uURLPort.h"

#include <QComboBox>
#include <QLineEdit>

namespace uframeportsettingsurlport {
const TResourceString spburl{"uframeportsettingsurlport.spburl", "URL-Anfrage"};
} // namespace uframeportsettingsurlport

namespace {

const TResourceString stitle{"tframeportsettingsurlport.label_title.caption", "URL Anfrage (kein SSL)"};
const TResourceString surl{"tframeportsettingsurlport.label_url.caption", "URL"};
const TResourceString stimeout{"tframeportsettingsurlport.label_timeout.caption", "Timeout"};
const TResourceString sms{"tframeportsettingsurlport.label_ms.caption", "ms"};
const TResourceString slogin{"tframeportsettingsurlport.label_login.caption", "Benutzerkennung (optional)"};
const TResourceString suser{"tframeportsettingsurlport.label_user.caption", "Benutzer"};
const TResourceString spassword{"tframeportsettingsurlport.label_password.caption", "Passwort"};

constexpr int SettingsHeight = 270;

// Every address put on screen goes through here, so the field and the tile show the same form, and
// StoreFields can tell an edited field from an untouched one.
QString ShownAddress(const std::string& url) {
    return QString::fromStdString(TURLPort::HideCredentials(url));
}

} // namespace

TframePortSettingsURLPort::TframePortSettingsURLPort(QWidget* parent)
    : TSettingsFrame(parent, stitle, 232, nullptr) {
    setObjectName("TframePortSettingsURLPort");
    EditBoxURL = AddEdit(0, surl);
    ComboBoxTimeout = AddCombo(1, stimeout, {"60000"}, true);
    AddUnit(ComboBoxTimeout, sms);
    AddCaption(2, slogin, true);
    EditBoxUser = AddEdit(3, suser);
    EditBoxPasswort = AddEdit(4, spassword);
    // The echo mode only masks the field; LoadFields still puts the stored password text into it.
    EditBoxPasswort->setEchoMode(QLineEdit::Password);
}

void TframePortSettingsURLPort::LoadFields(TOVPort& port) {
    const auto& http = static_cast<const TURLPort&>(port);
    EditBoxURL->setText(ShownAddress(http.url));
    ComboBoxTimeout->setEditText(QString::number(http.timeout));
    EditBoxUser->setText(QString::fromStdString(http.username));
    EditBoxPasswort->setText(QString::fromStdString(http.password));
}

void TframePortSettingsURLPort::StoreFields(TOVPort& port) {
    auto& http = static_cast<TURLPort&>(port);
    // Comparing with the shown form rather than with the stored url keeps an untouched field from
    // overwriting the stored address with its shown form.
    if (EditBoxURL->text() != ShownAddress(http.url)) {
        http.url = TURLPort::KeepCredentials(FieldText(EditBoxURL->text()), http.url);
        // The field is refreshed from the stored result, so it shows what was kept rather than
        // what was typed.
        EditBoxURL->setText(ShownAddress(http.url));
    }
    NumberField(ComboBoxTimeout->lineEdit(), http.timeout, http.timeout);
    http.username = FieldText(EditBoxUser->text());
    http.password = FieldText(EditBoxPasswort->text());
}

TPBURL::TPBURL(TOVPort& port)
    : TPortBox(port, TPortKind::Url, uframeportsettingsurlport::spburl, SettingsHeight) {}

void TPBURL::UpdateSummary() {
    ShowSummary(ShownAddress(static_cast<const TURLPort&>(*Port).url));
    ShowRange();
}
