#pragma once

#include "channels/uLists.h"
#include "expression/uToken.h"
#include "persistence/uFileLoader.h"
#include "platform/uColors.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TEEListing;

// Element type ids; 12 is not used.
enum TOVElementType : std::int32_t {
    etNone = 0, // forwarding element, clocked output, attached elements
    etAnalogDisp = 1,
    etNumericDisp = 2,
    etTimeChart = 3,
    etXYChart = 4,
    etRemoteLabel = 5,
    etStringSend = 6,
    etSwitch = 7,
    etButton = 8,
    etLED = 9,
    etFileRec = 10,
    etPicture = 11,
    etBargraph = 13,
    etNumericOut = 14,
    etBlinkLED = 15,
    etBeep = 16,
    etMultiLED = 17,
    etLUT = 18,
    etBmpButton = 19,
    etBmpSwitch = 20,
    etBmpSlider = 21,
    etTrayIcon = 22,
    etConsole = 23,
};

// How the compile driver treats an element's source.
enum TOVSourceKind : std::int32_t {
    skNone = 0,         // not compiled
    skNumber = 1,       // an expression whose number goes to SetValue (number)
    skText = 2,         // one channel whose text goes to SetValue (text)
    skOutput = 3,       // the output channel the element sends on
    skNumberOrText = 4, // an expression, or one channel whose numbers and texts both arrive
};

// The instrument kinds in the order in which the project reader tries their section tags.
enum class TElementRecord {
    AnalogDisp,
    NumericDisp,
    TimeChart,
    XYChart,
    RemoteLabel,
    StringSend,
    Button,
    LED,
    BlinkLED,
    FileRec,
    Picture,
    Switch,
    InOut,
    Bargraph,
    NumericOut,
    Clock,
    Beep,
    MultiLED,
    LUT,
    BmpButton,
    BmpSwitch,
    BmpSlider,
    TrayIcon,
    Console,
    Count
};

// Frame pen colours of the compile-state display.
constexpr TColor CompiledFrameColor = 0x85C47D;
constexpr TColor ErrorFrameColor = 0x2222BD;
constexpr TColor InactiveFrameColor = 0xC0C0C0;

// At most maxBytes bytes of s, never ending inside a UTF-8 sequence: how sources and the other
// texts limited in bytes keep to their limits.
std::string CutText(const std::string& s, std::size_t maxBytes);
// At most maxChars characters of s, a character being one UTF-8 sequence: how names and units
// keep to their lengths.
std::string CutChars(const std::string& s, std::size_t maxChars);

// Base of every instrument: a panel on a sheet, filled with the frame's brush colour and framed
// by a band of the frame width in the frame pen colour, with a source, its compiled form and the
// last value received.
//
// Threads: SetValue (both) runs on the thread that delivered the value, under
// Terminal->ValuesLock; everything else on the main thread. The number, the numeric flag and the
// changed flag are atomics and the text is guarded by the element's spin lock, so UpdateDisplay
// reads them without a lock. UpdateDisplay clears the changed flag before it reads the value:
// an override calls the base first, so a value arriving meanwhile raises the flag again.
//
// Creation: the constructor appends the element to the current sheet; each instrument's
// constructor ends with MakeEditImage. Destruction: the element leaves its sheet, the refresh list
// and every channel's receiver and sender list. An instrument whose SetValue uses fields of its
// own calls Unregister first in its destructor, so no receive thread reaches it half destroyed.
class TOVElement : public QWidget, public TPersistent {
public:
    static constexpr int MaxNameLength = 32;
    static constexpr int MaxSourceLength = 255;
    static constexpr int MaxInternalNameLength = 20;
    // Larger positions and sizes are refused by the setters.
    static constexpr int MaxCoordinate = 9000;

    explicit TOVElement(QWidget* owner);
    ~TOVElement() override;
    TOVElement(const TOVElement&) = delete;
    TOVElement& operator=(const TOVElement&) = delete;

    // The sixteen operations, in their slot order. An override of one SetValue hides the other:
    // instruments add "using TOVElement::SetValue;".
    virtual void SetValue(double x);
    virtual void SetValue(const std::string& s);
    virtual void UpdateDisplay();
    virtual void ResetValue();
    virtual void PrepareCompile() {}
    virtual void StreamStart() {}
    virtual void StreamStop() {}
    virtual void UpdateTitle() {}
    virtual void SourceChanged() {}
    virtual void PanelResize() {}
    virtual void Duplicate() {}
    virtual TEEListing* EditorListing() { return nullptr; }
    virtual void LanguageUpdate() {}
    virtual void SetOutput(bool) {}
    virtual void ShowCompileState();
    virtual void HideCompileState();
    // After every compile pass, on every element that is not disabled: a host whose hidden
    // elements compiled after it combines their results here.
    virtual void CompileFinished() {}
    // Its number only shows on the next refresh, so of a burst of values only the latest need
    // reach it; true only where SetValue (number) merely stores.
    virtual bool ShowsLatestValueOnly() const { return false; }
    // Before a connect opens its first port: the questions StreamStart would ask, whose answers
    // StreamStart then takes.
    virtual void AskBeforeStreamStart() {}

