// The connection debug window without a window: the keyword classes, the
// rows handed to the view and when the view is asked to follow the end.

#include "../chat/chat_fixture.h"
#include "recording_shell.h"
#include "test_main.h"

#include "screens/network_services/menus/services_menu_state.h"
#include "screens/support/debug_connection_window_state.h"

#include <QSignalSpy>
#include <QTest>

// Qt Test runs each private slot as a test. Before a slot such as lineClass it calls the slot with
// the same name plus _data, so the column names and types added there must match the QFETCH lines
// of the partner, or the fetch fails at run time.
class TstDebugConnectionWindow : public QObject {
    Q_OBJECT

private slots:
    // The first class whose words occur (case-sensitive) decides.
    void lineClass_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("lineClass");
        // Text colours are compared as #aarrggbb strings, so "ff" in front means fully opaque. A
        // line that no class claims has an empty class name and an empty colour.
        QTest::addColumn<QString>("textColor");
        QTest::newRow("names reply") << "[10:00:00] :srv 353 ana = #a :ana bea"
                                     << "names"
                                     << "#ff64b5f6";
        QTest::newRow("clipboard emoji") << "[10:00:00] 📋 lista"
                                         << "names"
                                         << "#ff64b5f6";
        QTest::newRow("end of names") << "[10:00:00] :srv 366 ana #a :End"
                                      << "endOfNames"
                                      << "#ff81c784";
        QTest::newRow("error") << "[10:00:00] ERROR :Closing link"
                               << "error"
                               << "#ffe57373";
        // The selector U+FE0F is invisible in an editor, so both characters are written as
        // escapes. They count only as a pair: the row "warning without selector" holds U+26A0
        // alone and gets no class.
        QTest::newRow("warning with selector") << QString::fromUtf16(u"[10:00:00] \u26A0\uFE0F lag") << "error"
                                               << "#ffe57373";
        QTest::newRow("cross mark") << "[10:00:00] ❌ fallo"
                                    << "error"
                                    << "#ffe57373";
        QTest::newRow("join") << "[10:00:00] :bea!u@h JOIN #a"
                              << "join"
                              << "#ffffb74d";
        QTest::newRow("connect") << "[10:00:00] CONNECT irc.test"
                                 << "connect"
                                 << "#ffba68c8";
        QTest::newRow("satellite") << "[10:00:00] 📡 conectando"
                                   << "connect"
                                   << "#ffba68c8";
        // This row and the next three hold words of two classes each. The order of the classes
        // decides, not the place in the line: "CONNECT JOIN" is a join although CONNECT comes
        // first. The rows fix endOfNames before error, error before join, join before connect, and
        // names before join.
        QTest::newRow("JOIN and ERROR: red first") << "[10:00:00] ERROR JOIN #a"
                                                   << "error"
                                                   << "#ffe57373";
        QTest::newRow("353 and JOIN: blue first") << "[10:00:00] 353 JOIN"
                                                  << "names"
                                                  << "#ff64b5f6";
        QTest::newRow("366 and ERROR: green first") << "[10:00:00] 366 ERROR"
                                                    << "endOfNames"
                                                    << "#ff81c784";
        QTest::newRow("JOIN and CONNECT: orange first") << "[10:00:00] CONNECT JOIN"
                                                        << "join"
                                                        << "#ffffb74d";
        QTest::newRow("lower-case error") << "[10:00:00] error de red"
                                          << ""
                                          << "";
        QTest::newRow("warning without selector") << QString::fromUtf16(u"[10:00:00] \u26A0 lag") << ""
                                                  << "";
        QTest::newRow("lower-case join") << "[10:00:00] join #a"
                                         << ""
                                         << "";
        QTest::newRow("plain") << "[10:00:00] :srv NOTICE ana :hola"
                               << ""
                               << "";
        // An empty line is still a row with its text; it just gets no class and no colour.
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void lineClass()
    {
        QFETCH(QString, line);
        QFETCH(QString, lineClass);
        QFETCH(QString, textColor);
        DebugLinesModel rows;
        rows.setLines({ line });
        const QModelIndex at = rows.index(0);
        QCOMPARE(rows.data(at, DebugLinesModel::TextRole).toString(), line);
        QCOMPARE(rows.data(at, DebugLinesModel::LineClassRole).toString(), lineClass);
        QCOMPARE(rows.data(at, DebugLinesModel::TextColorRole).toString(), textColor);
        // The background is fetched as a QColor because its alpha is what tells a classified line
        // from a plain one: 0 leaves the plain line without a tint.
        const QColor background = rows.data(at, DebugLinesModel::BackgroundRole).value<QColor>();
        if (lineClass.isEmpty()) {
            QCOMPARE(background.alpha(), 0);
        } else {
            // A tenth of 255 is 25.5, which qRound takes up to 26, so the tint must have an alpha
            // of 26.
            QCOMPARE(background.alpha(), qRound(0.10 * 255));
            // The index from classOf is used to look into lineClasses() only in this branch, where
            // the row expects a class. It also checks that the free function and the model agree
            // on the same line.
            QCOMPARE(debug_connection::lineClasses()[debug_connection::classOf(line)].name, lineClass);
        }
    }

