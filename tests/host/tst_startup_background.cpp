#include "startup_background.h"
#include "test_main.h"

#include <QColor>
#include <QTest>

extern "C" unsigned int wyrmlightStartupBackgroundRgba();
extern "C" unsigned int wyrmlightStartupTextRgba();

// The host paints its first frame before it loads App, in a colour of its
// own; a change to the start theme must change both, or the window flashes
// from one colour to the other as the screens appear.
class TestStartupBackground : public QObject {
    Q_OBJECT

private slots:
    void hostColourIsTheStartThemesBackground()
    {
        QCOMPARE(QColor::fromRgba(kStartupBackgroundRgba), QColor::fromRgba(wyrmlightStartupBackgroundRgba()));
    }

    // The name on the first frame is written in the start theme's text
    // colour, which reads on its background.
    void hostNameColourIsTheStartThemesText()
    {
        QCOMPARE(QColor::fromRgba(kStartupTextRgba), QColor::fromRgba(wyrmlightStartupTextRgba()));
    }
};

WL_TEST_GUILESS_MAIN(TestStartupBackground)
#include "tst_startup_background.moc"
