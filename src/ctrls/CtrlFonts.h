#pragma once

#include <QFont>
#include <QString>

// Text fonts of the controls. The forms ask for "微软雅黑" (or its Latin name); where it is
// not installed, Noto Sans CJK SC stands in, so Chinese captions keep their weight and size.
namespace CtrlFonts {

// The family with the stand-in behind it, at DpiScale::scaleValue of the pixel size.
QFont textFont(const QString& family, int unscaledPixelSize);

} // namespace CtrlFonts