    // The rows and the footer follow the list handed over; an empty list
    // still counts.
    void rowsAndTotal_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("total");
        QTest::newRow("empty") << QStringList() << "Total: 0 mensajes";
        QTest::newRow("two") << QStringList { "[1] a", "[2] b" } << "Total: 2 mensajes";
        QStringList many;
        for (int i = 0; i < 1000; ++i)
            many << QStringLiteral("[10:00:00] línea %1").arg(i);
        QTest::newRow("a full log") << many << "Total: 1000 mensajes";
    }
    void rowsAndTotal()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, total);
        DebugConnectionWindowState window;
        window.setLines(lines);
        QCOMPARE(window.totalText(), total);
        // The row count is compared before the texts, so the loop can read index i of both lists,
        // and an extra row at the end would be noticed too.
        QCOMPARE(window.rows()->rowCount(), lines.size());
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(window.rows()->data(window.rows()->index(i), DebugLinesModel::TextRole).toString(), lines[i]);
    }

    // Only a longer list, with auto-scroll on, asks the view to follow the
    // end; opening never scrolls.
    void autoScroll_data()
    {
        QTest::addColumn<bool>("autoScroll");
        // The lengths of the list at opening and at the next update; scrolls is the number of
        // requests expected after both.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("scrolls");
        QTest::newRow("on, longer") << true << 2 << 3 << 1;
        QTest::newRow("on, same length") << true << 2 << 2 << 0;
        QTest::newRow("on, shorter") << true << 3 << 1 << 0;
        // The first call counts as the opening even when it brings no lines, so going from 0 to 1
        // line is already growth and scrolls.
        QTest::newRow("on, from empty") << true << 0 << 1 << 1;
        QTest::newRow("off, longer") << false << 2 << 3 << 0;
    }
    void autoScroll()
    {
        QFETCH(bool, autoScroll);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, scrolls);
        // Builds n lines, "0" to n - 1, so a longer list begins with the same lines as a shorter
        // one and differs only at its end.
        auto make = [](int n) {
            QStringList lines;
            for (int i = 0; i < n; ++i)
                lines << QString::number(i);
            return lines;
        };
        DebugConnectionWindowState window;
        QVERIFY(window.autoScroll());
        // The spy is attached before the first setLines, otherwise a scroll request made on
        // opening would go unnoticed.
        QSignalSpy scroll(&window, &DebugConnectionWindowState::scrollToEndRequested);
        window.setLines(make(before));
        QCOMPARE(scroll.size(), 0); // opening
        // Auto-scroll starts switched on, as checked above, so a single toggle turns it off.
        if (!autoScroll)
            window.toggleAutoScroll();
        QCOMPARE(window.autoScroll(), autoScroll);
        window.setLines(make(after));
        QCOMPARE(scroll.size(), scrolls);
    }

    // A password the server echoes back reaches the window masked: the
    // window shows what the log holds, and the log never holds it.
    void echoedSecretIsMasked()
    {
        ChatFixture f;
        QVERIFY(f.connect());
        f.screen();
        f.server.send(QStringLiteral(":ana!u@h PRIVMSG NickServ :identify secreto"));
        // Sent after the echoed password on the same connection. Once this reply is in the log,
        // the line before it has been handled as well, so the wait below covers both.
        f.server.send(QStringLiteral(":irc.test 353 ana = #a :ana bea"));
        DebugLogNotifier& log = f.scope->read(debugLogProvider);
        QTRY_VERIFY(!log.state().filter(QStringLiteral(" 353 ")).isEmpty());
        RecordingShell support(*f.scope);
        support.recordSupport();
        ServicesMenuState menu(*f.scope);
        menu.setAdvanced(true);
        menu.choose(QStringLiteral("debugConnection"));
        menu.closed();
        QCOMPARE(support.of(QStringLiteral("debug window")).size(), 1);
        DebugConnectionWindowState window;
        // The window gets exactly the lines recorded when the menu entry opened it, so the check
        // covers the way from the server's line through the log and the menu to the rows.
        window.setLines(support.of(QStringLiteral("debug window")).first());
        const QStringList shown = window.lines();
        // Proves that the echoed line is in the list at all. Without this the loop below would
        // also pass on a log that had dropped the line.
        QVERIFY(!shown.filter(QStringLiteral("PRIVMSG NickServ :identify ")).isEmpty());
        for (int i = 0; i < window.rows()->rowCount(); ++i)
            QVERIFY2(!window.rows()->data(window.rows()->index(i), DebugLinesModel::TextRole).toString().contains("secreto"),
                     qPrintable(shown[i]));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it, as
// done below.
WL_TEST_GUILESS_MAIN(TstDebugConnectionWindow)
#include "tst_debug_connection_window.moc"
