// The composer's completion pop-ups in a window, driven like a person: they
// open while typing, the arrow keys move the highlight while the keys stay in
// the field, Enter and a click choose, Escape closes. The engine sits in
// "#sala" with Alfa, alba and Beta, fed by a scripted server.

#include "composer_harness.h"
#include "quick_test_main.h"
#include "test_main.h"

namespace {

class SuggestionsQuickSetup : public ComposerQuickSetup {
public:
    QStringList members() const override { return { "Alfa", "alba", "Beta" }; }
};

} // namespace

WL_TEST_ENTRY(argc, argv)
{
    return runQuickTest<SuggestionsQuickSetup>(argc, argv, "tst_composer_suggestions_quick");
}
