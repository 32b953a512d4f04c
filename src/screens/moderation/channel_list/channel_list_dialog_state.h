#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/moderation/channel_list/channel_list_model.h"
#include "services/irc/query_answers.h"
#include "utils/channel_names.h"
#include "utils/listener_list.h"
#include "utils/plural.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class IRCService;

// The channel browser ("Lista de Canales"): asks the server for every
// channel, keeps the entries that are joinable channel names, and shows
// them narrowed by a search over name and topic and ordered by users, name
// or topic. Joining goes out as a signal: the chat screen owns joining.
//
// The browser waits for the next LIST answer for as long as it is open and
// withdraws its wait when it closes, so that an answer arriving later finds
// nobody listening.
class APP_EXPORT ChannelListDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ChannelListModel* channels READ channels CONSTANT)
    // The channels shown, after the search.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // "<n> canales disponibles".
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(ChannelSortType sortType READ sortType NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    // Why the last request brought nothing ("" when it went out).
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    // What the manual join dialog says about the name typed ("" when fine).
    Q_PROPERTY(QString manualJoinError READ manualJoinError NOTIFY manualJoinErrorChanged)

public:
    enum ChannelSortType {
        Users,
        Name,
        Topic
    };
    Q_ENUM(ChannelSortType)

    static inline const QString kOfficialChannel = QStringLiteral("#orbelnet");
    static inline const QString kNotRequestedText
        = QStringLiteral("No se pudo pedir la lista de canales: no hay conexión con el servidor");
    static inline const QString kBadManualNameText
        = QStringLiteral("El nombre del canal no puede llevar espacios ni comas");

    explicit ChannelListDialogState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~ChannelListDialogState() override;

    ChannelListModel* channels() { return &_model; }
    int count() const { return int(_filteredChannels.size()); }
    QString countText() const { return plural::count(count(), u"canal disponible", u"canales disponibles"); }
    bool isLoading() const { return _isLoading; }
    QString searchText() const { return _searchText; }
    // Every change filters and sorts again at once.
    void setSearchText(const QString& text);
    ChannelSortType sortType() const { return _sortType; }
    bool sortAscending() const { return _sortAscending; }
    QString notice() const { return _notice; }
    QString manualJoinError() const { return _manualJoinError; }

    // A LIST entry the browser keeps: its name, trimmed, is a channel ("#"
    // and at least one more character), so never a server's "*" or "**".
    static bool _isValidEntry(const ChannelListEntry& entry, QStringView chanTypes = irc::kDefaultChanTypes);
    // The conversation key a join uses: "#" put in front when missing, then
    // lower-cased.
    static QString _joinKey(const QString& name, QStringView chanTypes = irc::kDefaultChanTypes);
    // The network's own channel, in any letter case.
    static bool _isOfficial(const QString& name);
    // The rows kept from an answer, in the server's order.
    const QList<ChannelListRow>& _allChannels() const { return _rows; }

    // --- input -------------------------------------------------------------
    // The dialog opened: a fresh search, sorted by users (largest first),
    // and a request for the list.
    Q_INVOKABLE void open();
    // The dialog closed: an answer still awaited is no longer listened for.
    Q_INVOKABLE void close();
    // Asks the server for the list ("Recargar lista" too); the entries shown
    // stay until the answer replaces them.
    Q_INVOKABLE void loadChannelList();
    // A sort button: the active key flips its direction, a new key starts
    // descending. The search is not applied again.
    Q_INVOKABLE void changeSortType(ChannelSortType type);
    // A row or its "Unirse": joins (or switches to) the channel and closes
    // the browser.
    Q_INVOKABLE void joinChannel(const QString& name);
    // "Unirse" of the manual join dialog. Returns whether it joined: blanks
    // alone do nothing, and a name of more than one word is refused.
    Q_INVOKABLE bool joinManually(const QString& text);
    // The manual join dialog opened: no earlier complaint is shown.
    Q_INVOKABLE void clearManualJoinError();

    // The kept entries narrowed by the search, then sorted.
    void _filterChannels();
    // The shown entries in the current order.
    void _sortChannels();
    // The next LIST answer, while the browser waits for one.
    void _onListAnswer(const QList<ChannelListEntry>& entries);
    // Keeps the valid entries of an answer and shows them searched and
    // sorted as set, in one reset of the model.
    void _showAnswer(const QList<ChannelListEntry>& entries);

signals:
    void countChanged();
    void isLoadingChanged();
    void searchTextChanged();
    void sortChanged();
    void noticeChanged();
    void manualJoinErrorChanged();
    // Join (or switch to) the channel of conversation key `key`.
    void joinChannelRequested(const QString& key);
    // The browser (and its manual join dialog) close.
    void closeRequested();

private:
    void _withdraw();
    void _setLoading(bool loading);
    void _setNotice(const QString& notice);
    void _applyFilter();
    void _applySort();
    void _published(int countBefore);

    IRCService& _engine;
    // The rows kept from the last answer, and the indexes of those shown in
    // display order; the model reads both.
    QList<ChannelListRow> _rows;
    QList<int> _filteredChannels;
    ChannelListModel _model;
    ChannelSortType _sortType = Users;
    bool _sortAscending = false;
    QString _searchText;
    // The search as matched: lower-cased and trimmed.
    QString _query;
    bool _isLoading = false;
    QString _notice;
    QString _manualJoinError;
    ListenerHandle _listener = 0;
};
