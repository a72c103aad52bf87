#include "CefLoopbackTrust.h"

#include "LoopbackServer.h"
#include "browser/CefRuntime.h"

#include <QSslSocket>

bool trustLoopbackServer(const LoopbackServer& server)
{
    // The engine has its own trust store; it accepts the server's own certificate only.
    QSslSocket probe;
    probe.setSslConfiguration(server.clientSslConfiguration());
    probe.connectToHostEncrypted(QStringLiteral("127.0.0.1"), static_cast<quint16>(server.port()));
    if (!probe.waitForEncrypted(10000))
        return false;
    CefRuntime::trustCertificateForTesting(probe.peerCertificate());
    probe.disconnectFromHost();
    return true;
}
