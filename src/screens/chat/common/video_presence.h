#pragma once

// The user list's video presence lives with the call client's entries.
#include "providers/video_provider.h"
