// The composer's completion pop-ups without a window: which commands and
// nicks they offer for a text and caret, what a choice writes, the keys that
// move, choose and close them through the composer, the close after the
// field loses the focus, and the cost of a keystroke in a crowded channel.

#include "../chat_fixture.h"
#include "providers/composer_preference_providers.h"
#include "screens/chat/composer/chat_composer.h"
#include "screens/chat/composer/composer_suggestions.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <ctime>
#include <limits>
#include <memory>
#include <numeric>
#include <vector>

using composer::NickCompletion;
using Value = WebTextInput::Value;

namespace {

// "name=expansion" pairs.
QMap<QString, QString> aliasMap(const QStringList& pairs)
{
    // Each pair is split at its first '=', so an expansion may hold further '=' signs. QMap orders
    // by key: "saludo=…", "ayuda=…" comes out as ayuda, saludo whatever the order given, and a
    // repeated name keeps its last expansion.
    QMap<QString, QString> map;
    for (const QString& pair : pairs)
        map.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return map;
}

// Keeps the rows' order, so a comparison with the result checks the ranking as well as which
// commands are offered.
QStringList commandsOf(const QList<CommandSuggestion>& rows)
{
    QStringList words;
    for (const CommandSuggestion& row : rows)
        words << row.command;
    return words;
}

// The pop-ups over a scope whose own nick is "ana", in `conversation`, with
// a composer of their own that the choices write into.
struct SuggestionsFixture : ScopeFixture {
    // Plays the part of the text field: the host's `value` reads it, and both `write` and type()
    // set it.
    Value field;
    int focusRequests = 0;
    bool staff = false;
    // Built at the end of the constructor, once the channel has its members. As a member of the
    // derived struct it is destroyed before the base's scope, which it was constructed with. The
    // host's lambdas capture `this`, so a fixture must stay where it was constructed.
    std::unique_ptr<ComposerSuggestions> suggestions;

    // The default members mix letter cases and are not in sorted order, so the expected "alba",
    // "Alfa" proves that the pop-up sorts them itself.
    explicit SuggestionsFixture(const QString& conversation = QStringLiteral("#sala"),
                                const QStringList& members = { QStringLiteral("Alfa"), QStringLiteral("alba"),
                                                               QStringLiteral("Beta") })
    {
        // The nick is set first, and the welcome and JOIN lines name the same "ana", so the JOIN
        // counts as the user's own and #sala becomes a joined channel.
        scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        engine().handleIncomingLine(QStringLiteral(":irc.test 001 ana :Bienvenido"));
        engine().handleIncomingLine(QStringLiteral(":ana!a@h JOIN #sala"));
        // NAMES in lines of 50, as a server splits a crowded channel.
        for (qsizetype i = 0; i < members.size(); i += 50)
            engine().handleIncomingLine(QStringLiteral(":irc.test 353 ana = #sala :") + members.mid(i, 50).join(u' '));
        engine().handleIncomingLine(QStringLiteral(":irc.test 366 ana #sala :End of /NAMES list."));
        // Only #sala has been joined and filled. Another `conversation` puts a different name on
        // screen while #sala still has its members, which is what the tests of the conversation on
        // screen rely on.
        scope->read(currentChannelProvider).set(conversation);

        ComposerSuggestions::Host host;
        host.value = [this] { return field; };
        // Passes a choice's text back through type(), as a real field reports a change.
        // textChanged() therefore runs again while the choice is still being made, and the pop-up
        // has to stay closed in spite of it.
        host.write = [this](const QString& text, int caret) {
            field = { text, caret, caret };
            type(text, caret);
        };
        host.focus = [this] { ++focusRequests; };
        suggestions = std::make_unique<ComposerSuggestions>(*scope, std::move(host));
        // The gate is a function reading `staff` when it is asked, so a test may set the flag
        // after construction as long as it does so before typing.
        suggestions->setStaffGate([this] { return staff; });
    }

    // The text changed to `text`, the caret at `caret` (the end for -1).
    void type(const QString& text, int caret = -1)
    {
        // -1 stands for the end of the text here, so this helper cannot pass on a negative caret;
        // the out-of-range rows call composer::nickCompletion() directly. The field is set before
        // textChanged(), so the host's `value` never gives an older text than the one announced.
        const int at = caret < 0 ? int(text.size()) : caret;
        field = { text, at, at };
        suggestions->textChanged(text, at);
    }

    bool commandsOpen() const { return suggestions->showCommandSuggestions(); }
    bool nicksOpen() const { return suggestions->showNickSuggestions(); }
};

} // namespace

