#pragma once

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

// The screen under the mouse cursor, else the primary one; null without a GUI application.
inline QScreen* screenUnderCursor()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}
