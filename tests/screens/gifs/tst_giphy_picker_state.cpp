// The GIF picker's decisions without a window, on a manual clock and with a
// search the test answers by hand: one search once typing rests 400 ms,
// blanks alone asking nothing, only the newest search's answer shown,
// clearing cancelling what is waiting or under way, a tap giving the
// full-size address, and nothing asked without a key.

#include "../../providers/scope_fixture.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "screens/gifs/giphy_picker_state.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

GiphyResult gif(const QString& name)
{
    return { QStringLiteral("https://media.example.test/%1/200.gif").arg(name),
             QStringLiteral("https://media.example.test/%1/giphy.gif").arg(name) };
}

// The picker as the panel makes it, with every search held until the test
// answers it.
struct Picker {
    struct Asked {
        QString query;
        GiphyService::Done done;
    };

    ScopeFixture fx;
    QList<Asked> asked;
    std::unique_ptr<GiphyPickerState> state;

    explicit Picker(const QString& key = QStringLiteral("Ab12Cd34Ef56Gh78Ij90Kl12Mn34Op56"))
    {
        DeploymentSettings settings;
        settings.set(QStringLiteral("gif/api_key"), key);
        DeploymentSettings::setInstance(settings);
        state = std::make_unique<GiphyPickerState>(*fx.scope, [this](const QString& query, QObject*, GiphyService::Done done) {
            asked.append({ query, std::move(done) });
        });
    }
    ~Picker() { DeploymentSettings::setInstance(DeploymentSettings()); }

    // Types `text` one letter at a time, `gapMs` apart, as the field
    // reports it.
    void type(const QString& text, qint64 gapMs = 120)
    {
        for (qsizetype i = 1; i <= text.size(); ++i) {
            if (i > 1)
                fx.clock.advance(gapMs);
            state->searchFor(text.left(i));
        }
    }
    void rest() { fx.clock.advance(GiphyPickerState::kDebounceMs); }
    GiphyPickerState::View view() const { return state->view(); }
    QList<GiphyResult> shown() const { return state->results()->results(); }
};

} // namespace

class TstGiphyPickerState : public QObject {
    Q_OBJECT

private slots:
    void opensIdle()
    {
        Picker p;
        QCOMPARE(p.view(), GiphyPickerState::Idle);
        QVERIFY(p.state->isIdle());
        QVERIFY(!p.state->isLoading());
        QCOMPARE(p.state->results()->count(), 0);
    }

