/*
 * Picks the program's text font from the installed families, loads the icon font for menus, and
 * builds one style sheet out of file texts, the scroll-bar sheet and the skin's check-box parts.
 * applyFonts() needs the QApplication object to exist, because it queries the font database and
 * sets application-wide fonts.
 */
#include "app/AppLook.h"

#include "common/DpiScale.h"
#include "constants/StyleConstants.h"
#include "records/SysUIData.h"

#include <QApplication>
#include <QFontDatabase>

namespace AppLook {

QString applicationFontFamily(const QStringList& installedFamilies)
{
    for (const QString& family : {QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑")}) {
        if (installedFamilies.contains(family))
            return family;
    }
    return QStringLiteral("SimSun");
}

QFont applyFonts(const QString& iconFontFile)
{
    QApplication::setFont(QFont(QStringLiteral("SimSun"), 10));
    QApplication::setFont(QFont(applicationFontFamily(QFontDatabase().families()), 10));

    const int id = QFontDatabase::addApplicationFont(iconFontFile);
    // addApplicationFont() gives -1 for a file it can't load; the empty list then leads to the
    // fallback family.
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    QFont menuFont(families.isEmpty() ? QStringLiteral("Microsoft YaHei") : families.first());
    menuFont.setPixelSize(DpiScale::scaleValue(12));
    menuFont.setStyleStrategy(QFont::PreferAntialias);
    QApplication::setFont(menuFont, "QMenu");
    return menuFont;
}

QString applicationStyleSheet(const QStringList& texts, const SysUIData& skin)
{
    // Without sheet texts the scroll-bar and check-box parts are left out too, so the result is
    // empty.
    if (texts.isEmpty())
        return QString();
    const QString checkBoxes = skin.checkBoxStyle + skin.checkBoxUncheckedHoverStyle
                               + skin.checkBoxCheckedStyle + skin.checkBoxCheckedHoverStyle
                               + skin.checkBoxDisabledStyle;
    // The scroll-bar sheet is scaled where it is built; scaling it again would double it.
    return DpiScale::scaleStyleSheet(texts.join(QLatin1Char('\n'))) + QSS_SCROLLBAR_IDLE
           + DpiScale::scaleStyleSheet(checkBoxes);
}

} // namespace AppLook
