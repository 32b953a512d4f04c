#pragma once

// The background of the theme every start begins with ("Oscuro"), as
// 0xAARRGGBB. The host paints its first frame in it, with only the
// program's name, before the App library is loaded, so it keeps its own
// copy; a test holds it equal to what App's theme table draws.
inline constexpr unsigned int kStartupBackgroundRgba = 0xff121212u;
// The start theme's text colour: the program's name in that first frame.
inline constexpr unsigned int kStartupTextRgba = 0xffffffffu;
