/*
 * Keeps the composer's format toggles and chosen colour and turns them into the control codes that
 * wrap an outgoing line. The flags run parallel to kFormatOrder, so the position found for a code
 * is also the index of its flag. Changes of this state are announced through formatsChanged. Only
 * removeFormatting reads and rewrites the composer's own text, by way of the Host functions.
 */
#include "screens/chat/composer/composer_formats.h"

#include "models/app_theme.h"
#include "screens/chat/composer/composer_input.h"
#include "utils/irc_color_parser.h"
#include "utils/time_source.h"

#include <algorithm>

const std::array<char16_t, 6> ComposerFormats::kFormatOrder { composer::kBoldCode, composer::kItalicCode,
                                                              composer::kUnderlineCode, composer::kStrikethroughCode,
                                                              composer::kReverseCode, composer::kMonospaceCode };

namespace {

const QColor kWhite(0xFFFFFFFF);
const QColor kBlack(0xFF000000);

// Position of `code` in kFormatOrder, or -1 when it is not a toggle; kItalicCode gives 1. Callers
// must rule out -1 before using it as an index.
int orderOf(char16_t code)
{
    const auto it = std::find(ComposerFormats::kFormatOrder.begin(), ComposerFormats::kFormatOrder.end(), code);
    return it == ComposerFormats::kFormatOrder.end() ? -1 : int(it - ComposerFormats::kFormatOrder.begin());
}

} // namespace

// `time` is kept as a reference, so it has to outlive this object.
ComposerFormats::ComposerFormats(TimeSource& time, Host host, QObject* parent)
    : QObject(parent)
    , _time(time)
    , _host(std::move(host))
{
}

QString ComposerFormats::activeFormats() const
{
    QString codes;
    // Walks the fixed order, not the order of switching: italic and then bold still gives bold
    // first.
    for (std::size_t i = 0; i < kFormatOrder.size(); ++i)
        if (_activeFormats[i])
            codes.append(QChar(kFormatOrder[i]));
    return codes;
}

bool ComposerFormats::isActive(char16_t code) const
{
    const int at = orderOf(code);
    return at >= 0 && _activeFormats[std::size_t(at)];
}

int ComposerFormats::boldCode() { return composer::kBoldCode; }
int ComposerFormats::italicCode() { return composer::kItalicCode; }
int ComposerFormats::underlineCode() { return composer::kUnderlineCode; }
int ComposerFormats::strikethroughCode() { return composer::kStrikethroughCode; }
int ComposerFormats::reverseCode() { return composer::kReverseCode; }
int ComposerFormats::monospaceCode() { return composer::kMonospaceCode; }

QString ComposerFormats::applyActiveFormatsToMessage(const QString& text) const
{
    QString prefix = activeFormats();
    if (prefix.isEmpty() && !_activeColorCode)
        return text;
    // Always two digits: a line that starts with a digit keeps its colour.
    if (_activeColorCode)
        prefix += QChar(kColorCode) + *_activeColorCode;
    // With bold on and colour "04", "hi" becomes the bold code, 0x03, "04", "hi" and 0x0F.
    return prefix + text + QChar(kResetCode);
}

void ComposerFormats::toggleActiveFormat(int code)
{
    // Checked before the narrowing to char16_t, which would turn 0x10002 into 0x0002 and so into
    // another code.
    if (code < 0 || code > 0xFFFF)
        return;
    const int at = orderOf(char16_t(code));
    if (at < 0)
        return;
    _activeFormats[std::size_t(at)] = !_activeFormats[std::size_t(at)];
    emit formatsChanged();
    emit focusRequested();
}

void ComposerFormats::toggleFormatToolbar()
{
    _host.setToolbarShown(!_host.toolbarShown());
    // Bound to this object: nothing fires once the screen is gone.
    _time.singleShot(kToolbarFocusDelayMs, this, [this] { emit focusRequested(); });
}

void ComposerFormats::openFormatColorPicker() { emit colorPickerRequested(); }

void ComposerFormats::chooseColor(int index)
{
    // An index without a table entry changes nothing and asks for no focus.
    if (!IRCColorParser::rgbaForIndex(index))
        return;
    const QString code = codeAt(index);
    // Choosing the current colour again emits no formatsChanged, but the field still gets the
    // focus.
    if (_activeColorCode != code) {
        _activeColorCode = code;
        emit formatsChanged();
    }
    emit focusRequested();
}

void ComposerFormats::clearColor()
{
    if (_activeColorCode) {
        _activeColorCode.reset();
        emit formatsChanged();
    }
    emit focusRequested();
}

void ComposerFormats::removeFormatting(int selectionStart, int selectionEnd)
{
    // The toggles go off before the text is looked at, so this happens even when the text holds no
    // codes.
    _activeFormats.fill(false);
    _activeColorCode.reset();
    emit formatsChanged();

    const QString text = _host.text();
    const QString cleaned = withoutFormatCodes(text);
    if (cleaned == text)
        return;
    _host.setText(cleaned);
    // The text is replaced first because the caret is clamped to the new length: a selection start
    // of 9 in a text that shrinks to 6 gives 6.
    if (selectionStart >= 0 && selectionEnd >= 0)
        emit cursorRequested(int(std::clamp<qsizetype>(selectionStart, 0, cleaned.size())));
    emit focusRequested();
}

QColor ComposerFormats::colorAt(int index)
{
    // An index outside the table gives an invalid QColor.
    const auto rgba = IRCColorParser::rgbaForIndex(index);
    return rgba ? QColor::fromRgba(*rgba) : QColor();
}

// Pads to two digits: 4 gives "04" and 12 gives "12".
QString ComposerFormats::codeAt(int index) { return QStringLiteral("%1").arg(index, 2, 10, QLatin1Char('0')); }

QColor ComposerFormats::colorTextContrast(const QColor& color)
{
    return AppTheme::relativeLuminance(color.rgba()) > 0.5 ? kBlack : kWhite;
}

QColor ComposerFormats::mircColorFor(const QString& code)
{
    // An empty or non-numeric code leaves `ok` false and ends in white.
    bool ok = false;
    const int index = code.toInt(&ok, 10);
    const auto rgba = ok ? IRCColorParser::rgbaForIndex(index) : std::nullopt;
    return rgba ? QColor::fromRgba(*rgba) : kWhite;
}

QString ComposerFormats::withoutFormatCodes(const QString& text)
{
    QString cleaned = text;
    cleaned.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        // orderOf covers the six toggles, so a code added to kFormatOrder is stripped here too.
        return u == kColorCode || u == kResetCode || orderOf(u) >= 0;
    });
    return cleaned;
}
