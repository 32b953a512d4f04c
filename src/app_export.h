/*
 * Exports marked symbols while the library itself builds; imports them elsewhere.
 */
#pragma once

#include <QtGlobal>

#if defined(WYRMLIGHT_APP_LIBRARY)
#define APP_EXPORT Q_DECL_EXPORT
#else
#define APP_EXPORT Q_DECL_IMPORT
#endif
