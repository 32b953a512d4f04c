// The operator results window: the text and the kind of each row, and the
// one-shot wait for the engine's next collected answer (shown once, with a
// 5,000-line STATS answer built in one reset; a window closed or dropped
// before its answer takes nothing and holds nothing back).

#include "../../../providers/scope_fixture.h"
#include "screens/operator/results/ircop_results.h"
#include "services/irc/irc_service.h"
#include "test_main.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace {

// Joins kind and text into one string per row, such as "error uno", so that a single list
// comparison checks both along with the order of the rows.
QStringList texts(const IRCOpResultsModel& model)
{
    QStringList out;
    for (const IRCOpResultsModel::Row& r : model.rows())
        out << r.kind + QLatin1Char(' ') + r.text;
    return out;
}

} // namespace

class TstIRCOpResults : public QObject {
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        const auto row = [](const char* name, const char* line, const char* text, const char* kind) {
            QTest::newRow(name) << QString::fromUtf8(line) << QString::fromUtf8(text) << QString::fromUtf8(kind);
        };
        row("plain information", "irc.example.net 1.2.3 :Servidor", "irc.example.net 1.2.3 :Servidor", "info");
        row("tag in capitals reporting a failure", "[ERROR] Connection to leaf failed",
            "Connection to leaf failed", "error");
        // The tag does not settle the kind: this line is tagged as information, yet "loaded" makes
        // it a success. The text before the tag is dropped together with the blanks after it.
        row("tag anywhere, text after it", "*** Notice -- [info]   Rehash loaded", "Rehash loaded", "success");
        row("tag of warning", "[Warn] disco casi lleno", "disco casi lleno", "info");
        // Words of both kinds occur here, and the error wins over "completed".
        row("error and completed is an error", "Rehash completed with 2 errors", "Rehash completed with 2 errors",
            "error");
        row("completed", "STATS u completed", "STATS u completed", "success");
        row("success in any case", "Operation SUCCESSFUL", "Operation SUCCESSFUL", "success");
        row("failed without tag", "Link FAILED", "Link FAILED", "error");
        // A line with nothing after its tag still gives a row, with empty text, so the number of
        // rows stays equal to the number of lines.
        row("tag alone is an empty row", "[info]", "", "info");
        row("tag alone with blanks", "  [DEBUG]   ", "", "info");
        // The leading "20h.30 5 " is cut as a prefix. Two rows further down, "ab.cd 7 " has the
        // same shape without the leading digits and is kept as text.
        row("timestamp and host prefix", "20h.30 5 hola mundo", "hola mundo", "info");
        row("timestamp prefix then tag without text", "12ab.cd 7 [debug]", "", "info");
        row("prefix needs digits first", "ab.cd 7 hola", "ab.cd 7 hola", "info");
        row("unknown tag stays", "[notice] algo", "[notice] algo", "info");
        row("surrounding blanks trimmed", "   hola   ", "hola", "info");
        row("empty line", "", "", "info");
    }
    void rows()
    {
        QFETCH(QString, line);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QCOMPARE(ircop_results::formatMessage(line), text);
        // The kind is read from the raw line, not from the formatted text. "[ERROR] uno" shows
        // why: once the tag is cut, "uno" no longer says that it was an error.
        QCOMPARE(ircop_results::rowKindName(ircop_results::rowKind(line)), kind);

        IRCOpResultsModel model;
        // Attached before the lines are set, so it also watches the reset they cause and reports
        // broken model rules as test failures.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setLines({ line });
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex i = model.index(0);
        QCOMPARE(model.data(i, IRCOpResultsModel::TextRole).toString(), text);
        QCOMPARE(model.data(i, IRCOpResultsModel::KindRole).toString(), kind);
        QCOMPARE(model.roleNames().value(IRCOpResultsModel::TextRole), QByteArray("text"));
        QCOMPARE(model.roleNames().value(IRCOpResultsModel::KindRole), QByteArray("kind"));
    }

    // The window waits from the moment it opens, shows the next answer
    // once and then stops listening: a later answer changes nothing.
    void showsTheNextAnswerOnce()
    {
        ScopeFixture fx;
        IRCOpResultsState state(*fx.scope);
        // A title of blanks is refused and starts no wait.
        QVERIFY(!state.waitFor(QStringLiteral("  ")));
        QVERIFY(!state.waiting());
        QVERIFY(state.waitFor(QStringLiteral("Estadísticas del Servidor")));
        QVERIFY(state.waiting());
        // Having no rows yet is not the same as an empty answer: empty() stays false until an
        // answer without lines has arrived.
        QVERIFY(!state.empty());
        QCOMPARE(state.rows()->rowCount(), 0);

        // The listeners run inside this call, so the checks below need no event loop. The first
        // line loses its tag and is an error, "loaded" makes the second a success, and the third
        // is plain information.
        fx.engine().notifyIRCOpCommandListeners({ QStringLiteral("[ERROR] uno"), QStringLiteral("dos loaded"),
                                                  QStringLiteral("tres") });
        QVERIFY(!state.waiting());
        QCOMPARE(state.title(), QStringLiteral("Estadísticas del Servidor"));
        QCOMPARE(texts(*state.rows()), QStringList({ "error uno", "success dos loaded", "info tres" }));

        fx.engine().notifyIRCOpCommandListeners({ QStringLiteral("otra respuesta") });
        // Still the three rows of the first answer; a state that went on listening would now hold
        // one.
        QCOMPARE(state.rows()->rowCount(), 3);
    }

    void emptyAnswer()
    {
        ScopeFixture fx;
        IRCOpResultsState state(*fx.scope);
        QVERIFY(state.waitFor(QStringLiteral("Hora del Servidor")));
        // An answer without lines counts as an answer: it ends the wait, and only then does the
        // window report itself empty.
        fx.engine().notifyIRCOpCommandListeners({});
        QVERIFY(!state.waiting());
        QVERIFY(state.empty());
    }

    // An answer that never comes: the window can be closed, and its wait
    // goes with it; so does the wait of a window dropped with its layer.
    void closedOrDroppedWindowTakesNothing()
    {
        ScopeFixture fx;
        int delivered = 0;
        // An independent listener that outlives both windows. Its count shows that the engine goes
        // on delivering to others after the windows withdraw theirs.
        fx.engine().addIRCOpCommandListener([&](const QStringList&) { ++delivered; });
        {
            IRCOpResultsState closed(*fx.scope);
            QVERIFY(closed.waitFor(QStringLiteral("Rastreo de Ruta")));
            closed.close();
            QVERIFY(!closed.waiting());
            // Held by pointer so that it can be destroyed in the middle of its wait. A listener
            // left behind would be called for an object that no longer exists.
            auto dropped = std::make_unique<IRCOpResultsState>(*fx.scope);
            QVERIFY(dropped->waitFor(QStringLiteral("Mapa de la Red")));
            dropped.reset();
            fx.engine().notifyIRCOpCommandListeners({ QStringLiteral("tarde") });
            QCOMPARE(closed.rows()->rowCount(), 0);
            // Closing ends the wait without marking the window as answered, so it does not claim
            // an empty result.
            QVERIFY(!closed.empty());
        }
        QCOMPARE(delivered, 1);
        // Both windows are gone by now, one reset and the other out of scope, and the answer still
        // reaches the remaining listener exactly once.
        fx.engine().notifyIRCOpCommandListeners({ QStringLiteral("otra") });
        QCOMPARE(delivered, 2);
    }

    // Opened again for another command before the first answer: one wait,
    // under the new title.
    void reopenedWindowWaitsOnce()
    {
        ScopeFixture fx;
        IRCOpResultsState state(*fx.scope);
        QSignalSpy resets(state.rows(), &QAbstractItemModel::modelReset);
        QVERIFY(state.waitFor(QStringLiteral("Hora del Servidor")));
        QVERIFY(state.waitFor(QStringLiteral("Mensaje del Día")));
        // Resets made while opening are discarded, so the count covers the answer alone. Two waits
        // left standing would then show up as two resets.
        resets.clear();
        fx.engine().notifyIRCOpCommandListeners({ QStringLiteral("- Bienvenido") });
        QCOMPARE(state.title(), QStringLiteral("Mensaje del Día"));
        QCOMPARE(resets.size(), 1);
        QCOMPARE(state.rows()->rowCount(), 1);
    }

    // A 5,000-line STATS answer arrives in one reset, quickly.
    void largeStatsAnswer()
    {
        ScopeFixture fx;
        IRCOpResultsState state(*fx.scope);
        QSignalSpy resets(state.rows(), &QAbstractItemModel::modelReset);
        QSignalSpy inserts(state.rows(), &QAbstractItemModel::rowsInserted);
        QSignalSpy changes(&state, &IRCOpResultsState::changed);
        QVERIFY(state.waitFor(QStringLiteral("Estadísticas del Servidor")));
        QStringList lines;
        for (int i = 0; i < 5000; ++i)
            lines << QStringLiteral(":irc.test 212 ana COMANDO%1 %2 0 0").arg(i).arg(i * 3);
        // Index 17 is the eighteenth line, hence the number in its text. One error among thousands
        // of plain lines shows that the kind is worked out row by row.
        lines[17] = QStringLiteral("[ERROR] line 18 failed");
        // Opening the window may already have reset the model or announced a change; clearing both
        // spies leaves only what the answer causes.
        resets.clear();
        changes.clear();
        QElapsedTimer timer;
        timer.start();
        fx.engine().notifyIRCOpCommandListeners(lines);
        // The limit is two seconds for the whole delivery, and the measured time is printed if it
        // is exceeded.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(resets.size(), 1);
        // No row may be announced by insertion, since that would mean the answer was added in
        // pieces beside the reset.
        QCOMPARE(inserts.size(), 0);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(state.rows()->rowCount(), 5000);
        QCOMPARE(state.rows()->rows().at(17).kind, QStringLiteral("error"));
        QCOMPARE(state.rows()->rows().at(4999).text, QStringLiteral(":irc.test 212 ana COMANDO4999 14997 0 0"));
    }
};

WL_TEST_GUILESS_MAIN(TstIRCOpResults)
#include "tst_ircop_results.moc"
