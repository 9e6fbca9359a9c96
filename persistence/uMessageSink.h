#pragma once

#include <string>

// The message boxes and questions of the project commands and the recordings. The default shows a modal
// message box; the embedded dialogs and the tests install their own. Main thread only.
class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    virtual void ShowMessage(const std::string& text);
    // A yes-or-no question; true for yes. Without a window to ask in, the answer is no.
    virtual bool Confirm(const std::string& question);
};

// Installs the sink (null: the default again).
void InstallMessageSink(TMessageSink* sink);
TMessageSink& MessageSink();
