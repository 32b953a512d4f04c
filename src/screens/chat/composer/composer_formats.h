#pragma once

// The IRC formatting toggles of the composer: bold, italic, underline,
// strikethrough, reverse and monospace, and one of the 16 colours. They do
// not touch the typed text; a sent line is wrapped in their codes as a
// whole. They last for the life of the chat screen, across sends and
// conversation changes. The format toolbar row above the field
// (ComposerFormatToolbar.qml) and the colour dialog (MircColorDialog.qml)
// only draw this state.

#include "app_export.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>
#include <optional>

class TimeSource;

class APP_EXPORT ComposerFormats : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the chat screen's composer")

    // The active format codes, in the fixed order they are written in.
    Q_PROPERTY(QString activeFormats READ activeFormats NOTIFY formatsChanged)
    // The chosen colour as two digits ("00" to "15"); empty for none.
    Q_PROPERTY(QString activeColorCode READ activeColorCode NOTIFY formatsChanged)
    // The colour of the toolbar's colour button (white without a colour).
    Q_PROPERTY(QColor activeMircColor READ activeMircColor NOTIFY formatsChanged)
    // The codes as numbers, for the toolbar's buttons.
    Q_PROPERTY(int boldCode READ boldCode CONSTANT)
    Q_PROPERTY(int italicCode READ italicCode CONSTANT)
    Q_PROPERTY(int underlineCode READ underlineCode CONSTANT)
    Q_PROPERTY(int strikethroughCode READ strikethroughCode CONSTANT)
    Q_PROPERTY(int reverseCode READ reverseCode CONSTANT)
    Q_PROPERTY(int monospaceCode READ monospaceCode CONSTANT)

public:
    // Closes a wrapped line: resets all formatting.
    static constexpr char16_t kResetCode = 0x0F;
    // Starts a colour; always followed by two digits here.
    static constexpr char16_t kColorCode = 0x03;
    // The format codes in the order a line's prefix carries them, whatever
    // the order they were switched on in.
    static const std::array<char16_t, 6> kFormatOrder;
    // The toolbar button hands the focus back to the field after this long.
    static constexpr int kToolbarFocusDelayMs = 100;

    // What the toggles reach outside themselves: the composer's text ("Limpiar
    // formato" takes the codes out of it) and the screen's format row.
    struct Host {
        std::function<QString()> text;
        std::function<void(const QString&)> setText;
        std::function<bool()> toolbarShown;
        std::function<void(bool)> setToolbarShown;
    };

    ComposerFormats(TimeSource& time, Host host, QObject* parent = nullptr);

    QString activeFormats() const;
    QString activeColorCode() const { return _activeColorCode.value_or(QString()); }
    QColor activeMircColor() const { return mircColorFor(activeColorCode()); }
    bool isActive(char16_t code) const;
    static int boldCode();
    static int italicCode();
    static int underlineCode();
    static int strikethroughCode();
    static int reverseCode();
    static int monospaceCode();

    // `text` wrapped in the active codes and the chosen colour, closed by
    // the reset code; unchanged when nothing is active.
    QString applyActiveFormatsToMessage(const QString& text) const;

    // Switches `code` (one of kFormatOrder) on or off; the field keeps its
    // text and gets the focus.
    Q_INVOKABLE void toggleActiveFormat(int code);
    // The toolbar's "Formato mIRC (B/I/U/color)": shows or hides the row;
    // the field gets the focus back a moment later.
    Q_INVOKABLE void toggleFormatToolbar();
    // Opens the colour dialog (the toolbar's colour button, Ctrl/Cmd+K).
    Q_INVOKABLE void openFormatColorPicker();
    // A cell of the colour dialog: colour `index` (0 to 15) becomes the
    // chosen one; the field gets the focus.
    Q_INVOKABLE void chooseColor(int index);
    // "Sin color".
    Q_INVOKABLE void clearColor();
    // "Limpiar formato": every toggle and the colour off, and the format
    // codes taken out of the composer's text. `selectionStart` and
    // `selectionEnd` are the field's selection (-1: none); the caret stays
    // where the selection started.
    Q_INVOKABLE void removeFormatting(int selectionStart = -1, int selectionEnd = -1);

    // A cell of the colour dialog: its fill and its label ("00" to "15").
    Q_INVOKABLE static QColor colorAt(int index);
    Q_INVOKABLE static QString codeAt(int index);
    // Black on light fills, white on dark ones.
    Q_INVOKABLE static QColor colorTextContrast(const QColor& color);

    // The colour of a two-digit code; white when it is empty, unreadable or
    // outside the table.
    static QColor mircColorFor(const QString& code);
    // `text` without any of the format, colour and reset codes (the digits
    // after a colour code stay).
    static QString withoutFormatCodes(const QString& text);

signals:
    void formatsChanged();
    // The colour dialog opens.
    void colorPickerRequested();
    // The field's caret goes to `position`.
    void cursorRequested(int position);
    // The field takes the keyboard focus.
    void focusRequested();

private:
    TimeSource& _time;
    Host _host;
    // One flag per entry of kFormatOrder.
    std::array<bool, 6> _activeFormats {};
    std::optional<QString> _activeColorCode;
};
