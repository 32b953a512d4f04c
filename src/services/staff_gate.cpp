#include "services/staff_gate.h"

#include <QStringList>

bool isAuthorizedStaffNick(const std::optional<QString>& nick)
{
    Q_UNUSED(nick);
    return false;
}

bool isIrcopRestrictedCommand(const QString& word)
{
    static const QStringList restricted {
        QStringLiteral("oper"),
        QStringLiteral("links"),
        QStringLiteral("stats"),
        QStringLiteral("trace"),
        QStringLiteral("map"),
        QStringLiteral("rehash"),
        QStringLiteral("kill"),
        QStringLiteral("gline"),
        QStringLiteral("kline"),
        QStringLiteral("zline"),
        QStringLiteral("shun"),
        QStringLiteral("sajoin"),
        QStringLiteral("sapart"),
        QStringLiteral("samode"),
        QStringLiteral("svsnick"),
        QStringLiteral("saprivmsg"),
        QStringLiteral("squit"),
        QStringLiteral("restart"),
        QStringLiteral("die"),
        QStringLiteral("connect"),
    };
    return restricted.contains(word.trimmed().toLower());
}