// Three levels are tested. The functions in `composer` are called directly with a text and caret;
// ComposerSuggestions runs in a SuggestionsFixture with a plain struct as its field; keys go
// through the ChatComposer of a ChatFixture, whose wire shows what was sent. Qt Test runs a slot
// once for each row of the slot with the same name and "_data".
class TstComposerSuggestions : public QObject {
    Q_OBJECT

private slots:
    // --- commands ---------------------------------------------------------------------------

    void commandRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QStringList>("aliases");
        QTest::addColumn<QStringList>("commands"); // empty: the pop-up is closed

        // Serves both as "no aliases saved" and as "no rows expected".
        const QStringList none;
        // Given in reverse alphabetical order: the rows below expect "ayuda" before "saludo".
        const QStringList two { "saludo=/me saluda a $1", "ayuda=/msg NickServ HELP" };
        // Seven aliases, "a1=/me 1" to "a7=/me 7". After the 5 built-ins of a bare slash they
        // would make 12 rows, so the limit of 10 drops a6 and a7.
        QStringList seven;
        for (int i = 1; i <= 7; ++i)
            seven << QStringLiteral("a%1=/me %1").arg(i);

        QTest::newRow("slash alone: 5 built-ins, then aliases")
            << "/" << false << two << QStringList { "join", "part", "invite", "quit", "raw", "ayuda", "saludo" };
        QTest::newRow("aliases fill up to 10") << "/" << false << seven
                                               << QStringList { "join", "part", "invite", "quit", "raw",
                                                                "a1", "a2", "a3", "a4", "a5" };
        // The query is matched without regard to case, while the row keeps the command's
        // lower-case word.
        QTest::newRow("upper-case query") << "/KI" << false << none << QStringList { "kick" };
        QTest::newRow("/o: op only for a user") << "/o" << false << none << QStringList { "op" };
        QTest::newRow("/o: op and oper for staff") << "/o" << true << none << QStringList { "op", "oper" };
        // An operator's command stays hidden from a user who types it in full, so the pop-up
        // closes instead of showing that the word exists.
        QTest::newRow("operator word hidden even exact") << "/rehash" << false << none << none;
        QTest::newRow("operator word for staff") << "/rehash" << true << none << QStringList { "rehash" };
        // Built-ins come in an order of their own, not the alphabet's: msg, mode, me, motd. For
        // staff "map" goes in before "motd" rather than at the end.
        QTest::newRow("/m for a user") << "/m" << false << none << QStringList { "msg", "mode", "me", "motd" };
        QTest::newRow("/m for staff") << "/m" << true << none << QStringList { "msg", "mode", "me", "map", "motd" };
        QTest::newRow("aliases matching the query")
            << "/sa" << false << two << QStringList { "saludo" };
        // Only the start of a word counts: "saludo" and "part" contain an "a" and are not listed.
        // Built-ins still come before the aliases.
        QTest::newRow("built-in and alias") << "/a" << false << two
                                            << QStringList { "away", "ame", "admin", "ayuda" };
        // A single space after the word does not end the command yet; the "#x" of the next row
        // does.
        QTest::newRow("one trailing space still lists") << "/join " << false << none << QStringList { "join" };
        QTest::newRow("an argument closes") << "/join #x" << false << none << none;
        QTest::newRow("no match closes") << "/zzz" << false << two << none;
        QTest::newRow("not at the start") << "hola /jo" << false << none << none;
    }
    void commandRows()
    {
        QFETCH(QString, text);
        QFETCH(bool, staff);
        QFETCH(QStringList, aliases);
        QFETCH(QStringList, commands);

        SuggestionsFixture f;
        // The staff flag and the aliases have to be in place before type(), because the rows are
        // worked out when the text changes.
        f.staff = staff;
        const QMap<QString, QString> saved = aliasMap(aliases);
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            f.scope->read(commandAliasesProvider).setAlias(it.key(), it.value());
        f.type(text);
        QCOMPARE(commandsOf(f.suggestions->commandSuggestions()), commands);
        QCOMPARE(f.commandsOpen(), !commands.isEmpty());
        // A new list opens with no row highlighted; a row is highlighted once an arrow key has
        // been pressed.
        QCOMPARE(f.suggestions->selectedCommandIndex(), -1);
    }

    // A built-in row carries its usage; an alias row its expansion and no usage.
    void commandRowContents()
    {
        // The function takes the query without its slash. For a user no built-in starts with "s",
        // so the alias is the only row.
        const QList<CommandSuggestion> rows
            = composer::commandSuggestionRows(QStringLiteral("s"), false, aliasMap({ "saludo=/me saluda a $1" }));
        // QCOMPARE leaves the slot on a mismatch, so first() below is not reached with an empty
        // list.
        QCOMPARE(commandsOf(rows), (QStringList { "saludo" }));
        const CommandSuggestion& alias = rows.first();
        QCOMPARE(alias.description, "Alias: /me saluda a $1");
        QVERIFY(alias.usage.isEmpty());

        // The row is copied out, because the list it comes from is a temporary that ends with this
        // statement.
        const CommandSuggestion join = composer::commandSuggestionRows(QStringLiteral("jo"), false, {}).first();
        QCOMPARE(join.description, "Unirse a un canal");
        QCOMPARE(join.usage, "/join <canal>");
    }

    // Showing the command pop-up closes the nick pop-up; leaving the
    // command word lets nick completion run again.
    void onePopupAtATime()
    {
        SuggestionsFixture f;
        f.type(QStringLiteral("al"));
        QVERIFY(f.nicksOpen());
        f.type(QStringLiteral("/"));
        QVERIFY(f.commandsOpen());
        QVERIFY(!f.nicksOpen());
        // The nick rows are emptied, not just hidden, so no later key or choice can act on rows
        // left from the previous text.
        QCOMPARE(f.suggestions->nickSuggestions(), QStringList {});
        f.type(QStringLiteral("/kick Be"));
        QVERIFY(!f.commandsOpen());
        QCOMPARE(f.suggestions->nickSuggestions(), QStringList { "Beta" });
        // "/kick " is 6 characters long, so the word "Be" starts at index 6.
        QCOMPARE(f.suggestions->nickTokenStart(), 6);
    }

    // --- nicks ------------------------------------------------------------------------------

    void nickCompletion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QStringList>("members");
        // The index where the completed word starts, counting a leading @ as part of it: "hola @b"
        // gives 5, the place of the @, not 6.
        QTest::addColumn<int>("tokenStart"); // -1: nothing opens
        QTest::addColumn<QStringList>("nicks");

        const QStringList abb { "Alfa", "alba", "Beta" };
        // Sorted by the lower-case form, "alba" comes before "alfa". Comparing the raw characters
        // would put "Alfa" first, since capitals have the lower codes.
        const QStringList both { "alba", "Alfa" };
        const QStringList none;
        // Nicks with the punctuation that IRC allows. Each of these characters has to count as
        // part of the word; otherwise the word would break there and the nick could not be
        // completed.
        const QStringList odd { "[Robo]", "\\dev", "`tilde", "^car", "{llave}", "|pipe", "a|b", "_x" };

        QTest::newRow("one letter, lower-case order") << "a" << 1 << abb << 0 << both;
        QTest::newRow("after a space") << "hola a" << 6 << abb << 5 << both;
        QTest::newRow("@al") << "@al" << 3 << abb << 0 << both;
        QTest::newRow("@ and one letter") << "hola @b" << 7 << abb << 5 << QStringList { "Beta" };
        // An @ needs at least one character after it. Without that rule it would match the whole
        // channel.
        QTest::newRow("lone @") << "@" << 1 << abb << -1 << none;
        QTest::newRow("lone @ after a space") << "hola @" << 6 << abb << -1 << none;
        // An @ starts a new word even in the middle of one: "correo" is 6 characters long, so the
        // word is "@al" at index 6.
        QTest::newRow("address-like word") << "correo@al" << 9 << abb << 6 << both;
        QTest::newRow("own nick included") << "an" << 2 << QStringList { "Alfa", "Ana2", "ana" } << 0
                                           << QStringList { "ana", "Ana2" };
        QTest::newRow("no match") << "xy" << 2 << abb << -1 << none;
        QTest::newRow("after a space, no word") << "hola " << 5 << abb << -1 << none;
        // Just the part left of the caret is matched, so "alXYZ" with the caret at 2 searches for
        // "al".
        QTest::newRow("caret mid-word") << "alXYZ" << 2 << abb << 0 << both;
        // A caret outside the text gives no completion; it is not moved to the nearest valid
        // place. With "al" the valid range is 0 to 2, so both -1 and 3 are refused.
        QTest::newRow("caret before the text") << "al" << -1 << abb << -1 << none;
        QTest::newRow("caret beyond the text") << "al" << 3 << abb << -1 << none;
        QTest::newRow("empty channel") << "al" << 2 << none << -1 << none;
        QTest::newRow("bracket") << "[r" << 2 << odd << 0 << QStringList { "[Robo]" };
        QTest::newRow("backslash") << "\\" << 1 << odd << 0 << QStringList { "\\dev" };
        QTest::newRow("backtick") << "hey `" << 5 << odd << 4 << QStringList { "`tilde" };
        QTest::newRow("caret sign") << "^" << 1 << odd << 0 << QStringList { "^car" };
        QTest::newRow("brace") << "{ll" << 3 << odd << 0 << QStringList { "{llave}" };
        QTest::newRow("pipe inside") << "a|" << 2 << odd << 0 << QStringList { "a|b" };
        // The @ is left out of the search, so "|" finds "|pipe"; "a|b" has the pipe inside and
        // does not match.
        QTest::newRow("pipe first") << "@|" << 2 << odd << 0 << QStringList { "|pipe" };
    }
    void nickCompletion()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QStringList, members);
        QFETCH(int, tokenStart);
        QFETCH(QStringList, nicks);

        const std::optional<NickCompletion> got = composer::nickCompletion(text, caret, members);
        // The rows that open nothing end here, with the nicks found, if any, as the failure
        // message. Below this point the result may be dereferenced once QVERIFY(got) has passed.
        if (tokenStart < 0) {
            QVERIFY2(!got, qPrintable(got ? got->nicks.join(u',') : QString()));
            return;
        }
        QVERIFY(got);
        QCOMPARE(got->tokenStart, tokenStart);
        QCOMPARE(got->nicks, nicks);
    }

    // The members come from the channel on screen, found in any letter
    // case; elsewhere nothing opens.
    void nicksOfTheConversationOnScreen_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<bool>("opens");

        QTest::newRow("the channel") << "#sala" << true;
        QTest::newRow("another letter case") << "#SALA" << true;
        QTest::newRow("a private conversation") << "Alfa" << false;
        // #sala still has "Alfa" and "alba" at this point, so a pop-up here would mean that
        // members were taken from a channel that is not on screen.
        QTest::newRow("a channel not joined") << "#otra" << false;
        QTest::newRow("none") << "" << false;
    }
    void nicksOfTheConversationOnScreen()
    {
        QFETCH(QString, conversation);
        QFETCH(bool, opens);

        SuggestionsFixture f(conversation);
        // The empty row means that no conversation is open. The fixture has set an empty name, so
        // it is replaced by nullopt before the text is typed.
        if (conversation.isEmpty())
            f.scope->read(currentChannelProvider).set(std::nullopt);
        f.type(QStringLiteral("hola al"));
        QCOMPARE(f.nicksOpen(), opens);
        QCOMPARE(f.suggestions->nickSuggestions(), (opens ? QStringList { "alba", "Alfa" } : QStringList {}));
    }

    // --- choosing -----------------------------------------------------------------------------

    void textWithNick_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret"); // -1: no valid selection
        QTest::addColumn<int>("tokenStart");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");

        // The word from the start to the caret is replaced by the nick and a space, and an @ at
        // the start is kept: "@al" becomes "@Alfa ", with the caret after the space at 6.
        QTest::newRow("@al") << "@al" << 3 << 0 << "@Alfa " << 6;
        QTest::newRow("after a word") << "hola a" << 6 << 5 << "hola Alfa " << 10;
        QTest::newRow("mid-word keeps the rest") << "alXYZ" << 2 << 0 << "Alfa XYZ" << 5;
        // The added space does not depend on what follows: "Alfa " and the remaining " mas" give
        // two spaces, with the caret between them at 5.
        QTest::newRow("a space follows anyway") << "a mas" << 1 << 0 << "Alfa  mas" << 5;
        QTest::newRow("no caret: the end") << "hola al" << -1 << 5 << "hola Alfa " << 10;
        QTest::newRow("address-like") << "correo@al" << 9 << 6 << "correo@Alfa " << 12;
        // A start past the end of the text counts as 0, so the whole "al" is replaced. Moving it
        // to the end of the text instead would give "alAlfa ".
        QTest::newRow("start beyond the text") << "al" << 2 << 9 << "Alfa " << 5;
        // A caret left of the start is moved up to the start. Nothing is replaced then: the nick
        // goes in at 5 and the "al" stays after it.
        QTest::newRow("caret left of the word") << "hola al" << 1 << 5 << "hola Alfa al" << 10;
    }
    void textWithNick()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, tokenStart);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);

        // Both ends of the selection get the same caret, so there is no selected text. The result
        // must have both ends together again, behind the space.
        const Value got = composer::textWithNick({ text, caret, caret }, tokenStart, QStringLiteral("Alfa"));
        QCOMPARE(got.text, expected);
        QCOMPARE(got.selectionStart, qsizetype(expectedCaret));
        QCOMPARE(got.selectionEnd, qsizetype(expectedCaret));
    }

    void textWithCommand_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: unchanged

        QTest::newRow("two letters") << "/jo"
                                     << "/join ";
        QTest::newRow("slash alone") << "/"
                                     << "/join ";
        // Everything from the first slash is replaced, not just the part up to the next one, so
        // "/x" is lost as well.
        QTest::newRow("from the first slash on") << "/j/x"
                                                 << "/join ";
        QTest::newRow("no slash") << "join" << QString();
    }
    void textWithCommand()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);

        const std::optional<Value> got = composer::textWithCommand(text, QStringLiteral("join"));
        // An empty `expected` stands for "no result": a text without a slash gives nullopt, not
        // the text unchanged.
        QCOMPARE(got.has_value(), !expected.isEmpty());
        if (got) {
            QCOMPARE(got->text, expected);
            QCOMPARE(got->selectionStart, expected.size());
        }
    }

    // A choice writes the completion, closes its pop-up (even though the
    // written "/join " would list the command again) and asks for the focus.
    void choosingWritesAndCloses()
    {
        SuggestionsFixture f;
        f.type(QStringLiteral("/jo"));
        QCOMPARE(commandsOf(f.suggestions->commandSuggestions()), QStringList { "join" });
        // The host's `write` runs inside this call, so the field can be checked at once, without
        // an event loop.
        f.suggestions->selectCommandSuggestion(0);
        QCOMPARE(f.field.text, "/join ");
        QCOMPARE(f.field.selectionStart, qsizetype(6));
        QVERIFY(!f.commandsOpen());
        QCOMPARE(f.focusRequests, 1);

        f.type(QStringLiteral("hola @al"));
        QCOMPARE(f.suggestions->nickSuggestions(), (QStringList { "alba", "Alfa" }));
        // Row 1 is "Alfa". "hola @" takes 6 characters, the nick 4 and the space 1, which puts the
        // caret at 11.
        f.suggestions->selectNickSuggestion(1);
        QCOMPARE(f.field.text, "hola @Alfa ");
        QCOMPARE(f.field.selectionStart, qsizetype(11));
        QVERIFY(!f.nicksOpen());
        // With the pop-up closed there is no word to replace, and the start goes back to -1.
        QCOMPARE(f.suggestions->nickTokenStart(), -1);
        QCOMPARE(f.focusRequests, 2);
    }

    void choosingOutsideTheRowsDoesNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");

        QTest::newRow("command -1") << "/jo" << -1;
        // "/jo" has one row and "al" has two, so 1 and 2 are the first indexes past the end.
        QTest::newRow("command past the end") << "/jo" << 1;
        QTest::newRow("nick -1") << "al" << -1;
        QTest::newRow("nick past the end") << "al" << 2;
    }
    void choosingOutsideTheRowsDoesNothing()
    {
        QFETCH(QString, text);
        QFETCH(int, index);

        SuggestionsFixture f;
        f.type(text);
        if (text.startsWith(u'/'))
            f.suggestions->selectCommandSuggestion(index);
        else
            f.suggestions->selectNickSuggestion(index);
        QCOMPARE(f.field.text, text);
        QCOMPARE(f.focusRequests, 0);
        // A refused choice leaves the pop-up as it was, besides writing nothing and not asking for
        // the focus.
        QVERIFY(f.commandsOpen() || f.nicksOpen());
    }

    // --- keys through the composer ------------------------------------------------------------

    void keysMoveChooseAndClose_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("keys");    // D(own) U(p) E(scape)
        QTest::addColumn<int>("highlighted"); // -1: none
        QTest::addColumn<bool>("open");

        // "/" lists 5 rows, "al" 2 (ana's channel: Alfa, alba, ana).
        QTest::newRow("Down from none") << "/"
                                        << "D" << 0 << true;
        // Six presses over five rows: none, 0, 1, 2, 3, 4, and back to 0.
        QTest::newRow("Down wraps from the last") << "/"
                                                  << "DDDDDD" << 0 << true;
        QTest::newRow("Up from none to the last") << "/"
                                                  << "U" << 4 << true;
        QTest::newRow("Up from the first to the last") << "/"
                                                       << "DU" << 4 << true;
        // Three times Down reaches row 2, and Up goes back to row 1.
        QTest::newRow("Up steps back") << "/"
                                       << "DDDU" << 1 << true;
        // Closing also takes the highlight away, so the row moved to by Down does not come back
        // with the next pop-up.
        QTest::newRow("Escape closes") << "/"
                                       << "DE" << -1 << false;
        QTest::newRow("nicks: Down wraps") << "al"
                                           << "DDD" << 0 << true;
        QTest::newRow("nicks: Up from none") << "al"
                                             << "U" << 1 << true;
        QTest::newRow("nicks: Escape closes") << "al"
                                              << "E" << -1 << false;
    }
    void keysMoveChooseAndClose()
    {
        QFETCH(QString, typed);
        QFETCH(QString, keys);
        QFETCH(int, highlighted);
        QFETCH(bool, open);

        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QVERIFY(f.connect());
        f.line(QStringLiteral(":ana!u@h JOIN #sala"));
        f.line(QStringLiteral(":irc.test 353 ana = #sala :ana Alfa alba"));
        f.setCurrent(QStringLiteral("#sala"));
        ChatComposer& composer = *chat.composer();
        ComposerSuggestions& s = *composer.suggestions();
        chat.composer()->setText(typed);
        const bool commands = typed.startsWith(u'/');
        // Checked before any key, so that a pop-up that never opened fails here and not as a wrong
        // highlight.
        QVERIFY(commands ? s.showCommandSuggestions() : s.showNickSuggestions());

        for (const QChar k : keys) {
            const int key = k == u'D' ? Qt::Key_Down : k == u'U' ? Qt::Key_Up
                                                                 : Qt::Key_Escape;
            // Each key must be reported as handled while a pop-up is open; an arrow passed on
            // could also move the field's caret.
            QVERIFY(composer.handleKey(key, 0, false));
        }
        QCOMPARE(commands ? s.selectedCommandIndex() : s.selectedNickIndex(), highlighted);
        QCOMPARE(commands ? s.showCommandSuggestions() : s.showNickSuggestions(), open);
        // Moving the highlight or closing the pop-up does not touch the text; that waits until a
        // row is chosen.
        QCOMPARE(chat.composer()->text(), typed);
        if (!open) {
            // The next keystroke recomputes the pop-up.
            chat.composer()->setText(typed + (commands ? "j" : "b"));
            QVERIFY(commands ? s.showCommandSuggestions() : s.showNickSuggestions());
            return;
        }
        // Enter chooses the highlighted row and sends nothing.
        f.clearWire();
        // The word is read before Enter, because the choice closes the pop-up and its rows are
        // gone afterwards. For "/" with row 4 it is "raw", so the text must become "/raw ".
        const QString chosen = commands ? commandsOf(s.commandSuggestions()).at(highlighted)
                                        : s.nickSuggestions().at(highlighted);
        QVERIFY(composer.handleKey(Qt::Key_Return, 0, false));
        QCOMPARE(chat.composer()->text(), (commands ? "/" : "") + chosen + " ");
        QVERIFY(!s.showCommandSuggestions() && !s.showNickSuggestions());
        QCOMPARE(f.wire("^PRIVMSG"), QStringList {});
    }

    // Tab takes the open pop-up's row into the text; Enter does too, unless
    // the text already holds that row as typed: then the line goes out at
    // once. Without a pop-up Tab leaves the text alone (the focus moves on).
    void tabAndEnterOnSuggestions_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("keys"); // D(own) T(ab) E(nter)
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sent");

        const QStringList nothing;
        QTest::newRow("Tab: the first command") << "/"
                                                << "T"
                                                << "/join " << nothing;
        // The first Down highlights "join" at 0 and the second "part" at 1. Without a highlight,
        // as in the row above, Tab takes row 0.
        QTest::newRow("Tab: the highlighted command") << "/"
                                                      << "DDT"
                                                      << "/part " << nothing;
        QTest::newRow("Tab: a nick's start") << "Car"
                                             << "T"
                                             << "Carlos " << nothing;
        QTest::newRow("Tab: the highlighted nick") << "hola @al"
                                                   << "DDT"
                                                   << "hola @Alfa " << nothing;
        QTest::newRow("Tab without a pop-up") << "hola"
                                              << "T"
                                              << "hola" << nothing;
        // "/par" is only the start of the row's word, so Enter completes it and sends nothing; a
        // second Enter would find "/part" already typed.
        QTest::newRow("Enter: a command's start") << "/par"
                                                  << "E"
                                                  << "/part " << nothing;
        // The pop-up is open here too, but the text already has the whole command. The line goes
        // out at once and the field is emptied.
        QTest::newRow("Enter: the typed command") << "/part"
                                                  << "E"
                                                  << "" << QStringList { "PART #sala" };
        QTest::newRow("Enter: the typed command, other case") << "/PART"
                                                              << "E"
                                                              << "" << QStringList { "PART #sala" };
        QTest::newRow("Enter: the typed nick") << "hola Carlos"
                                               << "E"
                                               << "" << QStringList { "PRIVMSG #sala :hola Carlos" };
        QTest::newRow("Enter: the typed nick after @") << "hola @Carlos"
                                                       << "E"
                                                       << ""
                                                       << QStringList { "PRIVMSG #sala :hola @Carlos" };
        // Case counts for a nick but not for a command: "/PART" is sent as typed, while "carlos"
        // is first written as "Carlos", the way the member spells it.
        QTest::newRow("Enter: a nick in other case is written") << "hola carlos"
                                                                << "E"
                                                                << "hola Carlos " << nothing;
    }
    void tabAndEnterOnSuggestions()
    {
        QFETCH(QString, typed);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QStringList, sent);

        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QVERIFY(f.connect());
        f.line(QStringLiteral(":ana!u@h JOIN #sala"));
        f.line(QStringLiteral(":irc.test 353 ana = #sala :ana Alfa alba Carlos"));
        f.setCurrent(QStringLiteral("#sala"));
        ChatComposer& composer = *chat.composer();
        chat.composer()->setText(typed);
        // Comes after setText(), so that the lines of the login and of the typing are gone and the
        // wire holds only what the keys sent.
        f.clearWire();
        for (const QChar k : keys) {
            const int key = k == u'D' ? Qt::Key_Down : k == u'T' ? Qt::Key_Tab
                                                                 : Qt::Key_Return;
            // True is required in the row without a pop-up as well, so handleKey() must report Tab
            // as handled even when it leaves the text alone.
            QVERIFY(composer.handleKey(key, 0, false));
        }
        QCOMPARE(chat.composer()->text(), text);
        // Only PRIVMSG and PART lines are compared, so a typing notice sent along with them does
        // not disturb the result.
        QCOMPARE(f.wire(QStringLiteral("^(PRIVMSG|PART)")), sent);
    }

    // Enter with nothing highlighted takes the first row; with the pop-up
    // closed by Escape it sends the line.
    void enterWithoutHighlight()
    {
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QVERIFY(f.connect());
        f.line(QStringLiteral(":ana!u@h JOIN #sala"));
        f.line(QStringLiteral(":irc.test 353 ana = #sala :ana Alfa alba"));
        f.setCurrent(QStringLiteral("#sala"));
        ChatComposer& composer = *chat.composer();
        chat.composer()->setText(QStringLiteral("hola @al"));
        // "alba" is row 0 in lower-case order. The text holds only its start, so Enter writes the
        // nick and keeps the @.
        QVERIFY(composer.handleKey(Qt::Key_Return, 0, false));
        QCOMPARE(chat.composer()->text(), "hola @alba ");

        chat.composer()->setText(QStringLiteral("hola al"));
        // Without this Escape the next Enter would write "alba" as above. Closed, the pop-up has
        // no say, and "hola al" goes out unfinished.
        QVERIFY(composer.handleKey(Qt::Key_Escape, 0, false));
        f.clearWire();
        QVERIFY(composer.handleKey(Qt::Key_Return, 0, false));
        QCOMPARE(f.wire("^PRIVMSG"), QStringList { "PRIVMSG #sala :hola al" });
    }

    // A caret moved without an edit computes the pop-ups at the new caret,
    // and sends no typing notice.
    void caretMoveRecomputes()
    {
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QVERIFY(f.connect());
        f.line(QStringLiteral(":ana!u@h JOIN #sala"));
        f.line(QStringLiteral(":irc.test 353 ana = #sala :ana Alfa alba"));
        f.setCurrent(QStringLiteral("#sala"));
        ChatComposer& composer = *chat.composer();
        ComposerSuggestions& suggestions = *composer.suggestions();
        chat.composer()->setText(QStringLiteral("al y"));
        // The caret is at the end, after "y", and no member's nick starts with that letter.
        QVERIFY(!suggestions.showNickSuggestions());
        // Lets the time after which typing counts as stopped run out, so that a notice caused by
        // setText() is sent now and cleared below. Any TYPING line found at the end then comes
        // from the caret moves.
        f.clock.advance(composer::ComposerTypingNotices::kStopAfterMs);
        f.clearWire();

        // At 2 the word left of the caret is "al"; at 4 it is "y" again, and the pop-up closes.
        composer.caretMoved(2, 2);
        QVERIFY(suggestions.showNickSuggestions());
        QCOMPARE(suggestions.nickSuggestions(), (QStringList { "alba", "Alfa" }));
        composer.caretMoved(4, 4);
        QVERIFY(!suggestions.showNickSuggestions());
        QCOMPARE(f.wire(QStringLiteral("TYPING")), QStringList {});
    }

    // --- focus loss ---------------------------------------------------------------------------

    void closesAfterFocusLoss_data()
    {
        QTest::addColumn<QString>("steps"); // "-" focus lost, "+" focus back, a number: ms passed
        QTest::addColumn<bool>("open");

        // The two rows mark the limit: 299 ms after the loss the pop-up is still open, and at
        // exactly 300 ms it is closed.
        QTest::newRow("just before 300 ms") << "- 299" << true;
        QTest::newRow("at 300 ms") << "- 300" << false;
        QTest::newRow("focus back in time") << "- 200 + 500" << true;
        // 400 ms after the first loss but only 200 ms after the second. The pop-up stays open
        // because the return of the focus cancelled the first wait.
        QTest::newRow("lost again: from the last loss") << "- 200 + - 200" << true;
        QTest::newRow("lost again, then 300 ms") << "- 200 + - 300" << false;
    }
    void closesAfterFocusLoss()
    {
        QFETCH(QString, steps);
        QFETCH(bool, open);

        // Both pop-ups close by the same delay. Each gets a fixture of its own, so that no wait
        // from the first text carries over to the second.
        for (const QString& typed : { QStringLiteral("/"), QStringLiteral("al") }) {
            SuggestionsFixture f;
            f.type(typed);
            for (const QString& step : steps.split(u' ')) {
                if (step == u'-')
                    f.suggestions->focusChanged(false);
                else if (step == u'+')
                    f.suggestions->focusChanged(true);
                else
                    f.clock.advance(step.toLongLong());
            }
            // The time passes on the fixture's clock alone, so the result does not depend on how
            // fast the test runs.
            QCOMPARE(f.commandsOpen() || f.nicksOpen(), open);
            if (!open)
                QCOMPARE(f.suggestions->nickTokenStart(), -1);
        }
    }

    // --- a crowded channel ----------------------------------------------------------------------

    // Every keystroke walks the channel's members: with 5,000 of them it
    // stays well under one frame (16 ms).
    void crowdedChannelKeystroke()
    {
        QStringList members;
        // Padded to four digits, "Usuario0000" to "Usuario4999", so a typed "usuario12" matches
        // exactly the 100 nicks from 1200 to 1299.
        for (int i = 0; i < 5000; ++i)
            members << QStringLiteral("Usuario%1").arg(i, 4, 10, QLatin1Char('0'));
        SuggestionsFixture f(QStringLiteral("#sala"), members);

        // Each keystroke's best of five runs, spread over time, in this thread's CPU time, so
        // that a busy machine's pauses do not count.
        const QString line = QStringLiteral("hola usuario12 que tal @usu");
        // The 27 prefixes of the line cover the cheap and the dear cases: "hola", "que" and "tal"
        // match nobody, "usuario12" matches 100 nicks, and "u" or "@usu" match all 5,000, which
        // then have to be sorted.
        constexpr int kRuns = 5;
        // One slot for each prefix length, starting at the largest value so that the first run
        // replaces it.
        std::vector<qint64> bestNs(std::size_t(line.size()), std::numeric_limits<qint64>::max());
        const auto threadCpuNs = [] {
            timespec t {};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
            return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
        };
        // The whole line is typed again in each run, which keeps the five samples of one keystroke
        // apart. Repeating a keystroke five times in a row would let one slow spell spoil all of
        // its samples.
        for (int run = 0; run < kRuns; ++run) {
            // Starts at 1, as left(i) is the text after i keystrokes; its time belongs in slot i -
            // 1.
            for (qsizetype i = 1; i <= line.size(); ++i) {
                const qint64 start = threadCpuNs();
                f.type(line.left(i));
                bestNs[std::size_t(i - 1)] = std::min(bestNs[std::size_t(i - 1)], threadCpuNs() - start);
            }
        }
        // The slowest keystroke is the one held to the limit. An average over the line would hide
        // it behind the words that match nobody.
        const qint64 worstNs = *std::max_element(bestNs.begin(), bestNs.end());
        const qint64 totalNs = std::accumulate(bestNs.begin(), bestNs.end(), qint64(0));
        // The last text ends in "@usu", which matches every member. Besides showing that the nick
        // rows have no limit like the commands' 10, this proves that the time measured was spent
        // on a full list and not on a pop-up that never opened.
        QCOMPARE(f.suggestions->nickSuggestions().size(), 5000);
        qInfo("5000 members: %.2f ms per keystroke on average, %.2f ms at worst", double(totalNs) / line.size() / 1e6,
              double(worstNs) / 1e6);
        // 16 ms in nanoseconds, the unit of the measured times.
        constexpr qint64 kFrameNs = 16'000'000;
        QVERIFY2(worstNs < kFrameNs, qPrintable(QString::number(double(worstNs) / 1e6) + " ms"));
    }
};

// The Q_OBJECT class is defined in this .cpp and not in a header, so the moc output has to be
// included after it; without it the class has no meta-object and Qt Test cannot find its slots.
WL_TEST_GUILESS_MAIN(TstComposerSuggestions)
#include "tst_composer_suggestions.moc"
