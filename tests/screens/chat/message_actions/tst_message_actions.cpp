// The per-message controls: which items the action bar, "Más opciones" and
// the compact menu show, message links, reaction maps and pills, and the
// operations carried out on a row's message against a scripted server that
// gives no message ids.

#include "../chat_fixture.h"
#include "models/irc_message.h"
#include "providers/conversation_list_providers.h"
#include "providers/message_format_preferences_provider.h"
#include "screens/chat/message_actions/message_actions.h"
#include "screens/chat/timeline/message_list_rows.h"
#include "test_main.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

// Records are filled with designated initializers; omitted fields stay empty.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace message_actions;

namespace {

// Joins the values in menu order, so one comparison checks both which items are present and how
// they are ordered.
QString values(const QList<MenuItem>& items)
{
    QStringList out;
    for (const MenuItem& item : items)
        out << item.value;
    return out.join(u',');
}

// Writes the bar down in a fixed order. Reply and more are put in unconditionally, as the plan is
// not asked about them; `pinned` matters just when the pin control shows, where it turns "pin"
// into "unpin".
QString barOf(const BarPlan& plan)
{
    QStringList out { QStringLiteral("reply") };
    if (plan.react)
        out << QStringLiteral("react");
    if (plan.edit)
        out << QStringLiteral("edit");
    if (plan.pin)
        out << (plan.pinned ? QStringLiteral("unpin") : QStringLiteral("pin"));
    out << QStringLiteral("more");
    return out.join(u',');
}

// Writes each pill as emoji, colon and count, parted by spaces, so that five thumbs and one fire
// read "👍:5 🔥:1".
QString pillsText(const QList<Pill>& pills)
{
    QStringList out;
    for (const Pill& p : pills)
        out << p.emoji + QLatin1Char(':') + QString::number(p.count);
    return out.join(u' ');
}

// "flags" letters: o own, s system, i id, c channel, p pinned, f favourite,
// r reactions on, t translatable.
MessageFacts facts(const QString& flags)
{
    // The letters are looked up one by one, so their order does not matter and a missing one means
    // false: "ic" is a channel message with an id, by someone else, with reactions off and nothing
    // to translate.
    return MessageFacts { .own = flags.contains(u'o'), .system = flags.contains(u's'), .hasId = flags.contains(u'i'), .channel = flags.contains(u'c'), .pinned = flags.contains(u'p'), .favorite = flags.contains(u'f'), .reactionsOn = flags.contains(u'r'), .translatable = flags.contains(u't') };
}

// A channel on screen whose lines carry no message ids.
struct ActionsFixture : ChatFixture {
    bool start(const QString& channel = QStringLiteral("#sala"))
    {
        // The screen is asked for before connecting, so it is there when the first server lines
        // arrive. The wire is cleared at the end, which leaves the later wire checks with what the
        // test itself causes to be sent.
        screen();
        if (!connect())
            return false;
        line(QStringLiteral(":ana!a@h JOIN %1").arg(channel));
        setCurrent(channel);
        clearWire();
        return true;
    }
    MessageListRows& rows() { return *screen().messageArea()->rows(); }
    // Row of the first listed message with this text; -1 when none.
    int rowOf(const QString& text)
    {
        // The list runs from newest to oldest, so of several equal texts the newest is found.
        for (int r = 0; r < rows().rowCount(); ++r)
            if (rows().messageAtRow(r)->message() == text)
                return r;
        return -1;
    }
    // Reads the engine's message, not the row on screen, and returns a copy, which has to be
    // fetched again to see a later change. The conversation must exist, as the pointer is used
    // unchecked; an unknown text gives an empty message.
    IRCMessage stored(const QString& key, const QString& text)
    {
        for (const IRCMessage& m : engine().channel(key)->messages())
            if (m.message() == text)
                return m;
        return IRCMessage();
    }
    // Ids, reactions and pins of a conversation's messages.
    QString digest(const QString& key)
    {
        // One entry per message: its id or "-", the number of different emoji on it, and "/p" when
        // pinned. A pinned message x with one emoji reads "x/1/p", so equal digests mean that none
        // of these has changed.
        QStringList out;
        for (const IRCMessage& m : engine().channel(key)->messages())
            out << m.messageId().value_or("-") + QLatin1Char('/') + QString::number(m.reactions().size())
                    + (m.isPinned() ? QStringLiteral("/p") : QString());
        return out.join(u' ');
    }
    QStringList itemValues(int row, const char* list)
    {
        QStringList out;
        // Kept in a local variable because the property is read from the object's address below; a
        // temporary would have no address to take.
        const message_rows::RowActions actions = screen().messageActions(row);
        const QMetaObject& meta = message_rows::RowActions::staticMetaObject;
        // `list` names a property of RowActions. A name that is not a property gives an invalid
        // value and so an empty list, not an error, so a test that expects an item to be absent
        // has to spell the name right.
        const QVariant items = meta.property(meta.indexOfProperty(list)).readOnGadget(&actions);
        for (const QVariant& v : items.toList())
            out << v.toMap().value(QStringLiteral("value")).toString();
        return out;
    }
};

} // namespace

