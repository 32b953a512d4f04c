// The program's own sounds on recording players: one player per sound,
// plays of one sound queued so they never overlap, the mention asset
// probed once, the jingle followed by the ambient loop, and a failing
// player step that leaves the sound usable.

#include "platform/sound_player.h"
#include "services/sound_service_io.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QTest>

#include <deque>
#include <memory>
#include <vector>

namespace {

// What every player did, in order: "<key>:<operation>", the key being the
// asset's file name the player was last given, or "#n" (made n-th) before.
struct Journal {
    QStringList entries;
    int indexOf(const QString& entry, int from = 0) const { return int(entries.indexOf(entry, from)); }
};

// A player that records its calls. With `held` set its answers wait in a
// queue until the test releases them; `failing` names one operation that
// fails once.
class FakeSoundPlayer final : public SoundPlayer {
public:
    FakeSoundPlayer(int number, Journal& journal, std::deque<std::function<void()>>& held, bool& holding)
        : _name(QStringLiteral("#%1").arg(number))
        , _journal(journal)
        , _held(held)
        , _holding(holding)
    {
    }

    QString failing;
    QString source;
    QString mimeType;
    double volume = -1;
    bool looping = false;
    bool playing = false;

    void stop(Done done) override
    {
        answer(QStringLiteral("stop"), std::move(done), [this] { playing = false; });
    }
    void setSource(const QString& asset, const QString& mime, Done done) override
    {
        _name = asset.section(QLatin1Char('/'), -1);
        answer(QStringLiteral("setSource"), std::move(done), [this, asset, mime] {
            source = asset;
            mimeType = mime;
        });
    }
    void setVolume(double v, Done done) override
    {
        answer(QStringLiteral("setVolume"), std::move(done), [this, v] { volume = v; });
    }
    void resume(Done done) override
    {
        answer(QStringLiteral("resume"), std::move(done), [this] { playing = true; });
    }
    void setLooping(bool on, Done done) override
    {
        answer(QStringLiteral("setLooping"), std::move(done), [this, on] { looping = on; });
    }
    bool isPlaying() const override { return playing; }

    // The sound reaches its natural end.
    void reachEnd()
    {
        if (!looping)
            playing = false;
        emit completed();
    }

private:
    void answer(const QString& operation, Done done, std::function<void()> effect)
    {
        const bool fails = operation == failing;
        if (fails)
            failing.clear();
        _journal.entries << _name + QLatin1Char(':') + operation + (fails ? QStringLiteral("!") : QString());
        auto run = [fails, done = std::move(done), effect = std::move(effect), operation] {
            if (fails) {
                if (done)
                    done(AsyncError::state(operation + QStringLiteral(" failed")));
                return;
            }
            effect();
            if (done)
                done(std::nullopt);
        };
        if (_holding)
            _held.push_back(std::move(run));
        else
            run();
    }

    QString _name;
    Journal& _journal;
    std::deque<std::function<void()>>& _held;
    bool& _holding;
};

// The service on fake players and a fake asset reader.
struct Rig {
    Journal journal;
    std::deque<std::function<void()>> held;
    bool holding = false;
    std::vector<FakeSoundPlayer*> players; // owned by the service
    bool cuackPresent = true;
    int assetReads = 0;
    QString failNextPlayerAt; // the operation the next player made fails once
    std::unique_ptr<AssetSoundService> service;

    Rig()
    {
        service = std::make_unique<AssetSoundService>(
            [this] {
                auto player = std::make_unique<FakeSoundPlayer>(int(players.size()) + 1, journal, held, holding);
                player->failing = failNextPlayerAt;
                players.push_back(player.get());
                return player;
            },
            [this](const QString& path) -> std::optional<QByteArray> {
                ++assetReads;
                if (path != QLatin1String("assets/sounds/cuac_razov.mp3") || !cuackPresent)
                    return std::nullopt;
                return QByteArray("ID3");
            });
    }

    // Answers every held call, oldest first, including those they cause.
    void releaseAll()
    {
        while (!held.empty()) {
            auto next = std::move(held.front());
            held.pop_front();
            next();
        }
    }

    FakeSoundPlayer* player(const char* key) const
    {
        return static_cast<FakeSoundPlayer*>(service->_existingPlayer(QString::fromLatin1(key)));
    }
};

const QStringList kOnePlay(const QString& file)
{
    return { file + QStringLiteral(":stop"), file + QStringLiteral(":setSource"),
             file + QStringLiteral(":setVolume"), file + QStringLiteral(":resume") };
}

} // namespace

