#include "services/chat_history_service.h"

#include "utils/log_categories.h"
#include "utils/ordered_json.h"
#include "utils/time_source.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <map>
#include <set>
#include <vector>

namespace detail {

// A change to a conversation whose file has not been read yet; applied on
// top of the file's content once it is. (Outside the anonymous namespace:
// Conversation, which holds a list of them, is declared in the header.)
struct PendingChange {
    std::optional<QString> replacedId; // none: append
    IRCMessage message;
};

namespace {

const QString kFolderName = QStringLiteral("chat_history");
const QString kFileSuffix = QStringLiteral(".json");
const QString kCorruptSuffix = QStringLiteral(".corrupt");

void applyChange(QList<IRCMessage>& list, const PendingChange& change)
{
    bool replaced = false;
    if (change.replacedId) {
        for (IRCMessage& m : list) {
            if (m.messageId() == change.replacedId) {
                m = change.message;
                replaced = true;
            }
        }
    }
    if (!replaced)
        list.append(change.message);
}

void trimToCap(QList<IRCMessage>& list)
{
    const qsizetype excess = list.size() - ChatHistoryService::kMaxMessagesPerConversation;
    if (excess > 0)
        list.remove(0, excess);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// One conversation as held in memory. Before its file has been read only the
// changes made since start are known (`pending`); the file is read at the
// first query or write, so saving costs no disk access.
struct Conversation {
    bool loaded = false;
    // Its file could be neither read nor set aside: it is never overwritten.
    bool writeBlocked = false;
    QList<IRCMessage> messages;         // the whole list, once loaded
    std::vector<PendingChange> pending; // before loading

    QList<IRCMessage> view() const
    {
        if (loaded)
            return messages;
        QList<IRCMessage> list;
        for (const PendingChange& c : pending)
            applyChange(list, c);
        trimToCap(list);
        return list;
    }
};

class FileChatHistoryBackend {
public:
    FileChatHistoryBackend(QString supportDir, TimeSource& time)
        : _supportDir(std::move(supportDir))
        , _time(time)
        , _flushTimer(time.createTimer())
        , _maxDelayTimer(time.createTimer())
    {
        _flushTimer->setSingleShot(true);
        // The write waits for a pause of kFlushDelayMs after the last change.
        // The timer is not restarted per change (a restart per incoming line
        // costs more than the line): when it fires early it waits the rest.
        _flushTimer->setCallback([this] {
            const qint64 quiet = _time.monotonicMs() - _lastChangeAt;
            if (quiet < ChatHistoryService::kFlushDelayMs) {
                _flushTimer->start(ChatHistoryService::kFlushDelayMs - quiet);
                return;
            }
            flush();
        });
        _maxDelayTimer->setSingleShot(true);
        _maxDelayTimer->setCallback([this] { flush(); });
    }

    ~FileChatHistoryBackend() { flush(); }

    void save(const IRCMessage& message, const QString& server)
    {
        change(server, { std::nullopt, message });
    }

    void replace(const QString& oldId, const IRCMessage& message, const QString& server)
    {
        change(server, { oldId, message });
    }

    // The private conversations whose files could not be removed.
    QStringList deletePrivate(const QString& server, QStringView chanTypes)
    {
        const QString prefix = server + u'|';
        QStringList stayed;
        for (const QString& key : _allKeys(server)) {
            if (!irc::isChannelName(QStringView(key).mid(prefix.size()), chanTypes) && !_removeKey(key))
                stayed.append(key.mid(prefix.size()));
        }
        return stayed;
    }

    // The exact key, and any private conversation whose nick differs from
    // `nick` only in letter case. False when a file of them stayed.
    bool deleteNick(const QString& nick, const QString& server, QStringView chanTypes)
    {
        const QString prefix = server + u'|';
        bool gone = true;
        for (const QString& key : _allKeys(server)) {
            const QString target = key.mid(prefix.size());
            if (target == nick
                || (!irc::isChannelName(target, chanTypes) && target.compare(nick, Qt::CaseInsensitive) == 0))
                gone = _removeKey(key) && gone;
        }
        return gone;
    }

    void deleteChannel(const QString& channel, const QString& server) { _removeKey(_key(server, channel)); }

    // Every server that has a conversation in memory or on disk, in memory
    // first, each once. A server key never holds "|" (it is a host name or
    // a fixed word), so it is what comes before the first one.
    QStringList serverKeys()
    {
        QStringList servers;
        QSet<QString> seen;
        auto take = [&](const QString& key) {
            const qsizetype bar = key.indexOf(u'|');
            if (bar <= 0)
                return;
            const QString server = key.left(bar);
            if (!seen.contains(server)) {
                seen.insert(server);
                servers.append(server);
            }
        };
        for (const auto& [key, conv] : _cache)
            take(key);
        const std::optional<QString> dir = _historyDir();
        if (!dir)
            return servers;
        const QStringList entries = QDir(*dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& entry : entries)
            if (const std::optional<QString> key = ChatHistoryService::keyForFileName(entry))
                take(*key);
        return servers;
    }

    QList<IRCMessage> query(const QString& server, int limit, const ChatHistoryService::SearchFilters& f)
    {
        if (limit < 1)
            return {};
        const QStringList keys = f.channel ? QStringList { _key(server, *f.channel) } : _allKeys(server);
        // Case is folded in place (no lower-cased copies): no allocation per
        // message, and a character whose lower case is longer cannot make a
        // match that spans it.
        const QString nick = f.nick.value_or(QString());
        const QString text = f.text.value_or(QString());

        QList<IRCMessage> found;
        for (const QString& key : keys) {
            const QList<IRCMessage> list = _load(key).view();
            for (const IRCMessage& m : list) {
                if (!nick.isEmpty() && !m.nick().contains(nick, Qt::CaseInsensitive))
                    continue;
                if (!text.isEmpty() && !m.message().contains(text, Qt::CaseInsensitive))
                    continue;
                if (f.from && m.time() < *f.from)
                    continue;
                if (f.to && m.time() > *f.to)
                    continue;
                found.append(m);
            }
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const IRCMessage& a, const IRCMessage& b) { return a.time() > b.time(); });
        if (found.size() > limit)
            found.resize(limit);
        return found;
    }

    // Writes every changed conversation whole, each file replaced
    // atomically. A conversation that could not be written stays marked and
    // is tried again at the next write.
    void flush()
    {
        _flushTimer->stop();
        _maxDelayTimer->stop();
        _lastDirty = false;
        if (_dirty.empty())
            return;
        const std::optional<QString> dir = _historyDir();
        if (!dir)
            return;
        const std::set<QString> keys = _dirty;
        for (const QString& key : keys) {
            if (_cache.find(key) == _cache.end()) {
                _dirty.erase(key);
                continue;
            }
            Conversation& conv = _load(key);
            if (conv.writeBlocked || !conv.loaded) {
                _dirty.erase(key);
                continue;
            }
            if (writeFile(_fileFor(*dir, key), conv.messages))
                _dirty.erase(key);
            else
                WL_DEBUG(lcHistory) << "⚠️ [ChatHistory] No se pudo escribir " << _fileFor(*dir, key);
        }
    }

private:
    static QString _key(const QString& server, const QString& target) { return server + u'|' + target; }

    static QString _fileFor(const QString& dir, const QString& key)
    {
        return dir + u'/' + ChatHistoryService::fileNameForKey(key);
    }

    void change(const QString& server, PendingChange c)
    {
        // Lines come in runs for one conversation: its record and key are
        // kept from the last change rather than looked up per line.
        const QString& target = c.message.channel();
        if (!_lastConversation || server != _lastServer || target != _lastTarget) {
            _lastKey = _key(server, target);
            _lastConversation = &_cache[_lastKey];
            _lastServer = server;
            _lastTarget = target;
            _lastDirty = false;
        }
        Conversation& conv = *_lastConversation;
        if (conv.loaded) {
            applyChange(conv.messages, c);
            trimToCap(conv.messages);
        } else {
            conv.pending.push_back(std::move(c));
        }
        if (!_lastDirty) {
            _dirty.insert(_lastKey);
            _lastDirty = true;
        }
        _scheduleFlush();
    }

    void _scheduleFlush()
    {
        _lastChangeAt = _time.monotonicMs();
        if (!_flushTimer->isActive())
            _flushTimer->start(ChatHistoryService::kFlushDelayMs);
        if (!_maxDelayTimer->isActive())
            _maxDelayTimer->start(ChatHistoryService::kMaxFlushDelayMs);
    }

    std::optional<QString> _historyDir()
    {
        if (_dir)
            return _dir;
        if (_supportDir.isEmpty())
            return std::nullopt;
        const QString path = _supportDir + u'/' + kFolderName;
        if (!QDir().mkpath(path))
            return std::nullopt;
        _dir = path;
        return _dir;
    }

    // The conversation with its file read in, when the folder can be had;
    // without a folder it stays unread (its file might still hold history
    // that a later write must not replace).
    Conversation& _load(const QString& key)
    {
        Conversation& conv = _cache[key];
        if (conv.loaded)
            return conv;
        const std::optional<QString> dir = _historyDir();
        if (!dir)
            return conv;
        QList<IRCMessage> list;
        const QString path = _fileFor(*dir, key);
        if (QFileInfo::exists(path) && !readFile(path, list) && !setAside(path)) {
            WL_DEBUG(lcHistory) << "⚠️ [ChatHistory] Archivo ilegible conservado sin cambios: " << path;
            conv.writeBlocked = true;
        }
        for (const PendingChange& c : conv.pending)
            applyChange(list, c);
        trimToCap(list);
        conv.pending.clear();
        conv.messages = std::move(list);
        conv.loaded = true;
        return conv;
    }

    // False when the file cannot be read or holds anything but a JSON array
    // of messages; `out` then keeps the records that could be read.
    static bool readFile(const QString& path, QList<IRCMessage>& out)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        if (data.isEmpty())
            return true;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray())
            return false;
        bool ok = true;
        const QJsonArray array = doc.array();
        for (const QJsonValue& v : array) {
            std::optional<IRCMessage> m = v.isObject() ? IRCMessage::fromJson(v.toObject()) : std::nullopt;
            if (m)
                out.append(*m);
            else
                ok = false;
        }
        return ok;
    }

