#pragma once

// The profile page of one nick: what the network's WHOIS answer says about
// it, laid out as a card and titled sections, with muting, a private
// conversation and the virtual-host help request. The page asks for the
// answer once its first frame is drawn, waits for it with a spinner and
// shows a failure view with a retry button when none comes; an answer that
// arrives later replaces the failure view.

#include "app_export.h"
#include "models/whois_info.h"
#include "providers/provider_scope.h"
#include "views/row_list_model.h"
#include "views/text_list_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The card at the top of the profile: every text ready to draw.
struct APP_EXPORT UserProfileCard {
    Q_GADGET
    QML_VALUE_TYPE(userProfileCard)
    Q_PROPERTY(bool isRobot MEMBER isRobot)
    Q_PROPERTY(bool isStaff MEMBER isStaff)
    // "Staff Orbelnet", with " · " and the role when there is one.
    Q_PROPERTY(QString staffText MEMBER staffText)
    Q_PROPERTY(bool isAway MEMBER isAway)
    // The answer carries a host: the virtual-host button is offered.
    Q_PROPERTY(bool hasHost MEMBER hasHost)
    // The "Estado" section is shown (away, an idle time or a sign-on time).
    Q_PROPERTY(bool showStatus MEMBER showStatus)
    // The nick's display colour: the avatar's gradient for a person.
    Q_PROPERTY(QColor nickColor MEMBER nickColor)

public:
    bool isRobot = false;
    bool isStaff = false;
    QString staffText;
    bool isAway = false;
    bool hasHost = false;
    bool showStatus = false;
    QColor nickColor;

    bool operator==(const UserProfileCard&) const = default;
};

// The badge of a nick that owns channels ("~" or "&" there).
struct APP_EXPORT UserProfileOwnerBadge {
    Q_GADGET
    QML_VALUE_TYPE(userProfileOwnerBadge)
    Q_PROPERTY(bool shown READ shown)
    // Every owned channel, in the engine's order.
    Q_PROPERTY(QStringList channels MEMBER channels)
    // "Dueño del canal" or "Dueño de N canales".
    Q_PROPERTY(QString title MEMBER title)
    // The channels, in the engine's order, when few enough for a tag each;
    // empty when summarized.
    Q_PROPERTY(QStringList tags MEMBER tags)
    // The first two names and "...", when there are too many for tags; ""
    // otherwise.
    Q_PROPERTY(QString summary MEMBER summary)
    Q_PROPERTY(QColor color MEMBER color)
    // The title and every channel, for screen readers.
    Q_PROPERTY(QString spokenText READ spokenText)

public:
    bool shown() const { return !channels.isEmpty(); }
    QString spokenText() const { return title + QStringLiteral(": ") + channels.join(QStringLiteral(", ")); }

    QStringList channels;
    QString title;
    QStringList tags;
    QString summary;
    QColor color;

    bool operator==(const UserProfileOwnerBadge&) const = default;
};

// Label, value and icon rows of a section.
class APP_EXPORT UserProfileRowsModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by UserProfileState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    struct Row {
        QString label;
        QString value;
        QString iconName;
        bool operator==(const Row&) const = default;
    };
    enum Role {
        LabelRole = Qt::UserRole + 1,
        ValueRole,
        IconNameRole,
    };
    Q_ENUM(Role)

    explicit UserProfileRowsModel(QObject* parent = nullptr);

    // Replaces the rows; nothing is announced when they are the same.
    void setRows(const QList<Row>& rows);
    const QList<Row>& rows() const { return _rows; }

    int count() const override { return int(_rows.size()); }

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    QList<Row> _rows;
};

// The channels of the answer, one tag each, in the order received.
class APP_EXPORT UserProfileChannelsModel : public TextListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by UserProfileState")

public:
    enum Role {
        ChannelRole = kTextRole,
    };
    Q_ENUM(Role)

    explicit UserProfileChannelsModel(QObject* parent = nullptr)
        : TextListModel("channel", parent)
    {
    }

    void setChannels(const QStringList& channels) { setTexts(channels); }
    const QStringList& channels() const { return texts(); }
};

class APP_EXPORT UserProfileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The nick whose profile is shown, as the opener gave it.
    Q_PROPERTY(QString nick READ nick WRITE setNick NOTIFY nickChanged)
    // The spinner shows while set.
    Q_PROPERTY(bool loading READ _isLoading NOTIFY loadingChanged)
    // There is an answer for the nick: the profile shows (unless loading).
    // The engine's record of a nick the server does not know holds nothing
    // but the nick; it counts as no answer.
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY profileChanged)
    Q_PROPERTY(UserProfileCard card READ card NOTIFY profileChanged)
    Q_PROPERTY(UserProfileOwnerBadge ownerBadge READ ownerBadge NOTIFY ownerBadgeChanged)
    Q_PROPERTY(UserProfileRowsModel* basicRows READ basicRows CONSTANT)
    Q_PROPERTY(UserProfileRowsModel* statusRows READ statusRows CONSTANT)
    Q_PROPERTY(UserProfileChannelsModel* channels READ channels CONSTANT)
    // The nick is on the muted list.
    Q_PROPERTY(bool muted READ muted NOTIFY mutedChanged)

