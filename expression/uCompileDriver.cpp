/*
 * Compiles every enabled instrument's source and evaluates it when its channels change.
 * CompileAndInit clears all registrations and functions, then CompileElement runs the lexer and,
 * for number sources, the parser. Both work through the shared CompileContext, which points into
 * the element's own token, channel and code lists. Each compiled element is then registered as a
 * receiver or a sender of its channel. Calculate and CalculateString, reached through
 * TCompiledEvaluation, then run the postfix code, or copy a single channel's value straight into
 * the element.
 */
#include "expression/uCompileDriver.h"

#include "channels/uNotifyFlags.h"
#include "channels/uTerminal.h"
#include "channels/uTerminalHooks.h"
#include "expression/uCompileContext.h"
#include "expression/uDynaFunctionList.h"
#include "expression/uInterpreter.h"
#include "expression/uLexer.h"
#include "expression/uMemFunctions.h"
#include "expression/uParser.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"

#include <algorithm>

namespace {

// The lookup-table step of each pass; while it is null, the pass only empties DynaFunctionList.
void (*lookupTableCollector)() = nullptr;

// Routes the channel store's evaluation hooks to this file's Calculate and CalculateString.
class TCompiledEvaluation final : public TEvaluationHooks {
public:
    void Calculate(TOVElement* element) override { ::Calculate(element); }
    void CalculateString(TOVElement* element) override { ::CalculateString(element); }
};

// The source is exactly one channel reference.
bool SingleChannel(const TOVElement& e) {
    return e.Tokens.size() == 1 && e.InputChannels.Count() == 1;
}

// A receiver that shows its channel's number as it is needs only the latest of a burst.
bool TakesLatestValueOnly(const TOVElement* e) {
    const std::vector<TToken*>& code = e->Code.Items;
    return e->ShowsLatestValueOnly() && code.size() == 1 && code.front()->Kind == tkChannel;
}

// A channel gets LatestValueOnly only when it has receivers and all of them show the channel's
// number as it is. A channel without receivers gets false. NotifyPending is reset on every
// channel.
void MarkLatestValueChannels() {
    for (TKanal& k : Terminal->Kanal) {
        const std::vector<TOVElement*>& receivers = k.Receivers.Items;
        k.NotifyPending = false;
        k.LatestValueOnly =
            !receivers.empty() && std::all_of(receivers.begin(), receivers.end(), TakesLatestValueOnly);
    }
}

// An element with RegisterDependencies false still compiles, but it is added to no channel's
// receivers.
void RegisterReceiver(TOVElement& e) {
    if (!e.RegisterDependencies) return;
    for (int i = 0; i < e.InputChannels.Count(); ++i)
        Terminal->AddReceiver(e.InputChannels[i], &e);
}

void CompileElement(TOVElement& e) {
    TCompileContext& ctx = CompileContext;
    // Reset first, so a failed or non-output source leaves OutputChannel at 0.
    e.OutputChannel = 0;
    ctx.Report = TReport();
    ctx.Source = e.GetSource();
    ctx.Tokens = &e.Tokens;
    ctx.Channels = &e.InputChannels;
    TLexer::ClearTokens();
    e.InputChannels.Clear();
    // The old code points into the tokens just freed.
    e.Code.Clear();
    TLexer::Tokenize();
    bool compiled = ctx.LexerOK;
    // An empty source sets Warning and also leaves compiled false, because the lexer then leaves
    // LexerOK false.
    e.Warning = ctx.Incomplete;

    // Number sources are parsed into postfix code. Text and output sources must be exactly one
    // channel token and are never parsed. Any other kind fails.
    switch (e.SourceKind) {
    case skNumber:
    case skNumberOrText:
        if (compiled) {
            ctx.Code = &e.Code;
            TParser::Parse();
            compiled = ctx.ParserOK;
        }
        if (compiled) {
            RegisterReceiver(e);
            // NotPlainChannel lets CalculateString show text only for a lone channel. For example,
            // "#5" leaves it false, while "#5+1" sets it true.
            if (e.SourceKind == skNumberOrText) e.NotPlainChannel = !SingleChannel(e);
        }
        break;
    case skText:
        compiled = compiled && SingleChannel(e);
        if (compiled) RegisterReceiver(e);
        break;
    case skOutput:
        compiled = compiled && SingleChannel(e);
        if (compiled) {
            e.OutputChannel = e.InputChannels[0];
            // The channel read by the source becomes the channel written: "#7" makes the element a
            // sender on channel 7.
            Terminal->AddSender(e.OutputChannel, &e);
        }
        // An output channel never counts as an input.
        e.InputChannels.Clear();
        break;
    default:
        compiled = false;
    }
    e.Compiled = compiled;
}

} // namespace

