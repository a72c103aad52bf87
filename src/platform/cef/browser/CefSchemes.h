#pragma once

#include <QByteArray>
#include <QUrl>

#include <functional>

namespace CefSchemes {

struct Reply
{
    bool ok = false;
    int status = 0;
    QByteArray mimeType;
    QByteArray data;
    QUrl redirect;
};

// Serves a request of a custom scheme through its registered factory (IO thread); `done`
// runs on the GUI thread. False when no factory serves the URL.
bool fetch(const QUrl& url, const QByteArray& method, std::function<void(const Reply&)> done);

} // namespace CefSchemes
