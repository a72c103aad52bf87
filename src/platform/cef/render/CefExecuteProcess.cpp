/*
 * Runs a render process: it connects to the local socket named on the command line and serves
 * operations from it until the connection breaks.
 */
#include "render/CefRenderEndpoint.h"
#include "shared/CefDisplayScale.h"
#include "shared/CefRenderProtocol.h"
#include "shared/CefWire.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocalSocket>

#include <memory>

namespace P = CefRenderProtocol;

// Gives -1 when the command line names no renderer or no channel, so the caller can go on as the
// main program, 1 when no connection is made within 5000 ms, and 0 once the connection has ended.
int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*)
{
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    line->InitFromArgv(args.argc, args.argv);
    const CefString channel = line->GetSwitchValue(P::kChannelSwitch);
    if (line->GetSwitchValue(P::kTypeSwitch) != CefString(P::kRendererType) || channel.empty())
        return -1;
    if (application)
        application->OnBeforeCommandLineProcessing(P::kRendererType, line);

    // QCoreApplication keeps a reference to argc, so the variable must outlive it.
    static int argc = 0;
    std::unique_ptr<QCoreApplication> ownApplication;
    if (!QCoreApplication::instance()) {
        argc = args.argc;
        ownApplication = std::make_unique<QCoreApplication>(argc, args.argv);
    }
    auto* socket = new QLocalSocket;
    socket->connectToServer(QString::fromStdU16String(channel.ToString16()));
    if (!socket->waitForConnected(5000)) {
        delete socket;
        return 1;
    }
    CefWireConnection connection(socket);
    QEventLoop loop;
    connection.setBroken([&loop](const QString&) { loop.quit(); });
    {
        // Must be destroyed before the connection, because its destructor clears the callbacks it
        // set there.
        CefRenderEndpoint endpoint(application, &connection);
        // A quit that comes before exec has no effect, so entering the loop on a closed connection
        // could wait forever.
        if (connection.isOpen())
            loop.exec();
    }
    return 0;
}

void CefEnableHighDPISupport()
{
    // Qt draws at the screen's device pixels, but the program sizes its windows by its own
    // display scale; pages zoom by that scale to keep their proportions to the window.
    CefDisplayScale::enable();
}
