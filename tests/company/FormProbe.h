#pragma once

// Reading and driving a company form by the object names of its tree.

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QString>
#include <QTextDocument>
#include <QTextDocumentFragment>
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

// What a label shows the user: its text as written, or what its markup renders to.
inline QString shownText(const QLabel* label)
{
    const bool markup = label->textFormat() == Qt::RichText
                        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return markup ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}
