// The topic bar: which form shows and with what, the moderator and key
// tests, the moderation menu and the key dialog, clearing a channel's
// stored history, the private conversation's tools, and updates from the
// server while it is on screen.

#include "../chat_area_fixture.h"
#include "models/irc_channel.h"
#include "providers/composer_preference_providers.h"
#include "providers/messages_provider.h"
#include "providers/not_sent_text.h"
#include "recording_shell.h"
#include "screens/chat/topic/topic_bar_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// One request for a snack bar, with the fields in the order in which snackBarRequested passes its
// arguments: message, time on screen in milliseconds, icon name and colour.
struct Snack {
    QString text;
    int ms;
    QString icon;
    QString color;
};

// Reads each recorded emission by position, so a change in the order of the signal's parameters
// has to be made here too. The spy must be watching a signal with at least four arguments, since
// at() requires an index within the list.
QList<Snack> snacks(const QSignalSpy& spy)
{
    QList<Snack> out;
    for (const QList<QVariant>& args : spy)
        out << Snack { args.at(0).toString(), args.at(1).toInt(), args.at(2).toString(), args.at(3).toString() };
    return out;
}

// Keeps the messages in the order they were emitted, so a test can compare the whole sequence and
// thereby also prove that no further snack bar was asked for.
QStringList snackTexts(const QSignalSpy& spy)
{
    QStringList out;
    for (const Snack& s : snacks(spy))
        out << s.text;
    return out;
}

// A channel record holding the own nick "ana" with `prefixes` under the
// prefix model `isupport`.
IRCChannel recordWith(const QString& isupport, const QString& prefixes)
{
    IRCChannel ch(QStringLiteral("#sala"));
    // The parse result is dereferenced without a check, so every model passed in has to be one
    // that PrefixModel::parse accepts.
    ch.setPrefixModel(*PrefixModel::parse(isupport));
    ch.addUser(QStringLiteral("beto"));
    // Stored as "Ana" while the tests ask about "ana": a lookup that minded case would find no
    // member, and the rows that expect a moderator through rank would fail.
    ch.addUser(QStringLiteral("Ana"), std::nullopt, prefixes);
    return ch;
}

} // namespace

