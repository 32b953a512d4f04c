/*
 * Resolves names to qrc URLs by scanning the shell's tables in order, the first match winning.
 */
#include "shell/shell_tables.h"

#include "shell/shell_features.h"

QString ShellTables::fileUrl(const QString& source) const
{
    // The bare prefix would name a folder, so empty stays empty.
    return source.isEmpty() ? QString() : QStringLiteral("qrc:/qt/qml/Wyrmlight/") + source;
}

QString ShellTables::pageUrl(const QString& name) const
{
    // A chat page would win over a screen page of the same name.
    for (const QList<shell::PageEntry>* table : { &shell::chatPages(), &shell::screenPages() })
        for (const shell::PageEntry& page : *table)
            if (page.name == name)
                return fileUrl(page.source);
    return {};
}

QString ShellTables::slotUrl(const QString& name) const
{
    for (const shell::SlotEntry& lent : shell::featureSlots())
        if (lent.name == name)
            return fileUrl(lent.source);
    return {};
}
