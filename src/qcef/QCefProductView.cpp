/*
 * Holds the reactions the product views share: judging a load, logging an address, answering a
 * query and sending a script as an event property.
 */
#include "qcef/QCefProductView.h"

#include "qcef/QCefEvent.h"
#include "qcef/QCefProtocol.h"
#include "qcef/QCefQuery.h"
#include "qcef/QCefView.h"

#include <QDebug>

namespace QCefProductView {

bool loadSucceeded(int httpStatusCode)
{
    return httpStatusCode == 200 || httpStatusCode == 0;
}

void logUrlRequest(const QString& url)
{
    qDebug() << "QCef Url Request:" << url;
}

void answerQuery(QCefView& view, const QCefQuery& query)
{
    // The result has to be in the query before responseQCefQuery passes it to the view.
    query.setResponseResult(true, query.reqeust().toUpper(), 0);
    view.responseQCefQuery(query);
}

void runScript(QCefView& view, const char* eventName, const QString& module, const QString& script)
{
    QCefEvent event(eventName);
    event.setStringProperty(QCefProtocol::kJsContentsKey, script);
    view.broadcastEvent(module, event);
}

} // namespace QCefProductView
