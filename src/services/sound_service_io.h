#pragma once

#include "app_export.h"
#include "platform/sound_player.h"
#include "services/sound_service.h"
#include "utils/async.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// The program's own short sounds from its assets: the mention "cuack", the
// connection jingle followed by a quiet ambient loop, and the alert and
// click. One player per sound, made on first use and kept for the run.
//
// Plays of one sound are queued one behind the other (stop, source,
// volume, start, each waited for), so two plays never overlap: the newer
// one cuts the older off and starts the sound again. Different sounds play
// at the same time. A failing player step is only logged; the sound stays
// usable.
//
// The ambient loop runs from the end of the jingle until
// stopConnectionMusic (the radio starting a station); nothing else stops it.
class APP_EXPORT AssetSoundService final : public SoundService {
    Q_OBJECT
public:
    struct Sound {
        const char* key;
        const char* asset; // below "assets/"
        const char* mimeType;
        double volume;
    };
    static constexpr Sound kCuack { "cuack", "sounds/cuac_razov.mp3", "audio/mpeg", 1.0 };
    static constexpr Sound kConnection { "connection", "sounds/gloamtideObchat.mp3", "audio/mpeg", 0.5 };
    static constexpr Sound kAmbient { "ambient", "sounds/gt_ambient.wav", "audio/wav", 0.25 };
    static constexpr Sound kAlert { "alert", "sounds/system_alert.wav", "audio/wav", 1.0 };
    static constexpr Sound kClick { "click", "sounds/system_click.wav", "audio/wav", 1.0 };
    // The mention sound's full asset name, read once to see that it exists.
    static constexpr const char* kCuackProbeAsset = "assets/sounds/cuac_razov.mp3";

    AssetSoundService(SoundPlayerFactory players, AssetReader readAsset, QObject* parent = nullptr);
    ~AssetSoundService() override;

    void playConnectionMusic() override;
    void stopConnectionMusic() override;
    void playMentionCuack() override;
    void playSystemAlert() override;
    void playSystemClick() override;
    void playOnce(const QString& asset, double volume) override;

    // The players of one-shot sounds not yet disposed.
    int oneShotPlayers() const { return int(_oneShots.size()); }
    // A one-shot player still waiting for its end after this long is
    // disposed anyway (an audio device that vanished never reports one).
    static constexpr int kOneShotLimitMs = 20'000;

    // The mention sound when its asset exists; `done` once its play step
    // has run (at once without the asset). Never fails.
    void playMentionCuack(Done done);

    // The key's player, made on first use.
    SoundPlayer* _player(const QString& key);
    // The key's player if it was made, else nullptr.
    SoundPlayer* _existingPlayer(const QString& key) const;
    // Queues one play step on the key; `done` (never with an error) once
    // the step has run, whether or not the player managed it.
    void _replay(const QString& key, const QString& asset, const QString& mimeType, double volume = 1.0,
                 Done done = {});
    // Whether the mention asset exists: read once per run.
    bool _cuackAvailable();
    // Starts the ambient loop unless it is playing.
    void _playAmbientLoop(Done done = {});

private:
    void _replay(const Sound& sound, Done done = {});
    void _disposeOneShot(SoundPlayer* player);

    SoundPlayerFactory _makePlayer;
    AssetReader _readAsset;
    std::map<QString, std::unique_ptr<SoundPlayer>> _players;
    // Per key, the completion of the last play step queued on it.
    std::map<QString, Completer> _playChains;
    std::vector<std::unique_ptr<SoundPlayer>> _oneShots;
    std::optional<bool> _cuackProbe;
    // The wait for the jingle's end that starts the ambient loop.
    QMetaObject::Connection _jingleEnd;
};
