// What a screen reader says for a message row: the author first, then the
// text a person reads, never the IRC control bytes that colour it, the
// ":name:" codes that draw its emoji, nor the marks of its Markdown.

#include "models/irc_message.h"
#include "screens/chat/timeline/accessible_names.h"
#include "test_main.h"

#include <QTest>

namespace {

// Shared by every message built here; none of the expected names contains it.
constexpr qint64 kT0 = 1'700'000'000'000;

// With the options left out the message is an ordinary line; the action and system rows set a
// single flag.
IRCMessage msg(const QString& nick, const QString& text, IRCMessage::Options o = {})
{
    return IRCMessage(nick, QStringLiteral("#canal"), text, kT0, o);
}

} // namespace

// Qt Test pairs messageName with messageName_data by name and runs it once per row, so a new case
// needs only a new row.
class TstAccessibleNames : public QObject {
    Q_OBJECT

private slots:
    void messageName_data()
    {
        QTest::addColumn<IRCMessage>("message");
        QTest::addColumn<QString>("name");

        QTest::newRow("plain line") << msg("Ana", "hola a todos") << "Ana: hola a todos";
        // The literals are split because a hex escape takes in every hex digit after it: "\x0304"
        // would be one escape, and so would "\x1Dc". The digits "04,01" belong to the colour code
        // and go with it.
        QTest::newRow("colours and bold") << msg("Ana",
                                                 "\x03"
                                                 "04,01rojo\x03 y \x02negrita\x02\x1D"
                                                 "cursiva\x0F fin")
                                          << "Ana: rojo y negritacursiva fin";
        // With no digits after it, only the control byte goes; the space stays.
        QTest::newRow("colour code without digits") << msg("Ana", "a\x03 b") << "Ana: a b";
        QTest::newRow("reverse, monospace, underline")
            << msg("Ana",
                   "\x16"
                   "inv\x11mono\x1Fsub")
            << "Ana: invmonosub";
        QTest::newRow("stray control bytes") << msg("Ana",
                                                    "a\x07"
                                                    "b\x1B"
                                                    "c\x7F")
                                             << "Ana: abc";
        QTest::newRow("known shortcode") << msg("Ana", "genial :thumbsup:") << "Ana: genial \U0001F44D";
        QTest::newRow("shortcode in any case") << msg("Ana", ":THUMBSUP:") << "Ana: \U0001F44D";
        // ":30:" inside the time has the shape of a shortcode, so an unmatched name must keep its
        // colons.
        QTest::newRow("unknown shortcode stays") << msg("Ana", "a las 10:30:45 :nada_de_nada:")
                                                 << "Ana: a las 10:30:45 :nada_de_nada:";
        QTest::newRow("emoji characters stay") << msg("Ana", "👍🏽 ok") << "Ana: 👍🏽 ok";
        QTest::newRow("markdown bold and code")
            << msg("Ana", "**importante**: usa `make`") << "Ana: importante: usa make";
        // The heading mark goes, but list items keep their dash and gain a two-space indent.
        QTest::newRow("markdown heading and list")
            << msg("Ana", "# Lista\n- uno\n- dos") << "Ana: Lista\n  - uno\n  - dos";
        // The language tag goes with the fences, and no line break is left at either end.
        QTest::newRow("markdown fenced code")
            << msg("Ana", "```cpp\nint x = 1;\n```") << "Ana: int x = 1;";
        QTest::newRow("markdown with colours and a shortcode")
            << msg("Ana",
                   "**\x03"
                   "04rojo\x03** :thumbsup:")
            << "Ana: rojo \U0001F44D";
        // An action reads "* nick text", with no colon.
        QTest::newRow("action") << msg("Ana", "saluda :thumbsup:", { .isAction = true }) << "* Ana saluda \U0001F44D";
        QTest::newRow("line about someone") << msg("Ana", "se unió", { .isSystem = true }) << "Ana se unió";
        // An empty nick leaves no separator or space in front of the text.
        QTest::newRow("no author") << msg("", "\x02Mensaje temporal eliminado", { .isSystem = true })
                                   << "Mensaje temporal eliminado";
        // The nick is stripped like the text, colour digits included.
        QTest::newRow("nick with control bytes") << msg("\x03"
                                                        "04Ana",
                                                        "hola")
                                                 << "Ana: hola";
    }
    void messageName()
    {
        QFETCH(IRCMessage, message);
        QFETCH(QString, name);
        QCOMPARE(accessible_names::messageName(message), name);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
WL_TEST_GUILESS_MAIN(TstAccessibleNames)
#include "tst_accessible_names.moc"
