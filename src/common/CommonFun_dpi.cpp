/*
 * Finds the logical DPI and scales widget fonts by it through DpiScale. A positive number in the
 * environment variable wins, then the primary screen, then the base value.
 */
#include "common/CommonFun.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QtGlobal>

#include "common/DpiScale.h"

int CommonFun::getLogicalDpi()
{
    bool ok = false;
    // ok stays false when the variable is unset or not a number, so such a value falls through to
    // the screen.
    const int overridden = qEnvironmentVariableIntValue(DpiScale::DPI_ENV_VAR, &ok);
    if (ok && overridden > 0)
        return overridden;

    // Before main there is no application object, and a QCoreApplication has no screens.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const int dpi = qRound(screen->logicalDotsPerInch());
            if (dpi > 0)
                return dpi;
        }
    }
    return DpiScale::BASE_DPI;
}

void CommonFun::scaleWidgetFont(QWidget* widget)
{
    if (!widget)
        return;
    QFont font = widget->font();
    // A font sized in pixels reports -1 here and is left alone.
    const int pointSize = font.pointSize();
    if (pointSize <= 0)
        return;
    // Starts from the widget's current size, so a second call scales the result of the first. Qt
    // needs a size above 0, hence the minimum of 1.
    font.setPointSize(qMax(1, DpiScale::scaleValue(pointSize)));
    widget->setFont(font);
}