class TestSoundService : public QObject {
    Q_OBJECT

private slots:
    void twoMentionsNeverOverlap_data()
    {
        QTest::addColumn<bool>("holding");
        QTest::newRow("player answers at once") << false;
        QTest::newRow("player answers later") << true;
    }
    // The second mention waits for the first to have started and then cuts
    // it off with its own stop: the sound starts again from the beginning.
    void twoMentionsNeverOverlap()
    {
        QFETCH(bool, holding);
        Rig rig;
        rig.holding = holding;
        int done = 0;
        rig.service->playMentionCuack([&](std::optional<AsyncError> e) {
            QVERIFY(!e);
            ++done;
        });
        rig.service->playMentionCuack([&](std::optional<AsyncError> e) {
            QVERIFY(!e);
            ++done;
        });
        if (holding) {
            // Only the first stop has been asked for yet.
            QCOMPARE(rig.journal.entries, QStringList { QStringLiteral("#1:stop") });
            QCOMPARE(done, 0);
        }
        rig.releaseAll();

        QCOMPARE(rig.players.size(), std::size_t(1));
        QStringList expected = { QStringLiteral("#1:stop") };
        expected << kOnePlay(QStringLiteral("cuac_razov.mp3")).mid(1) << kOnePlay(QStringLiteral("cuac_razov.mp3"));
        QCOMPARE(rig.journal.entries, expected);
        QCOMPARE(done, 2);
        FakeSoundPlayer* cuack = rig.player("cuack");
        QVERIFY(cuack);
        QCOMPARE(cuack->source, QStringLiteral("sounds/cuac_razov.mp3"));
        QCOMPARE(cuack->mimeType, QStringLiteral("audio/mpeg"));
        QCOMPARE(cuack->volume, 1.0);
        QVERIFY(cuack->playing);
        QCOMPARE(rig.assetReads, 1);
    }

