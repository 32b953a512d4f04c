#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/moderation/ban_list/ban_list_model.h"
#include "utils/plural.h"

#include <QObject>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

class ChannelBan;
class IRCService;

// The ban list of one channel ("Lista de baneados") and its add-ban dialog:
// asks the server for the list when it opens and whenever the user reloads
// it, lifts single bans and bans a nick or a mask. The list itself is the
// engine's (the rows follow it); what was sent is only confirmed when a
// line went out. While it is open, a ban the server sets or lifts on the
// channel (from here or by anyone) has the list asked for again, so the
// rows follow the server's answers: never two requests at once, one more
// after the answer running when changes came meanwhile.
class APP_EXPORT BanListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The channel exactly as the opener passed it.
    Q_PROPERTY(QString channel READ channel WRITE setChannel NOTIFY channelChanged)
    Q_PROPERTY(BanListModel* bans READ bans CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // "1 ban", "<n> bans".
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)

public:
    static inline const QString kUnbannedText = QStringLiteral("Ban eliminado: ");
    static inline const QString kBanSentText = QStringLiteral("Ban enviado para: ");
    static constexpr int kSnackMs = 2000;

    explicit BanListState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);

    QString channel() const { return _channel; }
    void setChannel(const QString& channel);
    BanListModel* bans() { return &_bans; }
    int count() const { return _bans.rowCount(); }
    QString countText() const { return plural::count(count(), u"ban", u"bans"); }

    // The second line of a row: "por <nick>" when the setter is known, the
    // time it was set as "d/M/yyyy HH:mm" in `zone` when known, the two
    // joined by " · "; empty with neither.
    static QString _banSubtitle(const ChannelBan& ban, const QTimeZone& zone);

    // --- input -------------------------------------------------------------
    // The dialog opened: the server is asked for the list, once.
    Q_INVOKABLE void open();
    // "Recargar lista de bans": the engine empties the list and asks again.
    Q_INVOKABLE void reload();
    // The dialog closed: the server's changes no longer ask for the list.
    Q_INVOKABLE void close();
    // The remove button of a row. The row stays until the next reload.
    Q_INVOKABLE void unban(const QString& mask);
    // "Añadir ban".
    Q_INVOKABLE void showAddBanDialog();
    // "Banear" or Enter in the add-ban field. Returns whether the add-ban
    // dialog closes: only when the ban went out. Blanks alone do nothing.
    Q_INVOKABLE bool submitBan(const QString& text);

signals:
    void channelChanged();
    void countChanged();
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);
    void addBanDialogRequested();
    void addBanDialogCloseRequested();

private:
    void _request();
    void _onBanListEvent(const QString& key, bool ended);
    void _snack(const QString& text, const QString& icon = QString());

    IRCService& _engine;
    QString _channel;
    BanListModel _bans;
    bool _open = false;
    // A request went out and its end (368) has not come.
    bool _answering = false;
    // The server changed the bans while an answer was coming.
    bool _askAgain = false;
};
