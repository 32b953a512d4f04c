// The DJ robot's lines: what each line says (the table), the formatting
// removed first, the holder's precedence of the status reply's streamer
// over the name read from chat, and the message store handing new lines to
// the holder once the entry is read.

#include "scope_fixture.h"
#include "test_main.h"

#include "models/radio_names.h"
#include "providers/messages_provider.h"
#include "providers/tessaly_radio_dj_provider.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Flattens the parser's result to one number, which the data table can hold in an int column; None
// stands for a line that gives no update.
enum Kind {
    None,
    Live,
    ClearDj,
    Clear
};

// The last line treats whatever is neither a live update nor a ClearDj as Clear, so a new
// alternative in the variant needs its own case here.
Kind kindOf(const std::optional<TessalyDjUpdate>& update)
{
    if (!update)
        return None;
    if (std::holds_alternative<TessalyDjUpdateLive>(*update))
        return Live;
    return std::holds_alternative<TessalyDjUpdateClearDj>(*update) ? ClearDj : Clear;
}

// The defaults describe a line the parser accepts, from the robot's nick in its channel, so a test
// names only what it wants to differ.
IRCMessage botLine(const QString& text, const QString& nick = radio::kDjBotNick, const QString& channel = radio::kChannel,
                   bool isSystem = false)
{
    // Shared by all calls, so every message gets a time one millisecond later than the one before
    // and no two carry the same time.
    static qint64 t = 1'700'000'000'000;
    return IRCMessage(nick, channel, text, ++t, { .isSystem = isSystem });
}

const QString kLive = QStringLiteral("🔴 EN VIVO: DJ Marta DJ está al aire");
const QString kOff = QStringLiteral("Marta DJ se desconectó. Ahora suena música automatizada.");

} // namespace

// The tests go from the inside out: the recognisers and the parser on single lines, the formatting
// removal they rely on, the holder fed by hand, and last the holder fed by the message store.
// kLive and kOff are the lines used throughout, the first setting the name "Marta" and the second
// clearing it.
class TstTessalyRadioDj : public QObject {
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("isSystem");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name"); // of a live update
        QTest::addColumn<bool>("live");    // the live recogniser
        QTest::addColumn<bool>("off");     // the off recogniser
        QTest::addColumn<QString>("offName");

        const QString q = radio::kDjBotNick, c = radio::kChannel;
        auto row = [&](const char* tag, const QString& text, int kind, const QString& name, bool live, bool off,
                       const QString& offName, const QString& nick, const QString& channel, bool isSystem) {
            // The values must follow the order of the columns above, which is not the order of the
            // lambda's parameters: nick, channel and isSystem come last there but right after the
            // text here.
            QTest::newRow(tag) << text << nick << channel << isSystem << kind << name << live << off << offName;
        };
        auto bot = [&](const char* tag, const QString& text, int kind, const QString& name, bool live, bool off,
                       const QString& offName) { row(tag, text, kind, name, live, off, offName, q, c, false); };

