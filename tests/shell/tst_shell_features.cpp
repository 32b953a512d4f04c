// Every QML file the shell's tables name is built into the program: a
// wrong path would leave its layer, page, picker or slot silently empty.

#include "shell/shell_features.h"
#include "test_main.h"

#include <QFile>
#include <QTest>

class TstShellFeatures : public QObject {
    Q_OBJECT
private slots:
    void everyFileIsBuiltIn_data()
    {
        QTest::addColumn<QString>("source");
        const auto add = [](const char* table, const QString& name, const QString& source) {
            QTest::addRow("%s %s", table, qPrintable(name)) << source;
        };
        for (const shell::LayerEntry& layer : shell::chatLayers())
            add("layer", layer.source, layer.source);
        for (const shell::LayerEntry& layer : shell::chatBodyLayers())
            add("body layer", layer.source, layer.source);
        for (const shell::PageEntry& page : shell::chatPages())
            add("page", page.name, page.source);
        for (const shell::PageEntry& page : shell::screenPages())
            add("screen page", page.name, page.source);
        for (const shell::PickerEntry& picker : shell::chatPickers())
            add("picker", picker.name, picker.source);
        for (const shell::SlotEntry& place : shell::chatSlots())
            add("slot", place.name, place.source);
        for (const shell::SlotEntry& lent : shell::featureSlots())
            add("lent file", lent.name, lent.source);
    }
    void everyFileIsBuiltIn()
    {
        QFETCH(QString, source);
        QVERIFY2(QFile::exists(QStringLiteral(":/qt/qml/Wyrmlight/") + source), qPrintable(source));
    }
};

WL_TEST_MAIN(TstShellFeatures)
#include "tst_shell_features.moc"
