// Entries are built on first read, once, and end in reverse order.

#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/provider_scope.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Counters log here as they are built and destroyed. The list is global, so it outlives the scope
// and can still be read once the scope's entries have ended.
QStringList g_events;

class Counter : public Notifier<int> {
public:
    explicit Counter(QString name)
        : _name(std::move(name))
    {
        g_events << "build " + _name;
    }
    ~Counter() override { g_events << "end " + _name; }
    QString _name;
};

const Provider<Counter> firstProvider { "firstProvider", [](ProviderScope&) { return std::make_unique<Counter>("first"); } };
// The second reads the first while it is built.
const Provider<Counter> secondProvider { "secondProvider", [](ProviderScope& s) {
                                            // This read comes before the second Counter is
                                            // constructed, so "build first" is logged ahead of
                                            // "build second".
                                            s.read(firstProvider);
                                            return std::make_unique<Counter>("second");
                                        } };

} // namespace

class TstProviderScope : public QObject {
    Q_OBJECT

private slots:
    void lazyOnceAndReverseEnd()
    {
        g_events.clear();
        MemoryPreferenceStore prefs;
        MemorySecureStore secrets;
        ManualTimeSource clock;
        {
            // The inner block ends the scope before the log is compared; without it the two "end"
            // entries would not be there yet.
            ProviderScope scope(prefs, secrets, clock);
            QVERIFY(!scope.has(firstProvider));
            Counter& second = scope.read(secondProvider);
            QCOMPARE(&scope.read(secondProvider), &second);
            QVERIFY(scope.has(firstProvider));
            QSignalSpy changed(&second, &NotifierBase::changed);
            second.set(3);
            // Storing an equal value still counts, which makes the expected total 2 and not 1.
            second.set(3);
            QCOMPARE(changed.count(), 2); // every set notifies
            QCOMPARE(second.state(), 3);
        }
        // Exactly two builds appear although secondProvider was read twice, and the dependent
        // entry ends before the one it read.
        QCOMPARE(g_events, (QStringList { "build first", "build second", "end second", "end first" }));
    }
};

WL_TEST_GUILESS_MAIN(TstProviderScope)
#include "tst_provider_scope.moc"