    void mentionAssetProbedOnce_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<int>("resumes");
        QTest::newRow("asset present: every mention plays") << true << 3;
        QTest::newRow("asset missing: silent, no player") << false << 0;
    }
    void mentionAssetProbedOnce()
    {
        QFETCH(bool, present);
        QFETCH(int, resumes);
        Rig rig;
        rig.cuackPresent = present;
        int done = 0;
        for (int i = 0; i < 3; ++i)
            rig.service->playMentionCuack([&](std::optional<AsyncError> e) {
                QVERIFY(!e);
                ++done;
            });
        QCOMPARE(done, 3);
        QCOMPARE(rig.assetReads, 1);
        QCOMPARE(int(rig.journal.entries.count(QStringLiteral("cuac_razov.mp3:resume"))), resumes);
        if (!present)
            QVERIFY(rig.players.empty());
    }

    void stopConnectionMusicFirstCreatesNoPlayer()
    {
        Rig rig;
        rig.service->stopConnectionMusic();
        QVERIFY(rig.players.empty());
        // Another sound's player is left alone too.
        rig.service->playSystemClick();
        rig.service->stopConnectionMusic();
        QCOMPARE(rig.players.size(), std::size_t(1));
        QCOMPARE(rig.journal.entries, QStringList { QStringLiteral("#1:stop") } << kOnePlay(QStringLiteral("system_click.wav")).mid(1));
    }

    // The jingle at half volume; its end starts the quiet loop, once.
    void jingleEndStartsTheLoop()
    {
        Rig rig;
        rig.service->playConnectionMusic();
        FakeSoundPlayer* jingle = rig.player("connection");
        QVERIFY(jingle);
        QCOMPARE(jingle->source, QStringLiteral("sounds/gloamtideObchat.mp3"));
        QCOMPARE(jingle->mimeType, QStringLiteral("audio/mpeg"));
        QCOMPARE(jingle->volume, 0.5);
        QVERIFY(jingle->playing);
        QVERIFY(!rig.player("ambient"));

        rig.journal.entries.clear();
        jingle->reachEnd();
        FakeSoundPlayer* ambient = rig.player("ambient");
        QVERIFY(ambient);
        QCOMPARE(ambient->source, QStringLiteral("sounds/gt_ambient.wav"));
        QCOMPARE(ambient->mimeType, QStringLiteral("audio/wav"));
        QCOMPARE(ambient->volume, 0.25);
        QVERIFY(ambient->playing);
        QVERIFY(ambient->looping);
        // Looping is set once the loop has started.
        QCOMPARE(rig.journal.entries,
                 QStringList { QStringLiteral("#2:stop") } << kOnePlay(QStringLiteral("gt_ambient.wav")).mid(1)
                                                           << QStringLiteral("gt_ambient.wav:setLooping"));

        // Only the first end counts: once stopped, a later end of the
        // jingle's player does not start the loop again.
        rig.service->stopConnectionMusic();
        QVERIFY(!ambient->playing);
        QVERIFY(!jingle->playing);
        jingle->reachEnd();
        QVERIFY(!ambient->playing);
        QCOMPARE(rig.players.size(), std::size_t(2));
    }

    // A second jingle during the loop stops the loop and brings it back
    // after the jingle; with answers held, nothing interleaves.
    void secondJingleDuringTheLoop_data()
    {
        QTest::addColumn<bool>("holding");
        QTest::newRow("player answers at once") << false;
        QTest::newRow("player answers later") << true;
    }
    void secondJingleDuringTheLoop()
    {
        QFETCH(bool, holding);
        Rig rig;
        rig.holding = holding;
        rig.service->playConnectionMusic();
        rig.releaseAll();
        rig.player("connection")->reachEnd();
        rig.releaseAll();
        FakeSoundPlayer* ambient = rig.player("ambient");
        QVERIFY(ambient && ambient->playing && ambient->looping);

        rig.journal.entries.clear();
        rig.service->playConnectionMusic();
        rig.releaseAll();
        QVERIFY(!ambient->playing);
        QCOMPARE(rig.journal.entries.count(QStringLiteral("gt_ambient.wav:stop")), 1);
        QCOMPARE(rig.journal.entries.count(QStringLiteral("gloamtideObchat.mp3:resume")), 1);

        rig.player("connection")->reachEnd();
        rig.releaseAll();
        QVERIFY(ambient->playing);
        QVERIFY(ambient->looping);
        QCOMPARE(rig.players.size(), std::size_t(2));
        const int resumed = rig.journal.indexOf(QStringLiteral("gt_ambient.wav:resume"));
        QVERIFY(resumed > rig.journal.indexOf(QStringLiteral("gloamtideObchat.mp3:resume")));
        QVERIFY(rig.journal.indexOf(QStringLiteral("gt_ambient.wav:setLooping")) > resumed);
    }

    // A player step that fails (a missing source, no audio output) ends
    // that play quietly; the next play of the sound runs in full.
    void failingStepDoesNotBreakTheChain_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char* op : { "stop", "setSource", "setVolume", "resume" })
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void failingStepDoesNotBreakTheChain()
    {
        QFETCH(QString, operation);
        Rig rig;
        rig.holding = true;
        rig.failNextPlayerAt = operation;
        int done = 0;
        const auto count = [&](std::optional<AsyncError> e) {
            QVERIFY(!e);
            ++done;
        };
        rig.service->playMentionCuack(count);
        rig.service->playMentionCuack(count);
        rig.releaseAll();
        QCOMPARE(done, 2);

        // The first play stopped at the failing operation.
        const QStringList& log = rig.journal.entries;
        const int failedAt = int(log.indexOf(QRegularExpression(QStringLiteral(".*:%1!$").arg(operation))));
        QVERIFY2(failedAt >= 0, qPrintable(log.join(QLatin1Char(' '))));
        const QStringList second = log.mid(failedAt + 1);
        QCOMPARE(second.size(), 4);
        QCOMPARE(second.last(), QStringLiteral("cuac_razov.mp3:resume"));
        QVERIFY(rig.player("cuack")->playing);
    }

    // The alert and the click are our own assets through the same players;
    // every sound's asset is in the program's resources.
    void soundsPlayTheirAssets_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("asset");
        QTest::addColumn<QString>("mimeType");
        QTest::newRow("alert") << "alert"
                               << "sounds/system_alert.wav"
                               << "audio/wav";
        QTest::newRow("click") << "click"
                               << "sounds/system_click.wav"
                               << "audio/wav";
        QTest::newRow("cuack") << "cuack"
                               << "sounds/cuac_razov.mp3"
                               << "audio/mpeg";
        QTest::newRow("connection") << "connection"
                                    << "sounds/gloamtideObchat.mp3"
                                    << "audio/mpeg";
        QTest::newRow("ambient") << "ambient"
                                 << "sounds/gt_ambient.wav"
                                 << "audio/wav";
    }
    void soundsPlayTheirAssets()
    {
        QFETCH(QString, key);
        QFETCH(QString, asset);
        QFETCH(QString, mimeType);
        const std::optional<QByteArray> bytes = readApplicationAsset(QStringLiteral("assets/") + asset);
        QVERIFY2(bytes && bytes->size() > 44, qPrintable(asset));

        Rig rig;
        if (key == QLatin1String("alert"))
            rig.service->playSystemAlert();
        else if (key == QLatin1String("click"))
            rig.service->playSystemClick();
        else if (key == QLatin1String("cuack"))
            rig.service->playMentionCuack();
        else if (key == QLatin1String("connection"))
            rig.service->playConnectionMusic();
        else {
            rig.service->playConnectionMusic();
            rig.player("connection")->reachEnd();
        }
        FakeSoundPlayer* player = rig.player(qPrintable(key));
        QVERIFY(player);
        QCOMPARE(player->source, asset);
        QCOMPARE(player->mimeType, mimeType);
        QVERIFY(player->playing);
    }

    void missingAssetReadsAsNone()
    {
        QVERIFY(!readApplicationAsset(QStringLiteral("assets/sounds/no_such_sound.mp3")));
        QVERIFY(!readApplicationAsset(QStringLiteral("assets/sounds")));
    }
};

WL_TEST_GUILESS_MAIN(TestSoundService)
#include "tst_sound_service.moc"
