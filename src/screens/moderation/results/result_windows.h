#pragma once

#include "app_export.h"
#include "screens/moderation/results/result_models.h"
#include "utils/listener_list.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>
#include <optional>

class ProviderScope;
class Timer;

// The NAMES, LIST and WHO windows of the chat screen: NAMES shows the users
// held now; LIST and WHO wait for the answer to a request already sent.
//
// A LIST wait takes the next LIST answer; a WHO wait takes the answer whose
// end line names its own target, so the engine's own WHO refreshes and other
// requests never fill it. A wait that gets no answer within a minute is
// dropped without a word, and every wait ends with this object, which lives
// as long as the chat screen.
class APP_EXPORT ResultWindows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the moderation layer")
public:
    static constexpr qint64 kAnswerWaitMs = 60'000;
    static constexpr int kNotFoundToastMs = 2000;
    static inline const QString kNotFoundText = QStringLiteral("Canal no encontrado");

    explicit ResultWindows(ProviderScope& scope, QObject* parent = nullptr);
    ~ResultWindows() override;

    // Each returns whether it opened a window or began to wait for one.
    bool showNames(const QString& channel);
    bool showList(const std::optional<QString>& pattern);
    bool showWho(const QString& target);

    // The window showing `model` closed: the model goes.
    Q_INVOKABLE void windowClosed(QObject* model);

    // LIST and WHO waits still listening.
    int waiting() const { return int(_waits.size()); }

    static QString namesTitle(const QString& channel);
    static QString listTitle(const std::optional<QString>& pattern);
    static QString whoTitle(const QString& target);

signals:
    void toastRequested(const QString& text, int durationMs);
    // Open a window; the model belongs to this object until windowClosed.
    void namesWindowRequested(const QString& title, NamesResultsModel* model);
    void listWindowRequested(const QString& title, ListResultsModel* model);
    void whoWindowRequested(const QString& title, WhoResultsModel* model);

private:
    enum class Kind {
        List,
        Who
    };
    struct Wait {
        Kind kind;
        ListenerHandle listener = 0;
        std::unique_ptr<Timer> expiry;
    };
    int _startWait(Kind kind);
    void _endWait(int id);
    // Stops listening for the answer `wait` waits for.
    void _dropListener(const Wait& wait);
    void _listAnswered(int id, const std::optional<QString>& pattern, const QList<ChannelListEntry>& entries);
    void _whoAnswered(int id, const QString& target, const QString& key, const WhoAnswer& answer);

    ProviderScope& _scope;
    std::map<int, Wait> _waits;
    int _nextId = 0;
};
