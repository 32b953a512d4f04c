#pragma once

// "Administración Staff": a WHOIS look-up of one user, the operator bans
// and KILL, and four server queries, for nicks on the staff list only. The
// server still authorises every command; this page only offers them. Every
// KILL and ban that was written to the server is kept, newest first, in a
// log that lives as long as the page.

#include "app_export.h"
#include "models/whois_info.h"
#include "providers/provider_scope.h"
#include "utils/listener_list.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class IRCService;

namespace detail {

// One executed KILL or ban.
struct ModAction {
    QString action; // "KILL", "GLINE", "KLINE", "ZLINE" or "SHUN"
    QString target; // the nick or mask as sent
    QString reason; // as sent, possibly empty
    QDateTime time; // local time it was logged
};

} // namespace detail

// The looked-up user as the user card shows it: every text ready to draw.
struct APP_EXPORT StaffUserCard {
    Q_GADGET
    QML_VALUE_TYPE(staffUserCard)
    Q_PROPERTY(QString nick MEMBER nick)
    // username "@" host, an absent part as "?".
    Q_PROPERTY(QString userHost MEMBER userHost)
    Q_PROPERTY(QString realName MEMBER realName)
    Q_PROPERTY(QString server MEMBER server)
    // "" when the server gave no description.
    Q_PROPERTY(QString serverInfo MEMBER serverInfo)
    // Joined with ", ", or "Ninguno".
    Q_PROPERTY(QString channels MEMBER channels)
    // "" when unknown.
    Q_PROPERTY(QString connectedSince MEMBER connectedSince)
    // "" when unknown or when the idle time is not to be shown.
    Q_PROPERTY(QString idle MEMBER idle)
    Q_PROPERTY(bool isStaff MEMBER isStaff)
    Q_PROPERTY(bool isAway MEMBER isAway)
    // "Ausente: " and the message, or "Sin mensaje".
    Q_PROPERTY(QString awayText MEMBER awayText)

public:
    QString nick;
    QString userHost;
    QString realName;
    QString server;
    QString serverInfo;
    QString channels;
    QString connectedSince;
    QString idle;
    bool isStaff = false;
    bool isAway = false;
    QString awayText;

    bool operator==(const StaffUserCard&) const = default;
};

// The action log, newest first.
class APP_EXPORT StaffActionLogModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by StaffAdminState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        ActionRole = Qt::UserRole + 1,
        TargetRole,
        ReasonRole,
        // The time by formatDate.
        TimeRole,
        // The action's Material icon and colour.
        ActionIconRole,
        ActionColorRole,
    };
    Q_ENUM(Role)

    explicit StaffActionLogModel(QObject* parent = nullptr);

    void prepend(const detail::ModAction& entry);
    const QList<detail::ModAction>& entries() const { return _entries; }

    int count() const override { return int(_entries.size()); }

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    QList<detail::ModAction> _entries;
};

