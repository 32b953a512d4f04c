// The voice clip's time text.

#include "test_main.h"
#include "utils/audio_duration.h"

#include <QTest>

class TestAudioDuration : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs format() once for each row; column names and types have to match its QFETCH
    // lines.
    void format_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("65 s") << qint64(65'000) << "1:05";
        // 3,725,000 ms are 3,725 s, which is 62 × 60 + 5: minutes run past 59 instead of carrying
        // into hours.
        QTest::newRow("an hour on, minutes not capped") << qint64(3'725'000) << "62:05";
        QTest::newRow("59.9 s, the fraction dropped") << qint64(59'900) << "0:59";
        QTest::newRow("just under a second") << qint64(999) << "0:00";
        QTest::newRow("unknown (negative)") << qint64(-1) << "0:00";
    }
    void format()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatAudioDuration(ms), text);
    }
};

WL_TEST_GUILESS_MAIN(TestAudioDuration)
#include "tst_audio_duration.moc"
