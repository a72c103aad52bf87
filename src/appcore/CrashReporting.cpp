/*
 * Prepares the crash library for this process and labels its reports. initTexts turns the program
 * path, version and log folder into UTF-8 texts, install hands them to the library, and remove
 * takes the handler out again. Login values are built apart from being set: currentLoginParams
 * reads the user and environment, loginParams formats them, and setLoginParams passes the pairs
 * on.
 */
#include "appcore/CrashReporting.h"

#include <QFileInfo>

#include "ZqCrashHandler.h"
#include "common/CommonFun.h"

namespace CrashReporting {

InitTexts initTexts(const QString& programFilePath, const QString& version, const QString& logFolder)
{
    const QFileInfo program(programFilePath);
    InitTexts texts;
    // Only the last suffix is dropped: "My.App.exe" gives "My.App".
    texts.appName = program.completeBaseName().toUtf8();
    texts.appVersion = version.toUtf8();
    texts.productName = QByteArrayLiteral("VembroIM");
    texts.reportPath = (program.absolutePath() + QStringLiteral("/Ferrick")).toUtf8();
    texts.savePath = logFolder.toUtf8();
    texts.waitEventName = QByteArrayLiteral("VembroIM_WAIT");
    texts.crashName = QByteArrayLiteral("VembroIM");
    return texts;
}

bool install(const InitTexts& texts)
{
    // Holds bare pointers into texts, so its byte arrays must outlive the create call.
    const ZqCrInitInputData data{texts.appName.constData(),       texts.appVersion.constData(),
                                 texts.productName.constData(),   texts.reportPath.constData(),
                                 texts.savePath.constData(),      texts.waitEventName.constData(),
                                 texts.crashName.constData()};
    if (CrashHandler_CreateProcessCrashHandler(&data))
        return true;
    CrashHandler_DestroyProcessCrashHandler();
    return false;
}

void remove()
{
    CrashHandler_DestroyProcessCrashHandler();
}

Params loginParams(const QString& userId, const QString& userJid, int environment)
{
    // Any value but 1 and 2 counts as PRD, so 0 gives "environment:PRD".
    const char* name = environment == 1 ? "SIT" : environment == 2 ? "PRE" : "PRD";
    return {{QByteArrayLiteral("UserID"), (QStringLiteral("userId:") + userId).toUtf8()},
            {QByteArrayLiteral("UserJID"), (QStringLiteral("userJid:") + userJid).toUtf8()},
            {QByteArrayLiteral("Environment"), QByteArrayLiteral("environment:") + name}};
}

Params currentLoginParams()
{
    const QString userId = CommonFun::getUserId();
    // An empty user id skips the JID lookup; both pairs still go out, as "userId:" and "userJid:".
    return loginParams(userId, userId.isEmpty() ? QString() : CommonFun::getFullJid(userId),
                       CommonFun::currentEnvironment());
}

void setLoginParams(const Params& params)
{
    for (const auto& param : params)
        CrashHandler_SetCrashParams(param.first.constData(), param.second.constData());
}

} // namespace CrashReporting
