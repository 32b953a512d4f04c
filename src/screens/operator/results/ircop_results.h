#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"
#include "utils/listener_list.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class IRCService;

namespace ircop_results {

// How a line of an operator answer is marked.
enum class RowKind {
    Error,
    Success,
    Information
};

// Decided on the raw line, whatever its case: an error when it speaks of an
// error or a failure (even if it also reports success), a success when it
// reports something loaded, completed or successful, else information.
APP_EXPORT RowKind rowKind(const QString& line);
// "error", "success" or "info", as the window's rows name the kinds.
APP_EXPORT QString rowKindName(RowKind kind);

// The text a row shows for one raw line: what follows a bracketed level tag
// ("[info]", "[ERROR]", ...) when one is followed by text; otherwise the
// line without a leading timestamp-and-host prefix and level tag. Trimmed.
APP_EXPORT QString formatMessage(const QString& line);

} // namespace ircop_results

// The rows of one operator answer, built once per answer.
class APP_EXPORT IRCOpResultsModel : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        TextRole = Qt::UserRole + 1,
        KindRole,
    };

    explicit IRCOpResultsModel(QObject* parent = nullptr);

    int count() const override { return int(_rows.size()); }

    // Replaces every row in one reset.
    void setLines(const QStringList& lines);

    struct Row {
        QString text;
        QString kind;
    };
    const QList<Row>& rows() const { return _rows; }

private:
    QVariant rowData(int i, int role) const override;

    QList<Row> _rows;
};

// The results window of an operator command already sent: it waits for the
// next answer the engine collects (one answer, then it stops listening) and
// shows it one row per line. Closing it, opening it for another command or
// dropping it ends the wait, so a late answer reaches nobody.
class APP_EXPORT IRCOpResultsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // Waiting for the answer; the window shows so.
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)
    // An answer came with no line.
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(IRCOpResultsModel* rows READ rows CONSTANT)
public:
    explicit IRCOpResultsState(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~IRCOpResultsState() override;

    // Starts waiting for the answer shown under `title`, in place of any
    // earlier wait or answer; false for a blank title.
    Q_INVOKABLE bool waitFor(const QString& title);
    // The window closed: the wait, if any, ends.
    Q_INVOKABLE void close();
    // An answer: shown at once.
    void display(const QStringList& lines);

    QString title() const { return _title; }
    bool waiting() const { return _listener.has_value(); }
    bool empty() const { return _answered && _rows->rowCount() == 0; }
    IRCOpResultsModel* rows() const { return _rows; }

signals:
    void changed();

private:
    void _stopWaiting();

    IRCService& _irc;
    IRCOpResultsModel* _rows;
    QString _title;
    std::optional<ListenerHandle> _listener;
    bool _answered = false;
};
