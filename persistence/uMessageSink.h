#pragma once

#include <string>

// The message boxes of the project commands. The default shows a modal message box; the
// embedded dialogs and the tests install their own. Main thread only.
class TMessageSink {
public:
    virtual ~TMessageSink() = default;
    virtual void ShowMessage(const std::string& text);
};

// Installs the sink (null: the default again).
void InstallMessageSink(TMessageSink* sink);
TMessageSink& MessageSink();
