#pragma once

#include "qcef/QCommCefView.h"

// The campaign page's view: the page's two calls become signals, and scripts go to the
// page under the campaign's own module, whose bridge the page carries.
class ProgrammersDayCefView : public QCommCefView
{
    Q_OBJECT

public:
    using QCommCefView::QCommCefView;
    ~ProgrammersDayCefView() override;

    void runJsProc(const QString& js);

signals:
    void signal_startFaceCompare();
    void signal_callbackToMoblieMethod();

protected slots:
    void onInvokeMethodNotify(int browserId, int frameId, const QString& method,
                              const QVariantList& arguments) override;
};
