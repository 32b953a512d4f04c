#pragma once

#include <QString>

// What the interface says when a control leads to a feature that is not
// built yet.
inline const QString kNotAvailableYetText = QStringLiteral("No disponible todavía");
// How long that snack bar stays.
inline constexpr int kNotAvailableYetSnackMs = 2000;