// The slots share no members: each one that needs a server builds its own ChatAreaFixture, so
// their order does not matter. Qt Test runs a slot once for each row of the slot with the same
// name plus "_data". Inside a test, fixture lines come first, then the bar, then the spies, so
// that a spy counts only what the steps after it cause.
class TstTopicBarState : public QObject {
    Q_OBJECT

private slots:
    // A topic with text gives form A for channels and private conversations alike. Without one the
    // kind of conversation decides: "#sala" falls to B and "beto" to C. For a channel, an empty
    // topic counts the same as a missing one.
    void formFor_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<bool>("hasTopic");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("form");
        QTest::newRow("channel with a topic") << "#sala" << true << "hola"
                                              << "A";
        QTest::newRow("channel, empty topic") << "#sala" << true << ""
                                              << "B";
        QTest::newRow("channel, no topic") << "#sala" << false << ""
                                           << "B";
        QTest::newRow("private with a topic") << "beto" << true << "hola"
                                              << "A";
        QTest::newRow("private, no topic") << "beto" << false << ""
                                           << "C";
        // The row does carry a topic, to show that an empty conversation name is decided before
        // the topic is looked at.
        QTest::newRow("no conversation") << "" << true << "hola"
                                         << "";
    }
    void formFor()
    {
        QFETCH(QString, conversation);
        QFETCH(bool, hasTopic);
        QFETCH(QString, topic);
        QFETCH(QString, form);
        // The topic column counts only when hasTopic is true; otherwise nullopt is passed. That
        // keeps "empty topic" and "no topic" apart as two different inputs, although both expect
        // form B.
        QCOMPARE(TopicBarState::formFor(conversation, hasTopic ? std::optional<QString>(topic) : std::nullopt), form);
    }

    // Through the bar: every channel here has a key and the own user is an
    // operator in it, so only form A of a channel may show the key button
    // and the moderation menu.
    void formsAndBadges_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("channel"); // the record made, "" for none
        QTest::addColumn<QString>("topic");   // "" for none
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("official");
        QTest::addColumn<bool>("tools"); // key button and moderation menu
        QTest::addColumn<bool>("translationBadge");
        QTest::addColumn<QString>("chanTypes"); // the server's CHANTYPES, "" when it names none
        // The base row: form A, badge, tools and translation badge all show. The rows below depart
        // from it to show what takes each of them away.
        QTest::newRow("official channel") << "#orbelnet"
                                          << "#orbelnet"
                                          << "Bienvenidos"
                                          << "A" << true << true << true << "";
        // The opened name and the joined record differ in case, so both the official test and the
        // lookup of the record have to ignore it.
        QTest::newRow("official, other case") << "#Orbelnet"
                                              << "#orbelnet"
                                              << "Bienvenidos"
                                              << "A" << true << true << true << "";
        // "#orbelnet2" begins with the official name, so a test by prefix would wrongly give it
        // the badge. Only the badge changes; the tools stay.
        QTest::newRow("longer name") << "#orbelnet2"
                                     << "#orbelnet2"
                                     << "Bienvenidos"
                                     << "A" << false << true << true << "";
        // The same channel, key and operator rank as the first row, but without a topic: form B
        // drops the official badge and the tools, while the translation badge stays.
        QTest::newRow("no topic") << "#orbelnet"
                                  << "#orbelnet"
                                  << ""
                                  << "B" << false << false << true << "";
        // Nothing was joined, yet the name alone makes this a channel, so the form is B and not C.
        QTest::newRow("no record") << "#nadie"
                                   << ""
                                   << ""
                                   << "B" << false << false << true << "";
        QTest::newRow("private") << "beto"
                                 << ""
                                 << ""
                                 << "C" << false << false << false << "";
        // "!sala" counts as a channel here because the server announces "#&!" as its channel
        // prefixes.
        QTest::newRow("channel by the server's own prefix") << "!sala"
                                                            << "!sala"
                                                            << "Bienvenidos"
                                                            << "A" << false << true << true << "#&!";
        QTest::newRow("no topic, server's own prefix") << "!sala"
                                                       << "!sala"
                                                       << ""
                                                       << "B" << false << false << true << "#&!";
        // The reverse case: the server announces only "#", so "&beto" is treated as a private
        // conversation and gets form C without a translation badge.
        QTest::newRow("a prefix the server leaves out starts a nick") << "&beto"
                                                                      << ""
                                                                      << ""
                                                                      << "C" << false << false << false << "#";
    }
    void formsAndBadges()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, channel);
        QFETCH(QString, topic);
        QFETCH(QString, form);
        QFETCH(bool, official);
        QFETCH(bool, tools);
        QFETCH(bool, translationBadge);
        QFETCH(QString, chanTypes);
        ChatAreaFixture f;
        QVERIFY(f.connect());
        // Sent before the join, because the names in the lines that follow have to be read by the
        // server's own prefixes.
        if (!chanTypes.isEmpty())
            f.line(":irc.test 005 ana CHANTYPES=" + chanTypes + " :are supported by this server");
        if (!channel.isEmpty()) {
            // An empty topic column becomes a join without any topic, not a join with an empty
            // one.
            f.joined(channel, topic.isEmpty() ? std::nullopt : std::optional<QString>(topic));
            // The names reply makes ana an operator and the MODE line after it sets a key. With
            // both in place, a hidden tool can only be due to the form.
            f.line(":irc.test 353 ana = " + channel + " :@ana beto");
            f.line(":beto!b@h.example MODE " + channel + " +k secreto");
        }
        f.line("@msgid=p1 :beto!b@h.example PRIVMSG ana :hola");
        // Switched on for the conversation in every row, private ones included, so a missing badge
        // there comes from the kind of conversation and not from the setting.
        f.scope->read(translationEnabledChannelsProvider).setEnabled(conversation, true);
        // Built after all the server lines: this test covers what the bar reads when it opens a
        // conversation, not how it follows later updates.
        TopicBarState bar(*f.scope);
        bar.setConversation(conversation);
        QCOMPARE(bar.form(), form);
        // Outside form A the bar must report an empty topic.
        QCOMPARE(bar.topic(), form == "A" ? topic : QString());
        QCOMPARE(bar.officialBadge(), official);
        QCOMPARE(bar.showKeyButton(), tools);
        QCOMPARE(bar.showModerationMenu(), tools);
        QCOMPARE(bar.translationBadge(), translationBadge);
    }

    void moderatorByRank_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("prefixes");
        QTest::addColumn<bool>("ircOperator");
        QTest::addColumn<bool>("moderator");
        // Mode letters and prefix signs pair up by position, highest rank first: q with ~, a with
        // &, o with @, h with % and v with +. Half-operator is the lowest rank that moderates.
        const QString standard = "(qaohv)~&@%+";
        QTest::newRow("half-operator") << standard << "%" << false << true;
        QTest::newRow("operator") << standard << "@" << false << true;
        QTest::newRow("admin") << standard << "&" << false << true;
        QTest::newRow("owner") << standard << "~" << false << true;
        QTest::newRow("voice") << standard << "+" << false << false;
        // The voice alone is not enough, as the row above shows; the IRC operator status makes the
        // difference.
        QTest::newRow("voice, IRC operator") << standard << "+" << true << true;
        QTest::newRow("no prefix") << standard << "" << false << false;
        QTest::newRow("no prefix, IRC operator") << standard << "" << true << true;
        // With several prefixes one sufficient rank is enough: the @ counts and the + beside it
        // takes nothing away.
        QTest::newRow("operator and voice") << standard << "@+" << false << true;
        // Without an h in the model the limit cannot be found by looking up half-operator. The
        // operator still passes and the voice in the next row still fails.
        QTest::newRow("no half-operators: operator") << "(qaov)~&@+"
                                                     << "@" << false << true;
        QTest::newRow("no half-operators: voice") << "(qaov)~&@+"
                                                  << "+" << false << false;
        // The sign "!" is not one of the usual ones and has to be judged by its place in the
        // model: it stands before @, so it ranks above operator and moderates.
        QTest::newRow("a rank above operator") << "(Yov)!@+"
                                               << "!" << false << true;
    }
    void moderatorByRank()
    {
        QFETCH(QString, model);
        QFETCH(QString, prefixes);
        QFETCH(bool, ircOperator);
        QFETCH(bool, moderator);
        const IRCChannel record = recordWith(model, prefixes);
        // Asks for "#Sala" and "ana" while the record holds "#sala" and "Ana", so every row also
        // checks that case is ignored.
        QCOMPARE(TopicBarState::isCurrentUserModerator("#Sala", &record, QString("ana"), ircOperator), moderator);
    }

    void moderatorNeedsChannelRecordAndNick()
    {
        const IRCChannel record = recordWith("(qaohv)~&@%+", "@");
        // The call that succeeds comes first; each one below spoils a single input. They pass true
        // for the IRC operator status, to show that it does not make up for a name that is no
        // channel, a missing record or a missing nick.
        QVERIFY(TopicBarState::isCurrentUserModerator("#sala", &record, QString("ana"), false));
        QVERIFY(!TopicBarState::isCurrentUserModerator("sala", &record, QString("ana"), true));
        QVERIFY(!TopicBarState::isCurrentUserModerator("#sala", nullptr, QString("ana"), true));
        QVERIFY(!TopicBarState::isCurrentUserModerator("#sala", &record, std::nullopt, true));
        // An empty nick is treated like an unknown one.
        QVERIFY(!TopicBarState::isCurrentUserModerator("#sala", &record, QString(), true));
    }

    // The menu follows the server: a rank given, and the IRC-operator
    // status reached, while the channel is on screen.
    void moderationMenuFollowsTheServer()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.joined("#sala", "tema");
        // Ana starts with voice only, so the menu is hidden until a rank is given.
        f.line(":irc.test 353 ana = #sala :+ana @beto");
        TopicBarState bar(*f.scope);
        bar.setConversation("#sala");
        // Created after setConversation, so that opening the conversation is not counted among the
        // changes.
        QSignalSpy changed(&bar, &TopicBarState::changed);
        QVERIFY(!bar.showModerationMenu());
        // The check comes straight after the line, with no wait in between, so it relies on f.line
        // having delivered the line by the time it returns.
        f.line(":beto!b@h.example MODE #sala +h ana");
        QVERIFY(bar.showModerationMenu());
        f.line(":beto!b@h.example MODE #sala -h ana");
        QVERIFY(!bar.showModerationMenu());
        // One signal for the rank given and one for the rank taken away.
        QCOMPARE(changed.count(), 2);
        // Taken while the first bar exists, so its own listener is already in the figure. The
        // second bar must raise the count by exactly one and its destruction must bring it back; a
        // listener left behind could call into a destroyed bar.
        const int listeners = f.engine().listenerCounts().value("ircOpIdentified");
        f.line(":irc.test 381 ana :You are now an IRC operator");
        // The half-operator rank is gone by now, so the menu shows through the IRC operator status
        // alone.
        QVERIFY(bar.showModerationMenu());
        // The bar leaves the engine's list as it found it.
        {
            TopicBarState other(*f.scope);
            QCOMPARE(f.engine().listenerCounts().value("ircOpIdentified"), listeners + 1);
        }
        QCOMPARE(f.engine().listenerCounts().value("ircOpIdentified"), listeners);
        // Another channel's members are no change of this bar.
        f.joined("#otra", "x");
        // Cleared after the join of #otra, so that only the names reply is measured.
        changed.clear();
        f.line(":irc.test 353 ana = #otra :@ana beto");
        QCOMPARE(changed.count(), 0);
    }

    void channelKey_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<QString>("storedKey");
        QTest::newRow("key set by a MODE") << QStringList { ":beto!b@h.example MODE #sala +k secreto" } << true << "secreto";
        // The mode reply names k without its parameter, so the channel counts as having a key
        // while the stored key stays empty. The two facts have to be kept separately.
        QTest::newRow("mode k, key not known") << QStringList { ":irc.test 324 ana #sala +kt" } << true << "";
        // Removal has to clear both the flag and the stored key, or the dialog would go on showing
        // an old one.
        QTest::newRow("key removed") << QStringList { ":beto!b@h.example MODE #sala +k secreto", ":beto!b@h.example MODE #sala -k secreto" } << false << "";
        QTest::newRow("no key") << QStringList { ":irc.test 324 ana #sala +nt" } << false << "";
    }
    void channelKey()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, hasKey);
        QFETCH(QString, storedKey);
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.joined("#sala", "tema");
        f.line(":irc.test 353 ana = #sala :@ana beto");
        for (const QString& l : lines)
            f.line(l);
        QCOMPARE(TopicBarState::channelHasKey(f.engine().channel("#sala")), hasKey);
        TopicBarState bar(*f.scope);
        QStringList copied;
        // Takes the place of the real clipboard, so the test can see what was copied without
        // touching the system's.
        bar.setClipboardWriter([&](const QString& text) { copied << text; });
        // Joined as "#sala" and opened as "#Sala": the key is still found, and the dialog title
        // below keeps the spelling used here.
        bar.setConversation("#Sala");
        QCOMPARE(bar.showKeyButton(), hasKey);
        QStringList values;
        for (const QVariant& row : bar.moderationMenuItems())
            values << row.toMap().value("value").toString();
        // The key entry is appended only when the channel has a key; the other two entries do not
        // depend on it.
        QCOMPARE(values, hasKey ? QStringList({ "modes", "bans", "key" }) : QStringList({ "modes", "bans" }));

        QSignalSpy opened(&bar, &TopicBarState::keyDialogRequested);
        QSignalSpy snack(&bar, &TopicBarState::snackBarRequested);
        // The pattern "." matches any line that is not empty, so comparing this list again at the
        // end shows that neither the dialog nor the copying wrote to the server.
        const QStringList before = f.written(".");
        // Chosen directly by its value, also in the rows whose menu does not offer it; the dialog
        // opens all the same.
        bar.chooseModerationItem("key");
        QCOMPARE(opened.count(), 1);
        QCOMPARE(bar.keyDialogTitle(), "Clave de #Sala");
        QCOMPARE(bar.keyDialogKey(), storedKey);
        // The shown text is for reading only: with no stored key it is a placeholder, while
        // keyDialogKey stays empty. Copying must go by the latter, or the placeholder would end up
        // on the clipboard.
        QCOMPARE(bar.keyDialogShownKey(), storedKey.isEmpty() ? "(clave no guardada localmente)" : storedKey);
        bar.copyKey();
        // With an empty key, copyKey writes nothing and confirms nothing.
        QCOMPARE(copied, storedKey.isEmpty() ? QStringList {} : QStringList { storedKey });
        QCOMPARE(snackTexts(snack), storedKey.isEmpty() ? QStringList {} : QStringList { "Clave copiada al portapapeles" });
        QCOMPARE(f.written("."), before); // nothing sent
    }

    // Features that are not there decline and the user is told (the
    // channel modes through the shell's "No disponible todavía", the scare
    // by the bar); what they were asked is recorded. Features that act
    // leave the snack bar to themselves.
    void toolsNotBuiltYetSaySo()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.joined("#sala", "tema");
        f.line(":irc.test 353 ana = #sala :@ana beto");
        // Two recorders that decline what they are asked: one for the moderation openers, one for
        // the effects. The first is switched to accepting further down.
        RecordingShell silentModeration(*f.scope, false);
        silentModeration.recordModeration();
        RecordingShell silentEffects(*f.scope, false);
        silentEffects.recordEffects();
        QSignalSpy unavailable(&silentModeration.router(), &shell::Router::answeredUnavailable);
        TopicBarState bar(*f.scope);
        bar.setConversation("#sala");
        QSignalSpy snack(&bar, &TopicBarState::snackBarRequested);
        bar.chooseModerationItem("modes");
        bar.chooseModerationItem("bans");
        bar.sendMassScare();
        // From here on the bar stands on a nick, so the same requestClearHistory that asks for a
        // dialog in a channel goes to openClearPrivateHistory instead.
        bar.setConversation("beto");
        bar.requestClearHistory();
        bar.toggleIgnore();
        QCOMPARE(silentModeration.texts(), QStringList({ "openChannelModes #sala", "openBanList #sala", "openClearPrivateHistory beto" }));
        // The bar's scare reaches the shell under the name sendMassKiss, with the channel as its
        // argument.
        QCOMPARE(silentEffects.texts(), QStringList { "sendMassKiss #sala" });
        // Three moderation requests were declined, but the router reports just one, for the
        // channel modes.
        QCOMPARE(unavailable.count(), 1);
        QCOMPARE(unavailable.first().first().toString(), QStringLiteral("No disponible todavía"));
        // The ignore list is no stand-in: the engine takes it; nor are the
        // ban list and the private clear-history, which open in the screen's
        // moderation views (none here) and never say they are missing.
        QCOMPARE(snackTexts(snack), QStringList({ "No se envió el susto: no estás conectado.", "Ignorando mensajes de beto..." }));
        QVERIFY(bar.peerIgnored());
        // Ignoring writes two lines, a MODE +b and an IGNORE. PRIVMSG is in the pattern to show
        // that the declined scare sent no message.
        QCOMPARE(f.written("^(MODE beto|IGNORE|PRIVMSG)"), QStringList({ "MODE beto +b", "IGNORE beto" }));

        // The same menu entry once more, now accepted. Both spies are emptied first, so the zeros
        // below speak for this call alone.
        silentModeration.answer = true;
        bar.setConversation("#sala");
        snack.clear();
        unavailable.clear();
        bar.chooseModerationItem("modes");
        QCOMPARE(snack.count(), 0);
        QCOMPARE(unavailable.count(), 0);
    }

    // "Lista de baneados" opens the ban list of the bar's channel in the
    // chat screen's moderation views, as the opener spelled it; the bar says
    // nothing itself.
    void banListOpensInTheModerationViews()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.joined("#Sala", "tema");
        f.line(":irc.test 353 ana = #Sala :@ana beto");
        RecordingShell views(*f.scope);
        views.recordModeration();
        QSignalSpy unavailable(&views.router(), &shell::Router::answeredUnavailable);
        TopicBarState bar(*f.scope);
        bar.setConversation("#Sala");
        QSignalSpy snack(&bar, &TopicBarState::snackBarRequested);
        bar.chooseModerationItem("bans");
        QCOMPARE(views.argumentsOf("openBanList"), QStringList { "#Sala" });
        QCOMPARE(snack.count(), 0);
        QCOMPARE(unavailable.count(), 0);
        QCOMPARE(f.written("^MODE"), QStringList {}); // the list asks the server itself
    }

    // A WHOIS that could not be written says so and waits for nothing.
    void whoisNotSentWaitsForNothing()
    {
        ChatAreaFixture f; // never connected
        RecordingShell acting(*f.scope);
        acting.recordModeration();
        TopicBarState bar(*f.scope);
        bar.setConversation("beto");
        QSignalSpy snack(&bar, &TopicBarState::snackBarRequested);
        bar.requestWhois();
        // Compared with the shared constant, so a change of its wording does not break this test.
        QCOMPARE(snackTexts(snack), QStringList { kNotSentText });
        // The results view is not opened: no reply could come to fill it.
        QVERIFY(acting.texts().isEmpty());
    }

    void privateConversationTools()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.line("@msgid=p1 :beto!b@h.example PRIVMSG ana :hola");
        RecordingShell acting(*f.scope);
        acting.recordModeration();
        TopicBarState bar(*f.scope);
        bar.setConversation("beto");
        QCOMPARE(bar.form(), "C");
        QCOMPARE(bar.clearHistoryTooltip(), "Borrar historial del privado");
        QSignalSpy snack(&bar, &TopicBarState::snackBarRequested);
        // Created after setConversation, so the single change expected below belongs to the ignore
        // toggle.
        QSignalSpy changed(&bar, &TopicBarState::changed);

        bar.requestWhois();
        QCOMPARE(f.written("^WHOIS"), QStringList { "WHOIS beto" });
        // The request is written and the results view is opened for the nick at once, before any
        // reply from the server.
        QCOMPARE(acting.texts(), QStringList { "showWhoisResults beto" });
        QCOMPARE(snackTexts(snack), QStringList { "Solicitando información de beto..." });
        // Emptied so that the list at the end holds just the two ignore messages.
        snack.clear();

        QVERIFY(!bar.peerIgnored());
        bar.toggleIgnore();
        QVERIFY(bar.peerIgnored());
        QCOMPARE(changed.count(), 1);
        // The toggle acts by what it shows: now the unignore.
        bar.toggleIgnore();
        // The pattern asks for "-b" and for lines that start with UNIGNORE, so the "+b" and IGNORE
        // lines of the first toggle are left out.
        QCOMPARE(f.written("^(MODE beto -b|UNIGNORE)"), QStringList({ "MODE beto -b", "UNIGNORE beto" }));
        QVERIFY(!bar.peerIgnored());
        QCOMPARE(snackTexts(snack), QStringList({ "Ignorando mensajes de beto...", "Dejando de ignorar mensajes de beto..." }));
        QCOMPARE(snacks(snack).first().ms, 2000);
    }

    // The toggle confirms only what was written: without a connection it
    // says nothing went out and shows the nick still heard.
    void ignoreWithoutConnectionIsNotConfirmed()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.line("@msgid=p1 :beto!b@h.example PRIVMSG ana :hola");
        TopicBarState bar(*f.scope);
        bar.setConversation("beto");
        QSignalSpy snack(&bar, &TopicBarState::snackBarRequested);
        f.server.closeConnection();
        // The closing reaches the engine through the event loop. Without this wait the toggle
        // could still find a connection that counts as active and be confirmed.
        QVERIFY(QTest::qWaitFor([&] { return !f.engine().hasActiveConnection(); }, 5000));
        bar.toggleIgnore();
        QCOMPARE(snackTexts(snack), QStringList { "No se pudo enviar: no hay conexión o el dato no es válido" });
        QVERIFY(!bar.peerIgnored());
        // The engine is asked as well as the bar, so that neither one keeps an ignore the server
        // was not told about.
        QVERIFY(!f.engine().isUserIgnored("beto"));
    }

    void clearChannelHistory()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        // Held as a reference, so the checks before and after the confirmation both read the live
        // store.
        MessagesNotifier& store = f.scope->read(messagesProvider);
        f.joined("#sala", "tema");
        f.joined("#otra", "tema");
        f.line("@msgid=s1 :beto!b@h.example PRIVMSG #sala :uno");
        // A message in a second channel, there to show that clearing is limited to the channel of
        // the bar.
        f.line("@msgid=o1 :beto!b@h.example PRIVMSG #otra :dos");
        TopicBarState bar(*f.scope);
        bar.setConversation("#Sala");
        QCOMPARE(bar.clearHistoryTooltip(), "Borrar historial del canal");
        QSignalSpy asked(&bar, &TopicBarState::clearChannelHistoryDialogRequested);
        QSignalSpy cleared(&bar, &TopicBarState::channelHistoryCleared);
        QSignalSpy snack(&bar, &TopicBarState::snackBarRequested);

        // This only asks for the dialog. The message must still be stored until
        // confirmClearChannelHistory is called, as the check before that call shows.
        bar.requestClearHistory();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(bar.clearDialogText(), "¿Estás seguro de que quieres eliminar todos los mensajes guardados del canal #Sala? Esta acción no se puede deshacer.");
        QVERIFY(std::any_of(store.state().cbegin(), store.state().cend(), [](const IRCMessage& m) { return m.channel() == "#sala"; }));
        bar.confirmClearChannelHistory();
        QVERIFY(std::none_of(store.state().cbegin(), store.state().cend(), [](const IRCMessage& m) { return m.channel() == "#sala"; }));
        QVERIFY(std::any_of(store.state().cbegin(), store.state().cend(), [](const IRCMessage& m) { return m.channel() == "#otra"; }));
        QCOMPARE(cleared.count(), 1);
        // The signal carries the channel as "#sala", the same form the stored messages have,
        // although the bar was opened as "#Sala". The dialog and the snack bar keep the opened
        // spelling.
        QCOMPARE(cleared.first().first().toString(), "#sala");
        const QList<Snack> shown = snacks(snack);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().text, "Historial del canal #Sala eliminado correctamente");
        QCOMPARE(shown.first().ms, 3000);
        QCOMPARE(shown.first().icon, "check_circle");
        QCOMPARE(shown.first().color, "#4caf50");
    }

    // A topic set by someone else shows at once; a very long one is kept
    // whole (the bar cuts it when drawing).
    void topicFollowsTheServer()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        // Joined without a topic, so the bar starts in form B and the TOPIC line has to move it to
        // A.
        f.joined("#sala");
        f.joined("#otra", "x");
        TopicBarState bar(*f.scope);
        bar.setConversation("#sala");
        QCOMPARE(bar.form(), "B");
        QSignalSpy changed(&bar, &TopicBarState::changed);
        f.line(":beto!b@h.example TOPIC #otra :otro tema");
        // A topic in another channel must not make this bar announce a change.
        QCOMPARE(changed.count(), 0);
        f.line(":beto!b@h.example TOPIC #sala :nuevo tema");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(bar.form(), "A");
        QCOMPARE(bar.topic(), "nuevo tema");
        // Far longer than the 512 bytes of a classic IRC line, so a cut made anywhere between the
        // incoming line and the bar's topic would show in the comparison.
        const QString longTopic(5000, u'x');
        f.line(":beto!b@h.example TOPIC #sala :" + longTopic);
        QCOMPARE(bar.topic(), longTopic);
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header; it has to come after the class, whose full definition it needs.
WL_TEST_MAIN(TstTopicBarState)
#include "tst_topic_bar_state.moc"
