/*
 * Turns the program's start arguments into one login request to MainEventProcess. dispatch() looks
 * at the first argument to choose between a new login, a restart action and a quick link;
 * dispatchAction() then reads the remaining values by position. For that reason takeEnvironment(),
 * which removes its option from the list, has to run before dispatch() when that option is
 * present. Two of the actions get their password through a file in the restart folder, which is
 * deleted once it has been read.
 */
#include "app/LoginDispatch.h"

#include "appcore/MainEventProcess.h"
#include "common/CommonFun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kEnvironmentOption = QStringLiteral("/SysEnvironment:");
const QString kPasswordFileOption = QStringLiteral("/passwordFile:");

QString valueOf(const QString& argument, const QString& prefix)
{
    // Works on a copy, because remove() changes the string in place. An argument without the
    // prefix comes back unchanged.
    return QString(argument).remove(prefix);
}

bool mobileFlag(const QString& argument)
{
    // Only the exact text "false" turns the flag off; an empty or different value counts as true.
    return valueOf(argument, QStringLiteral("/IsMobileLogin:")) != QLatin1String("false");
}

// True when the request for this action was sent.
bool dispatchAction(const QString& action, const QStringList& args, const QString& restartDir)
{
    // Includes the action argument itself, so a count of 3 means two values after it.
    const int count = args.size();
    if (action == QLatin1String("relogin") && count == 3) {
        MainEventProcess::startLogin(action, valueOf(args.at(1), QStringLiteral("/userID:")),
                                     mobileFlag(args.at(2)), QString());
        return true;
    }
    if (action == QLatin1String("changeUser")) {
        MainEventProcess::startLogin(action, QString(), false, QString());
        return true;
    }
    // The window leaves the platform out when the server named none.
    if (action == QLatin1String("forcelogout") && (count == 3 || count == 4)) {
        const QString platform = count == 4 ? valueOf(args.at(3), QStringLiteral("/Platform:")) : QString();
        // The platform travels inside the action name; with three arguments it is empty and the
        // action is "forcelogout/", slash included.
        MainEventProcess::startLogin(QStringLiteral("forcelogout/") + platform,
                                     valueOf(args.at(1), QStringLiteral("/userID:")), mobileFlag(args.at(2)),
                                     QString());
        return true;
    }
    if (action == QLatin1String("reloginAfterEnterpriseRegister") && count == 3) {
        MainEventProcess::sendReloginAfterRegister(valueOf(args.at(1), QStringLiteral("/userPhone:")),
                                                   LoginDispatch::takePasswordFile(args.at(2), restartDir));
        return true;
    }
    if (action == QLatin1String("reloginAfterChangeMultiCompany") && count == 4) {
        MainEventProcess::sendReloginAfterChangeCompany(valueOf(args.at(1), QStringLiteral("/companycode:")),
                                                        valueOf(args.at(2), QStringLiteral("/account:")),
                                                        LoginDispatch::takePasswordFile(args.at(3), restartDir));
        return true;
    }
    // An unknown action or a wrong number of values sends no request.
    return false;
}

} // namespace

namespace LoginDispatch {

int takeEnvironment(QStringList& arguments)
{
    for (int i = 0; i < arguments.size(); ++i) {
        if (!arguments.at(i).contains(kEnvironmentOption))
            continue;
        // takeAt() shifts the later arguments down, which is harmless here because the loop ends
        // with this first match.
        const QString value = valueOf(arguments.takeAt(i), kEnvironmentOption);
        return CommonFun::environmentFromArguments({kEnvironmentOption + value});
    }
    return 0;
}

QString restartFolder()
{
    return CommonFun::getAppDataDir() + QStringLiteral("/restart");
}

QString takePasswordFile(const QString& argument, const QString& restartDir)
{
    if (!argument.startsWith(kPasswordFileOption) || restartDir.isEmpty())
        return QString();
    const QFileInfo file(argument.mid(kPasswordFileOption.size()));
    // Resolves links on the way and is empty when the folder does not exist. Both sides of the
    // comparison below are canonical, so different spellings of one folder still match.
    const QString folder = QFileInfo(restartDir).canonicalFilePath();
    // The file itself, never what a link points to, and only straight inside the folder.
    if (folder.isEmpty() || file.isSymLink() || !file.isFile()
        || QFileInfo(file.absolutePath()).canonicalFilePath() != folder)
        return QString();
    QFile handle(file.absoluteFilePath());
    QString password;
    if (handle.open(QIODevice::ReadOnly)) {
        password = QString::fromUtf8(handle.readAll());
        handle.close();
    }
    // Runs even when opening failed, so the file is meant for a single use; files refused above
    // are left untouched.
    handle.remove();
    return password;
}

void dispatch(const QStringList& arguments, const QString& restartDir)
{
    if (arguments.isEmpty()) {
        // A start without arguments differs from "-autorun" below only in the mobile flag, true
        // here and false there.
        MainEventProcess::startLogin(QStringLiteral("newlogin"), QString(), true, QString());
        return;
    }
    const QString& first = arguments.first();
    if (first == QLatin1String("-autorun")) {
        MainEventProcess::startLogin(QStringLiteral("newlogin"), QString(), false, QString());
        return;
    }
    if (first.startsWith(QLatin1String("/action:"))) {
        dispatchAction(valueOf(first, QStringLiteral("/action:")), arguments, restartDir);
        return;
    }
    // The size test protects at(1) and at(2). Arguments that fit none of the forms lead to no
    // request.
    if (first.startsWith(QLatin1String("/uin:")) && arguments.size() >= 3) {
        MainEventProcess::startLogin(QStringLiteral("quicklink"), valueOf(first, QStringLiteral("/uin:")),
                                     mobileFlag(arguments.at(1)),
                                     valueOf(arguments.at(2), QStringLiteral("/quicklunch:")));
    }
}

} // namespace LoginDispatch