    // Renames a damaged file to "<name>.corrupt" (or "<name>.<n>.corrupt"
    // when that is taken) so that the next write does not destroy it.
    static bool setAside(const QString& path)
    {
        QString target = path + kCorruptSuffix;
        for (int n = 1; QFileInfo::exists(target); ++n) {
            if (n > 1000)
                return false;
            target = path + u'.' + QString::number(n) + kCorruptSuffix;
        }
        if (!QFile::rename(path, target))
            return false;
        WL_DEBUG(lcHistory) << "⚠️ [ChatHistory] Archivo dañado apartado: " << target;
        return true;
    }

    static bool writeFile(const QString& path, const QList<IRCMessage>& list)
    {
        QByteArray out;
        out.reserve(list.size() * 400);
        out.append('[');
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out.append(',');
            list.at(i).toJson().writeTo(out);
        }
        out.append(']');
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        if (file.write(out) != out.size()) {
            file.cancelWriting();
            return false;
        }
        return file.commit();
    }

    // False when a file of the conversation is still there afterwards.
    bool _removeKey(const QString& key)
    {
        _lastConversation = nullptr;
        _cache.erase(key);
        _dirty.erase(key);
        const std::optional<QString> dir = _historyDir();
        if (!dir)
            return true;
        const QString name = ChatHistoryService::fileNameForKey(key);
        const QString path = *dir + u'/' + name;
        // A removal that fails on a file already gone is no failure.
        bool gone = QFile::remove(path) || !QFileInfo::exists(path);
        // Copies set aside when the file was damaged are the same history.
        const QStringList entries = QDir(*dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& entry : entries) {
            if (!entry.startsWith(name) || !entry.endsWith(kCorruptSuffix))
                continue;
            const QStringView middle = QStringView(entry).mid(name.size(), entry.size() - name.size() - kCorruptSuffix.size());
            const bool numbered = middle.size() > 1 && middle.front() == u'.'
                && std::all_of(middle.begin() + 1, middle.end(), [](QChar c) { return c.isDigit(); });
            if (middle.isEmpty() || numbered)
                gone = QFile::remove(*dir + u'/' + entry) && gone;
        }
        return gone;
    }

    // Keys of `server`: those in memory first, then those of the files in
    // the folder; each once.
    QStringList _allKeys(const QString& server)
    {
        const QString prefix = server + u'|';
        QStringList keys;
        QSet<QString> seen;
        for (const auto& [key, conv] : _cache) {
            if (key.startsWith(prefix)) {
                keys.append(key);
                seen.insert(key);
            }
        }
        const std::optional<QString> dir = _historyDir();
        if (!dir)
            return keys;
        const QStringList entries = QDir(*dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString& entry : entries) {
            const std::optional<QString> key = ChatHistoryService::keyForFileName(entry);
            if (key && key->startsWith(prefix) && !seen.contains(*key)) {
                keys.append(*key);
                seen.insert(*key);
            }
        }
        return keys;
    }

    const QString _supportDir;
    TimeSource& _time;
    std::map<QString, Conversation> _cache;
    std::set<QString> _dirty;
    // The conversation of the last change (nodes of _cache stay put until
    // erased), and whether its key is already in _dirty.
    Conversation* _lastConversation = nullptr;
    QString _lastServer;
    QString _lastTarget;
    QString _lastKey;
    bool _lastDirty = false;
    qint64 _lastChangeAt = 0; // monotonic ms
    std::optional<QString> _dir;
    std::unique_ptr<Timer> _flushTimer;
    // Bounds the wait when saves never pause for 800 ms.
    std::unique_ptr<Timer> _maxDelayTimer;
};

} // namespace detail

