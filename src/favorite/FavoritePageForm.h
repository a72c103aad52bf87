#pragma once

#include <algorithm>
#include <functional>

#include "browser/CefLocalPages.h"
#include "common/CommonFun.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QFileInfo>
#include <QUrl>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

// What the dialogs have shown in their page, kept so a new document of the page shows it
// again. Scripts for a page that is not loaded wait here, in order: the dialogs never block
// for their page, so the favorites window opens at once. The page's browser is made only
// when the dialog is first shown or first has something for its page: a browser costs the
// window's first open a native window and its round trips to the display.
//
// Every document of the page starts empty: when the page's own address loads (the first
// time, after a reload, after a render process ended), every script since the page was last
// emptied runs again, in order. While no document of the page is loaded, scripts only wait.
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

    // Keeps the script; true when it has to wait for a document of the page.
    bool defer(const QString& script)
    {
        m_shown << script;
        return !m_ready && !m_givenUp;
    }

    // True until the page's first load has ended for good.
    bool pending() const { return !m_ready && !m_givenUp; }

    // Whether a document of the page is there to take scripts.
    bool ready() const { return m_ready; }

    // A document of the page loaded: the scripts to run in it now, in order; none when this
    // document has had them already.
    QStringList loaded()
    {
        if (m_ready)
            return QStringList();
        m_ready = true;
        m_givenUp = false;
        return m_shown;
    }

    // The page's document is going (a new load, a render process that ended): scripts wait
    // for the next one.
    void lost() { m_ready = false; }

    // The loads failed for good: scripts go to the browser as they come, and whatever
    // document of the page loads later still gets them all.
    void giveUp()
    {
        m_ready = false;
        m_givenUp = true;
    }

    // The page empties itself: what it showed before is not shown again.
    void clear() { m_shown.clear(); }

private:
    QStringList m_shown;
    bool m_started = false;
    bool m_ready = false;
    bool m_givenUp = false;
};

// Failed loads of a page that are tried again: three in any minute. A page that keeps
// failing (or whose render process keeps ending) stops being loaded, and one that failed
// once long ago is still tried again. Leaving a page that loaded (a link followed in it) is
// no fault of the page: its good load forgives the tries since, but not a try that followed
// the end of a render process, or a page whose renderer dies after each load would be
// loaded for ever.
class FavoritePageRetries
{
public:
    static constexpr int kTries = 3;
    static constexpr qint64 kWindowMs = 60000;

    bool allow()
    {
        if (!m_clock.isValid())
            m_clock.start();
        const qint64 now = m_clock.elapsed();
        while (!m_tries.isEmpty() && now - m_tries.first().at >= kWindowMs)
            m_tries.removeFirst();
        if (m_tries.size() >= kTries)
            return false;
        m_tries.append({now, m_renderEnded});
        m_renderEnded = false;
        return true;
    }

    void renderEnded() { m_renderEnded = true; }

    void loaded()
    {
        m_tries.erase(std::remove_if(m_tries.begin(), m_tries.end(), [](const Try& t) { return !t.afterRenderEnd; }),
                      m_tries.end());
        m_renderEnded = false;
    }

private:
    struct Try
    {
        qint64 at;
        bool afterRenderEnd;
    };
    QElapsedTimer m_clock;
    QList<Try> m_tries;
    bool m_renderEnded = false;
};

// Whether the address a view reports is the page the dialog loads: the same local file, also
// in the form the engine holds a trusted local page in. Anything else (a failure page, a blank
// document of a restarted render process) is not.
inline bool isFavoritePageAddress(const QString& viewUrl, const QString& pagePath)
{
    const QUrl url = CefLocalPages::fromEngine(QUrl(viewUrl));
    if (!url.isLocalFile() || pagePath.isEmpty())
        return false;
    return QFileInfo(url.toLocalFile()).absoluteFilePath() == QFileInfo(pagePath).absoluteFilePath();
}

// A render process of the page ended: the browser reloads the page (its load is awaited
// again), or shows its failure page, which ends in a load. A page that had no address yet is
// not reloaded by the browser: a failed try. Nothing is due before the first try.
inline void favoritePageRenderEnded(const FavoritePageScripts& scripts, FavoritePageRetries& tries,
                                    const QString& viewUrl, const QString& pagePath,
                                    const std::function<void()>& awaitReload, const std::function<void()>& failed)
{
    if (!scripts.started())
        return;
    tries.renderEnded();
    if (isFavoritePageAddress(viewUrl, pagePath))
        awaitReload();
    else
        failed();
}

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