        // The "DJ" before "está" belongs to the phrase and not to the name, so the name is "Marta"
        // and not "Marta DJ".
        bot("live, second DJ", kLive, Live, "Marta", true, false, "");
        bot("live, no second DJ, no accent", "EN VIVO: DJ Marta esta al aire", Live, "Marta", true, false, "");
        // The words are matched in any case, while the name keeps the case it was written in.
        bot("live, upper case with accent", "EN VIVO: DJ MARTA LUZ DJ ESTÁ AL AIRE", Live, "MARTA LUZ", true, false, "");
        bot("live, colour codes around the name", "EN VIVO: DJ \u00034Marta\u0003 DJ está al aire", Live, "Marta", true, false, "");
        // Blank runs inside the name shrink to one space, and the bold codes around the second
        // "DJ" do not stop it from being recognised.
        bot("live, hex colour, tab and blank runs", "EN VIVO:\tDJ \u0004FF00aaMarta   Luz \u0002DJ\u0002 está al aire\uFFFD",
            Live, "Marta Luz", true, false, "");
        // Nick and channel are compared without regard to case; the next four rows each break one
        // condition on the origin, and the same text then gives nothing.
        row("live, nick and channel in other case", kLive, Live, "Marta", true, false, "", "QUILLON", "#TessalyRadio", false);
        row("live, another nick", kLive, None, "", false, false, "", "quillon_", c, false);
        row("live, another channel", kLive, None, "", false, false, "", q, radio::kStationChannel, false);
        row("live, a private conversation", kLive, None, "", false, false, "", q, "quillon", false);
        row("live, a system line", kLive, None, "", false, false, "", q, c, true);
        bot("off with automated music", kOff, ClearDj, "", false, true, "Marta");
        bot("off, automated music without accent", "Marta DJ se desconecto, musica automatizada", ClearDj, "", false, true, "Marta");
        // The parser and the off recogniser differ here: the update clears the DJ and the name is
        // read, but without the automated music the recogniser says no.
        bot("off without automated music", "Marta DJ se desconectó.", ClearDj, "", false, false, "Marta");
        bot("nobody in the booth", "Ahora mismo no hay DJ en cabina", Clear, "", false, false, "");
        bot("booth free", "Cabina libre, pide tu canción", Clear, "", false, false, "");
        // This wording clears the DJ too, yet no name is read from it, so an empty off name does
        // not mean that nothing changed.
        bot("logged out", "Marta DJ se ha deslogueado", ClearDj, "", false, false, "");
        bot("session over", "El DJ ha terminado su sesión", Clear, "", false, false, "");
        bot("greeting", "¡Bienvenidos a la radio! Escribe .pedir para pedir canciones", None, "", false, false, "");
        // With nothing between "DJ" and "está" the live recogniser still says yes, but the parser
        // gives no update, so an empty name never reaches the holder from such a line.
        bot("live words but no name", "EN VIVO: DJ  está al aire", None, "", true, false, "");
    }
    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QString, nick);
        QFETCH(QString, channel);
        QFETCH(bool, isSystem);
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(bool, live);
        QFETCH(bool, off);
        QFETCH(QString, offName);

        const IRCMessage m = botLine(text, nick, channel, isSystem);
        const auto update = parseDirudozEvuzeDjQuillonMessage(m);
        QCOMPARE(int(kindOf(update)), kind);
        if (kind == Live)
            QCOMPARE(std::get<TessalyDjUpdateLive>(*update).name, name);
        QCOMPARE(isDirudozEvuzeDjLiveQuillonMessage(m), live);
        QCOMPARE(isDirudozEvuzeDjOffQuillonMessage(m), off);
        // This function takes the bare text, so nick, channel and the system flag play no part in
        // its result.
        QCOMPARE(parseDirudozEvuzeDjOffName(text).value_or(QString()), offName);
    }

    void strip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("colour with background") << "\u000312,04hola"
                                                << "hola";
        // A comma belongs to the colour code only when a digit follows it; here it is kept as part
        // of the sentence.
        QTest::newRow("comma without digit is text") << "\u00034hola\u0003, amigo"
                                                     << "hola, amigo";
        // A colour number has at most two digits: "12" goes with the code and "3" stays as text.
        QTest::newRow("three digits keep the third") << "\u0003123"
                                                     << "3";
        // Six hex digits, "aBcDeF", are taken with the code; the "1" after them stays although it
        // is a hex digit too.
        QTest::newRow("hex colour, six digits at most") << "\u0004aBcDeF1x"
                                                        << "1x";
        // The line break is dropped like the other control characters and not turned into a blank,
        // so "c" and "d" join.
        QTest::newRow("controls go without a space") << "a\u0002b\u000Fc\nd"
                                                     << "abcd";
        QTest::newRow("replacement character") << "a\uFFFDb"
                                               << "ab";
        // The no-break space counts as a blank, so the whole run between "a" and "b" becomes one
        // space and both ends are trimmed.
        QTest::newRow("blank runs and ends") << "  a  \u00A0 b\t "
                                             << "a b";
    }
    void strip()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(stripTessalyIrcFormatting(text), stripped);
    }

    // The status reply's streamer wins; none (or blanks) hands back to the
    // name read from chat; a line that says nothing changes nothing, and a
    // value set again unchanged is not announced.
    void holderPrecedence()
    {
        DirudozEvuzeLiveDjNotifier dj;
        QSignalSpy changes(&dj, &NotifierBase::changed);
        QCOMPARE(dj.state(), std::nullopt);

        dj.applyLiveStreamer(QStringLiteral(" Pepe "));
        QCOMPARE(dj.state(), QStringLiteral("Pepe"));
        // The name from chat is remembered but stays hidden behind the streamer, so the visible
        // value and the signal count do not move.
        dj.processQuillonMessage(botLine(kLive));
        QCOMPARE(dj.state(), QStringLiteral("Pepe"));
        QCOMPARE(changes.size(), 1);

        // The name read earlier comes back without a new chat line, which shows that it was kept.
        dj.applyLiveStreamer(std::nullopt);
        QCOMPARE(dj.state(), QStringLiteral("Marta"));
        dj.applyLiveStreamer(QStringLiteral("Pepe"));
        dj.applyLiveStreamer(QStringLiteral("   "));
        QCOMPARE(dj.state(), QStringLiteral("Marta"));
        // Four changes so far: the streamer, the chat name, the streamer again, and the chat name
        // once the blanks count as none.
        QCOMPARE(changes.size(), 4);

        // Three lines that must not announce anything: a plain greeting, a live line from another
        // nick, and the live line for the name already shown.
        dj.processQuillonMessage(botLine(QStringLiteral("Hola a todos")));
        dj.processQuillonMessage(botLine(kLive, QStringLiteral("otro")));
        dj.processQuillonMessage(botLine(kLive));
        QCOMPARE(dj.state(), QStringLiteral("Marta"));
        QCOMPARE(changes.size(), 4);

        dj.processQuillonMessage(botLine(kOff));
        QCOMPARE(dj.state(), std::nullopt);
        // The DJ is already none after the off line, so clearing once more is not announced and
        // the count stays at five.
        dj.processQuillonMessage(botLine(QStringLiteral("Ahora mismo no hay DJ en cabina")));
        QCOMPARE(changes.size(), 5);
    }

    // Reading the entry makes the store hand it every newly stored line;
    // the scope's end takes the holder out before the store ends.
    void storeFeedsTheEntry()
    {
        ScopeFixture f;
        MessagesNotifier& store = f.scope->read(messagesProvider);
        // The entry is read before any line is stored, since reading it is what connects the
        // holder to the store.
        DirudozEvuzeLiveDjNotifier& dj = f.scope->read(dirudozEvuzeLiveDjProvider);
        store._onMessage(botLine(kLive));
        // The waiting line is taken before the state is checked, so the check sees what the store
        // has handed on.
        store.takeWaiting(true);
        QCOMPARE(dj.state(), QStringLiteral("Marta"));
        // The off text comes from another nick here, so the store passes it on but the holder
        // ignores it and the name stays.
        store._onMessage(botLine(kOff, QStringLiteral("Marta")));
        store.takeWaiting(true);
        QCOMPARE(dj.state(), QStringLiteral("Marta"));
        store._onMessage(botLine(kOff));
        store.takeWaiting(true);
        QCOMPARE(dj.state(), std::nullopt);
    }
};

WL_TEST_GUILESS_MAIN(TstTessalyRadioDj)
#include "tst_tessaly_radio_dj.moc"
