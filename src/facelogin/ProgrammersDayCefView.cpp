/*
 * Matches the method names the page sends, ignoring their arguments, and emits the signal for a
 * known one; other names are dropped. Scripts go out through QCefProductView under the campaign
 * module.
 */
#include "facelogin/ProgrammersDayCefView.h"

#include "qcef/QCefProductView.h"
#include "qcef/QCefProtocol.h"

ProgrammersDayCefView::~ProgrammersDayCefView() = default;

void ProgrammersDayCefView::runJsProc(const QString& js)
{
    QCefProductView::runScript(*this, "ProgrammersDayEvent", QString::fromLatin1(QCefProtocol::kCampaignModule), js);
}

void ProgrammersDayCefView::onInvokeMethodNotify(int, int, const QString& method, const QVariantList&)
{
    if (method == QLatin1String("startFaceCompare"))
        emit signal_startFaceCompare();
    else if (method == QLatin1String("callbackToMoblieMethod"))
        emit signal_callbackToMoblieMethod();
}