namespace {

template <typename F>
void guarded(const char* what, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        WL_DEBUG(lcHistory) << "⚠️ [ChatHistory] " << what << QString::fromUtf8(e.what());
    } catch (...) {
        WL_DEBUG(lcHistory) << "⚠️ [ChatHistory] " << what << "?";
    }
}

} // namespace

ChatHistoryService& ChatHistoryService::instance()
{
    static ChatHistoryService service(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                                      TimeSource::system());
    static const bool hooked = [] {
        if (auto* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { service.flushAll(); });
        return true;
    }();
    Q_UNUSED(hooked);
    return service;
}

ChatHistoryService::ChatHistoryService(const QString& supportDir, TimeSource& time)
    : _backend(std::make_unique<detail::FileChatHistoryBackend>(supportDir, time))
{
}

ChatHistoryService::~ChatHistoryService()
{
    guarded("Error guardando mensaje: ", [&] { _backend->flush(); });
}

void ChatHistoryService::saveMessage(const IRCMessage& message, const QString& server)
{
    if (server.isEmpty() || message.isPending() || !keepsConversation(message.channel()))
        return;
    guarded("Error guardando mensaje: ", [&] { _backend->save(message, server); });
}

void ChatHistoryService::replaceMessage(const QString& oldMessageId, const IRCMessage& message, const QString& server)
{
    if (server.isEmpty() || message.isPending() || !keepsConversation(message.channel()))
        return;
    guarded("Error guardando mensaje: ", [&] { _backend->replace(oldMessageId, message, server); });
}

