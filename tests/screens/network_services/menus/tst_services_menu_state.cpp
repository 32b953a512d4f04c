// "Servicios" and "Ajustes Avanzados" without a window: their rows in
// order, as the list model hands them to QML, and what a row does: the
// menu is asked to close, and only once it has gone does the row's action
// run, exactly once.

#include "../../../providers/scope_fixture.h"
#include "providers/runtime_providers.h"
#include "recording_shell.h"
#include "screens/network_services/menus/services_menu_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// "icon|title|key" per row, read through the model's role names.
QStringList drawnRows(const ServicesMenuModel& model)
{
    // Roles are looked up by the names QML binds to, not by the enum, so renaming a role shows up
    // here. A name that is not found gives key 0, which is Qt's display role.
    const QHash<int, QByteArray> roles = model.roleNames();
    const int icon = roles.key("iconName");
    const int title = roles.key("title");
    const int key = roles.key("actionKey");
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        out << model.data(index, icon).toString() + "|" + model.data(index, title).toString() + "|"
                + model.data(index, key).toString();
    }
    return out;
}

// Both menus begin with these rows. The lists are compared whole, so a row added, moved or
// reworded must be changed here too.
const QStringList kServiceRows {
    "badge|Registrar Nick|registerNick",
    "campaign|Registrar Canal|registerChannel",
    "vpn_lock|IP Virtual|virtualIP",
};

} // namespace

