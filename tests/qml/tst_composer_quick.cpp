// The composer in a window, driven like a person: Enter and Shift+Enter,
// Up and Down, the NOTICE toggle, the font-size controls, simple mode and
// the sidebar drag handles, against an engine connected to a scripted server.

#include "composer_harness.h"
#include "quick_test_main.h"
#include "test_main.h"

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<ComposerQuickSetup>(argc, argv, "tst_composer_quick");
}
