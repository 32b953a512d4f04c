// The chat screen's keyboard shortcuts in a window, pressed like a person:
// the composer keeps its own Ctrl keys, the rest reach the map, and the
// join dialog and closing the conversation reach the wire.

#include "composer_harness.h"
#include "quick_test_main.h"
#include "test_main.h"

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<ComposerQuickSetup>(argc, argv, "tst_keyboard_shortcuts_quick");
}
