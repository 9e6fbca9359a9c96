#pragma once

#include "platform/uColors.h"

#include <memory>

class TOVPort;

// The kinds of interface, numbered as the pages of the interface page's settings notebook.
enum class TPortKind { Com = 0, Udp = 1, Url = 2, TcpServer = 3, TcpConnection = 4, WebVisu = 5 };

// What a port asks of its tile on the interface page. The port owns its tile and frees it
// first in its destructor. Main thread only.
class TPortTile {
public:
    virtual ~TPortTile() = default;
    // Shows the connection indicator in the colour (green connected, red failed).
    virtual void ShowIndicator(TColor color) = 0;
    virtual void HideIndicator() = 0;
    // Enables or greys the controls inside the tile.
    virtual void SetControlsEnabled(bool enabled) = 0;
    // Shows the port's device or addresses and its filter range.
    virtual void UpdateSummary() = 0;
};

// The interface page as the ports see it; installed by the page at start-up. With nothing
// installed ports have no tile and the page calls do nothing.
class TPortPageHooks {
public:
    virtual ~TPortPageHooks() = default;
    // A new tile in the page's tile column, bound to the port.
    virtual std::unique_ptr<TPortTile> CreateTile(TOVPort&, TPortKind) { return nullptr; }
    // Hides the settings notebook and clears the selected tile.
    virtual void ClearSelection() {}
    // Closes the gaps in the tile column.
    virtual void ArrangeTiles() {}
};

void InstallPortPageHooks(TPortPageHooks* hooks);
TPortPageHooks& PortPageHooks();
