#pragma once

#include "channels/uLists.h"

#include <mutex>
#include <string>

class TOVElement;

constexpr int ChannelCount = 1000;

// One channel of the store. Value and Text are written and read under TTerminal::ValuesLock.
class TKanal {
public:
    double Value = 0;    // last number received or sent
    std::string Text;    // last text received or sent
    std::string Comment; // the user's comment
    TPtrList<TOVElement> Receivers;
    TPtrList<TOVElement> Senders;
};

// The program's single channel store.
class TTerminal {
public:
    TKanal Kanal[ChannelCount];
    // Guards channel values and texts and the notification of receivers; re-entrant because
    // a receiver may send (and so notify) from inside its own notification.
    std::recursive_mutex ValuesLock;
};

// The one store, created at start-up and freed after the message loop.
extern TTerminal* Terminal;
