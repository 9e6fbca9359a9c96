/*
 * Stores a text as pieces (a resource string with its arguments, a plain string or a system error
 * number) and puts the words together only when Text is called, so the current language is used
 * each time. Arg attaches arguments to the last resource piece. The operators append pieces. For
 * tool tips, the TLangText itself is kept in a widget property, so that ShowLangToolTipsAnew can
 * render every kept text again after a language switch.
 */
#include "platform/uLangText.h"

#include "platform/uErrorText.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace {

// The widget property that keeps a tool tip's text.
constexpr const char* ToolTipProperty = "orvelanLangToolTip";

// The format with "%1".."%9" replaced by the arguments in one pass, so that an argument that
// itself holds "%2" stays as it is; a place holder without an argument stays too.
QString Filled(const QString& format, const std::vector<QString>& args) {
    QString out;
    out.reserve(format.size());
    // Only one digit is read after "%": with one argument "x", "%10" gives "x0", and "%0" or "%3"
    // is copied unchanged.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            const int n = format[i + 1].digitValue();
            if (n >= 1 && std::size_t(n) <= args.size()) {
                out += args[std::size_t(n - 1)];
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

TLangText::TLangText(const TResourceString& text) {
    TPiece piece;
    piece.kind = TKind::Resource;
    piece.resource = &text;
    pieces.push_back(std::move(piece));
}

TLangText TLangText::Plain(std::string text) {
    TLangText result;
    result += std::move(text);
    return result;
}

TLangText TLangText::SystemError(int code) {
    TLangText result;
    TPiece piece;
    piece.kind = TKind::SystemError;
    piece.code = code;
    result.pieces.push_back(std::move(piece));
    return result;
}

TLangText& TLangText::Arg(const TLangText& arg) {
    // The search runs from the end, so arguments go to the latest resource piece; a text with no
    // resource piece drops the argument.
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        if (it->kind == TKind::Resource) {
            it->args.push_back(arg);
            break;
        }
    return *this;
}

TLangText& TLangText::Arg(std::string plain) {
    return Arg(Plain(std::move(plain)));
}

TLangText& TLangText::operator+=(const TLangText& next) {
    // The other text's pieces are copied along with their arguments, so both texts keep rendering
    // on their own.
    pieces.insert(pieces.end(), next.pieces.begin(), next.pieces.end());
    return *this;
}

TLangText& TLangText::operator+=(std::string plain) {
    // An empty plain string adds no piece, so IsEmpty stays true for it.
    if (plain.empty()) return *this;
    TPiece piece;
    piece.plain = std::move(plain);
    pieces.push_back(std::move(piece));
    return *this;
}

QString TLangText::Text() const {
    QString out;
    for (const TPiece& piece : pieces) {
        switch (piece.kind) {
        case TKind::Resource: {
            std::vector<QString> args;
            args.reserve(piece.args.size());
            // Arguments are rendered now as well, so nested texts also follow the language in
            // force.
            for (const TLangText& arg : piece.args)
                args.push_back(arg.Text());
            out += Filled(RS(*piece.resource), args);
            break;
        }
        case TKind::Plain:
            out += QString::fromStdString(piece.plain);
            break;
        case TKind::SystemError:
            out += QString::fromStdString(SystemErrorText(piece.code));
            break;
        }
    }
    return out;
}

void ShowLangToolTip(QWidget& widget, const TLangText& text) {
    // An invalid variant marks the widget as having no kept text, and ShowLangToolTipsAnew then
    // skips it; the empty text sets an empty tool tip.
    widget.setProperty(ToolTipProperty, text.IsEmpty() ? QVariant() : QVariant::fromValue(text));
    widget.setToolTip(text.Text());
}

void ShowLangToolTipsAnew() {
    for (QWidget* widget : QApplication::allWidgets()) {
        const QVariant kept = widget->property(ToolTipProperty);
        // Widgets never given a text through ShowLangToolTip keep whatever tool tip they have.
        if (kept.isValid()) widget->setToolTip(kept.value<TLangText>().Text());
    }
}
