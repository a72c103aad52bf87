#pragma once

#include "records/SysUIData.h"

#include <QString>

// The skins built into the program.
namespace BuiltInSkin {

// The green skin: the default record and the first of the built-in themes.
SysUIData green();
// Preview picture and the ten navigation icons of a built-in theme, from the bundle.
void setIcons(SysUIData& skin, const QString& themeKey);

} // namespace BuiltInSkin
