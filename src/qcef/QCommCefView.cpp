/*
 * Sends scripts out as CommonJs events and ignores method calls that come from the page.
 */
#include "qcef/QCommCefView.h"

#include "qcef/QCefProductView.h"

VEMBRO_PRODUCT_VIEW_COMMON(QCommCefView)

void QCommCefView::runJsProc(const QString& js)
{
    QCefProductView::runScript(*this, "CommonJsEvent", QStringLiteral("CommonJs"), js);
}

void QCommCefView::onInvokeMethodNotify(int, int, const QString&, const QVariantList&) {}
