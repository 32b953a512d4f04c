/*
 * Looks up one user by WHOIS, sends operator bans and kills, and logs those that were written. A
 * search registers a listener before its request goes out, and the number it took decides whether
 * an answer or the time-out may still end it. The record it leaves fills the user card and the
 * mask or nick a dialog opens with. The execute methods trim and check their fields, put the first
 * problem into the dialog message, and log once the service reports a successful write.
 */
#include "screens/staff/staff_admin_state.h"

#include "providers/irc_provider.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/user_actions.h"
#include "services/irc/irc_service.h"
#include "services/staff_gate.h"
#include "utils/time_source.h"

#include <QHash>

namespace {

const QString kKill = QStringLiteral("KILL");
const QString kGline = QStringLiteral("GLINE");
const QString kKline = QStringLiteral("KLINE");
const QString kZline = QStringLiteral("ZLINE");
const QString kShun = QStringLiteral("SHUN");

const QColor kRed(0xF4, 0x43, 0x36);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kPurple(0x9C, 0x27, 0xB0);

// KILL is left out on purpose of the ban path: it has its own dialog and execute method.
bool isBanType(const QString& type) { return type == kGline || type == kKline || type == kZline || type == kShun; }

bool holdsBlank(const QString& text)
{
    // isSpace also covers tabs, line breaks and no-break spaces, not just the plain blank.
    for (const QChar c : text)
        if (c.isSpace())
            return true;
    return false;
}

// A reason typed over several lines goes out as one line.
QString oneLine(const QString& text)
{
    QString out = text;
    // The pair goes first, so that one CRLF becomes one blank: "a\r\nb" gives "a b", where
    // replacing the two characters singly would give two blanks.
    out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The Unicode line and paragraph separators count as line breaks too.
    out.replace(QChar(0x2028), QLatin1Char(' '));
    out.replace(QChar(0x2029), QLatin1Char(' '));
    return out;
}

// Why `text` cannot be one word of the server line, in the words of the
// field it came from; "" when it can. The engine refuses what this refuses
// (IRCService::isCommandWord); a word it would refuse for any other cause
// is "invalid".
struct WordTexts {
    // These are references, so the strings must outlive the check; the callers pass static
    // constants.
    const QString& blank;
    const QString& colon;
    const QString* comma; // null: a comma is allowed
    const QString& invalid;
};
// The causes with a text of their own are tested first and the engine's general check last, so the
// user reads the most exact message. For "a b" that is the blank text, although the engine would
// refuse the word as well.
QString wordProblem(const QString& text, const WordTexts& says)
{
    if (holdsBlank(text))
        return says.blank;
    if (text.startsWith(QLatin1Char(':')))
        return says.colon;
    if (says.comma && text.contains(QLatin1Char(',')))
        return *says.comma;
    // Whether a comma text was given also sets the second argument here, which keeps both checks
    // on the same comma rule.
    if (!IRCService::isCommandWord(text, says.comma != nullptr))
        return says.invalid;
    return {};
}

// A missing value and an empty one are shown alike.
QString orUnknown(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? *text : QStringLiteral("?");
}

// The counterpart of orUnknown for masks, where "*" matches anything.
QString orAny(const std::optional<QString>& text) { return text && !text->isEmpty() ? *text : QStringLiteral("*"); }

} // namespace

// --- the log --------------------------------------------------------------------------------

StaffActionLogModel::StaffActionLogModel(QObject* parent)
    : RowListModel({
                       { ActionRole, "action" },
                       { TargetRole, "target" },
                       { ReasonRole, "reason" },
                       { TimeRole, "time" },
                       { ActionIconRole, "actionIcon" },
                       { ActionColorRole, "actionColor" },
                   },
                   parent)
{
}

void StaffActionLogModel::prepend(const detail::ModAction& entry)
{
    // Views must hear of the insertion before the list changes; countChanged follows at the end,
    // when count() already gives the new number.
    beginInsertRows({}, 0, 0);
    _entries.prepend(entry);
    endInsertRows();
    emit countChanged();
}

QVariant StaffActionLogModel::rowData(int i, int role) const
{
    const detail::ModAction& e = _entries.at(i);
    switch (role) {
    case ActionRole:
        return e.action;
    case TargetRole:
        return e.target;
    case ReasonRole:
        return e.reason;
    case TimeRole:
        // The log keeps the raw time and action; text, icon and colour are worked out on each
        // read.
        return StaffAdminState::_formatDate(e.time);
    case ActionIconRole:
        return StaffAdminState::actionIcon(e.action);
    case ActionColorRole:
        return StaffAdminState::actionColor(e.action);
    default:
        return {};
    }
}

// --- the page -------------------------------------------------------------------------------