class APP_EXPORT StaffAdminState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The own nick is on the staff list (watched: a nick change turns the
    // page into the restricted page).
    Q_PROPERTY(bool authorized READ authorized NOTIFY authorizedChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchChanged)
    // Shown in red under the search row; "" for none.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY searchChanged)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY searchChanged)
    Q_PROPERTY(StaffUserCard user READ user NOTIFY searchChanged)
    Q_PROPERTY(StaffActionLogModel* log READ log CONSTANT)
    // The message an open ban or KILL dialog shows in red; "" for none.
    Q_PROPERTY(QString dialogMessage READ dialogMessage NOTIFY dialogMessageChanged)

public:
    static constexpr int kSearchTimeoutMs = 5000;
    static constexpr int kQuickActionSnackMs = 4000;

    static inline const QString kRestrictedTitle = QStringLiteral("Acceso restringido");
    static inline const QString kNotFoundPrefix = QStringLiteral("No se encontró información para ");
    static inline const QString kTimeoutPrefix = QStringLiteral("Tiempo de espera agotado para ");
    static inline const QString kNotSentText = QStringLiteral("No conectado: no se envió nada.");
    // Connected, but the line could not be written.
    static inline const QString kWriteFailedText = QStringLiteral("No se pudo enviar el comando al servidor.");
    static inline const QString kMaskBlankText = QStringLiteral("La máscara no puede contener espacios.");
    static inline const QString kMaskColonText = QStringLiteral("La máscara no puede empezar por «:».");
    static inline const QString kMaskInvalidText = QStringLiteral("La máscara contiene caracteres no válidos.");
    static inline const QString kDurationBlankText = QStringLiteral("La duración no puede contener espacios.");
    static inline const QString kDurationColonText = QStringLiteral("La duración no puede empezar por «:».");
    static inline const QString kDurationInvalidText = QStringLiteral("La duración contiene caracteres no válidos.");
    static inline const QString kNickBlankText = QStringLiteral("El nick no puede contener espacios.");
    static inline const QString kNickColonText = QStringLiteral("El nick no puede empezar por «:».");
    static inline const QString kNickCommaText = QStringLiteral("El nick no puede contener comas: es un solo usuario.");
    static inline const QString kNickInvalidText = QStringLiteral("El nick contiene caracteres no válidos.");
    static inline const QString kKillReasonText = QStringLiteral("La razón es obligatoria.");
    static inline const QString kReasonInvalidText = QStringLiteral("La razón contiene caracteres no válidos.");

    // Over `scope`: the application's scope when QML makes it.
    explicit StaffAdminState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~StaffAdminState() override;

    bool authorized() const { return _authorized; }
    bool searching() const { return _activeSearch != 0; }
    QString errorMessage() const { return _errorMessage; }
    bool hasResult() const { return _whoisResult.has_value(); }
    StaffUserCard user() const;
    StaffActionLogModel* log() { return &_actionLog; }
    QString dialogMessage() const { return _dialogMessage; }
    const std::optional<WhoisInfo>& whoisResult() const { return _whoisResult; }

    // "05/03/2025 09:07".
    static QString _formatDate(const QDateTime& time);
    // "59s", "1m 0s", "25h 1m".
    static QString _formatDuration(qint64 seconds);
    // The look of an action: its Material icon and its colour.
    Q_INVOKABLE static QString actionIcon(const QString& action);
    Q_INVOKABLE static QColor actionColor(const QString& action);

    // Once the page's first frame is drawn: whether the own nick may use
    // the page. When not, closeRequested follows (the page shows the
    // restricted page until then).
    Q_INVOKABLE bool checkAccess();

    // The search button and Enter in the search field.
    Q_INVOKABLE void searchUser(const QString& text);

    // The ban dialog of `type` ("GLINE", "KLINE", "ZLINE", "SHUN"): its title,
    // its mask field's label and hint, and the mask it opens with (the
    // looked-up user's user@host, an absent part as "*", else the search
    // field's text trimmed).
    static QString banTitle(const QString& type);
    static QString maskLabel(const QString& type);
    static QString maskHint(const QString& type);
    QString banMaskFor(const QString& searchText) const;
    // The KILL dialog's nick: the looked-up user's, else the search text.
    QString killNickFor(const QString& searchText) const;

    // Opens the ban dialog of `type` (banDialogRequested), the KILL dialog
    // (killDialogRequested) and, once something was logged, the log.
    Q_INVOKABLE void showBanDialog(const QString& type, const QString& searchText);
    Q_INVOKABLE void showKillDialog(const QString& searchText);
    Q_INVOKABLE void showActionLog();

    // "Ejecutar <type>": true when the line was written (the dialog closes
    // and the action is logged); otherwise the dialog stays open, with
    // dialogMessage saying why: the field that the server line could not
    // carry and what is wrong with it, no connection, or a failed write (an
    // empty mask or reason says nothing). Line breaks in the reason become
    // blanks.
    Q_INVOKABLE bool executeBan(const QString& type, const QString& mask, const QString& duration,
                                const QString& reason);
    // "Ejecutar KILL": the same for KILL, whose reason is required.
    Q_INVOKABLE bool executeKill(const QString& nick, const QString& reason);

    // A quick-action button: "rehash", "links", "map" or "lusers".
    Q_INVOKABLE void quickAction(const QString& id);

    // Adds an entry at the front of the log, at the clock's local time.
    void _logAction(const QString& action, const QString& target, const QString& reason);

signals:
    void authorizedChanged();
    void searchChanged();
    void dialogMessageChanged();
    // The page is to leave the page stack (not staff).
    void closeRequested();
    void banDialogRequested(const QString& type, const QString& title, const QString& maskLabel,
                            const QString& maskHint, const QString& mask);
    void killDialogRequested(const QString& nick);
    void actionLogRequested();
    void snackBarRequested(const QString& text, int durationMs);

private:
    void _removeWhoisListener();
    void _finishSearch(quint64 generation, const QString& query, bool timedOut);
    void _setDialogMessage(const QString& text);
    void _refreshAuthorized();

    ProviderScope& _scope;
    IRCService& _ircService;
    std::optional<WhoisInfo> _whoisResult;
    QString _errorMessage;
    std::optional<ListenerHandle> _whoisListener;
    // Each search gets a number; the waiting one's is here (0: none). An
    // answer or a time-out of any other search changes nothing.
    quint64 _searchGeneration = 0;
    quint64 _activeSearch = 0;
    StaffActionLogModel _actionLog;
    QString _dialogMessage;
    bool _authorized = false;
};