std::optional<QString> ChatHistoryService::deletePrivateMessages(const QString& server, QStringView chanTypes)
{
    if (server.isEmpty())
        return std::nullopt;
    std::optional<QString> failure;
    try {
        const QStringList stayed = _backend->deletePrivate(server, chanTypes);
        if (!stayed.isEmpty())
            failure = QStringLiteral("no se pudo eliminar la conversación con ") + stayed.join(QStringLiteral(", "))
                + QStringLiteral(" (") + server + u')';
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("error desconocido");
    }
    if (failure)
        WL_DEBUG(lcHistory) << "⚠️ [ChatHistory] Error borrando privados: " << *failure;
    return failure;
}

bool ChatHistoryService::deletePrivateHistory(const QString& nick, const QString& server, QStringView chanTypes)
{
    if (server.isEmpty())
        return true;
    bool gone = false;
    guarded("Error borrando historial privado: ", [&] { gone = _backend->deleteNick(nick, server, chanTypes); });
    if (!gone)
        WL_DEBUG(lcHistory) << "⚠️ [ChatHistory] Queda historial privado de " << nick << " en " << server;
    return gone;
}

void ChatHistoryService::deleteChannelHistory(const QString& channel, const QString& server)
{
    if (server.isEmpty())
        return;
    guarded("Error borrando historial del canal: ", [&] { _backend->deleteChannel(channel, server); });
}

QList<IRCMessage> ChatHistoryService::searchMessages(const QString& server, int limit, const SearchFilters& filters)
{
    QList<IRCMessage> result;
    guarded("Error buscando en el historial: ", [&] { result = _backend->query(server, limit, filters); });
    return result;
}

QStringList ChatHistoryService::serverKeys()
{
    QStringList result;
    guarded("Error listando el historial: ", [&] { result = _backend->serverKeys(); });
    return result;
}

void ChatHistoryService::flushAll()
{
    guarded("Error guardando mensaje: ", [&] { _backend->flush(); });
}

QString ChatHistoryService::fileNameForKey(const QString& key)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(key, QByteArrayLiteral("!*'()"))) + detail::kFileSuffix;
}

std::optional<QString> ChatHistoryService::keyForFileName(const QString& fileName)
{
    if (!fileName.endsWith(detail::kFileSuffix))
        return std::nullopt;
    const QByteArray stem = fileName.chopped(detail::kFileSuffix.size()).toUtf8();
    for (qsizetype i = 0; i < stem.size(); ++i) {
        if (stem.at(i) != '%')
            continue;
        if (i + 2 >= stem.size() || !detail::isHexDigit(stem.at(i + 1)) || !detail::isHexDigit(stem.at(i + 2)))
            return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(stem);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString key = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return key;
}
