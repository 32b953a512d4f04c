// The gift card's timing on the real animation clock: fully shown after
// 1.5 s, backwards from 4 s, gone by 5.5 s; a tap reverses from where it
// is; two cards keep their own schedules; without motion it comes and goes
// at once.

#include "../providers/scope_fixture.h"
#include "quick_harness_setup.h"
#include "quick_test_main.h"
#include "test_main.h"

#include <QtQuickTest>

// The application's root scope, which the card's emoji and the theme read.
class GiftPopupHarness : public QObject {
    Q_OBJECT

public:
    GiftPopupHarness() { ProviderScope::setRoot(_fx.scope.get()); }
    ~GiftPopupHarness() override { ProviderScope::setRoot(nullptr); }

private:
    ScopeFixture _fx;
};

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<HarnessSetup<GiftPopupHarness>>(argc, argv, "tst_gift_popup_quick");
}

#include "tst_gift_popup_quick.moc"
