#pragma once

// The two completion pop-ups over the composer: slash commands while a "/"
// line's first word is being typed, and nicks of the channel on screen while
// the word at the caret begins a member's nick (with or without a leading
// "@"). The rules are free functions, testable without a window; the
// ComposerSuggestions object keeps the pop-ups' rows for
// ComposerSuggestionPopup.qml and writes a choice into the composer.

#include "app_export.h"
#include "screens/chat/composer/composer_input.h"
#include "views/web_text_input.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class ProviderScope;
class Timer;

// One row of the command pop-up.
class CommandSuggestion {
    Q_GADGET
    QML_ANONYMOUS
    // The command or alias name, without its "/".
    Q_PROPERTY(QString command MEMBER command CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    // How a built-in command is written; empty for an alias.
    Q_PROPERTY(QString usage MEMBER usage CONSTANT)
public:
    QString command;
    QString description;
    QString usage;
    bool operator==(const CommandSuggestion&) const = default;
};

namespace composer {

// At most this many built-in commands, then aliases up to the total.
inline constexpr int kMaxBuiltInCommandRows = 5;
inline constexpr int kMaxCommandRows = 10;
inline const QString kAliasDescriptionPrefix = QStringLiteral("Alias: ");

// The word the command pop-up completes: the text after the leading "/",
// lower-cased and trimmed. None when the text is not a "/" line or that
// rest holds a space (the command word is finished).
APP_EXPORT std::optional<QString> commandSuggestionQuery(const QString& text);

// The command pop-up's rows for `query` (a built-in with its usage, an
// alias without): up to 5 built-in commands in
// table order (the operator-only ones only for staff), then the aliases
// (name -> expansion, in the map's order) that start with the query, 10
// rows in all.
APP_EXPORT QList<CommandSuggestion> commandSuggestionRows(const QString& query, bool staff, const QMap<QString, QString>& aliases);

// A word at the caret that begins some nicks.
struct NickCompletion {
    // Where the word starts in the text (its "@" included).
    int tokenStart = -1;
    // The matching nicks, in lower-case order.
    QStringList nicks;

    bool operator==(const NickCompletion&) const = default;
};

// The nicks of `members` that the word ending at `caret` begins. The word
// reaches left to the previous space, taking one "@" before it along; a
// single "@" or an empty word completes nothing, nor does a caret outside
// the text.
APP_EXPORT std::optional<NickCompletion> nickCompletion(const QString& text, int caret, const QStringList& members);

// The row of the command pop-up's `rows` whose command `query` already
// spells (case aside, as commands are matched): choosing it would change
// nothing. -1 when none does.
APP_EXPORT int typedCommandRow(const QString& query, const QList<CommandSuggestion>& rows);

// The row of `nicks` that the word from `tokenStart` to `caret` already
// spells exactly, its "@" aside: choosing it would change nothing but the
// space after it. -1 when none does.
APP_EXPORT int typedNickRow(const QString& text, int tokenStart, int caret, const QStringList& nicks);

// The text after choosing `command`: everything from the first "/" on
// becomes "/", the command and a space, the caret at the end. None when
// the text holds no "/".
APP_EXPORT std::optional<WebTextInput::Value> textWithCommand(const QString& text, const QString& command);

// The text after choosing `nick` for the word starting at `tokenStart`:
// the word up to the caret (the selection's start; the end of the text
// when it is invalid) becomes the nick ("@" kept) and a space, the caret
// right after them. What followed the caret stays.
APP_EXPORT WebTextInput::Value textWithNick(const WebTextInput::Value& value, int tokenStart, const QString& nick);

} // namespace composer

class APP_EXPORT ComposerSuggestions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the composer")

