#include "DpiChild.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

const char* const kChildMarker = "VEMBRO_DPI_CHILD";
// DpiScale::DPI_ENV_VAR; the test support library sits below the foundation.
const char* const kDpiVariable = "VEMBRO_DPI";

} // namespace

bool DpiChild::isChild()
{
    return qEnvironmentVariableIsSet(kChildMarker);
}

bool DpiChild::run(const QByteArray& dpi, QByteArray* output, const QStringList& functions)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kDpiVariable), QString::fromLatin1(dpi));
    // The font DPI this process took from its own VEMBRO_DPI; the child takes its own.
    env.remove(QStringLiteral("QT_FONT_DPI"));
    env.insert(QString::fromLatin1(kChildMarker), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("-silent")} + functions);
    const bool finished = child.waitForFinished(240000);
    if (!finished)
        child.kill();
    const QByteArray log = child.readAll();
    if (output)
        *output = log;
    // A child that ran nothing would also exit with 0.
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
           && log.contains("Totals:") && !log.contains(" 0 passed");
}
