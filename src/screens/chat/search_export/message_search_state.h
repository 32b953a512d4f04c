#pragma once

#include "app_export.h"
#include "models/irc_message.h"

#include <QAbstractListModel>
#include <QDate>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ProviderScope;

// The message search dialog: a snapshot of the message store taken when the
// dialog opens, searched again on every change of the query, the nick filter
// or the dates. With a filter set, the chat-history files of the connected
// server add the hits the snapshot does not hold; that disk search runs on a
// later turn of the event loop and only for the newest search, so typing
// never waits on it and an older answer never replaces a newer result.
// Choosing a result brings its message into view and closes the dialog.
class APP_EXPORT MessageSearchState : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The chat screen owns the search dialog")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString userFilter READ userFilter WRITE setUserFilter NOTIFY userFilterChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(int count READ count NOTIFY resultsChanged)
    Q_PROPERTY(int storedHitCount READ storedHitCount NOTIFY resultsChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY resultsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY resultsChanged)
    Q_PROPERTY(bool hasDates READ hasDates NOTIFY datesChanged)
    Q_PROPERTY(QString fromText READ fromText NOTIFY datesChanged)
    Q_PROPERTY(QString toText READ toText NOTIFY datesChanged)
    Q_PROPERTY(QDate fromDay READ fromDay NOTIFY datesChanged)
    Q_PROPERTY(QDate toDay READ toDay NOTIFY datesChanged)
    Q_PROPERTY(QDate firstPickableDay READ firstPickableDay CONSTANT)
    Q_PROPERTY(QDate lastPickableDay READ lastPickableDay NOTIFY datesChanged)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)

public:
    enum Role {
        NickRole = Qt::UserRole + 1,
        ConversationRole,
        TimeTextRole,
        SpansRole, // list of { text, highlighted }
        SelectedRole,
        // What a screen reader says of the row: who, where, when and the
        // text, without IRC formatting codes.
        AccessibleNameRole,
    };
    Q_ENUM(Role)

    static inline const QString kQueryHint = QStringLiteral("Buscar en todos los canales...");
    static inline const QString kUserHint = QStringLiteral("Filtrar por usuario...");
    static inline const QString kNoResultsText = QStringLiteral("No se encontraron resultados");
    static inline const QString kIdleText = QStringLiteral("Busca en todos los canales y privados");
    // Linux has no Command key: the keys are Ctrl+G and Shift+Ctrl+G.
    static inline const QString kFooterText = QStringLiteral("Ctrl+G: Siguiente | ⇧Ctrl+G: Anterior | Enter: Seleccionar");
    static inline const QString kTimeFormat = QStringLiteral("HH:mm");
    static inline const QString kDayFormat = QStringLiteral("MM/dd/yyyy");
    // The date picker offers days from this one to tomorrow.
    static constexpr int kFirstPickableYear = 2015;

    explicit MessageSearchState(ProviderScope& scope, QObject* parent = nullptr);

    // The dialog opens: takes the message store and the server anew, clears
    // the fields and the dates, and lists every message with none selected.
    Q_INVOKABLE void open();
    // The dialog closed: a stored search still to come is dropped and the
    // snapshot let go.
    Q_INVOKABLE void close();

    QString query() const { return _query; }
    void setQuery(const QString& query);
    QString userFilter() const { return _userFilter.value_or(QString()); }
    void setUserFilter(const QString& nick);

    // The picked day at 00:00:00 (from) or 23:59:59 (to), local time; the
    // other bound is cleared when it would lie on the wrong side.
    Q_INVOKABLE void pickFromDay(QDate day);
    Q_INVOKABLE void pickToDay(QDate day);
    Q_INVOKABLE void clearDates();

    Q_INVOKABLE void selectNext();
    Q_INVOKABLE void selectPrevious();
    // Chooses the selected result; false (and nothing happens) without one.
    Q_INVOKABLE bool selectCurrent();
    // Brings the row's message into view and asks the dialog to close.
    Q_INVOKABLE void choose(int row);

    int selectedIndex() const { return _selectedIndex; }
    int count() const { return int(_results.size()); }
    int storedHitCount() const { return _storedHitCount; }
    QString countText() const;
    QString emptyText() const { return hasFilters() ? kNoResultsText : kIdleText; }
    bool hasFilters() const;
    bool hasDates() const { return _from || _to; }
    QString fromText() const;
    QString toText() const;
    QDate fromDay() const;
    QDate toDay() const;
    QDate firstPickableDay() const { return QDate(kFirstPickableYear, 1, 1); }
    QDate lastPickableDay() const;
    QString footerText() const { return kFooterText; }
    const QList<IRCMessage>& results() const { return _results; }
    std::optional<qint64> from() const { return _from; }
    std::optional<qint64> to() const { return _to; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void queryChanged();
    void userFilterChanged();
    void selectedIndexChanged();
    void resultsChanged();
    void datesChanged();
    void closeRequested();

private:
    void _performSearch();
    void _runStoredSearch(int generation);
    void _setResults(QList<IRCMessage> results, int storedHitCount, int selectedIndex);
    void _setSelectedIndex(int index);

    ProviderScope& _scope;
    QList<IRCMessage> _messages;
    std::optional<QString> _serverKey;
    QString _query;
    std::optional<QString> _userFilter;
    std::optional<qint64> _from;
    std::optional<qint64> _to;
    QList<IRCMessage> _results;
    QList<IRCMessage> _memoryHits;
    int _selectedIndex = -1;
    int _storedHitCount = 0;
    int _searchGeneration = 0;
    bool _open = false;
};