    // The command pop-up: its rows, the highlighted row (-1: none) and
    // whether it shows.
    Q_PROPERTY(QList<CommandSuggestion> commandSuggestions READ commandSuggestions NOTIFY commandSuggestionsChanged)
    Q_PROPERTY(int selectedCommandIndex READ selectedCommandIndex NOTIFY commandSuggestionsChanged)
    Q_PROPERTY(bool showCommandSuggestions READ showCommandSuggestions NOTIFY commandSuggestionsChanged)
    // The nick pop-up: its nicks, the highlighted one and whether it shows.
    Q_PROPERTY(QStringList nickSuggestions READ nickSuggestions NOTIFY nickSuggestionsChanged)
    Q_PROPERTY(int selectedNickIndex READ selectedNickIndex NOTIFY nickSuggestionsChanged)
    Q_PROPERTY(bool showNickSuggestions READ showNickSuggestions NOTIFY nickSuggestionsChanged)

public:
    // Both pop-ups close when the field has been without the focus this
    // long (a click elsewhere), not at once: a click on a row may move the
    // focus for a moment.
    static constexpr qint64 kCloseAfterFocusLossMs = 300;

    // What the composer lends: its text and selection, a writer putting a
    // text in with the caret at `caret`, and the repeated focus request.
    struct Host {
        std::function<WebTextInput::Value()> value;
        std::function<void(const QString& text, int caret)> write;
        std::function<void()> focus;
    };

    ComposerSuggestions(ProviderScope& scope, Host host, QObject* parent = nullptr);
    ~ComposerSuggestions() override;

    // Whether the own nick is staff (the staff gate of the own nick by
    // default); staff see the operator-only commands.
    void setStaffGate(std::function<bool()> gate) { _staffGate = std::move(gate); }

    QList<CommandSuggestion> commandSuggestions() const { return _commandRows; }
    int selectedCommandIndex() const { return _selectedCommand; }
    bool showCommandSuggestions() const { return _showCommands; }
    QStringList nickSuggestions() const { return _nickRows; }
    int selectedNickIndex() const { return _selectedNick; }
    bool showNickSuggestions() const { return _showNicks; }
    int nickTokenStart() const { return _nickTokenStart; }

    // The composer's text changed, the caret at `caret`: the command
    // pop-up is filled for a "/" line's first word, else the nick pop-up is
    // checked.
    void textChanged(const QString& text, int caret);
    // Fills or closes the nick pop-up from the members of the channel on
    // screen.
    void checkNickAutocomplete(const QString& text, int caret);

    // The pop-ups as the key handler sees them.
    composer::PopupState commandPopup() const;
    composer::PopupState nickPopup() const;

    void setSelectedCommandIndex(int index);
    void setSelectedNickIndex(int index);
    void closeCommandSuggestions();
    // Also forgets where the completed word starts.
    void closeNickSuggestions();

    // A row chosen (Enter, a click): the composer gets the completion and
    // the focus; an index outside the rows does nothing.
    Q_INVOKABLE void selectCommandSuggestion(int index);
    Q_INVOKABLE void selectNickSuggestion(int index);
    // As above, with the composer's selection as the key saw it.
    void selectNickSuggestion(int index, const WebTextInput::Value& value);

    // The field gained or lost the keyboard focus.
    Q_INVOKABLE void focusChanged(bool hasFocus);

signals:
    void commandSuggestionsChanged();
    void nickSuggestionsChanged();

private:
    bool _staff() const;
    std::optional<QStringList> _currentChannelMembers() const;
    void _closeNicks(bool forgetToken);

    ProviderScope& _scope;
    Host _host;
    std::function<bool()> _staffGate;
    std::unique_ptr<Timer> _focusLossTimer;
    bool _hasFocus = true;

    QList<CommandSuggestion> _commandRows;
    int _selectedCommand = -1;
    bool _showCommands = false;
    QStringList _nickRows;
    int _selectedNick = -1;
    bool _showNicks = false;
    int _nickTokenStart = -1;
    // The rows the text already holds as typed (-1: none).
    int _typedCommand = -1;
    int _typedNick = -1;
};
