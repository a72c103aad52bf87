#pragma once

#include <QChar>

// Glyphs and images that several widgets of this folder use.

// The icon font's close cross.
constexpr QChar kGlyphClose(0xE62C);

inline const char* const kWindowIcon = "Resources/images/systrayicon/MiniToTaskBar.png";
