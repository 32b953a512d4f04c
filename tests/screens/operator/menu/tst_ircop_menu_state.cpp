// "Menú IRCop" without a window: its one table (sections, tiles, dialog
// ids), the subtitle and banner read as it opens, and what each tile does:
// a dialog over the menu, the menu closing first, the engine request and its
// results window only when the request was written, the web panel through
// the URL launcher.

#include "../../chat/chat_area_fixture.h"
#include "providers/not_sent_text.h"
#include "recording_url_launcher.h"
#include "screens/operator/menu/ircop_menu_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Request = bool (IRCService::*)();

// Everything a tap did, in order, as short words.
struct Taps {
    // The signals and the fake sender write into this one list, so a test compares the order
    // across them and not just the counts: "close", "send", "results:Mapa de la Red" for a tile
    // that closes the menu, asks the engine and opens a window.
    QStringList events;
    // The word "send" does not say which engine method was asked for, so the member pointers are
    // kept here and compared separately.
    QList<Request> requests;
    // What the fake sender answers. It is read at the moment of sending, so a test may set it
    // before or after watch(), as long as it does so before choose().
    bool write = true;

    // Call this once per state and before choose(): a second call would connect the signals again
    // and record each word twice. The lambdas hold this object's address, so it must not be moved
    // or copied away while the state can still emit.
    void watch(IRCOpMenuState& state)
    {
        QObject::connect(&state, &IRCOpMenuState::closeRequested, [this] { events << QStringLiteral("close"); });
        QObject::connect(&state, &IRCOpMenuState::commandDialogRequested,
                         [this](const QString& id) { events << QStringLiteral("dialog:") + id; });
        QObject::connect(&state, &IRCOpMenuState::resultsRequested,
                         [this](const QString& title) { events << QStringLiteral("results:") + title; });
        QObject::connect(&state, &IRCOpMenuState::staffPanelRequested, [this] { events << QStringLiteral("staff"); });
        // Only the text and the duration are recorded; the last two strings of the signal are
        // ignored. A confirmation of two seconds becomes "snack:Solicitando versión del
        // servidor...:2000".
        QObject::connect(&state, &IRCOpMenuState::snackBarRequested,
                         [this](const QString& text, int ms, const QString&, const QString&) {
                             events << QStringLiteral("snack:%1:%2").arg(text).arg(ms);
                         });
        // This takes the place of the real engine, so the tile tests need no connection. "send" is
        // recorded before the result is returned, which puts it ahead of whatever the state does
        // with that result.
        state.setSender([this](Request r) {
            requests << r;
            events << QStringLiteral("send");
            return write;
        });
    }
};

} // namespace

// Lets the member pointer travel through a test data column and QFETCH. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Request)

class TstIRCOpMenuState : public QObject {
    Q_OBJECT

private slots:
    // One table: seven sections in order, 34 tiles, ids unique, and the
    // dialog ids the command dialogs are keyed by.
    void table()
    {
        QStringList sections;
        QHash<QString, int> perSection;
        QStringList ids;
        for (const IRCOpMenuItem& it : IRCOpMenuState::table()) {
            // A name is added only where it differs from the one before it, so the list shows runs
            // of tiles. A section split in two would appear twice, as A, B, A, and fail the
            // comparison below.
            if (sections.isEmpty() || sections.constLast() != it.section)
                sections << it.section;
            ++perSection[it.section];
            ids << it.id;
            QVERIFY2(!it.title.isEmpty() && !it.icon.isEmpty() && !it.sectionIcon.isEmpty(), qPrintable(it.id));
        }
        QCOMPARE(sections,
                 (QStringList { "Panel del Staff", "Gestión de Usuarios", "Gestión de Canales", "Gestión del Servidor",
                                "Información y Estadísticas", "Mensajes a Operadores", "Otros Comandos" }));
        QCOMPARE(ids.size(), 34);
        // The set drops duplicates, so a repeated id would leave fewer than 34 here even though
        // the list above still counts 34.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 34);
        QCOMPARE(perSection.value(QStringLiteral("Panel del Staff")), 2);
        QCOMPARE(perSection.value(QStringLiteral("Información y Estadísticas")), 9);

        QStringList dialogIds;
        // Both dialog actions are gathered in table order. That gives 24 ids; the other ten tiles
        // are the two of the staff panel section, the seven that open a results window, and
        // "version".
        for (const IRCOpMenuItem& it : IRCOpMenuState::table())
            if (it.action == IRCOpMenuItem::Action::DialogOverMenu || it.action == IRCOpMenuItem::Action::CloseThenDialog)
                dialogIds << it.id;
        QCOMPARE(dialogIds,
                 (QStringList { "kill", "gline", "kline", "zline", "shun", "sajoin", "sapart", "samode", "svsnick",
                                "saprivmsg", "squit", "restart", "die", "connect", "stats", "trace", "wallops",
                                "globops", "admind", "locops", "dccdeny", "undccdeny", "tsctl", "mkpasswd" }));

        // The model shows the same rows; the web panel's subtitle is its host.
        ChatAreaFixture f;
        IRCOpMenuState state(*f.scope);
        IRCOpMenuItems& items = *state.items();
        QCOMPARE(items.rowCount(), 34);
        // The first section holds two tiles, rows 0 and 1, so index 1 is its second tile.
        const QModelIndex web = items.index(1);
        QCOMPARE(items.data(web, IRCOpMenuItems::IdRole).toString(), QStringLiteral("web_panel"));
        QCOMPARE(items.data(web, IRCOpMenuItems::SubtitleRole).toString(), IRCOpMenuState::webPanelHost());
        // Each section's header comes with its first tile.
        QStringList headed;
        // Taking the names of the flagged rows checks two things at once: a missing flag would
        // lose a section from the list, and a flag on a second tile would repeat one.
        for (int row = 0; row < items.rowCount(); ++row)
            if (items.data(items.index(row), IRCOpMenuItems::FirstInSectionRole).toBool())
                headed << items.data(items.index(row), IRCOpMenuItems::SectionRole).toString();
        QCOMPARE(headed, sections);
        // This row is picked by position, so a tile added or removed above it changes which
        // section is read here.
        QCOMPARE(items.data(items.index(12), IRCOpMenuItems::SectionIconRole).toString(), QStringLiteral("dns"));
    }

