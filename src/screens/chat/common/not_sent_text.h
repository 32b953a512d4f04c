#pragma once

// The text moved where every screen can reach it.
#include "views/not_sent_text.h"
