#pragma once

// The shades of the Material palette that menus paint their tiles with, as
// "#RRGGBB" texts for QML to read as colours.

#include <QString>

namespace material_colors {

inline const QString kRed = QStringLiteral("#F44336");
inline const QString kPink = QStringLiteral("#E91E63");
inline const QString kPurple = QStringLiteral("#9C27B0");
inline const QString kBlue = QStringLiteral("#2196F3");
inline const QString kTeal = QStringLiteral("#009688");
inline const QString kGreen = QStringLiteral("#4CAF50");
inline const QString kAmber = QStringLiteral("#FFC107");
inline const QString kOrange = QStringLiteral("#FF9800");
inline const QString kDeepOrange = QStringLiteral("#FF5722");

} // namespace material_colors