    void tileActions_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("events");
        // A null pointer in this column means that the tile must not ask the engine for anything.
        QTest::addColumn<Request>("request");

        // The single event is the point: no "close" comes before it, so the menu stays open under
        // the dialog. The id doubles as the row name, so a failure names its tile.
        const auto dialogOver = [](const char* id) {
            QTest::newRow(id) << QString::fromUtf8(id) << QStringList { QStringLiteral("dialog:") + id } << Request(nullptr);
        };
        const auto results = [](const char* id, const char* title, Request r) {
            QTest::newRow(id) << QString::fromUtf8(id)
                              << QStringList { "close", "send", QStringLiteral("results:") + QString::fromUtf8(title) }
                              << r;
        };
        for (const char* id : { "kill", "gline", "kline", "zline", "shun", "sajoin", "sapart", "samode", "svsnick",
                                "saprivmsg", "squit", "restart", "die", "connect", "stats", "wallops", "globops",
                                "admind", "locops", "dccdeny", "undccdeny", "tsctl", "mkpasswd" })
            dialogOver(id);
        // The only dialog tile that closes the menu first, which keeps it out of the loop above.
        QTest::newRow("trace") << QStringLiteral("trace") << QStringList { "close", "dialog:trace" } << Request(nullptr);
        results("rehash", "Recarga de Configuración", &IRCService::rehashServer);
        results("links", "Lista de Servidores", &IRCService::linksCommand);
        results("map", "Mapa de la Red", &IRCService::mapCommand);
        results("motd", "Mensaje del Día", &IRCService::motdCommand);
        results("admin", "Información de Administración", &IRCService::adminCommand);
        results("lusers", "Estadísticas de Usuarios", &IRCService::lusersCommand);
        results("time", "Hora del Servidor", &IRCService::timeCommand);
        // This tile sends like the ones above but confirms with a snack bar instead of a results
        // window. The cast gives the value the exact type of the column, which Qt checks when the
        // row is filled; the null pointers are cast for the same reason.
        QTest::newRow("version") << QStringLiteral("version")
                                 << QStringList { "close", "send", "snack:Solicitando versión del servidor...:2000" }
                                 << Request(&IRCService::versionCommand);
        QTest::newRow("staff panel") << QStringLiteral("staff_panel") << QStringList { "close", "staff" } << Request(nullptr);
    }
    void tileActions()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, events);
        QFETCH(Request, request);
        ChatAreaFixture f;
        IRCOpMenuState state(*f.scope);
        Taps taps;
        taps.watch(state);
        state.choose(id);
        QCOMPARE(taps.events, events);
        // With a null request the expected list is empty, so a tile that sends something
        // unexpectedly fails here too.
        QCOMPARE(taps.requests, request ? QList<Request> { request } : QList<Request>());
    }

    // A request the engine did not write opens no window and shows no
    // confirmation: the user is told it was not sent.
    void notWritten_data()
    {
        QTest::addColumn<QString>("id");
        // One tile that would open a window and one that would show a confirmation, so both
        // outcomes of a written request are seen to be held back.
        QTest::newRow("links") << QStringLiteral("links");
        QTest::newRow("version") << QStringLiteral("version");
    }
    void notWritten()
    {
        QFETCH(QString, id);
        ChatAreaFixture f;
        IRCOpMenuState state(*f.scope);
        Taps taps;
        taps.write = false;
        taps.watch(state);
        state.choose(id);
        // The menu has already closed when the sender answers false, so the message is all that is
        // left to tell the user.
        QCOMPARE(taps.events, (QStringList { "close", "send", QStringLiteral("snack:%1:3000").arg(kNotSentText) }));
    }

    // The real engine: TIME goes out before its window is asked for;
    // offline, nothing is written and no window opens.
    void timeAgainstTheServer()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        IRCOpMenuState state(*f.scope);
        QSignalSpy results(&state, &IRCOpMenuState::resultsRequested);
        state.choose(QStringLiteral("time"));
        // The pattern finds lines that begin with TIME, and the comparison with the whole list
        // shows that exactly one was written, without arguments.
        QCOMPARE(f.written(QStringLiteral("^TIME")), QStringList { QStringLiteral("TIME") });
        QCOMPARE(results.size(), 1);

        // This second fixture is never connected, and no sender is set on its state, so the
        // failure comes from the engine itself.
        ChatAreaFixture offline;
        IRCOpMenuState alone(*offline.scope);
        QSignalSpy none(&alone, &IRCOpMenuState::resultsRequested);
        QSignalSpy snacks(&alone, &IRCOpMenuState::snackBarRequested);
        alone.choose(QStringLiteral("time"));
        QVERIFY(none.isEmpty());
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks.at(0).at(0).toString(), kNotSentText);
    }

    // The web panel opens through the launcher after it agrees; a refused
    // address is let go without a word. The menu closes either way.
    void webPanel_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("opens") << false;
        QTest::newRow("refused") << true;
    }
    void webPanel()
    {
        QFETCH(bool, refused);
        ChatAreaFixture f;
        // No line hands the launcher to the state, so it has to exist before choose() for the
        // request to be recorded.
        RecordingUrlLauncher launcher;
        const QString address = IRCOpMenuState::webPanelAddress();
        // The host is taken from the state's own function, so only the path and query are spelled
        // out here. The slashes of the redirect value are written %2F, which keeps them part of
        // that one query value.
        QCOMPARE(address,
                 QStringLiteral("https://") + IRCOpMenuState::webPanelHost()
                     + QStringLiteral("/unrealircd-webpanel/login/?timeout=1&redirect=%2Funrealircd-webpanel%2Fusers%2Fdetails.php"));
        // The address is stored in the form QUrl gives back, which can differ from the raw string
        // in its percent-encoding.
        if (refused)
            launcher.refused << QUrl(address).toString();
        IRCOpMenuState state(*f.scope);
        Taps taps;
        taps.watch(state);
        state.choose(QStringLiteral("web_panel"));
        // The same single event is expected in both rows: no snack bar follows a refusal, and no
        // engine request is made.
        QCOMPARE(taps.events, QStringList { QStringLiteral("close") });
        QCOMPARE(launcher.asked.size(), 1);
        QCOMPARE(launcher.opened.size(), refused ? 0 : 1);
        // Guarded because the list is empty after a refusal, and constFirst() must not be called
        // on an empty list.
        if (!refused)
            QCOMPARE(launcher.opened.constFirst().host(), IRCOpMenuState::webPanelHost());
    }

    // Subtitle and banner follow the operator flag as it was when the menu
    // opened, not later changes.
    void subtitleAtOpening()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        IRCOpMenuState state(*f.scope);
        state.refresh();
        QVERIFY(!state.isIRCOp());
        QCOMPARE(state.subtitle(), QStringLiteral("Comandos de operador IRC (requiere autenticación)"));
        // This changes the engine's flag while the state keeps the value from its last refresh().
        // The old answer just below and the new one after the second refresh() show that only
        // refresh() takes it over.
        f.line(QStringLiteral(":irc.test 381 ana :You are now an IRC operator"));
        QVERIFY(!state.isIRCOp());
        state.refresh();
        QVERIFY(state.isIRCOp());
        QCOMPARE(state.subtitle(), QStringLiteral("Comandos de operador IRC (UnrealIRCd)"));
    }

    void unknownTileDoesNothing()
    {
        ChatAreaFixture f;
        IRCOpMenuState state(*f.scope);
        Taps taps;
        taps.watch(state);
        // Ids are matched by exact case, so "KILL" is not the tile "kill". A request would have
        // left the word "send", so checking the events covers the sender as well.
        state.choose(QStringLiteral("KILL"));
        state.choose(QString());
        QVERIFY(taps.events.isEmpty());
    }
};

WL_TEST_GUILESS_MAIN(TstIRCOpMenuState)
#include "tst_ircop_menu_state.moc"
