/*
 * Routes the channel store's port hooks to TOVPort's static routines over PortList, through one
 * file-scope instance that InitPorts installs.
 */
#include "channels/uTerminalHooks.h"
#include "interfaces/uOVPorts.h"

namespace {

// The channel store reaches the ports through its port hooks.
class TOVPortHooks final : public TPortHooks {
public:
    bool ConnectAll() override { return TOVPort::ConnectAll(); }
    void DisconnectAll() override { TOVPort::DisconnectAll(); }
    void StartAll() override { TOVPort::StartAll(); }
    bool CheckConnections() override { return TOVPort::CheckConnections(); }
    bool AnyPortConnected() override { return TOVPort::AnyPortConnected(); }
    void SendToAll(std::int32_t channel, std::string_view text) override {
        TOVPort::SendToAll(channel, text);
    }
    bool HasPortForChannel(std::int32_t channel) override { return TOVPort::HasPortForChannel(channel); }
    void HideIndicators() override { TOVPort::HideIndicators(); }
};

// Lives for the whole program, so the installed pointer stays valid.
TOVPortHooks portHooks;

} // namespace

void InitPorts() {
    InstallPortHooks(&portHooks);
}