    double Value() const { return value.load(std::memory_order_acquire); }
    bool ValueIsNumber() const { return valueIsNumber.load(std::memory_order_acquire); }
    bool Changed() const { return changed.load(std::memory_order_acquire); }
    // The text value, under the spin lock.
    void SetStringValue(std::string_view s);
    std::string GetStringValue() const;

    // Asks edit mode for this element's image; the last step of every instrument's constructor.
    void MakeEditImage();
    QWidget* EditImage() const { return editImage; }
    // Marks an element that a host made for an extra channel: hidden, never on its own.
    void MakeAttached(std::string_view internalName);
    // Takes the element out of its sheet, the refresh list and every channel's lists (under
    // ValuesLock). Runs once; the destructor calls it too.
    void Unregister();
    // Unique for the program's run; messages posted from other threads name elements by it.
    std::uint64_t ElementId() const { return elementId; }
    // The send animation kind asked for from another thread and not yet shown, 0 for none
    // (instruments/uSendAnim.h).
    std::atomic<int>& QueuedAnim() const { return queuedAnim; }

    // The frame as drawn; the compile state and some instruments change it without touching
    // the user's frame colour. The element fills its rectangle (it is opaque to the window)
    // unless its brush is of no colour.
    TColor FrameBrush() const { return frameBrush; }
    void SetFrameBrush(TColor c);
    TColor FramePen() const { return framePen; }
    void SetFramePen(TColor c);

    // Accessors of the persisted keys shared by the instruments.
    bool GetDisabled() const { return Disabled; }
    void SetDisabled(bool on) { Disabled = on; }
    const std::string& GetName() const { return name; }
    void SetName(const std::string& s);
    const std::string& GetSource() const { return source; }
    void SetSource(const std::string& s);
    std::int32_t GetLeft() const { return x(); }
    void SetLeft(std::int32_t v);
    std::int32_t GetTop() const { return y(); }
    void SetTop(std::int32_t v);
    std::int32_t GetWidth() const { return width(); }
    void SetWidth(std::int32_t v);
    std::int32_t GetHeight() const { return height(); }
    void SetHeight(std::int32_t v);
    TColor GetBckGndColor() const { return frameBrush; }
    void SetBckGndColor(TColor c);
    TColor GetFrameColor() const { return frameColor; }
    void SetFrameColor(TColor c);
    std::int32_t GetFrameWidth() const { return frameWidth; }
    void SetFrameWidth(std::int32_t v);
    // The frame width as layouts take it: a width from a file may be anything.
    int LayoutFrameWidth() const { return std::clamp(frameWidth, 0, MaxCoordinate); }
    double GetInit() const { return DefaultValue; }
    void SetInit(double v);
    std::int32_t GetInitVal() const;
    void SetInitVal(std::int32_t v);

    // Add the shared keys to the section being declared (persistence/uFileLoader.h).
    static TFLEBool& DeclareDisabled();
    static TFLEString& DeclareName();
    static TFLEString& DeclareSource();
    static TFLEIntXY& DeclarePosition();
    static TFLEIntXY& DeclareSize();
    static TFLEColor& DeclareBckGndColor(std::string_view key = "bckGndColor");
    static TFLEColor& DeclareFrameColor();
    static TFLEInteger& DeclareFrameWidth();
    static TFLEReal& DeclareInit();
    static TFLEInteger& DeclareInitVal();

