/*
 * Pairs the nicks of the deployment's contributor list with fixed thank-you texts by position and
 * hands the rows to QML, whole or one column at a time. Rows are rebuilt from the process settings
 * on each call.
 */
#include "controls/credits_info.h"

#include "config/deployment_settings.h"

#include <QVariantMap>

CreditsInfo::CreditsInfo(QObject* parent)
    : QObject(parent)
{
}

const QStringList& CreditsInfo::thanks()
{
    // Order matters: each text belongs to the nick at the same place in the setting.
    static const QStringList list {
        QStringLiteral("Feedback y contribuciones"),
        QStringLiteral("Aportes y sugerencias"),
        QStringLiteral("Apoyo y contribuciones"),
        QStringLiteral("Testeo y avisos de fallos"),
        QStringLiteral("Ayuda incansable durante años"),
        QStringLiteral("Estar siempre ahí ayudándome"),
        QStringLiteral("Agradecimiento por su ayuda y reporte de errores"),
    };
    return list;
}

QList<CreditsInfo::Row> CreditsInfo::rows(const DeploymentSettings& settings)
{
    const QStringList nicks = settings.creditsContributors();
    QList<Row> out;
    // Nicks beyond the last text are dropped.
    for (int i = 0; i < thanks().size() && i < nicks.size(); ++i) {
        // An empty place keeps its index: "ann,,bob" gives ann the first text and bob the third.
        if (nicks.at(i).isEmpty())
            continue;
        // The column also follows the place, so gaps don't move later rows across.
        out.append({ nicks.at(i), thanks().at(i), i < kLeftColumnRows ? 0 : 1 });
    }
    return out;
}

QString CreditsInfo::lead() const
{
    return deployment().creditsLead();
}

QVariantList CreditsInfo::rowsForQml() const
{
    QVariantList out;
    for (const Row& row : rows(deployment()))
        out.append(QVariantMap { { QStringLiteral("nick"), row.nick },
                                 { QStringLiteral("thanks"), row.thanks },
                                 { QStringLiteral("column"), row.column } });
    return out;
}

QVariantList CreditsInfo::rowsInColumn(int column) const
{
    QVariantList out;
    for (const Row& row : rows(deployment()))
        if (row.column == column)
            out.append(QVariantMap { { QStringLiteral("nick"), row.nick }, { QStringLiteral("thanks"), row.thanks } });
    return out;
}