StaffAdminState::StaffAdminState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _ircService(scope.read(ircServiceProvider))
{
    // Set without a signal, since nobody can be connected during construction. Later changes go
    // through _refreshAuthorized.
    _authorized = isAuthorizedStaffNick(_scope.read(currentNicknameProvider).state());
    connect(&_scope.read(currentNicknameProvider), &NotifierBase::changed, this,
            &StaffAdminState::_refreshAuthorized);
}

// The listener's callback captures this page, so it must not stay registered after the page is
// gone.
StaffAdminState::~StaffAdminState() { _removeWhoisListener(); }

void StaffAdminState::_refreshAuthorized()
{
    const bool now = isAuthorizedStaffNick(_scope.read(currentNicknameProvider).state());
    // A change from one listed nick to another, or between two unlisted ones, is not announced.
    if (now == _authorized)
        return;
    _authorized = now;
    emit authorizedChanged();
}

bool StaffAdminState::checkAccess()
{
    _refreshAuthorized();
    if (_authorized)
        return true;
    emit closeRequested();
    return false;
}

QString StaffAdminState::_formatDate(const QDateTime& time)
{
    // Case matters in the pattern: MM is the month and mm the minutes.
    return time.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString StaffAdminState::_formatDuration(qint64 seconds)
{
    if (seconds < 60)
        return QStringLiteral("%1s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1m %2s").arg(seconds / 60).arg(seconds % 60);
    // Hours are not turned into days and leftover seconds are dropped: 90061 seconds give 25 hours
    // with 61 seconds over, so "25h 1m".
    return QStringLiteral("%1h %2m").arg(seconds / 3600).arg((seconds % 3600) / 60);
}

QString StaffAdminState::actionIcon(const QString& action)
{
    if (action == kKill)
        return QStringLiteral("person_off");
    if (action == kGline || action == kKline)
        return QStringLiteral("block");
    if (action == kZline)
        return QStringLiteral("network_check");
    if (action == kShun)
        return QStringLiteral("volume_off");
    return QStringLiteral("gavel");
}

QColor StaffAdminState::actionColor(const QString& action)
{
    if (action == kKline)
        return kOrange;
    if (action == kShun)
        return kPurple;
    // KILL, GLINE, ZLINE and unknown actions share red.
    return kRed;
}

// Builds the card anew on each call from the stored record; without a record it is the default,
// empty card.
StaffUserCard StaffAdminState::user() const
{
    StaffUserCard card;
    if (!_whoisResult)
        return card;
    const WhoisInfo& w = *_whoisResult;
    card.nick = w.nick();
    card.userHost = orUnknown(w.username()) + QLatin1Char('@') + orUnknown(w.host());
    card.realName = orUnknown(w.realName());
    card.server = orUnknown(w.server());
    card.serverInfo = w.serverInfo().value_or(QString());
    card.channels = w.channels().isEmpty() ? QStringLiteral("Ninguno") : w.channels().join(QStringLiteral(", "));
    // The sign-on time is in milliseconds since the epoch, whereas the idle time below is in
    // seconds.
    if (w.signonTime())
        card.connectedSince = _formatDate(QDateTime::fromMSecsSinceEpoch(*w.signonTime()).toLocalTime());
    if (w.idleSeconds() && _scope.read(messageFormatPreferencesProvider).state().showIdle)
        card.idle = _formatDuration(*w.idleSeconds());
    card.isStaff = w.isStaff();
    card.isAway = w.isAway();
    if (w.isAway())
        card.awayText = QStringLiteral("Ausente: ")
            + (w.awayMessage() && !w.awayMessage()->isEmpty() ? *w.awayMessage() : QStringLiteral("Sin mensaje"));
    return card;
}

// --- the search -----------------------------------------------------------------------------

void StaffAdminState::_removeWhoisListener()
{
    if (_whoisListener)
        _ircService.removeWhoisListener(*_whoisListener);
    // Emptying the handle makes a second call harmless, so a search and the destructor can both
    // call this freely.
    _whoisListener.reset();
}

void StaffAdminState::searchUser(const QString& text)
{
    const QString q = text.trimmed();
    // Empty input returns before anything is touched: a shown result or a waiting search stays as
    // it is.
    if (q.isEmpty())
        return;
    _removeWhoisListener();
    _whoisResult.reset();
    // The number goes up even for text refused below, which makes the earlier search stale. If
    // search 1 waits and search 2 starts, the timer of 1 later finds 2 active and does nothing.
    const quint64 generation = ++_searchGeneration;
    _activeSearch = 0;
    // What cannot be one nick is not asked for.
    if (holdsBlank(q) || !IRCService::isCommandWord(q, true)) {
        _errorMessage = holdsBlank(q) ? kNickBlankText : QStringLiteral("Nick no válido: ") + q;
        emit searchChanged();
        return;
    }
    _errorMessage.clear();
    _activeSearch = generation;
    // Nicks are compared in lower case; the text as typed is kept for the look-up and the
    // messages.
    const QString key = q.toLower();
    // Registered, with the search already marked as active, before the request is run, so that an
    // early answer is not missed.
    _whoisListener = _ircService.addWhoisListener(
        [this, generation, key, q](const WhoisInfo& info) {
            // Reports about other users pass through here too and must not end this search.
            if (info.nick().toLower() != key)
                return;
            // The first matching report ends the wait. Later ones refresh the card through the
            // branch below, which needs a result: after a time-out there is none, so a late answer
            // leaves the message standing.
            if (generation == _activeSearch) {
                _finishSearch(generation, q, false);
            } else if (generation == _searchGeneration && _whoisResult) {
                // The engine reports a user more than once per answer (an
                // away line comes before the end of the answer): the card
                // follows until the record is whole.
                _whoisResult = _ircService.getWhoisInfo(q);
                emit searchChanged();
            }
        },
        this);
    // The page shows the answer itself, so no WHOIS window opens.
    user_actions::Context context { q, QString() };
    context.opensWhoisWindow = false;
    const user_actions::Outcome outcome = user_actions::run(_scope, user_actions::Action::Whois, context);
    if (!outcome.written()) {
        // Nothing went out (a robot, no connection): no answer can come.
        _activeSearch = 0;
        // A missing connection gets this page's own text; other refusals bring theirs along.
        _errorMessage = outcome.kind == user_actions::Outcome::NotConnected ? kNotSentText : outcome.text;
        emit searchChanged();
        return;
    }
    emit searchChanged();
    // The timer is not cancelled when an answer comes. It then finds no active search, because
    // numbers start at 1 and 0 means none, and returns.
    _scope.time().singleShot(kSearchTimeoutMs, this, [this, generation, q] { _finishSearch(generation, q, true); });
}

void StaffAdminState::_finishSearch(quint64 generation, const QString& query, bool timedOut)
{
    // A later search took over: this one's answer or time-out is stale.
    if (generation != _activeSearch)
        return;
    // Cleared before the signal, so that a page reading searching() in its handler sees the search
    // as over.
    _activeSearch = 0;
    if (timedOut) {
        _errorMessage = kTimeoutPrefix + query;
    } else {
        // The record is taken from the service and may be absent even though a report came; that
        // is the "not found" case, apart from the time-out.
        _whoisResult = _ircService.getWhoisInfo(query);
        if (!_whoisResult)
            _errorMessage = kNotFoundPrefix + query;
    }
    emit searchChanged();
}

// --- the dialogs ----------------------------------------------------------------------------

QString StaffAdminState::banTitle(const QString& type)
{
    static const QHash<QString, QString> titles {
        { kGline, QStringLiteral("GLINE - Prohibición global") },
        { kKline, QStringLiteral("KLINE - Prohibición local") },
        { kZline, QStringLiteral("ZLINE - Ban por IP") },
        { kShun, QStringLiteral("SHUN - Silenciar usuario") },
    };
    // An unknown type gives an empty title.
    return titles.value(type);
}

QString StaffAdminState::maskLabel(const QString& type)
{
    return type == kZline ? QStringLiteral("IP/Máscara") : QStringLiteral("Usuario@Host");
}

QString StaffAdminState::maskHint(const QString& type)
{
    return type == kZline ? QStringLiteral("IP (ej: 192.168.1.*)") : QStringLiteral("usuario@host (ej: *@*.ejemplo.com)");
}

QString StaffAdminState::banMaskFor(const QString& searchText) const
{
    // A user "ana" with no known host gives "ana@*". Without a result the search text is used as
    // it stands, so a mask can be typed there directly.
    if (_whoisResult)
        return orAny(_whoisResult->username()) + QLatin1Char('@') + orAny(_whoisResult->host());
    return searchText.trimmed();
}

QString StaffAdminState::killNickFor(const QString& searchText) const
{
    return _whoisResult ? _whoisResult->nick() : searchText.trimmed();
}

void StaffAdminState::_setDialogMessage(const QString& text)
{
    if (_dialogMessage == text)
        return;
    _dialogMessage = text;
    emit dialogMessageChanged();
}

void StaffAdminState::showBanDialog(const QString& type, const QString& searchText)
{
    // Any other type, KILL included, opens nothing.
    if (!isBanType(type))
        return;
    // Clears what an earlier dialog left, so that the new one does not open with an old error.
    _setDialogMessage({});
    emit banDialogRequested(type, banTitle(type), maskLabel(type), maskHint(type), banMaskFor(searchText));
}

void StaffAdminState::showKillDialog(const QString& searchText)
{
    _setDialogMessage({});
    emit killDialogRequested(killNickFor(searchText));
}

void StaffAdminState::showActionLog()
{
    if (_actionLog.count() > 0)
        emit actionLogRequested();
}

bool StaffAdminState::executeBan(const QString& type, const QString& mask, const QString& duration,
                                 const QString& reason)
{
    if (!isBanType(type))
        return false;
    const QString m = mask.trimmed();
    const QString d = duration.trimmed();
    // Line breaks become blanks first and the ends are trimmed after, so a reason made of line
    // breaks alone counts as empty.
    const QString r = oneLine(reason).trimmed();
    if (m.isEmpty() || r.isEmpty()) {
        _setDialogMessage({});
        return false;
    }
    // The null comma text allows commas in a mask, unlike in a nick for KILL.
    QString problem = wordProblem(m, { kMaskBlankText, kMaskColonText, nullptr, kMaskInvalidText });
    // Each further check runs only while no problem was found, so the first one is what the dialog
    // shows. The duration is optional and skipped when empty.
    if (problem.isEmpty() && !d.isEmpty())
        problem = wordProblem(d, { kDurationBlankText, kDurationColonText, nullptr, kDurationInvalidText });
    // A reason may hold blanks, so it is tested as free text and not as one word.
    if (problem.isEmpty() && !IRCService::isSafeCommandText(r))
        problem = kReasonInvalidText;
    if (!problem.isEmpty()) {
        _setDialogMessage(problem);
        return false;
    }
    // An empty field is passed on as no duration at all, not as an empty word.
    const std::optional<QString> length = d.isEmpty() ? std::nullopt : std::optional<QString>(d);
    bool sent = false;
    // The last branch can only be SHUN, as isBanType let nothing else through. A type added there
    // needs its own branch here, or it would be sent as a SHUN.
    if (type == kGline)
        sent = _ircService.glineUser(m, length, r);
    else if (type == kKline)
        sent = _ircService.klineUser(m, length, r);
    else if (type == kZline)
        sent = _ircService.zlineIP(m, length, r);
    else
        sent = _ircService.shunUser(m, length, r);
    if (!sent) {
        // The connection is asked about after the failure, to tell a missing connection from a
        // failed write.
        _setDialogMessage(_ircService.isConnected() ? kWriteFailedText : kNotSentText);
        return false;
    }
    _setDialogMessage({});
    // The log gets the trimmed values that were sent; the duration is not kept.
    _logAction(type, m, r);
    return true;
}

bool StaffAdminState::executeKill(const QString& nick, const QString& reason)
{
    const QString n = nick.trimmed();
    const QString r = oneLine(reason).trimmed();
    if (n.isEmpty()) {
        _setDialogMessage({});
        return false;
    }
    // Passing the comma text turns the comma check on: "ana,luis" is refused, as a KILL here is
    // for one user. The nick is checked before the reason, so its problem is told first.
    if (const QString problem = wordProblem(n, { kNickBlankText, kNickColonText, &kNickCommaText, kNickInvalidText });
        !problem.isEmpty()) {
        _setDialogMessage(problem);
        return false;
    }
    if (r.isEmpty()) {
        _setDialogMessage(kKillReasonText);
        return false;
    }
    if (!IRCService::isSafeCommandText(r)) {
        _setDialogMessage(kReasonInvalidText);
        return false;
    }
    if (!_ircService.killUser(n, r)) {
        _setDialogMessage(_ircService.isConnected() ? kWriteFailedText : kNotSentText);
        return false;
    }
    _setDialogMessage({});
    // Reached only after a successful write, so a refused or failed KILL leaves no entry.
    _logAction(kKill, n, r);
    return true;
}

void StaffAdminState::quickAction(const QString& id)
{
    // The branches pick a request and its text, and the call itself is made once, at the end. An
    // unknown id returns before that, so the pointer is set by then.
    bool (IRCService::*request)() = nullptr;
    QString text;
    if (id == QLatin1String("rehash")) {
        request = &IRCService::rehashServer;
        text = QStringLiteral("Recargando configuración del servidor...");
    } else if (id == QLatin1String("links")) {
        request = &IRCService::linksCommand;
        text = QStringLiteral("Solicitando lista de servidores...");
    } else if (id == QLatin1String("map")) {
        request = &IRCService::mapCommand;
        text = QStringLiteral("Solicitando mapa de red...");
    } else if (id == QLatin1String("lusers")) {
        request = &IRCService::lusersCommand;
        text = QStringLiteral("Solicitando estadísticas...");
    } else {
        return;
    }
    emit snackBarRequested((_ircService.*request)() ? text : kNotSentText, kQuickActionSnackMs);
}

void StaffAdminState::_logAction(const QString& action, const QString& target, const QString& reason)
{
    // Uses the scope's clock, the same source that runs the search time-out.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(_scope.time().nowMs()).toLocalTime();
    _actionLog.prepend(detail::ModAction { action, target, reason, now });
}
