/*
 * Wraps a MailWindowFrame, which holds the browser and the buttons, in a window that passes mouse
 * events to the frame and answers the browser's signals in its slots.
 */
#pragma once

#include "qcef/MailWindowFrame.h"

#include <QString>
#include <QWidget>

class QCloseEvent;
class QMouseEvent;

// A frameless window around an in-app browser with its navigation bar, for a page that
// another page opened in a new window.
class KvMailEmbedBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit KvMailEmbedBrowser(QWidget* parent = nullptr);
    ~KvMailEmbedBrowser() override;

    void openUrl(const QString& url);
    // Creates the shared window on first use, or anew once the earlier one was deleted, and does
    // not show it.
    static KvMailEmbedBrowser* instance();
    void openPage(const QString& first, const QString& second, const QString& url);

    KvMailInnerBrowner* innerBrowser() const { return m_frame.webWidget; }

signals:
    void signal_closeWidget();

private slots:
    void slot_close();
    void slot_min();
    void slot_max();
    void slot_titleChanged(QString strTitle);
    void slot_onLineDocShare(int nMaxCount);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void initWidget();

    MailWindowFrame m_frame;
    // While true, closeEvent() refuses to close; slot_close() sets it to false.
    bool m_closeIntercept = true;
    QString m_first;
    QString m_second;
    QString m_url;
};
