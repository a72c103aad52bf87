#pragma once

#include "qcef/KvMailEmbedBrowser.h"

#include <QApplication>
#include <QList>

// The windows that in-app browsers opened for their pages' new-window requests.
inline QList<KvMailEmbedBrowser*> embeddedWindows()
{
    QList<KvMailEmbedBrowser*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<KvMailEmbedBrowser*>(widget))
            windows << window;
    return windows;
}

inline void closeEmbeddedWindows()
{
    for (KvMailEmbedBrowser* window : embeddedWindows())
        delete window;
}
