/*
 * Declares a page that holds a stack of three views, whose indexes the Page enum fixes, and tracks
 * one load at a time through a flag and a timer. The slots take in the load's progress, its end
 * and its timeout, while changeEvent and eventFilter take in what happens to the widgets. The
 * child widgets sit in a struct held by value.
 */
#pragma once

#include <QString>
#include <QWidget>

class QCommCefView;
class QHBoxLayout;
class QLabel;
class QSpacerItem;
class QStackedWidget;
class QTimer;
class QUrl;
class QVBoxLayout;

// The child widgets of the link page.
struct Ui_favoiteUrlDialog
{
    // Each pointer starts null, so nothing in the struct may be used before setupUi has run.
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* page = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QWidget* page_3 = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QLabel* label_2 = nullptr;
    QWidget* page_2 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QCommCefView* webEngineView = nullptr;

    void setupUi(QWidget* dialog);
    void retranslateUi(QWidget* dialog);
};

// Shows a favorited web link or service message in a browser view, with a page while it
// loads and one when it failed or took too long.
class FavoriteUrlDialog : public QWidget
{
    Q_OBJECT

public:
    enum Page { FailedPage = 0, LoadingPage = 1, BrowserPage = 2 };
    static constexpr int LOAD_TIMEOUT_MS = 15000;

    explicit FavoriteUrlDialog(QWidget* parent = nullptr);

    void loadUrl(QString url);
    QString currentUrl() const { return m_strUrl; }
    // Only stores the number; a timer that is already running keeps the interval it was started
    // with.
    void setLoadTimeout(int milliseconds) { m_nLoadTimeoutMs = milliseconds; }

public slots:
    void slot_openLink(const QUrl& url);
    void slot_loadFinished(bool res);
    void slot_timeoutLoad();
    void slot_loadProgress(int progress);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Ui_favoiteUrlDialog ui;
    QString m_strUrl;
    bool m_bLoading = false;
    bool m_browserMade = false;
    QTimer* m_pLoadTimer = nullptr;
    QString m_strLabelStyle;
    int m_nLoadTimeoutMs = LOAD_TIMEOUT_MS;
};
