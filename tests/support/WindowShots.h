#pragma once

// Pictures of windows for a person's eye (run under Xvfb with a shot folder). Header only:
// the test support library does not link Qt Widgets.

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace WindowShots {

// Grabs the window once its layouts have settled on posted events, as they would in the
// running program; with a folder, saves it on a grey desk as <folder>/<name>.png. False
// when the grab or the save fails.
inline bool shoot(QWidget* widget, const QString& folder, const QString& name)
{
    QCoreApplication::sendPostedEvents();
    const QPixmap shot = widget->grab();
    if (shot.isNull())
        return false;
    if (folder.isEmpty())
        return true;
    QImage desk(shot.size() + QSize(40, 40), QImage::Format_ARGB32);
    desk.fill(QColor(QStringLiteral("#9aa0a6")));
    QPainter painter(&desk);
    painter.drawPixmap(20, 20, shot);
    painter.end();
    return desk.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace WindowShots
