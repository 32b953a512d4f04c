#pragma once

// The text moved where every screen can reach it.
#include "views/unavailable_text.h"
