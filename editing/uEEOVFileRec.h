#pragma once

#include "editing/uPropertyPages.h"
#include "instruments/uOVFileRec.h"

// The file recorder's page; the source rows of channels 2..10 show up to the channel count.
class TEEFileRec : public TEEPage {
public:
    void Build() override;

private:
    void ChannelQtyChanged(TPersistent* element);

    TEEEintrag* channelRows[TOVFileRec::MaxChannels + 1] = {};
};
