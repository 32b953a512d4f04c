/*
 * Plays a fixed set of sounds on one kept player per key, and one-shot sounds on players of their
 * own. _replay queues each play behind the previous one of its key through _playChains, then has
 * runInTurn stop the player, set source and volume, and start it. playConnectionMusic also waits
 * for the jingle's completed signal, which starts the ambient loop. Callbacks that may outlast the
 * service or a player hold QPointers and check them first.
 */
#include "services/sound_service_io.h"

#include "utils/log_categories.h"

#include <QPointer>
#include <QTimer>

#include <vector>

namespace {

// Callers may leave `done` empty, so it is tested before the call; it is told of success whatever
// happened before.
void finish(const Done& done)
{
    if (done)
        done(std::nullopt);
}

using Step = std::function<void(Done)>;

// Runs `steps` one after another, each once the one before has reported
// success; `finished` gets the first error, or none after the last step.
// A step that reports twice is heard once.
void runInTurn(std::shared_ptr<std::vector<Step>> steps, std::size_t index, Done finished)
{
    if (index == steps->size()) {
        finished(std::nullopt);
        return;
    }
    // The flag is shared because the callback may be copied, and every copy must see the same
    // value. Without it a second report would run the remaining steps again.
    auto reported = std::make_shared<bool>(false);
    (*steps)[index]([steps, index, finished, reported](std::optional<AsyncError> error) {
        if (*reported)
            return;
        *reported = true;
        if (error) {
            finished(std::move(error));
            return;
        }
        // The callback holds `steps`, which keeps the list alive while an asynchronous step is
        // pending.
        runInTurn(steps, index + 1, finished);
    });
}

// A step on `player`: `call` runs on it when it is still there; a player
// gone by then fails the step.
Step onPlayer(const QPointer<SoundPlayer>& player, std::function<void(SoundPlayer&, Done)> call)
{
    return [player, call = std::move(call)](Done next) {
        // Checked when the step runs, not when it is built. Reporting an error rather than just
        // returning lets runInTurn reach `finished`, which _replay needs to release the key's
        // queue.
        if (!player) {
            next(AsyncError::state(QStringLiteral("the player is gone")));
            return;
        }
        call(*player, std::move(next));
    };
}

} // namespace

AssetSoundService::AssetSoundService(SoundPlayerFactory players, AssetReader readAsset, QObject* parent)
    : SoundService(parent)
    , _makePlayer(std::move(players))
    , _readAsset(std::move(readAsset))
{
}

AssetSoundService::~AssetSoundService() = default;

void AssetSoundService::playConnectionMusic()
{
    _replay(kConnection);
    // Only an existing ambient player is stopped; none is made just for that.
    if (SoundPlayer* ambient = _existingPlayer(QString::fromLatin1(kAmbient.key)))
        ambient->stop({});
    // The loop follows the jingle's first natural end. One wait is enough:
    // a jingle started again before its end still ends once.
    if (_jingleEnd)
        return;
    // Makes the player if the queued play has not done so yet, so the signal is connected on the
    // same object that will play the jingle.
    SoundPlayer* jingle = _player(QString::fromLatin1(kConnection.key));
    _jingleEnd = connect(jingle, &SoundPlayer::completed, this, [this] {
        // The wait is dropped before the loop starts, so later completions do not start it again,
        // and the cleared connection lets the next playConnectionMusic set up a new wait.
        disconnect(_jingleEnd);
        _jingleEnd = {};
        _playAmbientLoop();
    });
}

void AssetSoundService::stopConnectionMusic()
{
    for (const char* key : { kConnection.key, kAmbient.key }) {
        if (SoundPlayer* player = _existingPlayer(QString::fromLatin1(key)))
            player->stop({});
    }
}

void AssetSoundService::playMentionCuack() { playMentionCuack({}); }

void AssetSoundService::playMentionCuack(Done done)
{
    if (!_cuackAvailable()) {
        finish(done);
        return;
    }
    _replay(kCuack, std::move(done));
}

void AssetSoundService::playSystemAlert() { _replay(kAlert); }

void AssetSoundService::playSystemClick() { _replay(kClick); }

void AssetSoundService::playOnce(const QString& asset, double volume)
{
    _oneShots.push_back(_makePlayer());
    QPointer<SoundPlayer> player(_oneShots.back().get());
    QPointer<AssetSoundService> self(this);
    // Reached from the sound's end, the time limit or a failed step, in whichever order they come.
    // Later calls find the player gone or no longer listed and do nothing.
    const auto dispose = [self, player] {
        if (self && player)
            self->_disposeOneShot(player);
    };
    // Connected before the steps run, so an end reported during them is not missed.
    connect(player, &SoundPlayer::completed, this, dispose);
    // With the player as context, the timer does nothing once the player is deleted.
    QTimer::singleShot(kOneShotLimitMs, player, dispose);
    auto steps = std::make_shared<std::vector<Step>>(std::vector<Step> {
        onPlayer(player, [asset](SoundPlayer& p, Done next) { p.setSource(asset, QString(), std::move(next)); }),
        onPlayer(player, [volume](SoundPlayer& p, Done next) { p.setVolume(volume, std::move(next)); }),
        onPlayer(player, [](SoundPlayer& p, Done next) { p.resume(std::move(next)); }),
    });
    runInTurn(steps, 0, [asset, dispose](std::optional<AsyncError> error) {
        // Success here means the sound was started, not that it ended, so the player must stay.
        if (!error)
            return;
        WL_DEBUG(lcServices()) << "[SoundService] " << asset << ": " << error->message;
        dispose();
    });
}