class TstServicesMenuState : public QObject {
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("services") << false << "Servicios" << kServiceRows;
        // The + binds tighter than <<, so the shared rows and the two further ones reach the
        // column as a single list of five.
        QTest::newRow("advanced") << true << "Ajustes Avanzados"
                                  << kServiceRows
                + QStringList { "refresh|Caché (comprobar actualizaciones)|checkUpdates",
                                "bug_report|Debug (Conexión)|debugConnection" };
    }
    void rows()
    {
        QFETCH(bool, advanced);
        QFETCH(QString, title);
        QFETCH(QStringList, rows);
        ScopeFixture f;
        ServicesMenuState menu(*f.scope);
        QSignalSpy changed(&menu, &ServicesMenuState::advancedChanged);
        menu.setAdvanced(advanced);
        // A new menu starts as the plain one: setting false changes nothing and emits nothing,
        // while setting true emits once.
        QCOMPARE(changed.size(), advanced ? 1 : 0);
        QCOMPARE(menu.title(), title);
        QCOMPARE(drawnRows(*menu.rows()), rows);
    }

    // Each row: the menu closes first, then its action; the two support
    // rows say they are not there yet.
    void actions_data()
    {
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("opens");
        QTest::addColumn<QString>("snack");
        // The shared keys must act alike in both menus, so this loop gives two times three rows;
        // the debug row below makes seven.
        for (const bool advanced : { false, true }) {
            const char* menu = advanced ? "advanced" : "services";
            QTest::addRow("%s: nick", menu) << advanced << "registerNick"
                                            << "nick registration"
                                            << "";
            QTest::addRow("%s: channel", menu) << advanced << "registerChannel"
                                               << "channel registration"
                                               << "";
            QTest::addRow("%s: vhost", menu) << advanced << "virtualIP"
                                             << "virtual IP"
                                             << "";
        }
        QTest::newRow("advanced: debug") << true << "debugConnection"
                                         << "debug window"
                                         << "";
    }
    void actions()
    {
        QFETCH(bool, advanced);
        QFETCH(QString, key);
        QFETCH(QString, opens);
        QFETCH(QString, snack);
        ScopeFixture f;
        RecordingShell views(*f.scope);
        views.recordServices().recordSupport();
        ServicesMenuState menu(*f.scope);
        menu.setAdvanced(advanced);
        // Both signals write into this one list, so it also keeps their order relative to each
        // other.
        QStringList heard;
        connect(&menu, &ServicesMenuState::closeRequested, [&heard] { heard << "close"; });
        connect(&menu, &ServicesMenuState::snackBarRequested,
                [&heard](const QString& text, int durationMs) { heard << text + " " + QString::number(durationMs); });

        menu.choose(key);
        QCOMPARE(heard, QStringList { "close" });
        QCOMPARE(views.texts(), QStringList());
        // There is no window to report that it has gone, so the test makes that call itself. Up to
        // here the choice is merely remembered.
        menu.closed();
        QCOMPARE(views.texts(), opens.isEmpty() ? QStringList() : QStringList { opens });
        // The first entry is the close request checked above, so mid(1) leaves whatever snack bars
        // followed it, each written as its text, a space and its duration in milliseconds.
        QCOMPARE(heard.mid(1),
                 snack.isEmpty() ? QStringList() : QStringList { snack + " " + QString::number(shell::kNotAvailableYetSnackMs) });
        // Closed again (another way), nothing more runs.
        menu.closed();
        // The remembered choice is used up by the first closed(), so both counts stay as they
        // were.
        QCOMPARE(views.texts().size(), opens.isEmpty() ? 0 : 1);
        QCOMPARE(heard.size(), snack.isEmpty() ? 1 : 2);
    }

    // "Debug (Conexión)" hands the debug window the log as it stands when
    // the menu has gone; later lines are not added behind the window's back.
    void debugRowHandsTheLogOver()
    {
        ScopeFixture f;
        RecordingShell views(*f.scope);
        views.recordServices().recordSupport();
        // This is the scope's own log, the one the menu reads from, so the lines added here are
        // those the window should receive.
        DebugLogNotifier& log = f.scope->read(debugLogProvider);
        log.addLog(":srv 001 ana :Bienvenida");
        log.addLog(":srv 353 ana = #a :ana");
        ServicesMenuState menu(*f.scope);
        menu.setAdvanced(true);
        menu.choose("debugConnection");
        // Checked between choose() and closed(): a window opened too early would already be
        // counted here.
        QCOMPARE(views.of("debug window").size(), 0);
        menu.closed();
        QCOMPARE(views.of("debug window").size(), 1);
        // The lines recorded for the first opening, kept as a separate list to compare with the
        // log.
        const QStringList lines = views.of("debug window").first();
        QCOMPARE(lines, log.state());
        QCOMPARE(lines.size(), 2);
        // The log puts text of its own before each line, so only the end is compared; the leading
        // space in the pattern marks where that text stops.
        QVERIFY(lines[0].endsWith(" :srv 001 ana :Bienvenida"));
        QVERIFY(lines[1].endsWith(" :srv 353 ana = #a :ana"));
        log.addLog(":srv 002 ana :Otra");
        // The log now has three lines and the recorded list still two, so the window was given a
        // copy and not a view of the log.
        QCOMPARE(views.of("debug window").first().size(), 2);
    }

    // A key the menu does not show, or a menu closed without a choice, does
    // nothing.
    void nothingChosen_data()
    {
        QTest::addColumn<bool>("advanced");
        QTest::addColumn<QString>("key");
        // This key belongs to a row of the advanced menu, so the plain menu must refuse it even
        // though the key itself exists.
        QTest::newRow("support row in the services menu") << false << "checkUpdates";
        QTest::newRow("unknown key") << true << "quit";
        QTest::newRow("no choice") << true << "";
    }
    void nothingChosen()
    {
        QFETCH(bool, advanced);
        QFETCH(QString, key);
        ScopeFixture f;
        RecordingShell views(*f.scope);
        views.recordServices();
        ServicesMenuState menu(*f.scope);
        menu.setAdvanced(advanced);
        QSignalSpy closes(&menu, &ServicesMenuState::closeRequested);
        QSignalSpy snacks(&menu, &ServicesMenuState::snackBarRequested);
        // An empty key stands for a menu closed without any call to choose(), not for a call with
        // an empty key.
        if (!key.isEmpty())
            menu.choose(key);
        menu.closed();
        // An unknown key must not even ask the menu to close, or a wrong key would make it vanish
        // with nothing done.
        QCOMPARE(closes.size(), 0);
        QCOMPARE(snacks.size(), 0);
        QCOMPARE(views.texts(), QStringList());
    }
};

WL_TEST_GUILESS_MAIN(TstServicesMenuState)
#include "tst_services_menu_state.moc"