    // Class-level routines, main thread.
    // Start-up: the refresh list, the compile-state option on, and the channel store's
    // instrument hooks installed.
    static void InitRefreshList();
    // End of every compile pass: every element of every sheet with RefreshFlag, in sheet order.
    static void RebuildRefreshList();
    // The number of living elements that are not attached: the instruments of all sheets.
    static int InstrumentCount();
    // The heartbeat: UpdateDisplay on every element of the refresh list whose value changed.
    static void RefreshAll();
    static void AskBeforeStreamStartAll();
    static void StreamStartAll();
    static void StreamStopAll();
    static void ShowCompileStateAll();
    static void HideCompileStateAll();
    static bool CompileStateShown() { return compileStateShown; }
    // Each instrument kind hands in the routine that declares its section; RegisterElementRecords
    // runs them at start-up in the order of TElementRecord.
    static void SetElementRecord(TElementRecord kind, void (*defineRecord)());
    static void RegisterElementRecords();
    static void LanguageChanged();
    // After a property change: edit mode redraws the element's image.
    static void ElementChanged(TOVElement* element);
    // At the end of UpdateDisplay: the web visualisation fetches the new picture.
    static void NotifyWebVisu(TOVElement* element);
    // NotifyWebVisu for the instrument that a control of its own lies on, after the control
    // changed how it looks; nothing while the instrument is being destroyed.
    static void NotifyWebVisuOwner(const QWidget& control);
    // Every living element in creation order.
    static std::vector<TOVElement*> AllElements();
    // The living element with this id, or null.
    static TOVElement* FindElement(std::uint64_t id);

    // Set from the project's general settings; on at start-up.
    static inline bool ShowCompileStateOption = true;

    std::int32_t ElementType = etNone;
    TFLSet* Section = nullptr;
    std::string InternalName;
    std::int32_t SourceKind = skNone;
    bool Disabled = false;
    bool RefreshFlag = false;
    bool Attached = false;
    bool RegisterDependencies = true;
    bool HideInRun = false;
    bool StreamFlag = false;
    double DefaultValue = 0;
    std::int32_t WebIndex = 0;

    // Written by the compile driver while disconnected, read by the evaluations.
    bool Compiled = false;
    bool Warning = false;
    std::int32_t OutputChannel = 0;
    bool NotPlainChannel = false;
    TIntList InputChannels;
    TTokenList Tokens;
    TCodeList Code;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Asks the heartbeat for an UpdateDisplay without a new value; any thread.
    void MarkChanged() { changed.store(true, std::memory_order_release); }

private:
    std::string name;
    std::string source;
    std::int32_t frameWidth = 6;
    TColor frameColor = InactiveFrameColor;
    TColor framePen = InactiveFrameColor;
    TColor frameBrush = clWhite;
    QPointer<QWidget> editImage;
    std::uint64_t elementId;
    bool unregistered = false;
    // In the refresh list, so that leaving it needs no search when it is not.
    bool refreshListed = false;

    std::atomic<double> value{0.0};
    std::atomic<bool> valueIsNumber{false};
    std::atomic<bool> changed{false};
    std::string text;
    mutable std::atomic<int> spinLock{0};
    mutable std::atomic<int> queuedAnim{0};

    static inline bool compileStateShown = false;

    // The refresh list becomes these elements.
    static void SetRefreshList(std::vector<TOVElement*> elements);
};

// A hidden element for a host's control channel: stores every value like any element and hands
// it on to the host at once, on the delivering thread.
class TAttachedOVElement : public TOVElement {
public:
    explicit TAttachedOVElement(QWidget* host);

    using TOVElement::SetValue;
    void SetValue(double x) override;
    void SetValue(const std::string& s) override;
    void ResetValue() override;

    std::function<void(double)> OnValue;
    std::function<void(const std::string&)> OnText;
    std::function<void()> OnReset;
};

// Send animation kinds.
constexpr int AnimSent = 1;        // green: queued, some interface carries the channel
constexpr int AnimNotSent = 2;     // yellow: not connected, or no interface carries the channel
constexpr int AnimNotCompiled = 3; // red: the source does not compile

// Base of the instruments that send.
class TOVAnimElement : public TOVElement {
public:
    using TOVElement::TOVElement;

    // Connected and compiled; otherwise shows why (yellow or red) and refuses.
    bool CanSend();
    // Shows the outcome of a sender of the channel store.
    void SendAnim(bool ok);
    // The send check, one of the channel store's senders on the output channel, the outcome. NaN
    // and the infinities, which the store refuses, show the red bar.
    void SendValue(double x);
    // A text that no frame can carry (";", "#", too long) is refused with the red bar.
    void SendText(const std::string& text);
    // A number as typed: sent unchanged when it converts, else refused with the red bar.
    void SendNumberText(const std::string& text);
    // The red bar for input that cannot be sent.
    void RefusedAnim();

    bool GetShowAnim() const { return showAnim; }
    void SetShowAnim(bool on) { showAnim = on; }
    static TFLEBool& DeclareShowAnim();

private:
    void StartAnim(int kind);

    bool showAnim = true;
};

// Asks the run sheet to call the element's SetOutput on the main thread; any thread. False when
// nothing was posted (no run sheet).
bool PostSetOutput(const TOVElement* element, bool on);
