#pragma once
// Filled in by the test-support work.
