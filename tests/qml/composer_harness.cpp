// The composer harness's meta-objects, compiled once for every program that
// uses it (listed in each program instead, each would moc and compile them
// again).
#include "composer_harness.h"
