#pragma once

#include "records/HttpResponseData.h"
#include "records/ReminderData.h"

#include <QList>
#include <QMap>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ViewDownloads;
class CHttpGetThirdPartyRealLink;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;

// Background of the hire-anniversary page.
class RemindHirePage : public QWidget
{
    Q_OBJECT
public:
    explicit RemindHirePage(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_background;
};

// The user's birthday, hire-anniversary and event reminders as full-window pages, each
// reminder shown once: the identifiers already shown stay in the user's settings.
class RemidePage : public QWidget
{
    Q_OBJECT
public:
    static RemidePage* getInstance();
    ~RemidePage() override;

    void showReminders(const QList<ReminderData>& reminders);

    // The page shown now (a child of the stack), or null.
    QWidget* currentPage() const;
    int pageCount() const { return m_pageOrder.size(); }
    QString linkOfCurrentPage() const;
    // The pictures of the current showing being fetched: a few at once, dropped by the next
    // showing and when the user closes the page.
    const ViewDownloads* pictureDownloads() const { return m_pictures; }
    // The text that a page link opens as: "http://" in front of a text without a scheme.
    static QString browserLink(const QString& link);

public slots:
    void slot_closeButtonClick();
    void slot_closeContinueButtonClick();
    void slot_prePageClick();
    void slot_downloadFinished(const HttpResponseData& response);
    void slot_openLink();
    void slot_openHireLink();
    void slot_timeoutLoad();
    void slot_GetThirdPartyRealLinkFinish(bool success, QString link);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RemidePage();
    void setupForm();
    void reset();
    QWidget* addBirthdayPage(const ReminderData& reminder);
    QWidget* addHirePage(const ReminderData& reminder);
    int addEventPage(const QString& picturePath);
    void addMarker();
    void startDownload(const ReminderData& reminder, const QString& path);
    void showAt(int position);
    void refresh();
    void updateCursor();
    void presentWindow();
    static void openInBrowser(const QString& link);

    // form
    QStackedWidget* stackedWidget = nullptr;
    QWidget* widget = nullptr;
    QWidget* widget_4 = nullptr;
    QWidget* titlewidget_2 = nullptr;
    QPushButton* btnCloseMac = nullptr;
    QPushButton* closeBtn = nullptr;
    QWidget* leftWidget_2 = nullptr;
    QPushButton* prePageBtn = nullptr;
    QWidget* widget_2 = nullptr;
    QWidget* widget_3 = nullptr;
    QPushButton* pushButton = nullptr;
    QWidget* widget_6 = nullptr;
    QHBoxLayout* labLayout = nullptr;
    QWidget* rightWidget_2 = nullptr;
    QPushButton* nextPageBtn = nullptr;

    QPoint m_dragOffset;
    int m_curIndex = 0;
    QList<QLabel*> m_dots;
    QList<int> m_pageOrder;
    QMap<QString, QString> m_pendingLinks;
    QMap<QString, QString> m_pendingIds;
    QMap<int, QString> m_linkMap;
    QStringList m_eventIds;
    const QString m_labelStyle;
    const QString m_dotStyle;
    const QString m_currentDotStyle;
    QString m_hireLink;
    QTimer* m_linkTimer = nullptr;
    ViewDownloads* m_pictures = nullptr;
    // The hire-link lookup whose answer is still awaited.
    QPointer<CHttpGetThirdPartyRealLink> m_linkLookup;
};
