// The chat screen's visible message list: which lines show (blocked
// senders, the nick service's 3 minutes and its latest registration notice,
// one row per key), how it follows the message store row by row, and the
// styled line's escaping. A random run compares it with a plain merge of the
// whole store after every step.

#include "../../../providers/scope_fixture.h"
#include "providers/messages_provider.h"
#include "screens/chat/timeline/visible_messages_model.h"
#include "services/irc/service_senders.h"
#include "services/nick_service_lines.h"
#include "test_main.h"
#include "utils/frame_budget.h"
#include "utils/irc_color_parser.h"
#include "views/irc_span_colors.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {

// The fixture's clock starts here and moves only when a test moves it, so an age written as kT0 -
// x is exactly x until then.
constexpr qint64 kT0 = ManualTimeSource::kDefaultStartMs;
constexpr qint64 kSecond = 1000;
constexpr qint64 kMinute = 60 * kSecond;

// A service's name is the service, from the services' host; a sender
// written "name@elsewhere" takes that name from another host.
IRCMessage msg(const QString& sender, const QString& conversation, const QString& text, qint64 time,
               IRCMessage::Options o = {})
{
    // Without an '@' the whole sender is the nick. "NickServ@elsewhere" also gives the nick
    // "NickServ", so the two differ only in the service flag.
    const QString nick = sender.section(u'@', 0, 0);
    // This overwrites whatever isFromService the caller passed in o: the flag follows from the
    // sender string alone.
    o.isFromService = !sender.contains(u'@') && serviceNamed(nick).has_value();
    return IRCMessage(nick, conversation, text, time, o);
}

// Unlike msg(), this leaves isFromService at its default even for a service's name. Use msg()
// where a line has to count as really coming from the service.
IRCMessage withId(const QString& nick, const QString& conversation, const QString& text, qint64 time, const QString& id)
{
    return IRCMessage(nick, conversation, text, time, { .messageId = id });
}

// One string per message, so that two lists can be compared and a mismatch reads well: "ana:
// hola|#a|x|1000" for id x at time 1000, with "|P" added while pending. The channel goes in as
// written, so "#A" and "#a" count as different content. Being an action shows only through the
// display text.
QString describe(const IRCMessage& m)
{
    return VisibleMessagesModel::displayText(m) + QLatin1Char('|') + m.channel() + QLatin1Char('|')
        + m.messageId().value_or(QString()) + QLatin1Char('|') + QString::number(m.time())
        + (m.isPending() ? QStringLiteral("|P") : QString());
}

QStringList describeAll(const QList<IRCMessage>& list)
{
    QStringList out;
    for (const IRCMessage& m : list)
        out << describe(m);
    return out;
}

// Reads the messages through messageAt(), so id, time and pending state are compared too;
// shownTexts() goes through data() and sees just the displayed text.
QStringList shownRows(const VisibleMessagesModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << describe(model.messageAt(row));
    return out;
}

QStringList shownTexts(const VisibleMessagesModel& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row).data(VisibleMessagesModel::DisplayTextRole).toString();
    return out;
}

// The merge written the plain way: every step over the whole store.
bool referenceIsNickService(const IRCMessage& m)
{
    // Exactly these two names count here, whatever their case. "MiNickBot" does not match, because
    // the whole name is compared.
    const auto service = [](const QString& name) {
        const QString n = name.toLower();
        return n == QLatin1String("nick") || n == QLatin1String("nickserv");
    };
    // A line belongs to the nick service when either end of a private conversation is the service,
    // so the user's own "IDENTIFY" sent to "nick" counts as well. The '#' test looks at the
    // channel untrimmed: a NickServ line for " #a" is shown in #a and still ages like a private
    // one.
    return !m.channel().startsWith(u'#') && (service(m.channel()) || service(m.nick()));
}

// The identity that decides whether two lines share a row. Without an id it is made of channel,
// nick, text and time, but not of the action flag: "ana: hola" and "* ana hola" of the same
// millisecond are one row, while one millisecond more makes another.
QString referenceKey(const IRCMessage& m)
{
    if (m.messageId())
        return *m.messageId();
    return m.channel() + '_' + m.nick() + '_' + m.message() + '_' + QString::number(m.time());
}

// Works in four passes: pick the conversation's live lines, filter the preloaded ones, filter the
// live ones by block and age, then keep one row per key. Preloaded lines go first in `kept`, which
// is what gives a line present in both lists its preloaded place.
QList<IRCMessage> referenceMerge(const QList<IRCMessage>& store, const QList<IRCMessage>& preloaded,
                                 const QString& conversation, qint64 now, const QSet<QString>& blocked)
{
    const QString c = conversation.trimmed().toLower();
    QList<IRCMessage> live;
    // An empty conversation takes no live line at all. Without this check it would match lines
    // whose channel is empty or blank.
    if (!c.isEmpty())
        for (const IRCMessage& m : store)
            if (m.channel().trimmed().toLower() == c)
                live << m;
    // The nick is lower-cased before the lookup, so the set has to hold lower-case names: "troll"
    // blocks "Troll".
    const auto isBlocked = [&](const IRCMessage& m) { return blocked.contains(m.nick().toLower()); };
    QList<IRCMessage> kept;
    // Preloaded nick-service lines are dropped whatever their age, even a registration notice.
    // Such lines can show only from the live store.
    for (const IRCMessage& m : preloaded)
        if (!isBlocked(m) && !referenceIsNickService(m))
            kept << m;
    // Where the live part of `kept` begins. It is taken before any live line is added, since the
    // content pass further down must look at live lines only.
    const qsizetype preCount = kept.size();
    qsizetype latest = -1;
    // "Latest" means last in store order, not by time. Blocked senders are not skipped here, so a
    // blocked notice still takes the exemption and leaves none for an older one. If no notice is
    // found, latest stays -1 and equals no index.
    for (qsizetype i = live.size() - 1; i >= 0; --i) {
        if (referenceIsNickService(live[i]) && isNickRegistrationMessage(live[i])) {
            latest = i;
            break;
        }
    }
    for (qsizetype i = 0; i < live.size(); ++i) {
        const IRCMessage& m = live[i];
        if (isBlocked(m))
            continue;
        // Whole minutes by integer division: 179,999 ms gives 2 and shows, 180,000 ms gives 3 and
        // hides. A line dated after the clock has a negative age and shows.
        if (i != latest && referenceIsNickService(m) && (now - m.time()) / kMinute > 2)
            continue;
        kept << m;
    }
    // insert() overwrites, so for a repeated key the last live line remains.
    QHash<QString, IRCMessage> lastLive;
    for (qsizetype i = preCount; i < kept.size(); ++i)
        lastLive.insert(referenceKey(kept[i]), kept[i]);
    QList<IRCMessage> out;
    QSet<QString> seen;
    // The first line with a key fixes the place and the last live one gives the content. With
    // preloaded x, y and live z, x the result is x (live content), y, z. A preloaded line with no
    // live copy falls back to itself through value()'s default.
    for (const IRCMessage& m : std::as_const(kept)) {
        const QString k = referenceKey(m);
        if (seen.contains(k))
            continue;
        seen.insert(k);
        out << lastLive.value(k, m);
    }
    return out;
}