void AssetSoundService::_disposeOneShot(SoundPlayer* player)
{
    for (auto it = _oneShots.begin(); it != _oneShots.end(); ++it) {
        if (it->get() != player)
            continue;
        // It may be reporting its end right now: it goes once that is over.
        it->release()->deleteLater();
        // The entry is already empty after release(), so erasing it deletes nothing. The loop must
        // end here because the iterator is now invalid.
        _oneShots.erase(it);
        return;
    }
}

SoundPlayer* AssetSoundService::_player(const QString& key)
{
    auto& slot = _players[key];
    if (!slot)
        slot = _makePlayer();
    return slot.get();
}

SoundPlayer* AssetSoundService::_existingPlayer(const QString& key) const
{
    // Uses find() because operator[] would insert an empty slot.
    const auto it = _players.find(key);
    return it == _players.end() ? nullptr : it->second.get();
}

void AssetSoundService::_replay(const Sound& sound, Done done)
{
    _replay(QString::fromLatin1(sound.key), QString::fromLatin1(sound.asset), QString::fromLatin1(sound.mimeType),
            sound.volume, std::move(done));
}

void AssetSoundService::_replay(const QString& key, const QString& asset, const QString& mimeType, double volume,
                                Done done)
{
    // The first play of a key has nothing to wait for, so its predecessor is completed by hand.
    // With three plays queued, the second waits for the first one's step and the third for the
    // second's.
    Completer previous;
    if (const auto it = _playChains.find(key); it != _playChains.end())
        previous = it->second;
    else
        previous.complete();
    Completer step;
    // Stored before waiting, so a play requested from within the callback queues behind this one.
    // The chain relies on copies of a Completer sharing one completion.
    _playChains[key] = step;

    QPointer<AssetSoundService> self(this);
    previous.wait(
        [self, key, asset, mimeType, volume, step, done](std::optional<AsyncError>) mutable {
            if (!self)
                return;
            QPointer<SoundPlayer> player(self->_player(key));
            // Each step on the player, the one before having succeeded.
            auto steps = std::make_shared<std::vector<Step>>(std::vector<Step> {
                onPlayer(player, [](SoundPlayer& p, Done next) { p.stop(std::move(next)); }),
                onPlayer(player, [asset, mimeType](SoundPlayer& p, Done next) { p.setSource(asset, mimeType, std::move(next)); }),
                onPlayer(player, [volume](SoundPlayer& p, Done next) { p.setVolume(volume, std::move(next)); }),
                onPlayer(player, [](SoundPlayer& p, Done next) { p.resume(std::move(next)); }),
            });
            // Whatever happened, the next play of the key may go ahead.
            runInTurn(steps, 0, [key, step, done](std::optional<AsyncError> error) mutable {
                if (error)
                    WL_DEBUG(lcServices()) << "[SoundService] " << key << ": " << error->message;
                // Completed after a failure too, otherwise later plays of this key would wait
                // forever. The error goes no further than the log.
                step.complete();
                finish(done);
            });
        },
        this);
}

bool AssetSoundService::_cuackAvailable()
{
    // The optional separates "not read yet" from "absent", so a missing asset is remembered as
    // well. Without a reader the asset counts as absent.
    if (!_cuackProbe)
        _cuackProbe = _readAsset && _readAsset(QString::fromLatin1(kCuackProbeAsset)).has_value();
    return *_cuackProbe;
}

void AssetSoundService::_playAmbientLoop(Done done)
{
    const QString key = QString::fromLatin1(kAmbient.key);
    // A loop already playing is left alone, since _replay would cut it off and start it again.
    if (SoundPlayer* ambient = _existingPlayer(key); ambient && ambient->isPlaying()) {
        finish(done);
        return;
    }
    QPointer<AssetSoundService> self(this);
    _replay(kAmbient, [self, key, done](std::optional<AsyncError>) {
        SoundPlayer* ambient = self ? self->_existingPlayer(key) : nullptr;
        if (!ambient) {
            finish(done);
            return;
        }
        // Looping is requested once the play step has run, even if that step failed, because
        // _replay does not pass its errors on.
        ambient->setLooping(true, [key, done](std::optional<AsyncError> error) {
            if (error)
                WL_DEBUG(lcServices()) << "[SoundService] " << key << ": " << error->message;
            finish(done);
        });
    });
}
