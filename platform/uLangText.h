#pragma once

#include "platform/uResourceStrings.h"

#include <QMetaType>
#include <QString>
#include <string>
#include <vector>

class QWidget;

// A text the program builds from its catalogue and keeps to show later (a port's reason on its
// tile, a recorder's fault, a tool tip): kept as the resource strings it is made of and their
// arguments, not as words, so that it shows in whatever language is in force when it is shown.
// What is no one's words to translate (a file name, an address, a peer's answer) stays as it is;
// a system error keeps its number and takes the system's words in the program's language.
class TLangText {
public:
    TLangText() = default;
    // The resource string's text; Arg fills its "%1", "%2", ... in turn.
    TLangText(const TResourceString& text);
    // Shown as it is in every language.
    static TLangText Plain(std::string text);
    // The system's words for an errno value (SystemErrorText).
    static TLangText SystemError(int code);

    // Fills the next place holder of the last resource string added.
    TLangText& Arg(const TLangText& arg);
    TLangText& Arg(std::string plain);
    // One text after the other; a plain string stays as it is.
    TLangText& operator+=(const TLangText& next);
    TLangText& operator+=(std::string plain);
    friend TLangText operator+(TLangText a, const TLangText& b) { return a += b; }
    friend TLangText operator+(TLangText a, std::string b) { return a += std::move(b); }

    bool IsEmpty() const { return pieces.empty(); }
    // The words in the language in force now. Any thread.
    QString Text() const;
    std::string Utf8() const { return Text().toStdString(); }

private:
    enum class TKind { Resource, Plain, SystemError };
    struct TPiece {
        TKind kind = TKind::Plain;
        const TResourceString* resource = nullptr;
        std::vector<TLangText> args;
        std::string plain;
        int code = 0;
    };
    std::vector<TPiece> pieces;
};

Q_DECLARE_METATYPE(TLangText)

// The widget's tool tip: the text now, and again in the new language after every switch
// (ShowLangToolTipsAnew). An empty text takes the tool tip away. Main thread.
void ShowLangToolTip(QWidget& widget, const TLangText& text);
// The language switch: every tool tip shown through ShowLangToolTip in the new language.
void ShowLangToolTipsAnew();
