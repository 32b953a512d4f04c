// The shell's tables of QML files by name, as QML without a chat screen
// reads them: every page and lent file a feature registered is a file the
// QML engine builds, no name is registered twice, and a name nobody
// registered gives no file, so the asker pushes or loads nothing.

#include "qml_test_engine.h"
#include "shell/shell_features.h"
#include "shell/shell_tables.h"
#include "test_main.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QSet>
#include <QTest>

class TstShellTables : public QObject {
    Q_OBJECT
private slots:
    void eachRegisteredFileBuilds_data()
    {
        QTest::addColumn<QString>("url");
        const ShellTables tables;
        // Pages over the chat screen, then pages of a screen's own stack.
        for (const char* page : { "settings", "staff", "profile", "emojiRoles", "rules", "privacy", "robots" })
            QTest::addRow("page %s", page) << tables.pageUrl(QString::fromLatin1(page));
        // What a feature lends another's view.
        for (const char* lent : { "clearAllPrivateHistory", "radioRequestCard" })
            QTest::addRow("slot %s", lent) << tables.slotUrl(QString::fromLatin1(lent));
    }
    void eachRegisteredFileBuilds()
    {
        QFETCH(QString, url);
        QVERIFY(!url.isEmpty());
        QQmlEngine engine;
        prepareQmlEngine(engine);
        QQmlComponent component(&engine, QUrl(url));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    }

    // One name, one file, whichever table it is in; every registered name
    // has its row above.
    void namesAreUnique()
    {
        QSet<QString> pages;
        for (const QList<shell::PageEntry>* table : { &shell::chatPages(), &shell::screenPages() })
            for (const shell::PageEntry& page : *table) {
                QVERIFY2(!pages.contains(page.name), qPrintable(page.name));
                pages.insert(page.name);
            }
        QCOMPARE(pages, (QSet<QString> { "settings", "staff", "profile", "emojiRoles", "rules", "privacy", "robots" }));
        QSet<QString> lent;
        for (const shell::SlotEntry& entry : shell::featureSlots()) {
            QVERIFY2(!lent.contains(entry.name), qPrintable(entry.name));
            lent.insert(entry.name);
        }
        QCOMPARE(lent, (QSet<QString> { "clearAllPrivateHistory", "radioRequestCard" }));
    }

    void unregisteredNameGivesNoFile()
    {
        const ShellTables tables;
        QVERIFY(tables.pageUrl(QStringLiteral("notBuiltYet")).isEmpty());
        QVERIFY(tables.slotUrl(QStringLiteral("notBuiltYet")).isEmpty());
        // A page is not a lent file, nor the other way round.
        QVERIFY(tables.slotUrl(QStringLiteral("rules")).isEmpty());
        QVERIFY(tables.pageUrl(QStringLiteral("radioRequestCard")).isEmpty());
    }
};

WL_TEST_MAIN(TstShellTables)
#include "tst_shell_tables.moc"
