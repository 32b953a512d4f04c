// The scheduled-message dialogs in a window, driven like a person from the
// composer's attachment menu rows: "Programar mensaje" filled from the
// composer, its pickers' bounds and its recurrence row, a refused past time,
// and the list's delete and "Cancelar todos".

#include "composer_harness.h"
#include "quick_test_main.h"
#include "test_main.h"

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<ComposerQuickSetup>(argc, argv, "tst_scheduled_dialogs_quick");
}
