#pragma once

// Reading and driving a company form by the object names of its tree.

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QWidget>

template<typename T>
T* part(QWidget* form, const char* name)
{
    T* found = form->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

inline QString pageShown(QWidget* form)
{
    return part<QStackedWidget>(form, "stackedWidget")->currentWidget()->objectName();
}

// The text of the form's toast while it shows, else empty.
inline QString noticeShown(QWidget* form)
{
    auto* notice = part<QLabel>(form, "noticeLabel");
    return notice && notice->parentWidget()->window()->isVisible() ? notice->text() : QString();
}

inline void click(QWidget* form, const char* button)
{
    part<QPushButton>(form, button)->click();
}
