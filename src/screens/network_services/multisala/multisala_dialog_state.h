#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "screens/network_services/multisala/multisala_nick_model.h"
#include "services/irc/query_answers.h"
#include "utils/listener_list.h"
#include "utils/plural.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class IRCService;

// "Nueva multisala": a new channel made on the spot, with or without a key,
// and the people invited to it (members of the channel one is in, nicks
// found with a network-wide WHO or typed by hand). Everything is made afresh
// each time the dialog opens; creating joins the room, sets its key and
// secret mode when private, and invites each chosen nick in the order they
// were chosen. Only lines that went out are reported as done.
class APP_EXPORT MultisalaDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString roomName READ roomName WRITE setRoomName NOTIFY roomNameChanged)
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(bool keyHidden READ keyHidden WRITE setKeyHidden NOTIFY keyHiddenChanged)
    Q_PROPERTY(bool privateRoom READ privateRoom WRITE setPrivateRoom NOTIFY privateRoomChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(MultisalaNickModel* results READ results CONSTANT)
    Q_PROPERTY(MultisalaNickModel* tags READ tags CONSTANT)
    Q_PROPERTY(MultisalaNickModel* members READ members CONSTANT)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    // "1 invitado seleccionado", "<n> invitados seleccionados".
    Q_PROPERTY(QString selectedCountText READ selectedCountText NOTIFY selectionChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY selectionChanged)
    // Every channel member is invited (false when the channel had none).
    Q_PROPERTY(bool allMembersSelected READ allMembersSelected NOTIFY selectionChanged)
    // "Todos del canal" or "Ninguno del canal".
    Q_PROPERTY(QString membersToggleText READ membersToggleText NOTIFY selectionChanged)
    // "En este canal: <n>".
    Q_PROPERTY(QString memberCountText READ memberCountText NOTIFY membersChanged)
    // The switch's second line.
    Q_PROPERTY(QString privacyText READ privacyText NOTIFY privateRoomChanged)

public:
    static inline const QString kNotInChannelText = QStringLiteral("Debes estar en un canal para crear multisala");
    static inline const QString kInvalidKeyText
        = QStringLiteral("Contraseña inválida: sin espacios ni comas, máx. 32 caracteres");
    static inline const QString kInvalidRoomText
        = QStringLiteral("Nombre de sala inválido: una sola palabra, sin espacios ni comas");
    static inline const QString kInvalidNickText = QStringLiteral("Nick inválido: una sola palabra, sin espacios ni comas");
    static inline const QString kOwnNickText = QStringLiteral("Ese eres tú");
    static inline const QString kNoAnswerText = QStringLiteral("Sin respuesta de la red al buscar usuarios");
    static inline const QString kPrivateSubtitle = QStringLiteral("Solo entran los invitados con la clave");
    static inline const QString kPublicSubtitle = QStringLiteral("Pública: cualquiera puede entrar");
    // The 57 characters a drawn key is made of: no l, I, O, 0 or 1, which
    // are easily taken for one another when a key is read out.
    static inline const QString kKeyAlphabet
        = QStringLiteral("abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    static constexpr int kDrawnKeyLength = 8;
    static constexpr int kMaxKeyLength = 32;
    static constexpr int kMaxResults = 30;
    static constexpr qint64 kSearchTimeoutMs = 8000;
    static constexpr int kSnackMs = 4000;
    static constexpr int kCreatedSnackMs = 6000;

    explicit MultisalaDialogState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~MultisalaDialogState() override;

    // "#sala-" + the own nick in lower case + "-" + `nowMs` modulo 10000.
    static QString _generateRoomName(const QString& ownNick, qint64 nowMs);
    // Whether `key` (already trimmed) may be a room key: empty, or one word
    // of at most 32 characters with no comma.
    static bool _isValidKey(const QString& key);
    // A key of 8 characters of kKeyAlphabet from the system's secure source.
    static QString _drawKey();
    // The results of a search for `query` (lower case) in a WHO answer: the
    // nicks that contain it in any letter case, each once, without the own
    // nick, those already invited and any that is not one word, sorted by
    // their lower-case form, at most 30.
    static QList<MultisalaNickModel::Row> _filterWhoEntries(const QList<WhoEntry>& entries, const QString& query,
                                                            const QString& ownNick, const QSet<QString>& selected);

    QString roomName() const { return _roomName; }
    void setRoomName(const QString& name);
    QString key() const { return _key; }
    void setKey(const QString& key);
    bool keyHidden() const { return _keyHidden; }
    void setKeyHidden(bool hidden);
    bool privateRoom() const { return _private; }
    void setPrivateRoom(bool on);
    QString searchText() const { return _searchText; }
    void setSearchText(const QString& text);
    bool searching() const { return _searching; }
    MultisalaNickModel* results() { return &_results; }
    MultisalaNickModel* tags() { return &_tags; }
    MultisalaNickModel* members() { return &_members; }
    int selectedCount() const { return static_cast<int>(_selectedOrder.size()); }
    QString selectedCountText() const
    {
        return plural::count(selectedCount(), u"invitado seleccionado", u"invitados seleccionados");
    }
    bool canCreate() const { return !_selectedOrder.isEmpty(); }
    bool allMembersSelected() const;
    QString membersToggleText() const;
    QString memberCountText() const;
    QString privacyText() const { return _private ? kPrivateSubtitle : kPublicSubtitle; }
    // The invitees in the order they were chosen.
    const QStringList& selectedNicks() const { return _selectedOrder; }
    bool isNetworkNick(const QString& nick) const { return _network.contains(nick); }

    // --- input -------------------------------------------------------------
    // The dialog is asked for on `channel`: false, with the snack bar, when
    // that is no channel; otherwise everything starts afresh and the caller
    // shows the dialog.
    Q_INVOKABLE bool open(const QString& channel);
    // "Buscar en la red": a WHO over the whole network for the search text.
    Q_INVOKABLE void searchNetwork();
    // "Añadir nick" or Enter in the search field.
    Q_INVOKABLE void addManualNick();
    // A tap on a search result: invites or uninvites that nick.
    Q_INVOKABLE void toggleResult(const QString& nick);
    // The remove mark of an invitee's tag.
    Q_INVOKABLE void removeTag(const QString& nick);
    // A channel member's check box.
    Q_INVOKABLE void setMemberChecked(const QString& nick, bool checked);
    // "Todos del canal" / "Ninguno del canal".
    Q_INVOKABLE void toggleAllMembers();
    // "Crear sala". Returns whether the dialog closes: it stays open on an
    // empty or invalid room name or an invalid key.
    Q_INVOKABLE bool create();
    // The dialog closed, however: a running search is forgotten.
    Q_INVOKABLE void close();
    void removePendingWhoListener();

signals:
    void roomNameChanged();
    void keyChanged();
    void keyHiddenChanged();
    void privateRoomChanged();
    void searchTextChanged();
    void searchingChanged();
    void selectionChanged();
    void membersChanged();
    // Join `name` and make it the current conversation before returning:
    // the lines that follow must come after the JOIN.
    void joinChannelRequested(const QString& name);
    void snackBarRequested(const QString& text, int durationMs, const QString& icon, const QString& color);

private:
    void _setSearching(bool on);
    void _onWhoAnswer(ListenerHandle handle, const WhoAnswer& answer);
    void _select(const QString& nick, bool network);
    void _unselect(const QString& nick);
    void _selectionChanged();
    void _snack(const QString& text, int durationMs = kSnackMs, const QString& icon = QString());
    QString _ownNick() const;

    ProviderScope& _scope;
    IRCService& _engine;
    QString _roomName;
    QString _key;
    bool _keyHidden = true;
    bool _private = true;
    QString _searchText;
    bool _searching = false;
    QString _query;
    ListenerHandle _pendingWho = 0;
    QStringList _selectedOrder;
    QSet<QString> _selected;
    QSet<QString> _network;
    MultisalaNickModel _results { _selected, _network };
    MultisalaNickModel _tags { _selected, _network };
    MultisalaNickModel _members { _selected, _network };
};
