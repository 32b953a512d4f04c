// Counted words: the singular for one, the plural for every other number.

#include "test_main.h"
#include "utils/plural.h"

#include <QTest>

class TstPlural : public QObject {
    Q_OBJECT

private slots:
    // 11 and 21 end in 1 yet take the plural, and so does -1: the singular belongs to the exact
    // value 1. The qint64 casts are needed because a row's value must have its column's type.
    void count_data()
    {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << qint64(0) << "0 usuarios";
        QTest::newRow("one") << qint64(1) << "1 usuario";
        QTest::newRow("two") << qint64(2) << "2 usuarios";
        QTest::newRow("eleven") << qint64(11) << "11 usuarios";
        QTest::newRow("twenty-one") << qint64(21) << "21 usuarios";
        QTest::newRow("below zero") << qint64(-1) << "-1 usuarios";
    }
    void count()
    {
        QFETCH(qint64, n);
        QFETCH(QString, shown);
        QCOMPARE(plural::count(n, u"usuario", u"usuarios"), shown);
        // Keeps what follows the first blank, so "21 usuarios" leaves "usuarios" for the bare
        // word.
        QCOMPARE(plural::word(n, u"usuario", u"usuarios"), shown.section(u' ', 1));
    }
};

WL_TEST_GUILESS_MAIN(TstPlural)
#include "tst_plural.moc"
