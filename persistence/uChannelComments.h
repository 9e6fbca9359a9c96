#pragma once

#include "persistence/uPersistent.h"

#include <string_view>

// The channel comments of a project: the section "OVCHANNELCOMMENT", one line per channel
// from 1 to 999 whose comment is not empty, the channel number, a blank and the comment.
// The comments live in the channel store (Terminal). Main thread only.
class TChannelComments : public TPersistent {
public:
    // Declares the section with its own line writer and reader.
    static void DefineSection();
    // Writes one line per comment, in channel order.
    static void SaveComments();
    // Takes one line "channel comment"; other lines change nothing.
    static void LoadComment(std::string_view line);
};
