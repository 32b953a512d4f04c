#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "utils/channel_names.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class IRCChannel;

// "Configuración del Canal" of one channel and its mode dialog: whether the
// sheet opens, which tiles it shows, what each tile asks of the screen and
// the MODE line the dialog sends. The own rights are read once when the
// sheet opens; a prefix that changes while it is open shows at the next
// opening. ChannelSettingsMenu.qml draws it.
class APP_EXPORT ChannelSettingsMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The channel as the caller named it.
    Q_PROPERTY(QString channel READ channel NOTIFY opened)
    // "Modos del Canal" and its section.
    Q_PROPERTY(bool canManageModes READ canManageModes NOTIFY opened)
    // "Cambiar Topic".
    Q_PROPERTY(bool canChangeTopic READ canChangeTopic NOTIFY opened)
    // The channel the mode dialog acts on.
    Q_PROPERTY(QString modeChannel READ modeChannel NOTIFY modeDialogChanged)
    // Why the mode dialog's last "Aplicar" sent nothing ("" when it did, or
    // before).
    Q_PROPERTY(QString modeError READ modeError NOTIFY modeDialogChanged)

public:
    enum Tile {
        ChangeTopic,
        ChannelModes,
        ClearHistory,
        SendGift,
    };
    Q_ENUM(Tile)

    // How long "Aplicando modos: ..." stays.
    static constexpr int kSnackMs = 2000;

    explicit ChannelSettingsMenuState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    // Reads what the sheet shows for `channel`. False, and nothing said,
    // when the conversation map has no entry for it (in any letter case) or
    // the own nick is not known.
    Q_INVOKABLE bool open(const QString& channel);
    // A tile: the sheet closes first, then what the tile opens is asked
    // for. A tile the own rights do not show does nothing.
    Q_INVOKABLE void choose(int tile);

    // "Aplicar" of the mode dialog with the field's text: true when the
    // dialog closes. Blanks only do nothing; otherwise the text, trimmed at
    // its ends only, goes out as MODE <channel> <text>. When no line was
    // written the dialog stays open with the text and says why.
    Q_INVOKABLE bool applyModes(const QString& text);

    QString channel() const { return _channel; }
    bool canManageModes() const { return _canManageModes; }
    bool canChangeTopic() const { return _canChangeTopic; }
    QString modeChannel() const { return _modeChannel; }
    QString modeError() const { return _modeError; }

    struct Rights {
        bool canManageModes = false;
        bool canChangeTopic = false;
    };
    // The own rights in a channel: modes for a half-operator or above (an
    // owner "~" and an admin "&" too) or an IRC operator; the topic for a
    // voice as well.
    static Rights rightsFor(const QString& channel, const IRCChannel* record, const std::optional<QString>& ownNick,
                            bool isIrcOperator, QStringView chanTypes = irc::kDefaultChanTypes);

signals:
    void opened();
    void modeDialogChanged();
    // The sheet goes.
    void closeRequested();
    // What a tile opens once the sheet has gone.
    void topicDialogRequested(const QString& channel);
    void modeDialogRequested(const QString& channel);
    void clearChannelHistoryRequested(const QString& channel);
    // The gift picker under the composer; "" for no recipient.
    void giftPickerRequested(const QString& nick);
    // The mode dialog goes (a line was written).
    void modeDialogCloseRequested();
    // A snack bar: text, how long, Material icon ("" for none), colour
    // ("" for the usual one).
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    ProviderScope& _scope;
    QString _channel;
    bool _canManageModes = false;
    bool _canChangeTopic = false;
    QString _modeChannel;
    QString _modeError;
};
