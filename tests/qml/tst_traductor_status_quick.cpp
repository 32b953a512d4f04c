// The "AutoTraductor" status dialog in a window, opened by "/tradstatus" typed
// in the composer: its lines, the current channel marked, and "Cerrar".

#include "composer_harness.h"
#include "quick_test_main.h"
#include "test_main.h"

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<ComposerQuickSetup>(argc, argv, "tst_traductor_status_quick");
}