// Returns at once without a terminal, or while connected, so no evaluation can read tokens this
// pass frees.
void CompileAndInit() {
    if (!Terminal || Terminal->Connected()) return;
    ResetNotifications();
    Terminal->ClearReceivers();
    Terminal->ClearSenders();
    // Lexing creates a new memory-function instance for each call it finds, so the old instances
    // are freed before any source is read.
    FreeMemFunctions();
    if (lookupTableCollector)
        lookupTableCollector();
    else
        DynaFunctionList.Clear();

    // PrepareCompile runs for every element, skipped ones included.
    for (TOVElement* e : SheetHooks().Elements()) {
        e->PrepareCompile();
        // A skipped element keeps its flags and is registered nowhere.
        if (e->SourceKind == skNone || e->Disabled) continue;
        CompileElement(*e);
    }
    // The context pointed into element lists. Dropping the pointers keeps later lexer calls from
    // writing into an element.
    CompileContext.Tokens = nullptr;
    CompileContext.Channels = nullptr;
    for (TOVElement* e : SheetHooks().Elements())
        if (!e->Disabled) e->CompileFinished();

    // Done only after all elements are compiled, since both steps look at every receiver's final
    // code.
    MarkLatestValueChannels();
    TOVElement::RebuildRefreshList();
    TMemFunction::ResetAll();
}

void Calculate(TOVElement* element) {
    if (!element || element->Disabled || !element->Compiled) return;
    if (element->SourceKind != skNumber && element->SourceKind != skNumberOrText) return;
    // Most sources are one channel: its value is the result, without a run of the interpreter.
    const std::vector<TToken*>& code = element->Code.Items;
    // Example: the source "#12" compiles to one channel token, so the element takes
    // Kanal[12].Value directly.
    if (code.size() == 1 && code.front()->Kind == tkChannel && Terminal) {
        element->SetValue(Terminal->Kanal[static_cast<const TChannelToken*>(code.front())->Channel].Value);
        return;
    }
    CompileContext.Code = &element->Code;
    // Ans is the element's value before this evaluation, read before SetValue replaces it.
    CompileContext.Ans = element->Value();
    TInterpreter::Interprete();
    element->SetValue(CompileContext.Result);
}

void CalculateString(TOVElement* element) {
    if (!element || element->Disabled || !element->Compiled || !Terminal) return;
    // Text is shown only for a text source, or for a number-or-text source that is a single
    // channel.
    const bool singleChannel =
        element->SourceKind == skText || (element->SourceKind == skNumberOrText && !element->NotPlainChannel);
    if (!singleChannel || element->InputChannels.Count() < 1) return;
    element->SetValue(Terminal->Kanal[element->InputChannels[0]].Text);
}

void SetHiddenElementsVisible(bool show) {
    for (TOVElement* e : SheetHooks().Elements())
        if (!e->Attached && (e->Disabled || e->HideInRun)) e->setVisible(show);
}

void InstallCompileDriver() {
    static TCompiledEvaluation evaluation;
    InstallEvaluationHooks(&evaluation);
}

void InstallLookupTableCollector(void (*collect)()) {
    lookupTableCollector = collect;
}