// The model's rows as its signals describe them: rebuilt from nothing but
// the change notes, so a row that changed without one shows up.
class SignalShadow {
public:
    // The rows are copied once at the start; from then on only signals touch them. Create the
    // shadow after the model has its conversation, and compare `rows` with shownRows() after each
    // change.
    explicit SignalShadow(VisibleMessagesModel& model)
        : _model(model)
    {
        // The new messages are read while the signal is being handled, so the model must already
        // hold them by then. Going upwards from `first` keeps each index right as the rows before
        // it are put in.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &_context,
                         [this](const QModelIndex&, int first, int last) {
                             for (int row = first; row <= last; ++row)
                                 rows.insert(row, describe(_model.messageAt(row)));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &_context,
                         [this](const QModelIndex&, int first, int last) { rows.remove(first, last - first + 1); });
        // Qt gives the destination of a move as an index from before the move. Once the moving
        // rows are taken out, a destination below them has slipped up by their number: rows 1 to 2
        // moved to 5 go back in at 5 - 2 = 3. A destination above the block needs no correction.
        QObject::connect(&model, &QAbstractItemModel::rowsMoved, &_context,
                         [this](const QModelIndex&, int start, int end, const QModelIndex&, int dest) {
                             QStringList moving = rows.mid(start, end - start + 1);
                             rows.remove(start, end - start + 1);
                             const int at = dest > start ? dest - int(moving.size()) : dest;
                             for (int i = 0; i < moving.size(); ++i)
                                 rows.insert(at + i, moving[i]);
                         });
        // Both ends of the range are included. If the model named too few rows, the ones left out
        // would keep their old text here and the comparison would fail.
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &_context,
                         [this](const QModelIndex& from, const QModelIndex& to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 rows[row] = describe(_model.messageAt(row));
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &_context, [this] { rows = shownRows(_model); });
        rows = shownRows(model);
    }
    QStringList rows;

private:
    VisibleMessagesModel& _model;
    // The connections use this object as their context, so they end with the shadow while the
    // model lives on. Being the last member it is destroyed first, before the `rows` that the
    // handlers write to.
    QObject _context;
};

// Every kind of change note the model can give, counted.
struct ChangeSpies {
    // Counting starts at construction. The tests make the spies after setConversation(), or in a
    // block of their own, so that setting up is not counted.
    explicit ChangeSpies(VisibleMessagesModel& model)
        : inserted(&model, &QAbstractItemModel::rowsInserted)
        , removed(&model, &QAbstractItemModel::rowsRemoved)
        , moved(&model, &QAbstractItemModel::rowsMoved)
        , changed(&model, &QAbstractItemModel::dataChanged)
        , reset(&model, &QAbstractItemModel::modelReset)
    {
    }
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy moved;
    QSignalSpy changed;
    QSignalSpy reset;
    // {first, last} of each insertion or removal.
    static QList<QPair<int, int>> ranges(const QSignalSpy& spy)
    {
        // Argument 0 of both signals is the parent index, so first and last are arguments 1 and 2.
        // This holds for `inserted` and `removed`, but not for the other spies.
        QList<QPair<int, int>> out;
        for (const QList<QVariant>& args : spy)
            out << qMakePair(args.at(1).toInt(), args.at(2).toInt());
        return out;
    }
};

// The store's stored copy is not what these tests look at.
ProviderScope& historyOff(ScopeFixture& scope)
{
    // The preference is written before the scope is handed back, so that the store finds it
    // already off when it is first read. That is why Fixture reads the store through this
    // function.
    scope.prefs.setBool(HistoryEnabledNotifier::kPreferenceKey, false);
    return *scope.scope;
}

// A store over a scope with a clock the test moves, and the model following
// it with a block list the test sets.
struct Fixture {
    // The order of these members matters. The store's initializer needs the scope, and the model,
    // declared last, is destroyed first, while the store, clock and block list it was given still
    // exist.
    ScopeFixture scope;
    MessagesNotifier& store = historyOff(scope).read(messagesProvider);
    // Lower-case nicks. The predicate given to the model looks a nick up exactly as it receives
    // it, so the case with "Troll" passes only if the model asks for "troll".
    QSet<QString> blocked;
    VisibleMessagesModel model;

    Fixture()
    {
        // The lambda keeps `this`, so a Fixture has to stay where it was made. Changing `blocked`
        // tells the model nothing: rows already worked out change only after refresh().
        model.setSources(
            &store, &scope.clock, [this](const QString& nick) { return blocked.contains(nick); },
            isNickRegistrationMessage);
    }
    ManualTimeSource& clock() { return scope.clock; }
    qint64 now() const { return scope.clock.nowMs(); }
    // The lines enter as single messages, so the store's replacing, trimming and waiting apply to
    // each. _updateStateAndSave() is the way to put in a whole list at once.
    void add(const QList<IRCMessage>& lines)
    {
        for (const IRCMessage& m : lines)
            store._onMessage(m);
    }
    // The caller passes the same preloaded list it gave to setConversation(). Conversation, clock
    // and block list are read at the time of the call, so the result is what should show right
    // now.
    QList<IRCMessage> reference(const QList<IRCMessage>& preloaded) const
    {
        return referenceMerge(store.state(), preloaded, model.conversation(), now(), blocked);
    }
};

} // namespace

