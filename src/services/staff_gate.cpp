/*
 * Answers two questions for the interface: whether a nick is on the deployment's staff list, and
 * whether a command word is in a fixed operator list. Both trim and lowercase the input before a
 * plain lookup. The staff set is kept between calls and rebuilt when the settings revision
 * changes; the command list is built once and stays as it is.
 */
#include "services/staff_gate.h"

#include "config/deployment_settings.h"

#include <QSet>
#include <QStringList>

bool isAuthorizedStaffNick(const std::optional<QString>& nick)
{
    if (!nick)
        return false;
    const QString key = nick->trimmed().toLower();
    if (key.isEmpty())
        return false;
    // Built once per deployment settings (tests replace them); the list only
    // decides what the interface offers, the server authorises each command.
    static quint64 builtFor = 0;
    static QSet<QString> staff;
    static bool built = false;
    const quint64 revision = DeploymentSettings::instanceRevision();
    // The separate flag forces a build on the first call even if the revision is 0, the starting
    // value of builtFor.
    if (!built || builtFor != revision) {
        staff.clear();
        for (const QString& n : DeploymentSettings::instance().staffNicks()) {
            // Normalised exactly like the key above; otherwise " Ana " in the settings would not
            // match the nick "ANA".
            const QString lower = n.trimmed().toLower();
            if (!lower.isEmpty())
                staff.insert(lower);
        }
        builtFor = revision;
        built = true;
    }
    return staff.contains(key);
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
