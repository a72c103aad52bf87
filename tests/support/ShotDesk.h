#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

// Pictures of forms for a person's eye: the widget on a grey desk, saved as
// "<folder>/<name>.png". With no folder the widget is only painted. False when it paints
// nothing or the file cannot be written.
inline bool shootOnDesk(QWidget* widget, const QString& folder, const QString& name)
{
    // Layouts settle on posted events, as they would in the running program.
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
