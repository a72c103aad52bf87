#pragma once

#include <QObject>

// A request of a form for one call: it goes with the form, or after its one report (an
// expired login included).
template<typename Request, typename Finished>
Request* oneCall(QObject* form, Finished finished)
{
    auto* request = new Request(form);
    QObject::connect(request, finished, request, &QObject::deleteLater);
    QObject::connect(request, &Request::signal_UserOverdue, request, &QObject::deleteLater);
    return request;
}
