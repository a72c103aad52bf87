#pragma once

#include <QApplication>
#include <QSet>
#include <QWebEngineView>

// The engine's own views among the program's widgets; header-only, for tests that link the
// engine's widgets.
inline QSet<QWebEngineView*> engineViews()
{
    QSet<QWebEngineView*> views;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = qobject_cast<QWebEngineView*>(widget))
            views.insert(view);
    return views;
}

// One of them, for a test that has a single view; null when there is none.
inline QWebEngineView* engineView()
{
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* view = qobject_cast<QWebEngineView*>(widget))
            return view;
    return nullptr;
}