    void oneSearchOnceTypingRests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::newRow("a word letter by letter") << QStringLiteral("gat") << QStringLiteral("gat");
        QTest::newRow("a trailing blank is sent") << QStringLiteral("gatos ") << QStringLiteral("gatos ");
        QTest::newRow("leading blanks are sent") << QStringLiteral("  sí") << QStringLiteral("  sí");
    }
    void oneSearchOnceTypingRests()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        Picker p;
        p.type(text, 399);
        p.fx.clock.advance(GiphyPickerState::kDebounceMs - 1);
        QCOMPARE(p.asked.size(), 0);
        QVERIFY(p.state->debouncePending());
        p.fx.clock.advance(1);
        QCOMPARE(p.asked.size(), 1);
        QCOMPARE(p.asked.constFirst().query, query);
        QCOMPARE(p.view(), GiphyPickerState::Loading);
        QVERIFY(!p.state->isIdle());

        p.asked.constFirst().done({ gif(QStringLiteral("a")), gif(QStringLiteral("b")) });
        QCOMPARE(p.view(), GiphyPickerState::Results);
        QCOMPARE(p.shown(), QList<GiphyResult>({ gif(QStringLiteral("a")), gif(QStringLiteral("b")) }));
        p.fx.clock.advance(5'000);
        QCOMPARE(p.asked.size(), 1);
    }

    void blanksAloneAskNothing()
    {
        Picker p;
        p.type(QStringLiteral("   "));
        p.fx.clock.advance(2'000);
        QCOMPARE(p.asked.size(), 0);
        QCOMPARE(p.view(), GiphyPickerState::Idle);
    }

    void anEmptyAnswerShowsNoResults()
    {
        Picker p;
        p.type(QStringLiteral("zzqx"));
        p.rest();
        QCOMPARE(p.asked.size(), 1);
        p.asked.constFirst().done({});
        QCOMPARE(p.view(), GiphyPickerState::NoResults);
        QVERIFY(!p.state->isLoading());
    }

    // Two searches under way: whichever order they answer in, the panel
    // shows the newer one's hits.
    void onlyTheNewestSearchIsShown_data()
    {
        QTest::addColumn<bool>("olderAnswersLast");
        QTest::newRow("older answers last") << true;
        QTest::newRow("older answers first") << false;
    }
    void onlyTheNewestSearchIsShown()
    {
        QFETCH(bool, olderAnswersLast);
        Picker p;
        p.type(QStringLiteral("gato"));
        p.rest();
        p.state->searchFor(QStringLiteral("gato negro"));
        p.rest();
        QCOMPARE(p.asked.size(), 2);
        QCOMPARE(p.asked.at(1).query, QStringLiteral("gato negro"));
        const QList<GiphyResult> older { gif(QStringLiteral("gato")) };
        const QList<GiphyResult> newer { gif(QStringLiteral("negro")), gif(QStringLiteral("noche")) };
        if (olderAnswersLast) {
            p.asked.at(1).done(newer);
            p.asked.at(0).done(older);
        } else {
            p.asked.at(0).done(older);
            QCOMPARE(p.view(), GiphyPickerState::Loading);
            p.asked.at(1).done(newer);
        }
        QCOMPARE(p.view(), GiphyPickerState::Results);
        QCOMPARE(p.shown(), newer);
    }

    // Cleared by typing it empty (the clear button empties the field the
    // same way): a search waiting to start never starts, and one under way
    // is dropped when it answers.
    void clearingCancelsTheSearch_data()
    {
        QTest::addColumn<bool>("underWay");
        QTest::addColumn<QString>("cleared");
        QTest::newRow("waiting, emptied") << false << QString();
        QTest::newRow("waiting, blanks") << false << QStringLiteral("  ");
        QTest::newRow("under way, emptied") << true << QString();
        QTest::newRow("under way, blanks") << true << QStringLiteral(" ");
    }
    void clearingCancelsTheSearch()
    {
        QFETCH(bool, underWay);
        QFETCH(QString, cleared);
        Picker p;
        p.type(QStringLiteral("perro"));
        if (underWay) {
            p.rest();
            QCOMPARE(p.view(), GiphyPickerState::Loading);
        }
        p.state->searchFor(cleared);
        QVERIFY(!p.state->debouncePending());
        QCOMPARE(p.view(), GiphyPickerState::Idle);
        p.fx.clock.advance(2'000);
        QCOMPARE(p.asked.size(), underWay ? 1 : 0);
        if (underWay)
            p.asked.constFirst().done({ gif(QStringLiteral("perro")) });
        QCOMPARE(p.view(), GiphyPickerState::Idle);
        QCOMPARE(p.state->results()->count(), 0);

        // The next search is shown as usual.
        p.type(QStringLiteral("pez"));
        p.rest();
        QCOMPARE(p.asked.constLast().query, QStringLiteral("pez"));
        p.asked.constLast().done({ gif(QStringLiteral("pez")) });
        QCOMPARE(p.shown(), QList<GiphyResult>({ gif(QStringLiteral("pez")) }));
    }

    void aTapGivesTheFullSizeAddress()
    {
        Picker p;
        p.type(QStringLiteral("hola"));
        p.rest();
        p.asked.constFirst().done({ gif(QStringLiteral("a")), gif(QStringLiteral("b")) });
        GiphyResultsModel* model = p.state->results();
        QCOMPARE(model->data(model->index(1), GiphyResultsModel::UrlRole).toString(), gif(QStringLiteral("b")).url);
        QCOMPARE(model->data(model->index(1), GiphyResultsModel::OriginalUrlRole).toString(),
                 gif(QStringLiteral("b")).originalUrl);
        QCOMPARE(model->roleNames().value(GiphyResultsModel::OriginalUrlRole), QByteArray("originalUrl"));

        QSignalSpy selected(p.state.get(), &GiphyPickerState::selected);
        p.state->pickHit(1);
        p.state->pickHit(2);
        p.state->pickHit(-1);
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.constFirst().constFirst().toString(), QStringLiteral("https://media.example.test/b/giphy.gif"));
    }

    // The panel closed while a search was under way: its answer finds no
    // state and changes nothing.
    void anAnswerAfterClosingIsDropped()
    {
        Picker p;
        p.type(QStringLiteral("adiós"));
        p.rest();
        QCOMPARE(p.asked.size(), 1);
        p.state.reset();
        p.asked.constFirst().done({ gif(QStringLiteral("a")) });
        p.fx.clock.advance(1'000);
    }

    void withoutAKeyNothingIsAsked()
    {
        Picker p { QString() };
        QCOMPARE(p.view(), GiphyPickerState::Unavailable);
        p.type(QStringLiteral("gatos"));
        p.fx.clock.advance(2'000);
        QCOMPARE(p.asked.size(), 0);
        QCOMPARE(p.view(), GiphyPickerState::Unavailable);
    }
};

WL_TEST_GUILESS_MAIN(TstGiphyPickerState)
#include "tst_giphy_picker_state.moc"
