/*
 * Carries calls and data between the mail pages and the program. Page calls are matched by method
 * name and leave as signals; the other way, scripts and events with string properties go out under
 * a module name.
 */
#include "qcef/QMailCefView.h"

#include "qcef/QCefEvent.h"
#include "qcef/QCefProductView.h"

#include <QColor>
#include <QRandomGenerator>

namespace {

// Shared by runJsProc and setMailShareJid, so scripts and share data go out under the same module.
const QString kMailModule = QStringLiteral("Mail");

} // namespace

VEMBRO_PRODUCT_VIEW_COMMON(QMailCefView)

void QMailCefView::runJsProc(const QString& script)
{
    QCefProductView::runScript(*this, "MailEvent", kMailModule, script);
}

void QMailCefView::setMailShareJid(const QString& mailNotifyUserIds, const QString& groupId)
{
    QCefEvent event("setMailShareJidEvent");
    event.setStringProperty("mailNotifyUserIds", mailNotifyUserIds);
    event.setStringProperty("groupId", groupId);
    broadcastEvent(kMailModule, event);
}

void QMailCefView::changeColor()
{
    // QColor ignores the alpha byte of the random value, and name() gives "#rrggbb": 0x80ff0010 is
    // sent as "#ff0010".
    const QColor colour(QRgb(QRandomGenerator::global()->generate()));
    QCefEvent event("colorChangedEvent");
    event.setStringProperty("color", colour.name());
    broadcastEvent(QStringLiteral("colorChange"), event);
}

void QMailCefView::onInvokeMethodNotify(int, int, const QString& method, const QVariantList& arguments)
{
    const QCefProductView::PageArguments a(arguments);
    // Calls that carry a value are dropped unless they have exactly one argument; the last two
    // calls carry none and skip this check.
    const bool one = a.count() == 1;
    if (method == QLatin1String("slot_mailShare")) {
        if (one)
            emit signal_mailShare(a.number(0));
    } else if (method == QLatin1String("slot_onLineDocShare")) {
        if (one)
            emit signal_onLineDocShare(a.number(0));
    } else if (method == QLatin1String("slot_scheduleSelect")) {
        if (one)
            emit signal_scheduleSelect(a.number(0));
    } else if (method == QLatin1String("slot_retImage")) {
        if (one)
            emit signal_retImage(a.text(0));
    } else if (method == QLatin1String("slot_roamingRecordSelect")) {
        emit signal_roamingRecordSelect();
    } else if (method == QLatin1String("slot_getLoginUID")) {
        emit signal_getLoginUID();
    }
}
