/*
 * Writes and reads channel comments as the custom lines of the section OVCHANNELCOMMENT. The
 * section needs an object to load into, so a function-local static holder stands in, while the
 * text goes to Terminal's channels.
 */
#include "persistence/uChannelComments.h"

#include "channels/uNumConvert.h"
#include "channels/uTerminal.h"
#include "persistence/uFileLoader.h"

#include <string>

namespace {

// The object the section loads into; the comments themselves go to the channel store.
TChannelComments& Holder() {
    static TChannelComments holder;
    return holder;
}

} // namespace

void TChannelComments::DefineSection() {
    TFLSet& set = TFLSet::Create("OVCHANNELCOMMENT", [] { return static_cast<TPersistent*>(&Holder()); });
    set.SetCustomIO(&TChannelComments::SaveComments, &TChannelComments::LoadComment);
}

void TChannelComments::SaveComments() {
    if (!Terminal) return;
    std::string line;
    // Channel 0 is never written; empty comments give no line.
    for (int channel = 1; channel < ChannelCount; ++channel) {
        const std::string& comment = Terminal->Kanal[channel].Comment;
        if (comment.empty()) continue;
        line = std::to_string(channel);
        line += ' ';
        line += comment;
        TFileLoad::WriteLine(line);
    }
}

void TChannelComments::LoadComment(std::string_view line) {
    const std::size_t blank = line.find(' ');
    // Lines such as "12" (no blank) or " x" (leading blank) are ignored; the comment is everything
    // after the first blank, so it may hold blanks itself.
    if (!Terminal || blank == std::string_view::npos || blank == 0) return;
    bool ok = false;
    const std::int32_t channel = TryStrToIntDigits(line.substr(0, blank), ok);
    // The number must parse and lie in 1 to ChannelCount-1, as in the save loop.
    if (!ok || channel < 1 || channel >= ChannelCount) return;
    Terminal->Kanal[channel].Comment.assign(line.substr(blank + 1));
}
