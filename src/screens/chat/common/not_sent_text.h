#pragma once

// The chat screen's parts say the same as every other moderation view.
#include "services/not_sent_text.h"