// Most tests put lines into a Fixture's store and check two things: the rows, often against the
// plain merge, and how the change was announced, through ChangeSpies or a SignalShadow. The second
// matters as much as the first, because right rows reached by a reset would still fail a test that
// expects one insertion.
class TstVisibleMessagesModel : public QObject {
    Q_OBJECT

private slots:
    void registrationNotice_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notice");
        QTest::newRow("service, registered") << "NickServ"
                                             << "Este nick está registrado y protegido." << true;
        QTest::newRow("service name, any case") << "NICK"
                                                << "El nick NO ESTA REGISTRADO" << true;
        // The text is in capitals with an accent, so the comparison has to fold "Á" to "á" as well
        // as the plain letters.
        QTest::newRow("accented capitals") << "nick"
                                           << "Tu registro EXPIRARÁ pronto" << true;
        QTest::newRow("a nick containing nick is not the service") << "MiNickBot"
                                                                   << "puedes registrar tu nick" << false;
        QTest::newRow("other sender") << "ana"
                                      << "puedes registrar tu nick" << false;
        QTest::newRow("service, other talk") << "NickServ"
                                             << "Hola, bienvenido" << false;
        // After msg() has cut the host off, the nick is exactly "NickServ" and the text is that of
        // a real notice. The service flag alone makes the answer false.
        QTest::newRow("the service's name from another host") << "NickServ@elsewhere"
                                                              << "Este nick está registrado y protegido." << false;
        QTest::newRow("the service's own nick from another host") << "nick@elsewhere"
                                                                  << "El nick no está registrado" << false;
    }
    void registrationNotice()
    {
        QFETCH(QString, sender);
        QFETCH(QString, text);
        QFETCH(bool, notice);
        // The conversation is "nickserv" for each row, so the outcome rests on the sender and the
        // text.
        QCOMPARE(isNickRegistrationMessage(msg(sender, "nickserv", text, kT0)), notice);
    }

    void displayText_data()
    {
        QTest::addColumn<IRCMessage>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("chat line") << msg("Bea", "#a", "hola", kT0) << "Bea: hola";
        QTest::newRow("action") << msg("Bea", "#a", "saluda", kT0, { .isAction = true }) << "* Bea saluda";
        QTest::newRow("notice about someone") << msg("Bea", "#a", "se unió", kT0, { .isSystem = true }) << "Bea se unió";
        // With an empty nick the text stands alone, with neither a colon nor a leading blank.
        QTest::newRow("no nick") << msg("", "#a", "Mensaje temporal eliminado", kT0, { .isSystem = true })
                                 << "Mensaje temporal eliminado";
    }
    void displayText()
    {
        QFETCH(IRCMessage, message);
        QFETCH(QString, shown);
        QCOMPARE(VisibleMessagesModel::displayText(message), shown);
    }

    // Which lines show. `live` goes through the store in order; ages are
    // counted back from the clock.
    void visibility_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QList<IRCMessage>>("preloaded");
        QTest::addColumn<QList<IRCMessage>>("live");
        QTest::addColumn<QStringList>("blocked");
        QTest::addColumn<QStringList>("shown");

        // The same instant as the fixture's clock, which this test does not move, so now - x is an
        // age of exactly x.
        const qint64 now = kT0;
        QTest::newRow("same id preloaded and live: once, at the preloaded place, live content")
            << "#a" << QList<IRCMessage> { withId("ana", "#a", "antes", now - 9000, "x"), withId("beto", "#a", "b", now - 8000, "y") }
            << QList<IRCMessage> { withId("caro", "#a", "c", now - 100, "z"), withId("ana", "#a", "después", now - 50, "x") }
            << QStringList() << QStringList { "ana: después", "beto: b", "caro: c" };
        // The first two lines share a key, and the action, being the later one, gives the row its
        // content. The third is one millisecond later and so keeps a row of its own.
        QTest::newRow("same sender, text and millisecond without id: once, the last one")
            << "#a" << QList<IRCMessage>()
            << QList<IRCMessage> { msg("ana", "#a", "hola", now), msg("ana", "#a", "hola", now, { .isAction = true }),
                                   msg("ana", "#a", "hola", now + 1) }
            << QStringList() << QStringList { "* ana hola", "ana: hola" };
        // " #Sala" becomes "#sala", which equals "#SALA" and "#sala " once they are folded the
        // same way. "#salas" merely starts with it and stays out.
        QTest::newRow("the conversation lower-cased and trimmed")
            << " #Sala" << QList<IRCMessage>()
            << QList<IRCMessage> { msg("ana", "#SALA", "uno", now), msg("beto", "#sala ", "dos", now), msg("caro", "#salas", "no", now) }
            << QStringList() << QStringList { "ana: uno", "beto: dos" };
        // 179 seconds are 2 whole minutes, still within the limit. The next case, at 180 seconds,
        // is the first to be hidden.
        QTest::newRow("nick service at 2:59 shown")
            << "NickServ" << QList<IRCMessage>()
            << QList<IRCMessage> { msg("NickServ", "NickServ", "aviso", now - 2 * kMinute - 59 * kSecond) }
            << QStringList() << QStringList { "NickServ: aviso" };
        QTest::newRow("nick service at 3:00 hidden")
            << "NickServ" << QList<IRCMessage>()
            << QList<IRCMessage> { msg("NickServ", "NickServ", "aviso", now - 3 * kMinute) }
            << QStringList() << QStringList();
        QTest::newRow("own line to the service ages too")
            << "nick" << QList<IRCMessage>()
            << QList<IRCMessage> { msg("yo", "nick", "IDENTIFY", now - 4 * kMinute), msg("yo", "nick", "hola", now) }
            << QStringList() << QStringList { "yo: hola" };
        // Both lines are five minutes old. Only the one whose sender is the service ages, so the
        // age rule cannot be applied to a private conversation as a whole.
        QTest::newRow("the service's line in another private conversation ages too")
            << "ana" << QList<IRCMessage>()
            << QList<IRCMessage> { msg("NickServ", "ana", "aviso", now - 5 * kMinute), msg("ana", "ana", "hola", now - 5 * kMinute) }
            << QStringList() << QStringList { "ana: hola" };
        QTest::newRow("a channel line of the service does not age")
            << "#a" << QList<IRCMessage>() << QList<IRCMessage> { msg("NickServ", "#a", "aviso", now - 60 * kMinute) }
            << QStringList() << QStringList { "NickServ: aviso" };
        // Searching from the end, "otro aviso" is no notice and the line before it is, so that one
        // is exempt. The 120-minute notice is older than the exempt one, and the last line is past
        // its 3 minutes.
        QTest::newRow("latest registration notice shown whatever its age, older ones hidden")
            << "nickserv" << QList<IRCMessage>()
            << QList<IRCMessage> { msg("NickServ", "nickserv", "Tu nick no está registrado", now - 120 * kMinute),
                                   msg("NickServ", "nickserv", "Este nick está registrado", now - 60 * kMinute),
                                   msg("NickServ", "nickserv", "otro aviso", now - 60 * kMinute) }
            << QStringList() << QStringList { "NickServ: Este nick está registrado" };
        QTest::newRow("preloaded nick-service lines never shown")
            << "nickserv"
            << QList<IRCMessage> { msg("NickServ", "nickserv", "Este nick está registrado", now), msg("yo", "nickserv", "hola", now) }
            << QList<IRCMessage>() << QStringList() << QStringList();
        QTest::newRow("blocked sender hidden, live and preloaded")
            << "#a" << QList<IRCMessage> { msg("Troll", "#a", "antes", now - 5000), msg("ana", "#a", "hola", now - 4000) }
            << QList<IRCMessage> { msg("Troll", "#a", "ahora", now), msg("beto", "#a", "buenas", now) }
            << QStringList { "troll" } << QStringList { "ana: hola", "beto: buenas" };
        QTest::newRow("blocked sender's latest registration notice hidden")
            << "nickserv" << QList<IRCMessage>()
            << QList<IRCMessage> { msg("NickServ", "nickserv", "Este nick está registrado", now - kMinute),
                                   msg("yo", "nickserv", "vale", now) }
            << QStringList { "nickserv" } << QStringList { "yo: vale" };
        // NickServ's notice is the later one and takes the exemption, but is blocked. The one from
        // "nick" is not blocked, yet it is 60 minutes old and not exempt, so nothing shows.
        QTest::newRow("a blocked latest notice exempts no older one")
            << "nickserv" << QList<IRCMessage>()
            << QList<IRCMessage> { msg("nick", "nickserv", "Este nick está registrado", now - 60 * kMinute),
                                   msg("NickServ", "nickserv", "Este nick está registrado", now - 60 * kMinute) }
            << QStringList { "nickserv" } << QStringList();
    }
    void visibility()
    {
        QFETCH(QString, conversation);
        QFETCH(QList<IRCMessage>, preloaded);
        QFETCH(QList<IRCMessage>, live);
        QFETCH(QStringList, blocked);
        QFETCH(QStringList, shown);
        Fixture f;
        f.blocked = QSet<QString>(blocked.cbegin(), blocked.cend());
        // The lines are in the store before the conversation is set, so f builds its rows in one
        // go.
        f.add(live);
        f.model.setConversation(conversation, preloaded);
        QCOMPARE(shownTexts(f.model), shown);
        // The plain merge agrees, and so does the model built line by line.
        QCOMPARE(shownRows(f.model), describeAll(f.reference(preloaded)));
        // Here the store is empty when the conversation is set, so the live rows come from
        // following single store events. Both ways have to end in the same rows.
        Fixture g;
        g.blocked = f.blocked;
        g.model.setConversation(conversation, preloaded);
        g.add(live);
        QCOMPARE(shownTexts(g.model), shown);
    }

    void oneLineIsOneRowChange()
    {
        Fixture f;
        f.add({ msg("ana", "#a", "uno", kT0), msg("beto", "#b", "otro", kT0), withId("caro", "#a", "dos", kT0, "id2") });
        const QList<IRCMessage> preloaded { withId("caro", "#a", "dos", kT0, "id2"), msg("dani", "#a", "antes", kT0 - 1000) };
        f.model.setConversation("#a", preloaded);
        // caro's line has the same id in both lists and keeps its preloaded place, so the two
        // preloaded rows come first and just ana's line is added after them.
        QCOMPARE(shownTexts(f.model), QStringList({ "caro: dos", "dani: antes", "ana: uno" }));
        QSignalSpy count(&f.model, &VisibleMessagesModel::countChanged);
        {
            ChangeSpies spies(f.model);
            f.store._onMessage(msg("eva", "#a", "tres", kT0 + 10));
            QCOMPARE(ChangeSpies::ranges(spies.inserted), (QList<QPair<int, int>> { { 3, 3 } }));
            QCOMPARE(spies.removed.size() + spies.moved.size() + spies.changed.size() + spies.reset.size(), 0);
            QCOMPARE(count.size(), 1);
        }
        {
            // Another conversation's line changes nothing here.
            ChangeSpies spies(f.model);
            f.store._onMessage(msg("eva", "#b", "tres", kT0 + 10));
            QCOMPARE(spies.inserted.size() + spies.removed.size() + spies.moved.size() + spies.changed.size()
                         + spies.reset.size(),
                     0);
        }
        {
            // A second line with a shown key changes the row that shows it.
            ChangeSpies spies(f.model);
            // Same channel, nick, text and time and no id, so the key is that of ana's row. Only
            // the action flag differs, which shows that the later line's content takes over.
            f.store._onMessage(msg("ana", "#a", "uno", kT0, { .isAction = true }));
            QCOMPARE(spies.changed.size(), 1);
            QCOMPARE(spies.changed.at(0).at(0).toModelIndex().row(), 2);
            QCOMPARE(spies.inserted.size() + spies.removed.size() + spies.moved.size() + spies.reset.size(), 0);
            QCOMPARE(f.model.index(2).data(VisibleMessagesModel::DisplayTextRole).toString(), "* ana uno");
        }
        QCOMPARE(shownRows(f.model), describeAll(f.reference(preloaded)));
    }

    // Lines that waited for a frame reach the store together: the new rows
    // they bring after every shown row are one insertion, and a line whose
    // key is shown already still changes its own row.
    void waitingLinesAreOneInsertion()
    {
        Fixture f;
        f.add({ withId("ana", "#a", "uno", kT0, "a1"), withId("beto", "#a", "dos", kT0 + 1, "a2") });
        f.model.setConversation("#a", {});
        FrameBudget& budget = f.scope.scope->read(frameBudgetProvider);
        // With its clock standing still the budget sees no time pass. The charge below therefore
        // stays spent, and the lines added next wait in the store instead of reaching the model.
        budget.setClock([] { return qint64(0); });
        budget.setLimited(true);
        budget.charge(FrameBudget::kBudgetNs);
        // The block is applied before the lines come in, so that one of the waiting lines has to
        // be filtered out in the middle of the batch.
        f.blocked.insert("malo");
        f.model.refresh();
        const QList<IRCMessage> waiting { withId("caro", "#a", "tres", kT0 + 2, "a3"),
                                          withId("malo", "#a", "bloqueado", kT0 + 3, "a4"),
                                          withId("beto", "#b", "en otra", kT0 + 4, "a5"),
                                          withId("dani", "#a", "cuatro", kT0 + 5, "a6"),
                                          withId("eva", "#a", "cinco", kT0 + 6, "a7") };
        f.add(waiting);
        QCOMPARE(f.store.waitingLines(), waiting.size());

        ChangeSpies spies(f.model);
        SignalShadow shadow(f.model);
        QSignalSpy count(&f.model, &VisibleMessagesModel::countChanged);
        f.store.takeWaiting(true);
        // Of the five waiting lines the blocked one and the one for #b bring no row. The other
        // three go after rows 0 and 1 as rows 2 to 4, in one insertion although they are not
        // neighbours in the store.
        QCOMPARE(ChangeSpies::ranges(spies.inserted), (QList<QPair<int, int>> { { 2, 4 } }));
        QCOMPARE(spies.removed.size() + spies.moved.size() + spies.changed.size() + spies.reset.size(), 0);
        QCOMPARE(count.size(), 1);
        QCOMPARE(shownTexts(f.model), QStringList({ "ana: uno", "beto: dos", "caro: tres", "dani: cuatro", "eva: cinco" }));
        QCOMPARE(shownRows(f.model), describeAll(f.reference({})));
        QCOMPARE(shadow.rows, shownRows(f.model));
    }

    void frontTrimIsOneRemoval()
    {
        Fixture f;
        QList<IRCMessage> full;
        for (int i = 0; i < MessagesNotifier::kMaxMessages; ++i)
            full << withId(QStringLiteral("n%1").arg(i % 7), i % 2 ? "#b" : "#a", QStringLiteral("línea %1").arg(i),
                           kT0 + i, QStringLiteral("id%1").arg(i));
        // Sets the whole list as the store's state. Adding the lines one by one would go through
        // the message path this test wants to use just once, for the line that overfills the
        // store.
        f.store._updateStateAndSave(full);
        // Preloaded as the screen takes them: the conversation's newest
        // lines, here with one that the store no longer holds in front.
        QList<IRCMessage> preloaded { withId("viejo", "#a", "de antes", kT0 - 5000, "old") };
        // Of the last 400 lines the even ones belong to #a, so this adds 200 rows behind "de
        // antes". kMaxMessages has to be even for the steps of two to land on them.
        for (int i = MessagesNotifier::kMaxMessages - 400; i < MessagesNotifier::kMaxMessages; i += 2)
            preloaded << full[i];
        f.model.setConversation("#a", preloaded);
        const QList<IRCMessage> before = f.reference(preloaded);
        QCOMPARE(shownRows(f.model), describeAll(before));
        const int rowsBefore = f.model.rowCount();

        ChangeSpies spies(f.model);
        SignalShadow shadow(f.model);
        // The line that overfills the store belongs to #b, so it adds no row here and the trim's
        // removal is the only change to be seen.
        f.store._onMessage(withId("n1", "#b", "la que llena", kT0 + 5000, "last"));
        QCOMPARE(f.store.state().size(), MessagesNotifier::kMessagesAfterTrim);

        // The 501 oldest lines held 251 lines of #a: their rows go in one
        // removal, just after the preloaded rows, which all stay.
        QCOMPARE(ChangeSpies::ranges(spies.removed), (QList<QPair<int, int>> { { 201, 201 + 250 } }));
        QCOMPARE(spies.inserted.size() + spies.moved.size() + spies.changed.size() + spies.reset.size(), 0);
        QCOMPARE(f.model.rowCount(), rowsBefore - 251);
        QCOMPARE(shownRows(f.model), describeAll(f.reference(preloaded)));
        QCOMPARE(shadow.rows, shownRows(f.model));
    }

    void trimLeavesPreloadedRowsWithTheirOwnContent()
    {
        Fixture f;
        QList<IRCMessage> full;
        for (int i = 0; i < MessagesNotifier::kMaxMessages; ++i)
            full << withId("n", "#a", QStringLiteral("línea %1").arg(i), kT0 + i, QStringLiteral("id%1").arg(i));
        f.store._updateStateAndSave(full);
        // Preloaded copies of the two oldest lines, with their older text.
        const QList<IRCMessage> preloaded { withId("n", "#a", "primera", kT0, "id0"), withId("n", "#a", "segunda", kT0 + 1, "id1") };
        f.model.setConversation("#a", preloaded);
        // While the store holds id0, the live text covers the preloaded "primera" at the same row.
        QCOMPARE(f.model.index(0).data(VisibleMessagesModel::MessageRole).toString(), "línea 0");

        ChangeSpies spies(f.model);
        SignalShadow shadow(f.model);
        f.store._onMessage(withId("n", "#a", "nueva", kT0 + 5000, "new"));
        // The trim took the live copies of id0 and id1. Their rows stay because the preloaded list
        // still has these keys, and they go back to the preloaded text.
        QCOMPARE(f.model.index(0).data(VisibleMessagesModel::MessageRole).toString(), "primera");
        QCOMPARE(f.model.index(1).data(VisibleMessagesModel::MessageRole).toString(), "segunda");
        QCOMPARE(spies.removed.size(), 1);
        // The two rows that change content are neighbours and are announced together. The new
        // line's own insertion is not counted here; the shadow would show it if it went
        // unannounced.
        QCOMPARE(spies.changed.size(), 1);
        QCOMPARE(shownRows(f.model), describeAll(f.reference(preloaded)));
        QCOMPARE(shadow.rows, shownRows(f.model));
    }

    void conversationSwitchRebuildsOnce()
    {
        Fixture f;
        f.add({ msg("ana", "#a", "uno", kT0), msg("beto", "#b", "dos", kT0), msg("caro", "#b", "tres", kT0) });
        f.model.setConversation("#a", {});
        ChangeSpies spies(f.model);
        QSignalSpy count(&f.model, &VisibleMessagesModel::countChanged);
        // "#B" finds the lines of "#b", while conversation() gives the name back as it was set,
        // not folded.
        f.model.setConversation("#B", { msg("dani", "#b", "antes", kT0 - 10) });
        QCOMPARE(spies.reset.size(), 1);
        QCOMPARE(count.size(), 1);
        QCOMPARE(f.model.conversation(), "#B");
        QCOMPARE(shownTexts(f.model), QStringList({ "dani: antes", "beto: dos", "caro: tres" }));
        f.model.setConversation(QString(), {});
        QCOMPARE(f.model.rowCount(), 0);
    }

    // A sent line keeps its row when the server's copy takes its place.
    void sentLineReplacedByItsEchoInPlace_data()
    {
        QTest::addColumn<IRCMessage>("sent");
        QTest::addColumn<IRCMessage>("echo");
        // Here the stored line carries the local id as its message id, and the echo names that id
        // as its pendingId. In the second case both sides carry it as pendingId. The store has to
        // find the sent line either way.
        QTest::newRow("local id, then the server's id")
            << withId("yo", "#a", "hola", kT0 + 5, "msg_1")
            << msg("yo", "#a", "hola", kT0 + 7, { .pendingId = "msg_1", .messageId = "srv-1" });
        QTest::newRow("pending copy, then the server's copy")
            << msg("yo", "#a", "hola", kT0 + 5, { .isPending = true, .pendingId = "p1" })
            << msg("yo", "#a", "hola", kT0 + 7, { .pendingId = "p1", .messageId = "srv-2" });
    }
    void sentLineReplacedByItsEchoInPlace()
    {
        QFETCH(IRCMessage, sent);
        QFETCH(IRCMessage, echo);
        Fixture f;
        f.add({ msg("ana", "#a", "uno", kT0), sent, msg("beto", "#a", "dos", kT0 + 6) });
        f.model.setConversation("#a", {});
        ChangeSpies spies(f.model);
        f.store._onMessage(echo);
        // Key and time both change with the echo, yet it must come as a content change of row 1. A
        // removal and an insertion would make the line jump on screen, possibly past beto's.
        QCOMPARE(spies.changed.size(), 1);
        QCOMPARE(spies.changed.at(0).at(0).toModelIndex().row(), 1);
        QCOMPARE(spies.inserted.size() + spies.removed.size() + spies.moved.size() + spies.reset.size(), 0);
        QCOMPARE(f.model.index(1).data(VisibleMessagesModel::MessageIdRole).toString(), *echo.messageId());
        QCOMPARE(f.model.index(1).data(VisibleMessagesModel::IsPendingRole).toBool(), false);
        QCOMPARE(shownRows(f.model), describeAll(f.reference({})));
    }

    void pendingLineRemovedIsOneRemoval()
    {
        Fixture f;
        // The line for #b makes store positions and rows differ: beto's last line is fourth in the
        // store but row 2 here. Removing the pending line has to shift both countings.
        f.add({ msg("ana", "#a", "uno", kT0), msg("yo", "#a", "hola", kT0 + 5, { .isPending = true, .pendingId = "p1" }),
                msg("beto", "#b", "x", kT0 + 6), msg("beto", "#a", "dos", kT0 + 6) });
        f.model.setConversation("#a", {});
        ChangeSpies spies(f.model);
        SignalShadow shadow(f.model);
        f.store._onPendingRemoved("#a", "p1");
        QCOMPARE(ChangeSpies::ranges(spies.removed), (QList<QPair<int, int>> { { 1, 1 } }));
        QCOMPARE(spies.inserted.size() + spies.moved.size() + spies.changed.size() + spies.reset.size(), 0);
        QCOMPARE(shownTexts(f.model), QStringList({ "ana: uno", "beto: dos" }));
        // Later lines still land on the right rows.
        f.store._onMessage(msg("beto", "#a", "dos", kT0 + 6, { .isAction = true }));
        QCOMPARE(shownTexts(f.model), QStringList({ "ana: uno", "* beto dos" }));
        QCOMPARE(shadow.rows, shownRows(f.model));
    }

    void historyPageIsOneInsertion()
    {
        Fixture f;
        f.add({ withId("ana", "#a", "uno", kT0, "s1"), msg("beto", "#a", "dos", kT0 + 1) });
        f.model.setConversation("#a", {});
        ChangeSpies spies(f.model);
        SignalShadow shadow(f.model);
        f.store._onChathistory("#a", { withId("caro", "#a", "viejo 1", kT0 - 100, "h1"), withId("dani", "#b", "otra", kT0 - 90, "h2"), withId("eva", "#a", "viejo 2", kT0 - 80, "h3") });
        // The page's middle line belongs to #b, so the two lines for #a are not neighbours in the
        // store. They are neighbours in the rows, and one insertion of 0 to 1 covers them.
        QCOMPARE(ChangeSpies::ranges(spies.inserted), (QList<QPair<int, int>> { { 0, 1 } }));
        QCOMPARE(spies.removed.size() + spies.moved.size() + spies.changed.size() + spies.reset.size(), 0);
        QCOMPARE(shownTexts(f.model), QStringList({ "caro: viejo 1", "eva: viejo 2", "ana: uno", "beto: dos" }));
        QCOMPARE(shadow.rows, shownRows(f.model));
    }

    // The nick service's lines go at 3:00 without any other event, one row
    // at a time; the latest registration notice stays.
    void nickServiceLinesExpireOnTheClock()
    {
        Fixture f;
        // The ages at the start are 60:00, 2:50 and 2:00. The first line lives on its exemption
        // alone, the second runs out after 10 seconds and the third after 60.
        f.add({ msg("NickServ", "NickServ", "Este nick está registrado", kT0 - 60 * kMinute),
                msg("NickServ", "NickServ", "primer aviso", kT0 - 2 * kMinute - 50 * kSecond),
                msg("NickServ", "NickServ", "segundo aviso", kT0 - 2 * kMinute) });
        f.model.setConversation("NickServ", {});
        QCOMPARE(f.model.rowCount(), 3);
        ChangeSpies spies(f.model);
        f.clock().advance(9 * kSecond); // 2:59
        QCOMPARE(f.model.rowCount(), 3);
        f.clock().advance(1 * kSecond); // 3:00
        QCOMPARE(shownTexts(f.model), QStringList({ "NickServ: Este nick está registrado", "NickServ: segundo aviso" }));
        QCOMPARE(ChangeSpies::ranges(spies.removed), (QList<QPair<int, int>> { { 1, 1 } }));
        // One millisecond short of 3:00 for the second notice: 179,999 ms are still 2 whole
        // minutes. The next advance makes it 180,000 and the row goes, with no refresh() called.
        f.clock().advance(50 * kSecond - 1);
        QCOMPARE(f.model.rowCount(), 2);
        f.clock().advance(1);
        QCOMPARE(shownTexts(f.model), QStringList({ "NickServ: Este nick está registrado" }));
        QCOMPARE(spies.inserted.size() + spies.moved.size() + spies.changed.size() + spies.reset.size(), 0);
        // A newer notice takes the exemption over: the old one goes at once.
        f.store._onMessage(msg("NickServ", "NickServ", "Tu nick está registrado", kT0 + 20 * kMinute));
        QCOMPARE(shownTexts(f.model), QStringList({ "NickServ: Tu nick está registrado" }));
        QCOMPARE(shownRows(f.model), describeAll(f.reference({})));
    }

    void blockListChangeAppliesOnRefresh()
    {
        Fixture f;
        f.add({ msg("ana", "#a", "uno", kT0), msg("troll", "#a", "molesto", kT0 + 1), msg("beto", "#a", "dos", kT0 + 2) });
        const QList<IRCMessage> preloaded { msg("troll", "#a", "antes", kT0 - 10) };
        f.model.setConversation("#a", preloaded);
        SignalShadow shadow(f.model);
        f.blocked.insert("troll");
        f.model.refresh();
        QCOMPARE(shownTexts(f.model), QStringList({ "ana: uno", "beto: dos" }));
        QCOMPARE(shadow.rows, shownRows(f.model));
        // Unblocking has to bring rows back in their places, the preloaded one in front and the
        // live one between ana and beto.
        f.blocked.clear();
        f.model.refresh();
        QCOMPARE(shownTexts(f.model), QStringList({ "troll: antes", "ana: uno", "troll: molesto", "beto: dos" }));
        QCOMPARE(shadow.rows, shownRows(f.model));
        // Live lines only: row by row, no rebuild.
        f.model.setConversation("#a", {});
        ChangeSpies spies(f.model);
        f.blocked.insert("troll");
        f.model.refresh();
        QCOMPARE(ChangeSpies::ranges(spies.removed), (QList<QPair<int, int>> { { 1, 1 } }));
        QCOMPARE(spies.reset.size(), 0);
        QCOMPARE(shadow.rows, shownRows(f.model));
    }

    void styledTextEscapesEverything_data()
    {
        QTest::addColumn<IRCMessage>("message");
        QTest::addColumn<QString>("styled");
        // Taken from the palette rather than written out, so the test follows a change of colour.
        // QColor::name() gives '#' and six lower-case hex digits, the form the pattern in the test
        // below strips.
        const QString red = IRCSpanColors::colorForIndex(4).name();
        QTest::newRow("a tag shows literally") << msg("ana", "#a", "<img src=x>", kT0) << "ana: &lt;img src=x&gt;";
        // The "&amp;" typed by the sender comes out as "&amp;amp;": text that looks like an entity
        // is escaped again, so that it shows as typed.
        QTest::newRow("entities and quotes") << msg("ana", "#a", "a & b \"c\" &amp;", kT0) << "ana: a &amp; b &quot;c&quot; &amp;amp;";
        QTest::newRow("a nick with markup") << msg("<b>x", "#a", "hola", kT0) << "&lt;b&gt;x: hola";
        QTest::newRow("bold") << msg("ana", "#a", "\x02negrita\x02 normal", kT0) << "ana: <b>negrita</b> normal";
        // The literal is split after "\x03" because a C++ hex escape takes as many hex digits as
        // follow; "\x0304" would be a single character. "\x1D" before "cursiva" is split for the
        // same reason, as 'c' is a hex digit.
        QTest::newRow("colour, then none") << msg("ana", "#a", "\x03"
                                                               "04rojo\x03 sin",
                                                  kT0)
                                           << QStringLiteral("ana: <font color=\"%1\">rojo</font> sin").arg(red);
        QTest::newRow("italic and underline") << msg("ana", "#a", "\x1D"
                                                                  "cursiva\x1D \x1Fsub",
                                                     kT0)
                                              << "ana: <i>cursiva</i> <u>sub</u>";
        QTest::newRow("escaped inside a style") << msg("ana", "#a", "\x02<a href=x>", kT0) << "ana: <b>&lt;a href=x&gt;</b>";
        // Of the three blanks between the letters the first stays plain and the other two become
        // &nbsp;. Both leading blanks are converted, since they come after the blank that ends
        // "ana: ".
        QTest::newRow("blanks kept") << msg("ana", "#a", "  a   b", kT0) << "ana: &nbsp;&nbsp;a &nbsp;&nbsp;b";
        QTest::newRow("line break") << msg("ana", "#a", "uno\ndos", kT0) << "ana: uno<br>dos";
        QTest::newRow("action") << msg("ana", "#a", "saluda", kT0, { .isAction = true }) << "* ana saluda";
        QTest::newRow("no nick") << msg("", "#a", "<i>", kT0, { .isSystem = true }) << "&lt;i&gt;";
    }
    void styledTextEscapesEverything()
    {
        QFETCH(IRCMessage, message);
        QFETCH(QString, styled);
        Fixture f;
        f.model.setConversation("#a", {});
        f.add({ message });
        QCOMPARE(f.model.index(0).data(VisibleMessagesModel::StyledTextRole).toString(), styled);
        // What is left after our own tags and entities is the line as typed.
        QString plain = styled;
        plain.remove(QRegularExpression(QStringLiteral("</?(b|i|u|s)>|<font color=\"#[0-9a-f]{6}\">|</font>")));
        plain.replace("<br>", "\n");
        // Checked before the entities are turned back. An angle bracket found here can only be a
        // tag outside the allowed set or text that was not escaped.
        QVERIFY2(!plain.contains(u'<') && !plain.contains(u'>'), qPrintable(plain));
        // "&amp;" has to be turned back last. Done first, a typed "&lt;", styled as "&amp;lt;",
        // would become "&lt;" and then "<", and no longer match what was typed.
        plain.replace("&nbsp;", " ").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&amp;", "&");
        QString text;
        // Joining the spans gives the line without its colour and style codes, which is what
        // should remain of the styled text.
        for (const IRCStyledSpan& span : IRCColorParser::parseIRCMessage(message.message()))
            text += span.text;
        // What displayText() puts before the message, such as "ana: " or "* ana ". Cutting off the
        // message's length works because the display text ends with the message as it was given.
        const QString prefix = VisibleMessagesModel::displayText(message).chopped(message.message().size());
        QCOMPARE(plain, prefix + text);
    }

    // Random appends, duplicates, echoes, failed sends, history pages,
    // trims, clock steps, block-list changes and switches; after each step
    // the rows equal the plain merge of the whole store, and the change
    // notes given so far rebuild exactly those rows.
    void followsTheStoreLikeAFullMerge()
    {
        Fixture f;
        // A seed whose run moves rows both ways, trims a line whose key
        // stays later on, and loses the latest registration notice.
        QRandomGenerator random(3);
        const auto pick = [&](const QStringList& from) { return from.at(random.bounded(int(from.size()))); };
        // Five of the nine entries fold to #a, the conversation shown first, so that most steps
        // touch its rows. "#A" and " #a" also try the folding, and as the key keeps the channel as
        // written they never share a key with "#a" unless by id.
        const QStringList conversations { "#a", "#a", "#a", "#A", " #a", "#b", "NickServ", "nick", "ana" };
        const QStringList nicks { "ana", "beto", "troll", "NickServ", "nick", "yo" };
        const QStringList texts { "hola", "adiós", "Este nick está registrado", "puedes registrar tu nick", "x" };

        QList<IRCMessage> prefill;
        // Starting from 1900 lines brings the store nearer its limit, so that trims happen within
        // the run. The lines are about an hour old, so nick-service lines in private conversations
        // among them are past their 3 minutes from the start.
        for (int i = 0; i < 1900; ++i)
            prefill << withId(pick(nicks), pick(conversations), pick(texts), f.now() - 3'600'000 + i, QStringLiteral("pre%1").arg(i));
        f.store._updateStateAndSave(prefill);

        // The preloaded list as the screen takes it: the newest 200 of a
        // channel's stored lines, nothing for a private conversation; plus
        // lines that must never show.
        QList<IRCMessage> preloaded;
        // `preloaded` lives outside the lambda because the reference merge needs the same list in
        // each later step, until the next switch.
        const auto switchTo = [&](const QString& conversation) {
            preloaded.clear();
            if (conversation.startsWith(u'#')) {
                for (const IRCMessage& m : f.store.state())
                    if (m.channel().trimmed().toLower() == conversation.toLower())
                        preloaded << m;
                // A stable sort keeps lines of the same time in store order, so the choice of the
                // last 200 does not depend on the sort's inner workings.
                std::stable_sort(preloaded.begin(), preloaded.end(),
                                 [](const IRCMessage& a, const IRCMessage& b) { return a.time() < b.time(); });
                preloaded = preloaded.mid(std::max<qsizetype>(0, preloaded.size() - 200));
            }
            if (random.bounded(2))
                preloaded << msg("troll", conversation, "preloaded troll", f.now() - 10);
            preloaded << msg("NickServ", "nickserv", "preloaded service", f.now() - 10);
            f.model.setConversation(conversation, preloaded);
        };
        switchTo("#a");
        // Checks the model's own consistency on each signal, for example that row counts agree
        // with the announced insertions and removals, and reports a break as a test failure.
        QAbstractItemModelTester tester(&f.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        SignalShadow shadow(f.model);

        QStringList pendingIds;
        IRCMessage lastPending;
        QStringList sentIds;
        int trims = 0;
        // A trim takes several lines from the front in one go. Asking for last > 0 leaves out the
        // removal of a single line that happened to be first.
        QObject::connect(&f.store, &MessagesNotifier::rowsAboutToBeRemoved, &f.model,
                         [&](int first, int last) { trims += first == 0 && last > 0 ? 1 : 0; });
        const int steps = 4000;
        for (int step = 0; step < steps; ++step) {
            const int n = step + 1;
            // The ranges below are percentages. A branch that needs a waiting id falls through
            // when there is none: a roll of 60 with no pending ids ends up sending a line (below
            // 72), and a roll of 74 with no sent ids brings a history page.
            const int roll = random.bounded(100);
            const qint64 now = f.now();
            // A line of the store without id, to repeat its key.
            const auto idless = [&]() -> std::optional<IRCMessage> {
                const QList<IRCMessage>& list = f.store.state();
                // Gives up after eight picks, so a store with few suitable lines cannot hold the
                // run up. The caller then makes a fresh line instead.
                for (int tries = 0; tries < 8 && !list.isEmpty(); ++tries) {
                    const IRCMessage& m = list.at(random.bounded(int(list.size())));
                    if (!m.messageId() && !m.isPending())
                        return m;
                }
                return std::nullopt;
            };
            if (roll < 50) {
                // A line; repeated ids replace, repeated keys without id stay.
                IRCMessage::Options o;
                o.isAction = random.bounded(10) == 0;
                const auto again = random.bounded(7) == 0 ? idless() : std::nullopt;
                if (again) {
                    f.add({ msg(again->nick(), again->channel(), again->message(), again->time(), o) });
                } else {
                    if (random.bounded(10) < 6)
                        o.messageId = QStringLiteral("id%1").arg(random.bounded(n / 4 + 20));
                    // A quarter of the lines share the time one second ago, which makes equal
                    // times and keys likely. The others are up to 239 seconds old, on both sides
                    // of the nick service's 180.
                    const qint64 t = random.bounded(4) == 0 ? now - 1000 : now - random.bounded(240) * kSecond;
                    f.add({ msg(pick(nicks), pick(conversations), pick(texts), t, o) });
                }
            } else if (roll < 58) {
                // Sent lines waiting for the server, now and then the same
                // line twice.
                const QString id = QStringLiteral("p%1").arg(n);
                // One time in four the previous content is sent again with its old time, so that
                // two pending lines have the same key and differ only in their pending id.
                if (random.bounded(4) != 0 || lastPending.channel().isEmpty())
                    lastPending = msg(pick({ "yo", "yo", "MiNick" }), pick(conversations), pick(texts), now);
                pendingIds << id;
                f.add({ msg(lastPending.nick(), lastPending.channel(), lastPending.message(), lastPending.time(),
                            { .isPending = true, .pendingId = id }) });
            } else if (roll < 63 && !pendingIds.isEmpty()) {
                const QString id = pendingIds.takeAt(random.bounded(int(pendingIds.size())));
                // The echo of a pending line (found by its pending id),
                // now and then with an id another line has already.
                const auto at = std::find_if(f.store.state().cbegin(), f.store.state().cend(),
                                             [&](const IRCMessage& m) { return m.pendingId() == id; });
                const QString serverId = random.bounded(4) ? "srv" + id : QStringLiteral("id%1").arg(random.bounded(n / 4 + 20));
                // The pending line may have left the store meanwhile, by a trim or a replaced
                // list. Then the id is simply used up and the step changes nothing.
                if (at != f.store.state().cend())
                    f.add({ msg(at->nick(), at->channel(), at->message(), now, { .pendingId = id, .messageId = serverId }) });
            } else if (roll < 67 && !pendingIds.isEmpty()) {
                f.store._onPendingRemoved("#a", pendingIds.takeAt(random.bounded(int(pendingIds.size()))));
            } else if (roll < 72) {
                const QString id = QStringLiteral("msg_%1").arg(n);
                sentIds << id;
                f.add({ withId("yo", pick(conversations), pick(texts), now, id) });
            } else if (roll < 76 && !sentIds.isEmpty()) {
                const QString id = sentIds.takeAt(random.bounded(int(sentIds.size())));
                const auto at = std::find_if(f.store.state().cbegin(), f.store.state().cend(),
                                             [&](const IRCMessage& m) { return m.messageId() == id; });
                if (at != f.store.state().cend())
                    f.add({ msg(at->nick(), at->channel(), at->message(), now + 3, { .pendingId = id, .messageId = "srv" + id }) });
            } else if (roll < 81) {
                // A page of older lines, some of them repeating a key the
                // store holds.
                QList<IRCMessage> page;
                const int size = 1 + random.bounded(12);
                for (int i = 0; i < size; ++i) {
                    const auto again = random.bounded(3) == 0 ? idless() : std::nullopt;
                    if (again) {
                        page << msg(again->nick(), again->channel(), again->message(), again->time());
                        continue;
                    }
                    IRCMessage::Options o;
                    // Four in five page lines take one of 400 ids, so later pages bring ids the
                    // store may already hold.
                    if (random.bounded(5))
                        o.messageId = QStringLiteral("h%1").arg(random.bounded(400));
                    page << msg(pick(nicks), pick(conversations), pick(texts), now - 7'200'000 + random.bounded(1000), o);
                }
                f.store._onChathistory("#a", page);
            } else if (roll < 92) {
                // Up to 44 seconds at a time, with no refresh(): lines of the nick service that
                // reach their limit have to go on the clock's own account.
                f.clock().advance(random.bounded(45) * kSecond);
            } else if (roll < 96) {
                // "nickserv" is blocked and "nick" is not, so the latest registration notice may
                // come from a blocked or an unblocked sender.
                if (f.blocked.isEmpty())
                    f.blocked = { "troll", "nickserv" };
                else
                    f.blocked.clear();
                f.model.refresh();
            } else if (roll < 98) {
                switchTo(pick({ "#a", "NickServ", "nick", "ana", "#b" }));
            } else if (roll < 99 || random.bounded(8)) {
                // The wall clock is set; the screen re-applies the filters.
                f.clock().setNowMs(f.now() + random.bounded(600) * kSecond - 300 * kSecond);
                f.model.refresh();
            } else {
                // A whole new list.
                QList<IRCMessage> list = f.store.state();
                // Takes 50 neighbouring lines out at a random place. The store must hold more than
                // 50 for this, which it does here after a start of 1900. The branch needs a roll
                // of 99 and then one chance in eight, so about five steps of the 4000 reach it.
                list.remove(random.bounded(int(list.size()) - 50), 50);
                f.store._updateStateAndSave(list);
            }
            const QStringList expected = describeAll(f.reference(preloaded));
            const QStringList actual = shownRows(f.model);
            // The lists are compared first and reported only when they differ, with the step and
            // the roll. As the seed is fixed, the same step fails again on the next run.
            if (actual != expected || shadow.rows != actual) {
                qWarning() << "step" << step << "roll" << roll;
                QCOMPARE(actual, expected);
                QCOMPARE(shadow.rows, actual);
            }
        }
        // Guards the run itself: if a changed seed or limit left the store untrimmed, the
        // comparisons above would still pass but no longer cover trimming.
        QVERIFY2(trims >= 2, qPrintable(QStringLiteral("the run trimmed the store %1 times").arg(trims)));
    }
};

WL_TEST_GUILESS_MAIN(TstVisibleMessagesModel)
#include "tst_visible_messages_model.moc"
