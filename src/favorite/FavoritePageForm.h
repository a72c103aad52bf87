#pragma once

#include "common/CommonFun.h"

#include <QDialog>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

// Scripts for a page that is still loading wait here, in order: the dialogs never block
// for their page, so the favorites window opens at once. The page's browser is made only
// when the dialog is first shown or first has something for its page: a browser costs the
// window's first open a native window and its round trips to the display.
class FavoritePageScripts
{
public:
    // True once: when the page's load has to start.
    bool start()
    {
        if (m_started)
            return false;
        m_started = true;
        return true;
    }

    bool started() const { return m_started; }

    // True when the script has to wait for the page's load to end.
    bool defer(const QString& script)
    {
        if (m_released)
            return false;
        m_waiting << script;
        return true;
    }

    // True until the page's load has ended for good.
    bool pending() const { return !m_released; }

    // The load ended for good: the waiting scripts to run now when it loaded, none otherwise.
    QStringList release(bool loaded)
    {
        m_released = true;
        QStringList waiting;
        waiting.swap(m_waiting);
        return loaded ? waiting : QStringList();
    }

private:
    QStringList m_waiting;
    bool m_started = false;
    bool m_released = false;
};

// name(arg1,arg2,...) with every argument a JSON string.
inline QString favoritePageCall(const char* function, const QStringList& arguments)
{
    QStringList encoded;
    for (const QString& argument : arguments)
        encoded << CommonFun::toJsonString(argument);
    return QLatin1String(function) + QLatin1Char('(') + encoded.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The form shared by the favorites page dialogs: a background widget filled by the view.
template <class View>
View* buildFavoritePageForm(QDialog* dialog, QVBoxLayout*& verticalLayout, QWidget*& backWidget,
                            QVBoxLayout*& verticalLayout_2)
{
    dialog->setMinimumSize(0, 0);
    dialog->setMaximumSize(16777215, 16777215);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    backWidget = new QWidget(dialog);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    backWidget->setMouseTracking(true);
    backWidget->setFocusPolicy(Qt::ClickFocus);
    verticalLayout_2 = new QVBoxLayout(backWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto* view = new View(backWidget);
    view->setObjectName(QStringLiteral("webEngineView"));
    verticalLayout_2->addWidget(view);
    verticalLayout->addWidget(backWidget);
    return view;
}
