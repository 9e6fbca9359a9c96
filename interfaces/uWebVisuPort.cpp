/*
 * Implements the single web visualisation port. The constructor sets WebVisuPortExists, so
 * PortCreate refuses a second port, and DefineSet binds the inherited settings as keys of the
 * section OVWEBVISU. ReadyToConnect asks the installed UI hooks for consent once per run and keeps
 * it in ConsentGiven. Connect then has the installed server start and either shows the address it
 * serves or stores a FailReason. Disconnect stops the server and clears the shown address.
 */
#include "interfaces/uWebVisuPort.h"

#include "interfaces/uWebVisuServerHooks.h"
#include "persistence/uFileLoader.h"
#include "platform/uHookSlot.h"
#include "platform/uResourceStrings.h"

bool WebVisuPortExists = false;

namespace {

// The settings' accessors as the port's own, which the section binds.
template <class T> T TWebVisuPort::*Own(T TWebVisuSettings::*member) {
    return member;
}
// A pointer to a member of the base converts implicitly to one of the derived port, so these
// overloads only restate types; the function-pointer forms cover both the setters and the const
// getters.
template <class R, class... A> R (TWebVisuPort::*Own(R (TWebVisuSettings::*method)(A...)))(A...) {
    return method;
}
template <class R> R (TWebVisuPort::*Own(R (TWebVisuSettings::*method)() const))() const {
    return method;
}

} // namespace

void InstallWebVisuUiHooks(TWebVisuUiHooks* hooks) {
    HookSlot<TWebVisuUiHooks>().Install(hooks);
}

TWebVisuUiHooks& WebVisuUi() {
    return HookSlot<TWebVisuUiHooks>().Get();
}

TWebVisuPort::TWebVisuPort() {
    Section = SectionSet;
    WebVisuPortExists = true;
    CreateTile(TPortKind::WebVisu);
}

TWebVisuPort::~TWebVisuPort() {
    // Disconnect runs before the tile goes, so the server stops while the port still exists; the
    // flag clears last so that PortCreate can make a new port.
    Disconnect();
    Tile.reset();
    WebVisuPortExists = false;
}

TWebVisuPort* TWebVisuPort::PortCreate() {
    // The section's factory calls this too, so loading a second OVWEBVISU section yields null
    // instead of another port.
    if (WebVisuPortExists) return nullptr;
    return PortList.Add(std::make_unique<TWebVisuPort>());
}

void TWebVisuPort::DefineSet() {
    SectionSet = &TFLSet::Create("OVWEBVISU", [] { return PortCreate(); });
    DefineDisabledKey();
    TFLEString::Create("ip", Own(&TWebVisuSettings::ip));
    TFLEString::Create("port", Own(&TWebVisuSettings::port));
    TFLEInteger::Create("refresh", Own(&TWebVisuSettings::GetRefresh), Own(&TWebVisuSettings::SetRefresh));
    TFLEInteger::Create("ajaxTimeout", Own(&TWebVisuSettings::GetAjaxTimeout),
                        Own(&TWebVisuSettings::SetAjaxTimeout));
}

bool TWebVisuPort::ReadyToConnect() {
    if (Disabled) return false;
    // Asked until accepted: a refusal asks again on the next connect, while an acceptance holds
    // for the whole run because the flag is static.
    if (!ConsentGiven) ConsentGiven = WebVisuUi().ConfirmServing();
    return ConsentGiven;
}

void TWebVisuPort::Connect() {
    if (Connected) return;
    // Cleared first, so a reason from an earlier failed attempt does not stay after a success.
    FailReason = {};
    int error = 0;
    Connected = WebVisuServer().StartServing(*this, error);
    if (Connected)
        WebVisuUi().ShowServing(ServingAddress());
    else
        FailReason = OpenFailure(uovports::sfailbind, ip + " /" + port, error);
    TOVPort::Connect();
}

void TWebVisuPort::Disconnect() {
    if (!Connected) return;
    WebVisuServer().StopServing();
    Connected = false;
    WebVisuUi().ShowServing({});
}

std::string TWebVisuPort::GetDescription() const {
    return "WebVisu | " + port;
}

std::string TWebVisuPort::ServingAddress() const {
    // The port number comes from the running server rather than the setting, so it shows where the
    // server actually listens.
    return ip + ":" + std::to_string(WebVisuServer().ListeningPort());
}
