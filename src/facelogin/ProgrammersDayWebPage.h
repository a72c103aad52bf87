#pragma once

#include "ctrls/FramelessDrag.h"

#include <QRect>
#include <QString>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class ProgrammersDayCefView;
class QLabel;
class QStackedWidget;

// The campaign window: the campaign's web page, its face check and the answers to its
// script. Only its own close button (or the page's request to end) really closes it;
// every other close is refused.
class ProgrammersDayWebPage : public QWidget
{
    Q_OBJECT

public:
    explicit ProgrammersDayWebPage(bool hideTitleBar, QWidget* parent = nullptr);
    ~ProgrammersDayWebPage() override;

    void loadUrl(const QString& url);
    void setTitle(const QString& title);
    ProgrammersDayCefView* pageView() const { return webEngineView; }

    // The script that hands a face check's result to the page: the styled answer on one
    // line, as one string literal.
    static QString faceCompareResultScript(bool bResult, const QString& strObjectId);
    // True when the machine lists a camera (screen-capture devices do not count).
    static bool hasCamera();

signals:
    void signal_close();
    void signal_closeWebPage();
    void signal_closeWidget();

public slots:
    void slot_close();
    void slot_max();
    void slot_min();
    void slot_loadFinished(bool ok);
    void startFaceCompare();
    void callbackToMoblieMethod();
    void slot_callJsMethod(bool bResult);
    void slot_callJsMethod(bool bResult, const QString& strObjectId);

protected:
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setupUi();

    CBaseFormEx* bgWidget = nullptr;
    QWidget* titleWidget = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* lblTitle = nullptr;
    CIconButtonEx* btnMin = nullptr;
    CIconButtonEx* btnMax = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    ProgrammersDayCefView* webEngineView = nullptr;
    QLabel* lbErrorPic = nullptr;
    QLabel* label = nullptr;

    FramelessDrag m_drag;
    bool closeInterception = true;
    bool maximised = false;
    QRect normalGeometry;
};
