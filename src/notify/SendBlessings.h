#pragma once

#include "ctrls/FramelessDrag.h"
#include "qcef/PageWindowFrame.h"
#include "records/SysUIData.h"

#include <QString>
#include <QWidget>

class QCommCefView;

// A small frameless window around one web page: the greetings page by default, or any
// address at any size. Follows the skin; deletes itself when closed.
class SendBlessings : public QWidget
{
    Q_OBJECT
public:
    explicit SendBlessings(QWidget* parent = nullptr);
    ~SendBlessings() override;

    void loadWishPage();
    // Size before DPI scaling.
    void showPage(int height, int width, const QString& url);

    QCommCefView* pageView() const { return ui.webEngineView; }

signals:
    void signal_close();

public slots:
    void slot_close();
    void slot_min();
    void slot_skinChange(SysUIData skin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PageWindowFrame ui;
    FramelessDrag m_drag;
    bool m_closeSent = false;
};
