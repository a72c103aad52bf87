/*
 * Builds a scaled text font with a fallback family, at least one pixel high because QFont rejects
 * zero.
 */
#include "ctrls/CtrlFonts.h"

#include "common/DpiScale.h"

#include <QStringList>

QFont CtrlFonts::textFont(const QString& family, int unscaledPixelSize)
{
    QFont font(family);
    font.setFamilies({family, QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(qMax(1, DpiScale::scaleValue(unscaledPixelSize)));
    return font;
}
