/*
 * Shared by the scale instruments. The word lists map enum values to the words of the project
 * file. InOutCompileColor chooses a frame colour from the compile flags of the instrument and of
 * its output element. SendThroughOutput sends a value through the terminal and shows the outcome
 * with the host's animation.
 */
#include "instruments/uScaleInstrument.h"

#include "channels/uTerminal.h"
#include "instruments/uOVElementBasis.h"
#include "instruments/uSendAnim.h"

#include <cmath>

// Each word's index is its enum value: "in" 0, "out" 1, "inOut" 2.
std::vector<std::string> InOutModeWords() {
    return {"in", "out", "inOut"};
}

std::vector<std::string> OrientationWords() {
    return {"horz", "vert"};
}

TColor InOutCompileColor(std::int32_t mode, const TOVElement& self, const TOVElement& output) {
    auto colorOf = [](const TOVElement& e) {
        if (e.Warning) return InactiveFrameColor;
        return e.Compiled ? CompiledFrameColor : ErrorFrameColor;
    };
    if (self.Disabled) return InactiveFrameColor;
    if (mode == imIn) return colorOf(self);
    if (mode == imOut) return colorOf(output);
    // Both incomplete shows inactive. One incomplete and the other compiled still shows compiled.
    if (self.Warning && output.Warning) return InactiveFrameColor;
    if ((self.Compiled || self.Warning) && (output.Compiled || output.Warning)) return CompiledFrameColor;
    return ErrorFrameColor;
}

void SendThroughOutput(TOVAnimElement& host, const TOVElement& output, double value) {
    const bool connected = Terminal && Terminal->Connected();
    // Yellow (AnimNotSent) when there is no connected terminal; red (AnimNotCompiled) when
    // connected but the output element did not compile.
    if (!connected || !output.Compiled) {
        if (host.GetShowAnim())
            TAnim::Start(&host, host.width(), TAnim::BarHeight, connected ? AnimNotCompiled : AnimNotSent);
        return;
    }
    // The channel store refuses NaN and the infinities.
    if (!std::isfinite(value)) {
        host.RefusedAnim();
        return;
    }
    bool ok = false;
    // SendFloat reports success through ok, which the animation shows.
    Terminal->SendFloat(output.OutputChannel, value, ok);
    host.SendAnim(ok);
}