public:
    static constexpr int kWhoisTimeoutMs = 2000;
    static constexpr int kRetryWaitMs = 1500;
    static constexpr int kVhostSnackMs = 3000;
    static constexpr int kSecondHelpDelayMs = 500;
    // More owned channels than this are summarized in one line.
    static constexpr int kMaxOwnerTags = 3;

    static inline const QString kHostService = QStringLiteral("HostServ");
    // The "Ausente" tag of the card: orange text on an orange tint. The
    // card runs from the theme's primary to its secondary colour, which on
    // some themes spans dark and light: laid on it, no orange would read
    // over the whole tag. The tint is laid on the theme's surface instead,
    // and the orange darkened or lightened just enough to read (4.5:1).
    static constexpr QRgb kAwayOrange = 0xFFFF9800;
    static constexpr QRgb kAwayTint = 0x33FF9900;
    static QRgb awayTagBackgroundColor(QRgb surface);
    static QRgb awayTagTextColor(QRgb surface);
    Q_INVOKABLE QColor awayTagBackground(const QColor& surface) const;
    Q_INVOKABLE QColor awayTagText(const QColor& surface) const;

    // Over `scope`: the application's scope when QML makes it.
    explicit UserProfileState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~UserProfileState() override;

    QString nick() const { return _nick; }
    // The page's nick, given once: the cached avatar look-up of the nick is
    // dropped so that the avatar is fetched afresh.
    void setNick(const QString& nick);

    bool _isLoading() const { return _loading; }
    bool _whoisRequested() const { return _requested; }
    bool hasProfile() const { return _whois.has_value(); }
    const std::optional<WhoisInfo>& whois() const { return _whois; }
    UserProfileCard card() const { return _card; }
    UserProfileOwnerBadge ownerBadge() const { return _ownerBadge; }
    UserProfileRowsModel* basicRows() { return &_basicRows; }
    UserProfileRowsModel* statusRows() { return &_statusRows; }
    UserProfileChannelsModel* channels() { return &_channels; }
    bool muted() const { return _muted; }

    // Once the first frame is drawn: asks for the answer (the engine's
    // cached one lands at once, else a WHOIS goes out) and starts the wait.
    Q_INVOKABLE void start();
    // "Reintentar": asks again and shows the spinner for a while.
    Q_INVOKABLE void retry();
    // The mute switch: mutes the nick, or unmutes it.
    Q_INVOKABLE void toggleMute();
    // "Cambiar IP Virtual": asks the host service for its help, then the
    // network's virtual-host robot.
    Q_INVOKABLE void requestVirtualHostHelp();

    // "59 segundos", "1 minutos", "1 horas y 0 minutos", "1 días y 0 horas".
    static QString _formatDuration(qint64 seconds);
    // The time `time` as seen at `now`, by whole 24-hour periods between
    // them: "Hoy a las 09:05", "Ayer a las 23:00", "Hace 4 días", else the
    // date "3/7/2024".
    static QString _formatDateTime(const QDateTime& time, const QDateTime& now);
    // Whether the answer is a robot's: by its nick, its host or its texts.
    static bool _isRobotUser(const WhoisInfo& info);
    // The owner badge of `channelNames` (the channels where the nick is "~"
    // or "&", in order) under a theme whose primary colour is `primary`.
    static UserProfileOwnerBadge ownerBadgeFor(const QStringList& channelNames, QRgb primary, QRgb accent);
    // The snack bar after the virtual-host help request.
    static QString vhostHelpText();

signals:
    void nickChanged();
    void loadingChanged();
    void profileChanged();
    void ownerBadgeChanged();
    void mutedChanged();
    // `tone`: "" for the usual bar, "error" for a failure.
    void snackBarRequested(const QString& text, int durationMs, const QString& tone);

private:
    void _setLoading(bool loading);
    void _refreshProfile();
    void _refreshOwnerBadge();
    void _refreshMuted();
    void _refreshRows();
    void _endLoadingIfAnswered();

    ProviderScope& _scope;
    QString _nick;
    bool _loading = true;
    bool _requested = false;
    // Each wait gets a number; a time-out of an older wait does nothing.
    quint64 _waitGeneration = 0;
    std::optional<WhoisInfo> _whois;
    UserProfileCard _card;
    UserProfileOwnerBadge _ownerBadge;
    UserProfileRowsModel _basicRows;
    UserProfileRowsModel _statusRows;
    UserProfileChannelsModel _channels;
    bool _muted = false;
};
