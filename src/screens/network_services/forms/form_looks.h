#pragma once

#include <QString>

class ProviderScope;

// The theme's primary colour as drawn now ("#AARRGGBB"), for the snack bars
// the service forms confirm with.
QString primaryColorName(ProviderScope& scope);
