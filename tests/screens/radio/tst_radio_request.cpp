// The song-request dialog without a window: which conversation a request
// goes to, the exact line the server receives for a channel and for a nick,
// blank text sending nothing, the confirmation only for a line that went
// out, and a refused line keeping the dialog open with its text and the
// reason while the engine's own JOIN still starts. "Peticiones" and the
// profile card open the same dialog.

#include "../chat/chat_area_fixture.h"
#include "models/radio_names.h"
#include "providers/radio_actions.h"
#include "screens/chat/sidebars/chat_sidebars.h"
#include "screens/radio/radio_request_dialog_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

struct RequestFixture : ChatAreaFixture {
    RadioRequestDialogState& dialog()
    {
        auto* state = qobject_cast<RadioRequestDialogState*>(&scope->read(radioActionsProvider));
        Q_ASSERT(state);
        return *state;
    }
    void current(const std::optional<QString>& conversation)
    {
        scope->read(currentChannelProvider).set(conversation);
    }
};

} // namespace

class TstRadioRequest : public QObject {
    Q_OBJECT

private slots:
    void target_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("target");
        QTest::newRow("given channel wins") << "#DirudozEvuze"
                                            << "#tessalyradio"
                                            << "#DirudozEvuze";
        QTest::newRow("the radio's channel current") << ""
                                                     << "#TessalyRadio"
                                                     << "#TessalyRadio";
        QTest::newRow("the station's channel current") << ""
                                                       << "#dirudozevuze"
                                                       << "#dirudozevuze";
        // A request never goes into a conversation that is not the radio's.
        QTest::newRow("a private conversation: the station") << ""
                                                             << "quillon" << radio::kStationChannel;
        QTest::newRow("another channel: the station") << "   "
                                                      << "#sala" << radio::kStationChannel;
        QTest::newRow("neither: the station") << ""
                                              << "" << radio::kStationChannel;
    }
    // Through the dialog itself: the current conversation comes from the
    // screen's current-channel entry.
    void target()
    {
        QFETCH(QString, given);
        QFETCH(QString, current);
        QFETCH(QString, target);
        RequestFixture f;
        f.current(current.isEmpty() ? std::nullopt : std::optional(current));
        QVERIFY(f.dialog().showRequestDialog(given));
        QVERIFY(f.dialog().isOpen());
        QCOMPARE(f.dialog().target(), target);
        QCOMPARE(f.dialog().targetText(), QStringLiteral("Se enviará a ") + target);
    }

    // What typed text becomes on the wire, to a joined channel and to a
    // nick (a private message: a channel message to "quillon" would make
    // the engine join "#quillon"); on success the dialog closes and the
    // violet confirmation shows for 2 s.
    void sends_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("wire");
        QTest::newRow("channel, outer blanks dropped")
            << "#sala"
            << "  Nacha Pop - Chica de ayer  "
            << "PRIVMSG #sala :.pedir Nacha Pop - Chica de ayer";
        QTest::newRow("nick") << "quillon"
                              << "  X - Y  "
                              << "PRIVMSG quillon :.pedir X - Y";
        QTest::newRow("inner blanks kept") << "#sala"
                                           << "\tA  B\t"
                                           << "PRIVMSG #sala :.pedir A  B";
    }
    void sends()
    {
        QFETCH(QString, target);
        QFETCH(QString, typed);
        QFETCH(QString, wire);
        RequestFixture f;
        QVERIFY(f.connect());
        f.joined(QStringLiteral("#sala"));
        f.current(QStringLiteral("#sala"));
        QSignalSpy snacks(&f.dialog(), &RadioRequestDialogState::snackBarRequested);

        QVERIFY(f.dialog().showRequestDialog(target));
        f.dialog().setText(typed);
        QVERIFY(f.dialog().enviarPeticion());

        QCOMPARE(f.written(QStringLiteral("^PRIVMSG")), QStringList { wire });
        QVERIFY(!f.dialog().isOpen());
        QCOMPARE(f.dialog().text(), QString());
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first(), (QList<QVariant> { "¡Petición enviada al DJ!", 2000, "queue_music", "#8E44AD" }));
    }

    // Blank text, "Cancelar" and a second send after closing send nothing
    // and confirm nothing.
    void nothingToSend()
    {
        RequestFixture f;
        QVERIFY(f.connect());
        f.joined(QStringLiteral("#sala"));
        QSignalSpy snacks(&f.dialog(), &RadioRequestDialogState::snackBarRequested);

        QVERIFY(f.dialog().showRequestDialog(QStringLiteral("#sala")));
        f.dialog().setText(QStringLiteral("   \t "));
        QVERIFY(!f.dialog().enviarPeticion());
        QVERIFY(f.dialog().isOpen());
        QCOMPARE(f.dialog().error(), QString());

        f.dialog().setText(QStringLiteral("Tema"));
        f.dialog().close();
        QVERIFY(!f.dialog().isOpen());
        QVERIFY(!f.dialog().enviarPeticion());

        QCOMPARE(f.written(QStringLiteral("^PRIVMSG")), QStringList {});
        QCOMPARE(snacks.size(), 0);
    }

    // The engine refuses: the dialog stays open with the text and says why,
    // nothing is confirmed; for a channel not joined yet the engine's JOIN
    // goes out, and once it is confirmed the same text can be sent.
    void refusedKeepsTheDialog()
    {
        RequestFixture f;
        QVERIFY(f.connect());
        QSignalSpy snacks(&f.dialog(), &RadioRequestDialogState::snackBarRequested);
        f.current(std::nullopt);

        QVERIFY(f.dialog().showRequestDialog(QString()));
        f.dialog().setText(QStringLiteral(" X - Y "));
        QVERIFY(!f.dialog().enviarPeticion());
        QVERIFY(f.dialog().isOpen());
        QCOMPARE(f.dialog().text(), QStringLiteral(" X - Y "));
        QCOMPARE(f.dialog().error(), QStringLiteral("No se ha enviado la petición: no estás conectado o todavía no "
                                                    "estás en #DirudozEvuze."));
        QCOMPARE(snacks.size(), 0);
        QCOMPARE(f.written(QStringLiteral("^(PRIVMSG|JOIN)")), QStringList { "JOIN #dirudozevuze" });

        f.joined(QStringLiteral("#DirudozEvuze"));
        QVERIFY(f.dialog().enviarPeticion());
        QCOMPARE(f.dialog().error(), QString());
        QCOMPARE(f.written(QStringLiteral("^PRIVMSG")), QStringList { "PRIVMSG #dirudozevuze :.pedir X - Y" });
        QCOMPARE(snacks.size(), 1);
    }

    // Without a connection a nick is refused the same way; opening again
    // starts clean.
    void refusedWhileDisconnected()
    {
        RequestFixture f;
        QVERIFY(f.dialog().showRequestDialog(QStringLiteral("quillon")));
        f.dialog().setText(QStringLiteral("Tema"));
        QVERIFY(!f.dialog().enviarPeticion());
        QCOMPARE(f.dialog().error(), QStringLiteral("No se ha enviado la petición: no estás conectado o todavía no "
                                                    "estás en quillon."));
        QVERIFY(f.dialog().showRequestDialog(QStringLiteral("#sala")));
        QCOMPARE(f.dialog().text(), QString());
        QCOMPARE(f.dialog().error(), QString());
    }

    // "Peticiones" in the channel panel and the profile card's button open
    // the one dialog: the current conversation, and the station's channel
    // whatever is current.
    void openers()
    {
        RequestFixture f;
        ChatSidebars sidebars(*f.scope);
        QCOMPARE(&f.scope->read(radioActionsProvider), &f.dialog());
        QSignalSpy unavailable(&sidebars, &ChatSidebars::snackBarRequested);

        f.current(QStringLiteral("#tessalyradio"));
        sidebars.openSongRequests();
        QVERIFY(f.dialog().isOpen());
        QCOMPARE(f.dialog().target(), QStringLiteral("#tessalyradio"));
        QCOMPARE(unavailable.size(), 0);

        f.dialog().close();
        f.dialog().openForStation();
        QVERIFY(f.dialog().isOpen());
        QCOMPARE(f.dialog().target(), radio::kStationChannel);
    }
};

WL_TEST_MAIN(TstRadioRequest)
#include "tst_radio_request.moc"