class TstMessageActions : public QObject {
    Q_OBJECT

private slots:
    // --- which controls and items show ----------------------------------------------------
    void itemsShown_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<QString>("more");
        QTest::addColumn<QString>("compact");

        // The starting case for the rows below. Edit is missing because the message is someone
        // else's, and pinning is offered on the bar and in the compact menu but not among the
        // further options.
        QTest::newRow("other, channel, id") << "icrt"
                                            << "reply,react,pin,more"
                                            << "temporal,tag,traducir,favorito"
                                            << "responder,reaccionar,fijar,tag,traducir,favorito,copiar,enlace";
        // Being one's own message adds edit in each of the three places, just after the reaction
        // or the time limit.
        QTest::newRow("own, channel, id") << "oicrt"
                                          << "reply,react,edit,pin,more"
                                          << "temporal,editar,tag,traducir,favorito"
                                          << "responder,reaccionar,editar,fijar,tag,traducir,favorito,copiar,enlace";
        // Without an id, edit, labels and the time limit go, while reactions, pinning and the
        // favourite stay.
        QTest::newRow("own, channel, no id") << "ocrt"
                                             << "reply,react,pin,more"
                                             << "traducir,favorito"
                                             << "responder,reaccionar,fijar,traducir,favorito,copiar,enlace";
        // A private conversation has neither pin nor labels. "marcar_leido" comes in instead, in
        // the further options but not in the compact menu.
        QTest::newRow("own, private, id") << "oirt"
                                          << "reply,react,edit,more"
                                          << "temporal,editar,marcar_leido,traducir,favorito"
                                          << "responder,reaccionar,editar,traducir,favorito,copiar,enlace";
        QTest::newRow("other, private, no id") << "rt"
                                               << "reply,react,more"
                                               << "traducir,favorito"
                                               << "responder,reaccionar,traducir,favorito,copiar,enlace";
        // The bar switches to "unpin", while the compact menu keeps the value "fijar" for both
        // directions and changes the label alone. With r and t absent, reacting and translating
        // are gone everywhere.
        QTest::newRow("reactions off") << "icp"
                                       << "reply,unpin,more"
                                       << "temporal,tag,favorito"
                                       << "responder,fijar,tag,favorito,copiar,enlace";
        // Without the t flag the translation item goes from both menus and nothing else changes.
        QTest::newRow("short text") << "oic"
                                    << "reply,edit,pin,more"
                                    << "temporal,editar,tag,favorito"
                                    << "responder,editar,fijar,tag,favorito,copiar,enlace";
        // A system line offers no further options and neither edit nor pin on the bar, although
        // its other flags would allow them. The compact menu shows the same items as for the own
        // channel message above.
        QTest::newRow("system line") << "osicrt"
                                     << "reply,react,more"
                                     << ""
                                     << "responder,reaccionar,editar,fijar,tag,traducir,favorito,copiar,enlace";
    }
    void itemsShown()
    {
        QFETCH(QString, flags);
        QFETCH(QString, bar);
        QFETCH(QString, more);
        QFETCH(QString, compact);
        // The bar and both menus are worked out from these facts alone, so the rows need no
        // screen, engine or server.
        const MessageFacts f = facts(flags);
        QCOMPARE(barOf(actionBar(f)), bar);
        QCOMPARE(values(moreOptionsItems(f)), more);
        QCOMPARE(values(compactMenuItems(f)), compact);
    }

    void labelsFollowState_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("pinLabel");
        QTest::addColumn<QString>("favoriteLabel");
        QTest::addColumn<QString>("favoriteIcon");
        QTest::newRow("neither") << "ic"
                                 << "Fijar mensaje"
                                 << "Añadir a favoritos"
                                 << "star_border";
        QTest::newRow("both") << "icpf"
                              << "Desfijar mensaje"
                              << "Quitar de favoritos"
                              << "star";
    }
    void labelsFollowState()
    {
        QFETCH(QString, flags);
        QFETCH(QString, pinLabel);
        QFETCH(QString, favoriteLabel);
        QFETCH(QString, favoriteIcon);
        const QList<MenuItem> items = compactMenuItems(facts(flags));
        // The search result is dereferenced without a check for the end, so the value asked for
        // must be in the list. Both rows carry the c flag, without which "fijar" would be missing.
        const auto find = [&](const QString& value) {
            return *std::find_if(items.cbegin(), items.cend(), [&](const MenuItem& i) { return i.value == value; });
        };
        QCOMPARE(find("fijar").label, pinLabel);
        QCOMPARE(find("favorito").label, favoriteLabel);
        QCOMPARE(find("favorito").icon, favoriteIcon);
        // The amber mark is there in both states; label and icon are what tell them apart.
        QVERIFY(find("favorito").amber);
        // Both menus must give an equal favourite item, label and icon included, and here it
        // stands last, which rowMapFollowsSettings relies on when it reads the label from last().
        QCOMPARE(moreOptionsItems(facts(flags)).last(), find("favorito"));
    }

    void factsOfMessage_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("flags");
        QTest::newRow("own, exact nick") << "ana"
                                         << "#sala"
                                         << "hola"
                                         << "m1"
                                         << "oicrt";
        // Ownership compares the nick letter by letter, so "Ana" is another person than "ana" even
        // though the rest of the row is the same.
        QTest::newRow("nick in another case is not own") << "Ana"
                                                         << "#sala"
                                                         << "hola"
                                                         << "m1"
                                                         << "icrt";
        // In a private conversation the channel field holds the other person's nick, so the c flag
        // is absent.
        QTest::newRow("empty id") << "beto"
                                  << "beto"
                                  << "hola"
                                  << ""
                                  << "rt";
        // The length that decides on translation is taken after trimming: "  ok  " has six
        // characters but counts as two, which is too short, while the four of "hola" are enough.
        QTest::newRow("two letters after trimming") << "beto"
                                                    << "#sala"
                                                    << "  ok  "
                                                    << "m1"
                                                    << "icr";
    }
    void factsOfMessage()
    {
        QFETCH(QString, nick);
        QFETCH(QString, channel);
        QFETCH(QString, text);
        QFETCH(QString, id);
        QFETCH(QString, flags);
        // The id is set even when it is an empty string, so the fact cannot rest on its mere
        // presence: an empty id has to count as none.
        const IRCMessage m(nick, channel, text, 1000, { .messageId = id });
        const MessageFacts got = factsFor(m, "ana", true, false);
        const MessageFacts want = facts(flags);
        // These four facts come from the message itself. The r in the expected flags is not
        // compared here.
        QCOMPARE(got.own, want.own);
        QCOMPARE(got.hasId, want.hasId);
        QCOMPARE(got.channel, want.channel);
        QCOMPARE(got.translatable, want.translatable);
    }

    // --- message links --------------------------------------------------------------------
    void permalink_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("time");
        QTest::addColumn<QString>("link");
        // The # of the channel is escaped as %23, because a bare one inside the fragment would be
        // read as part of the link's own syntax. The time, 5, plays no part when there is an id.
        QTest::newRow("channel with id") << "#orbelnet"
                                         << "abc123" << qint64(5) << "https://chat.example/#c=%23orbelnet&m=abc123";
        // Without an id the link falls back to the message's time in milliseconds in the same "m"
        // field.
        QTest::newRow("without id: milliseconds") << "#orbelnet"
                                                  << "" << qint64(1700000000123)
                                                  << "https://chat.example/#c=%23orbelnet&m=1700000000123";
        QTest::newRow("private conversation") << "beto"
                                              << "m1" << qint64(5) << "https://chat.example/#c=beto&m=m1";
        // Apart from letters and digits, these signs pass unescaped; the leading # still becomes
        // %23.
        QTest::newRow("kept signs") << "#a-_.!~*'()"
                                    << "m1" << qint64(5) << "https://chat.example/#c=%23a-_.!~*'()&m=m1";
        // Escaping works on UTF-8 bytes, so ñ gives the two escapes %C3%B1. & and = must be
        // escaped too, or they would end the "c" field early and start a new one.
        QTest::newRow("reserved signs and UTF-8") << "#año&b=c/d e"
                                                  << "m1" << qint64(5)
                                                  << "https://chat.example/#c=%23a%C3%B1o%26b%3Dc%2Fd%20e&m=m1";
    }
    void permalink()
    {
        QFETCH(QString, channel);
        QFETCH(QString, id);
        QFETCH(qint64, time);
        QFETCH(QString, link);
        // Unlike in factsOfMessage, an empty id column becomes a missing id here, so the fallback
        // to the time is tried with no id at all.
        const IRCMessage m("beto", channel, "hola", time, { .messageId = id.isEmpty() ? std::nullopt : std::optional(id) });
        QCOMPARE(buildPermalink(m, "https://chat.example"), link);
    }

    // --- reactions --------------------------------------------------------------------------
    void reactionMaps_data()
    {
        QTest::addColumn<IRCMessage::ReactionUsers>("users");
        QTest::addColumn<IRCMessage::ReactionCounts>("counts");
        QTest::addColumn<QString>("pills");
        // Where nicks are known they decide and the separate count is ignored: five nicks give 5,
        // not the 9 stated beside them.
        QTest::newRow("from nicks") << IRCMessage::ReactionUsers { { "👍", { "a", "b", "c", "d", "e" } }, { "🔥", { "a" } } }
                                    << IRCMessage::ReactionCounts { { "👍", 9 } } << "👍:5 🔥:1";
        // With no nicks the counts are used as they are. The pill with 1 comes before the one with
        // 3, so the strip is not sorted by count.
        QTest::newRow("from counts") << IRCMessage::ReactionUsers {}
                                     << IRCMessage::ReactionCounts { { "😂", 3 }, { "👍", 1 } } << "👍:1 😂:3";
        // The code and the emoji are one reaction, and their nicks are united, not added up: {a}
        // and {a, b} give 2, since a counts once.
        QTest::newRow("codes normalised and merged") << IRCMessage::ReactionUsers { { ":thumbsup:", { "a" } }, { "👍", { "a", "b" } } }
                                                     << IRCMessage::ReactionCounts {} << "👍:2";
        // An emoji with an empty set of nicks does not count as known nicks, so the counts are
        // still used; of those, the zero is dropped and the 2 remains.
        QTest::newRow("empty sets and counts left out")
            << IRCMessage::ReactionUsers { { "👍", {} } } << IRCMessage::ReactionCounts { { "🔥", 0 }, { "🎉", 2 } } << "🎉:2";
        QTest::newRow("none") << IRCMessage::ReactionUsers {} << IRCMessage::ReactionCounts {} << "";
    }
    void reactionMaps()
    {
        QFETCH(IRCMessage::ReactionUsers, users);
        QFETCH(IRCMessage::ReactionCounts, counts);
        QFETCH(QString, pills);
        const IRCMessage m("beto", "#sala", "hola", 5, { .messageId = "m1", .reactions = counts, .reactionUsers = users });
        QCOMPARE(pillsText(pillsFor(reactionsOf(m))), pills);
    }

    // Two thousand reactions on one message: one pill counts them all, and
    // two thousand different emoji give a bounded strip whose last pill
    // sums the rest.
    void floodedReactionsBounded()
    {
        IRCMessage::ReactionUsers oneEmoji;
        // Distinct nicks are needed, because the same nick repeated would count once and the pill
        // would not reach 2000.
        for (int i = 0; i < 2000; ++i)
            oneEmoji["👍"] << QStringLiteral("nick%1").arg(i);
        const IRCMessage many("beto", "#sala", "hola", 5, { .messageId = "m1", .reactionUsers = oneEmoji });
        QCOMPARE(pillsText(pillsFor(reactionsOf(many))), "👍:2000");

        IRCMessage::ReactionCounts distinct;
        // Gives 2000 different single-character keys, starting at U+4E00. Each has the count 2, so
        // that a last pill that adds up reactions can be told from one that just counts the emoji
        // left out.
        for (int i = 0; i < 2000; ++i)
            distinct.insert(QString(QChar(0x4E00 + i)), 2);
        const IRCMessage wide("beto", "#sala", "hola", 5, { .messageId = "m1", .reactions = distinct });
        const QList<Pill> pills = pillsFor(reactionsOf(wide));
        // The strip holds kMaxPills ordinary pills and one more for the rest, however many emoji
        // there are.
        QCOMPARE(pills.size(), kMaxPills + 1);
        // The pill for the rest is marked by an empty emoji. It stands for 2000 - kMaxPills emoji
        // with two reactions each, hence the factor 2.
        QCOMPARE(pills.last(), (Pill { QString(), int(2 * (2000 - kMaxPills)) }));
        QCOMPARE(pills.first().emoji, QString(QChar(0x4E00)));

        // ":+1:" is the same reaction as 👍, so its 5 is added to a count already at the largest
        // int. The sum has to stop at that limit, as a signed overflow would be undefined.
        const IRCMessage huge("beto", "#sala", "hola", 5, { .messageId = "m1", .reactions = { { "👍", std::numeric_limits<int>::max() }, { ":+1:", 5 } } });
        QCOMPARE(pillsFor(reactionsOf(huge)).first().count, std::numeric_limits<int>::max());
    }

    void fixedEmoji()
    {
        QCOMPARE(barReactionEmoji(), (QStringList { "👍", "❤️", "😂", "😮", "😢", "🔥", "⭐" }));
        // The heart is two code points, U+2764 and the selector U+FE0F that asks for the colour
        // form. Reactions are keyed by their text, so a heart without the selector would be
        // another string and would not match this one.
        QCOMPARE(quickReactionEmoji(), (QStringList { "👍", "\u2764\uFE0F", "😂", "😮", "😢", "🔥", "👏", "🎉" }));
    }

    // --- the operations on a row ---------------------------------------------------------------
    // On a server without message ids, a reaction and a pin made on an
    // older line mark that line; a second tap undoes each.
    void reactionAndPinLandOnOlderLine()
    {
        ActionsFixture f;
        QVERIFY(f.start());
        f.line(":beto!b@h PRIVMSG #sala :primero");
        f.line(":beto!b@h PRIVMSG #sala :segundo");
        // Puts a line that is not a message on top as well, so that the target is neither the
        // newest line nor the newest message.
        f.line(":carla!c@h JOIN #sala");
        ChatScreenState& chat = f.screen();
        const int older = f.rowOf("primero");
        // A larger row number means an older line. The check makes sure that the reaction below is
        // not aimed at the newest message by chance.
        QVERIFY(older > f.rowOf("segundo"));

        chat.toggleMessageReaction(older, "👍");
        // The reaction is checked in the engine's message under ana's nick and then in the row's
        // copy, since the screen has to follow the engine.
        QCOMPARE(f.stored("#sala", "primero").reactionUsers().value("👍"), QStringList { "ana" });
        QVERIFY(f.stored("#sala", "segundo").reactionUsers().isEmpty());
        QCOMPARE(f.rows().messageAtRow(f.rowOf("primero"))->reactions().value("👍"), 1);
        const QVariantList pills = chat.messageActions(f.rowOf("primero")).reactions;
        QCOMPARE(pills.size(), 1);
        QCOMPARE(pills.first().toMap().value("count").toInt(), 1);
        // The server sent no id, yet the held message has one, and the reaction sent out refers to
        // it. The optional is dereferenced unchecked, so the message must be held.
        const QString id = *f.stored("#sala", "primero").messageId();
        // The literal is split after \x01 because a hexadecimal escape takes in as many
        // hexadecimal digits as follow: written together, the A and C of ACTION would become part
        // of the character.
        QCOMPARE(f.wire("ACTION"), QStringList { "PRIVMSG #sala :\x01"
                                                 "ACTION +👍 ["
                                                 + id + "]\x01" });
        // The row is looked up again by its text before each step instead of reusing the earlier
        // number, which would go stale if a line were added.
        chat.toggleMessageReaction(f.rowOf("primero"), "👍");
        QVERIFY(f.stored("#sala", "primero").reactionUsers().isEmpty());

        chat.toggleMessagePin(f.rowOf("primero"));
        QVERIFY(f.stored("#sala", "primero").isPinned());
        QVERIFY(!f.stored("#sala", "segundo").isPinned());
        QCOMPARE(chat.messageActions(f.rowOf("primero")).pinned, true);
        // The second tap goes through the compact menu, whose "fijar" toggles like the bar's
        // control; the pin set one way can thus be taken off the other way.
        chat.handleCompactMenuAction(f.rowOf("primero"), "fijar");
        QVERIFY(!f.stored("#sala", "primero").isPinned());
    }

    // A copy without an id (a stored history line) finds the engine's
    // message by sender, text and time; one the engine does not hold
    // changes nothing.
    void copyWithoutIdFindsItsMessage()
    {
        ActionsFixture f;
        QVERIFY(f.start());
        f.line(":beto!b@h PRIVMSG #sala :primero");
        f.clock.advance(10000);
        f.line(":beto!b@h PRIVMSG #sala :segundo");
        const IRCMessage held = f.stored("#sala", "primero");
        ChatScreenState& chat = f.screen();

        // The copy's time may differ from the held one by a little: 4999 ms still finds the
        // message, while 5000 ms, tried below, no longer does.
        chat.toggleMessageReaction(IRCMessage("beto", "#sala", "primero", held.time() + 4999), "🔥");
        QCOMPARE(f.stored("#sala", "primero").reactions().value("🔥"), 1);
        chat.toggleMessagePin(IRCMessage("beto", "#sala", "primero", held.time()));
        QVERIFY(f.stored("#sala", "primero").isPinned());

        // Taken while "primero" has the fire reaction and the pin. A wrong match below would
        // toggle one of them off or mark another message, and either would show in the digest.
        const QString before = f.digest("#sala");
        // The text and sender are right but the time is 5000 ms off, one past the last accepted
        // difference.
        chat.toggleMessageReaction(IRCMessage("beto", "#sala", "primero", held.time() + 5000), "🔥");
        chat.toggleMessagePin(IRCMessage("beto", "#sala", "nunca dicho", held.time()));
        // The engine holds no conversation of this name, so the call has to end without touching
        // #sala, where the same text and time do exist.
        chat.toggleMessageReaction(IRCMessage("beto", "#otra", "primero", held.time()), "🔥");
        // This copy has an id, but one that the engine does not hold, and it must leave the
        // message with the same text alone.
        chat.toggleMessageReaction(IRCMessage("beto", "#sala", "segundo", held.time(), { .messageId = "ajeno" }), "🔥");
        QCOMPARE(f.digest("#sala"), before);
    }

    void rowMapFollowsSettings()
    {
        ActionsFixture f;
        QVERIFY(f.start());
        f.line(":beto!b@h PRIVMSG #sala :hola a todos");
        ChatScreenState& chat = f.screen();
        const int row = f.rowOf("hola a todos");
        // The time limit and the labels need an id, and they show although the server gave none,
        // because the engine's messages have ids of their own.
        QCOMPARE(f.itemValues(row, "moreItems"), (QStringList { "temporal", "tag", "traducir", "favorito" }));
        QCOMPARE(chat.messageActions(row).showPin, true);

        QSignalSpy changed(chat.rowActions(), &MessageRowActionsState::changed);
        chat.chooseMessageOption(row, "favorito");
        // Waits with the event loop running, since the signal may come after the call has
        // returned.
        QTRY_VERIFY(changed.count() > 0);
        QVERIFY(chat.messageActions(row).favorite);
        QCOMPARE(chat.messageActions(row).moreItems.last().toMap().value("label").toString(),
                 "Quitar de favoritos");
        // The favourite is checked at its source too, under the key made from the message and not
        // from the row number, which changes as lines arrive.
        QVERIFY(f.scope->read(favoriteMessagesProvider).state().contains(FavoriteMessagesNotifier::keyFor(*f.rows().messageAtRow(row))));

        // The signals so far are counted first; otherwise the one caused by the favourite would
        // already satisfy the wait below.
        const int before = changed.count();
        // The setting is changed outside the screen, through its provider, and the row's controls
        // still have to follow it.
        f.scope->read(messageFormatPreferencesProvider).setEnableReactions(false);
        QTRY_VERIFY(changed.count() > before);
        QCOMPARE(chat.messageActions(row).showReact, false);
        QVERIFY(!f.itemValues(row, "compactItems").contains("reaccionar"));

        // A row past the end or below zero gives a result marked invalid, so callers can ask for a
        // row that has just gone.
        QCOMPARE(chat.messageActions(999).valid, false);
        QCOMPARE(chat.messageActions(-1).valid, false);
    }

    // Choices that open a dialog name the dialog's opener and the row.
    void dialogsRequested_data()
    {
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("operation");
        QTest::newRow("bar reply") << false << "responder"
                                   << "showReplyDialog";
        QTest::newRow("more: temporary") << false << "temporal"
                                         << "showTemporaryMessageDialog";
        QTest::newRow("more: edit") << false << "editar"
                                    << "showEditMessageDialog";
        QTest::newRow("more: tags") << false << "tag"
                                    << "showMessageTagsDialog";
        QTest::newRow("more: translate") << false << "traducir"
                                         << "showTranslateMessageDialog";
        // "reaccionar" belongs to the compact menu. The handler of the further options does not
        // know it and ignores it without a signal.
        QTest::newRow("more: no such choice") << false << "reaccionar"
                                              << "";
        QTest::newRow("compact reply") << true << "responder"
                                       << "showReplyDialog";
        QTest::newRow("compact react: the full picker") << true << "reaccionar"
                                                        << "showReactionPicker";
        // The line is beto's, yet the opener is asked for all the same: ownership is not checked
        // at this step.
        QTest::newRow("compact edit") << true << "editar"
                                      << "showEditMessageDialog";
        QTest::newRow("compact tags") << true << "tag"
                                      << "showMessageTagsDialog";
        QTest::newRow("compact translate") << true << "traducir"
                                           << "showTranslateMessageDialog";
        QTest::newRow("compact: unknown") << true << "borrar"
                                          << "";
    }
    void dialogsRequested()
    {
        QFETCH(bool, compact);
        QFETCH(QString, value);
        QFETCH(QString, operation);
        ActionsFixture f;
        QVERIFY(f.start());
        f.line(":beto!b@h PRIVMSG #sala :mi mensaje");
        QVERIFY(f.rowOf("mi mensaje") >= 0);
        ChatScreenState& chat = f.screen();
        // The spy listens to the request, not to a dialog: the signal carries the opener's name
        // and the row, and opening is left to whoever receives it.
        QSignalSpy asked(chat.rowActions(), &MessageRowActionsState::operationRequested);
        const int row = f.rowOf("mi mensaje");
        if (compact)
            chat.handleCompactMenuAction(row, value);
        else
            chat.chooseMessageOption(row, value);
        if (operation.isEmpty()) {
            QCOMPARE(asked.count(), 0);
        } else {
            QCOMPARE(asked.count(), 1);
            // The row has to come through unchanged, as the opener uses it to find the message.
            QCOMPARE(asked.first(), (QList<QVariant> { operation, row }));
        }
        // The list has no row 42, so even a known choice asks for nothing and the count stays
        // where it was.
        chat.handleCompactMenuAction(42, "responder");
        QCOMPARE(asked.count(), operation.isEmpty() ? 0 : 1);
    }

    void markAsReadInPrivate()
    {
        ActionsFixture f;
        QVERIFY(f.start());
        // Addressed to ana, the line is kept under the sender's nick, which is why the
        // conversation shown and looked up below is "beto".
        f.line(":beto!b@h PRIVMSG ana :¿me lees?");
        f.setCurrent("beto");
        ChatScreenState& chat = f.screen();
        const int row = f.rowOf("¿me lees?");
        QVERIFY(row >= 0);
        QVERIFY(f.itemValues(row, "moreItems").contains("marcar_leido"));
        chat.chooseMessageOption(row, "marcar_leido");
        // ana's own nick is added to the message's readers in the engine.
        QVERIFY(f.stored("beto", "¿me lees?").readBy().contains("ana"));
        // Marking as read must not send the message's text out again, so no sent line may contain
        // it.
        QCOMPARE(f.wire("¿me lees?"), QStringList());
    }

    void copyTextAndLink_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("snack");
        QTest::newRow("copiar") << "copiar"
                                << "hola #mundo"
                                << "Mensaje copiado";
        // The link is completed further down: the engine makes up the message's id during the
        // test, so it cannot stand in the table.
        QTest::newRow("enlace") << "enlace"
                                << "https://chat.orbelnet.net/#c=%23sala&m="
                                << "Enlace copiado";
    }
    void copyTextAndLink()
    {
        QFETCH(QString, value);
        QFETCH(QString, clipboard);
        QFETCH(QString, snack);
        ActionsFixture f;
        QVERIFY(f.start());
        QVERIFY(f.engine().isRegistered());
        // This is a copy, so setting the host has no effect until setInstance() puts it in place,
        // which has to happen before the link is copied.
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set("hosts/web_chat", "https://chat.orbelnet.net"));
        DeploymentSettings::setInstance(settings);
        f.line(":beto!b@h PRIVMSG #sala :hola #mundo");
        ChatScreenState& chat = f.screen();
        QSignalSpy snacks(&chat, &ChatScreenState::snackBarRequested);
        // Clears what the earlier data row left behind, which could otherwise be taken for this
        // row's result.
        QGuiApplication::clipboard()->clear();
        const int row = f.rowOf("hola #mundo");
        chat.handleCompactMenuAction(row, value);
        QString expected = clipboard;
        // The id is read from the listed message, because the server's line carried none.
        if (value == "enlace")
            expected += *f.rows().messageAtRow(row)->messageId();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(snacks.count(), 1);
        // The second argument is the constant for copies made from the compact menu, compared by
        // name so that the test follows a change of its value.
        QCOMPARE(snacks.first(), (QList<QVariant> { snack, ChatScreenState::kCompactCopySnackMs }));
    }

    // A menu finds the message it was opened on again after newer lines
    // shifted the rows.
    void rowFoundAgainByKey()
    {
        ActionsFixture f;
        QVERIFY(f.start());
        f.line(":beto!b@h PRIVMSG #sala :abierto");
        ChatScreenState& chat = f.screen();
        // The key is taken while the message is the newest. The two lines that follow push it two
        // rows down, so the old row number would then name another message.
        const QString key = chat.messageKey(f.rowOf("abierto"));
        f.line(":beto!b@h PRIVMSG #sala :después");
        f.line(":beto!b@h PRIVMSG #sala :más tarde");
        // Expected as whatever row the text is on now, so the check does not depend on how many
        // rows the new lines take up.
        QCOMPARE(chat.rowOfMessage(key), f.rowOf("abierto"));
        QCOMPARE(chat.rowOfMessage(QString()), -1);
        QCOMPARE(chat.rowOfMessage("no-listado"), -1);
        // A row that does not exist gives an empty key, and an empty key gives -1 above, so a menu
        // opened on nothing also finds nothing again.
        QCOMPARE(chat.messageKey(-3), QString());
    }
};

WL_TEST_MAIN(TstMessageActions)
#include "tst_message_actions.moc"
