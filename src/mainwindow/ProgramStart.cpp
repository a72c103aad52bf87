#include "mainwindow/ProgramStart.h"

#include "common/CommonFun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>

namespace ProgramStart {

QString environmentName()
{
    switch (CommonFun::currentEnvironment()) {
    case 1:
        return QStringLiteral("SIT");
    case 2:
        return QStringLiteral("PRE");
    default:
        return QStringLiteral("PRD");
    }
}

bool isRunnable(const QString& program)
{
    const QFileInfo file(program);
    return file.isFile() && file.isExecutable();
}

bool startDetached(const QString& program, const QStringList& arguments)
{
    return isRunnable(program) && QProcess::startDetached(program, arguments);
}

QString writePasswordFile(const QString& folder, const QString& password)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A temporary file is created new, with owner-only rights, under a name nobody chose.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("pw-XXXXXX")));
    file.setAutoRemove(false);
    if (!file.open())
        return QString();
    const QByteArray bytes = password.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.remove();
        return QString();
    }
    const QString path = QFileInfo(file.fileName()).absoluteFilePath();
    file.close();
    return path;
}

} // namespace ProgramStart
