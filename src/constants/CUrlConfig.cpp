/*
 * Answers address lookups from a set of tables: built-in texts for three environments, with the
 * entries of an INI file laid over them. A lookup fetches the current set under a mutex and reads
 * it after the lock is released, so a reload can put a new set in place meanwhile. Building a set
 * also collects the hosts the file adds to the cookie rule, and registerHosts() passes them to
 * CServiceHosts. Most getters come from a macro list and use the current environment, while the
 * lookups by name take it as an argument.
 */
#include "constants/CUrlConfig.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/SettingsFile.h"
#include "constants/BuiltinSecrets.h"
#include "constants/ServiceHosts.h"
#include "constants/UrlConstants.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QSettings>
#include <QUrl>

#include <memory>

using UrlConstants::EnvTexts;

namespace {

const char kOverrideFileName[] = "allurl.ini";
// INI groups whose "theurl" entry belongs to no endpoint. Building the tables takes just the host
// from it; shareFileUrl() reads the address itself from the file.
const char* const kShareFileGroups[] = {"sharefiledown", "sharefileup", "sharefiledele"};

// One finished set: buildTables() fills it, and from then on it is shared as const, which is why
// readers need no lock. overrideHosts holds origin keys as made by CServiceHosts::originKey(), so
// compare it with keys of the same form and not with bare host names.
struct Tables
{
    QMap<QString, EnvTexts> endpoints;
    QMap<QString, EnvTexts> live;
    QSet<QString> overrideHosts;
    UrlConstants::HostTable hosts;
};

// The mutex guards the fields below it. A reload replaces the pointer to the tables and leaves the
// old set unchanged for those still reading it.
struct State
{
    QMutex mutex;
    std::shared_ptr<const Tables> tables;
    // True once the tables were built with a known folder, even if that folder held no files. This
    // keeps later lookups from searching for missing files again.
    bool readFiles = false;
    // Empty: the program folder.
    QString folder;
    // What the last registerHosts() took from the file; without it, a reload could not tell which
    // hosts to withdraw.
    QSet<QString> registeredOverrideHosts;
};

State& state()
{
    // Built on first use, so a lookup made from another file's static initialiser finds the mutex
    // ready.
    static State s;
    return s;
}

const QMap<QString, EnvTexts>& builtinEndpoints()
{
    // The table as it is without files. endpointNames() lists its keys, which is enough because
    // entries of the file change the values of known names and add no names.
    static const QMap<QString, EnvTexts> table =
        UrlConstants::buildEndpoints(UrlConstants::EndpointInputs());
    return table;
}

QSet<QString> builtinServiceHostSet()
{
    // Turned into origin keys so that the set can be compared with the results of hostOf().
    QSet<QString> set;
    for (const QString& host : UrlConstants::HostTable().serviceHosts())
        set.insert(CServiceHosts::originKey(host));
    return set;
}

// The cookie rule compares whole origins: scheme, host and port.
QString hostOf(const QString& url)
{
    return CServiceHosts::originKey(QUrl(url));
}

bool isHttpUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
           && !url.host().isEmpty();
}

// "name" applies to all three environments, "name.SIT" to one; -2 for a bad suffix.
QPair<QString, int> splitEnvironmentKey(const QString& key)
{
    // The last dot decides: "a.b.SIT" gives "a.b" and the index of SIT. With a suffix that is no
    // environment name the whole key is kept as the name, with -1, so "a.xyz" is looked up as
    // "a.xyz". A key that begins with its one dot, such as ".SIT", is not split either, which
    // avoids an empty name.
    const int dot = key.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const int environment = UrlConstants::environmentFromName(key.mid(dot + 1));
        if (environment >= 0)
            return {key.left(dot), environment};
    }
    return {key, -1};
}

void applyValue(EnvTexts& values, int environment, const QString& value)
{
    // A negative number means the key had no environment suffix; another number is used directly
    // as the index into the three texts.
    if (environment < 0)
        values = {value, value, value};
    else
        values[environment] = value;
}

// The signed object's key id and signature; secrets.ini beside the program wins over the
// built-in text. A signature may be given raw (Base64) or as it stands in the URL.
UrlConstants::SignedObjectKey signedObjectKey(const SettingsFile::Values* secrets, const QString& suffix,
                                              const UrlConstants::SignedObjectKey& fallback)
{
    // Id and signature are replaced one by one, so a file may give either of them and keep the
    // fallback for the other.
    UrlConstants::SignedObjectKey key = fallback;
    if (!secrets)
        return key;
    const QString id = secrets->value(QStringLiteral("qmoss/accessKeyId") + suffix).toString().trimmed();
    if (!id.isEmpty())
        key.accessKeyId = UrlConstants::encodeComponent(id);
    const QString signature =
        secrets->value(QStringLiteral("qmoss/signature") + suffix).toString().trimmed();
    if (!signature.isEmpty()) {
        // Raw Base64 contains no '%', so its presence marks a signature that is encoded already.
        // Leaving '%' out of the encoding keeps "a%2Bb" as it is instead of turning it into
        // "a%252Bb"; a raw "a+b" goes through encodeComponent() as a whole.
        key.signature = signature.contains(QLatin1Char('%'))
                            ? QString::fromLatin1(QUrl::toPercentEncoding(signature, "%"))
                            : UrlConstants::encodeComponent(signature);
    }
    return key;
}

// Under the state's mutex.
QString overrideFolder(const State& s)
{
    // A folder set by reloadOverridesFrom() wins over the program folder. An empty result means
    // that the folder is not known yet, and currentTables() relies on this to try again later.
    if (!s.folder.isEmpty())
        return s.folder;
    if (!QCoreApplication::instance())
        return QString();
    return QCoreApplication::applicationDirPath();
}

// Makes a new set without touching State; the caller stores it and registers its hosts. An empty
// folder skips both files and gives the built-in values. The order matters: host entries come
// first because the endpoint and live tables are derived from them, and single entries are laid
// over the derived tables afterwards, so an entry for one endpoint beats the entry for its host. A
// rejected entry is noted and skipped, and the rest of the file still counts.
std::shared_ptr<const Tables> buildTables(const QString& folder)
{
    auto tables = std::make_shared<Tables>();
    UrlConstants::EndpointInputs inputs;
    QStringList rejected;

    // Both files are read as they were written: without a codec.
    std::unique_ptr<SettingsFile::Snapshot> overridesFile;
    std::unique_ptr<SettingsFile::Snapshot> secretsFile;
    QString overridesPath;
    if (!folder.isEmpty()) {
        overridesPath = QDir(folder).filePath(QLatin1String(kOverrideFileName));
        overridesFile = std::make_unique<SettingsFile::Snapshot>(overridesPath, nullptr);
        secretsFile = std::make_unique<SettingsFile::Snapshot>(QDir(folder).filePath(CBuiltinSecrets::fileName()), nullptr);
    }
    // Null stands for a file that is not there. Both pointers lead into the snapshots above, which
    // must therefore live as long as the pointers are used.
    SettingsFile::Values* overrides = overridesFile && overridesFile->present() ? &overridesFile->settings() : nullptr;
    SettingsFile::Values* secrets = secretsFile && secretsFile->present() ? &secretsFile->settings() : nullptr;

    // The suffix completes the INI keys: "PRD" leads to "qmoss/accessKeyIdPRD" and "Test" to
    // "qmoss/signatureTest".
    inputs.signedObjectPrd = signedObjectKey(secrets, QStringLiteral("PRD"),
                                             UrlConstants::defaultSignedObjectKey(UrlConstants::PRD));
    inputs.signedObjectTest = signedObjectKey(secrets, QStringLiteral("Test"),
                                              UrlConstants::defaultSignedObjectKey(UrlConstants::SIT));

    if (overrides) {
        // Inside the group, childKeys() and value() work with names relative to it. endGroup() has
        // to follow before the next group is opened, or that one would be nested in this one.
        overrides->beginGroup(QStringLiteral("hosts"));
        for (const QString& key : overrides->childKeys()) {
            const auto [kind, environment] = splitEnvironmentKey(key);
            const QString host = overrides->value(key).toString().trimmed();
            // A refused entry leaves the loop here, before its host could reach overrideHosts.
            if (!inputs.hosts.setHost(kind, environment, host)) {
                rejected << QStringLiteral("hosts/") + key;
                continue;
            }
            // The host of another kind goes into the tables but is not brought under the cookie
            // rule from here.
            if (inputs.hosts.isServiceKind(kind))
                tables->overrideHosts.insert(CServiceHosts::originKey(host));
        }
        overrides->endGroup();
    }

    tables->endpoints = UrlConstants::buildEndpoints(inputs);
    tables->live = UrlConstants::buildLiveMap(inputs.hosts);
    tables->hosts = inputs.hosts;

    if (overrides) {
        const QSet<QString> builtinServiceHosts = builtinServiceHostSet();
        // Lays one INI group over one table. An unknown name is rejected, and so is a replacement
        // for an http(s) address that is not such an address itself; the old value then stays. An
        // entry whose old value was no address is taken as it comes, an empty text included.
        const auto applyGroup = [&](const QString& group, QMap<QString, EnvTexts>& table) {
            overrides->beginGroup(group);
            for (const QString& key : overrides->childKeys()) {
                const auto [name, environment] = splitEnvironmentKey(key);
                auto it = table.find(name);
                const QString value = overrides->value(key).toString().trimmed();
                if (it == table.end()) {
                    rejected << group + QLatin1Char('/') + key;
                    continue;
                }
                // The value as it stands now, with host entries and earlier keys of this group
                // applied, not the built-in one. For a key without a suffix, the text at
                // environmentIndex(-1) stands for all three in the checks below, although
                // applyValue() then replaces all three.
                const QString before = it->at(UrlConstants::environmentIndex(environment));
                if (isHttpUrl(before)) {
                    if (!isHttpUrl(value)) {
                        rejected << group + QLatin1Char('/') + key;
                        continue;
                    }
                    // The cookie follows the endpoint: only a service endpoint's new host
                    // becomes a service host.
                    if (builtinServiceHosts.contains(hostOf(before)))
                        tables->overrideHosts.insert(hostOf(value));
                }
                applyValue(*it, environment, value);
            }
            overrides->endGroup();
        };
        applyGroup(QStringLiteral("endpoints"), tables->endpoints);
        applyGroup(QStringLiteral("live"), tables->live);

        // Missing entries read as empty and fail the test, so a file without these groups adds
        // nothing here.
        for (const char* group : kShareFileGroups) {
            const QString url =
                overrides->value(QLatin1String(group) + QStringLiteral("/theurl")).toString().trimmed();
            if (isHttpUrl(url))
                tables->overrideHosts.insert(hostOf(url));
        }

        IMLOG_INFO << "allurl.ini read: " << overridesPath << "\n";
        // Names the rejected keys with their groups and leaves their values out of the log.
        if (!rejected.isEmpty())
            IMLOG_WARN << "allurl.ini entries ignored: " << rejected.join(QStringLiteral(", "))
                       << "\n";
    }
    return tables;
}

// Under the state's mutex.
void registerHosts(State& s, const Tables& tables)
{
    // Brings CServiceHosts in line with a new set. Say the former file gave hosts a and b, and the
    // new one gives b and c: a is removed, b stays, c is added, and b and c are remembered for the
    // next time. The built-in hosts are added again on each run.
    for (const QString& host : UrlConstants::HostTable().serviceHosts())
        CServiceHosts::addHost(host);
    const QSet<QString> builtin = builtinServiceHostSet();
    for (const QString& host : qAsConst(s.registeredOverrideHosts)) {
        // A file may name a host that is also built in. Dropping that entry later must not take
        // the built-in host out of the cookie rule.
        if (!tables.overrideHosts.contains(host) && !builtin.contains(CServiceHosts::originKey(host)))
            CServiceHosts::removeHost(host);
    }
    for (const QString& host : tables.overrideHosts)
        CServiceHosts::addHost(host);
    s.registeredOverrideHosts = tables.overrideHosts;
}

// Hands out shared ownership, so the caller's set stays alive when a reload replaces it. Files are
// read with the mutex held: other threads wait for the build instead of starting a second one. The
// mutex is not recursive, so this must not be called by code that already holds it.
std::shared_ptr<const Tables> currentTables()
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    // The program folder is known only once the application object exists; until then
    // the built-in table answers and the files are read on a later call.
    const QString folder = overrideFolder(s);
    // Two cases lead to a build: no tables yet, or tables made before the folder was known. A
    // lookup before the application object exists gets built-in tables and leaves readFiles false;
    // the first one after it finds a folder, reads the files and sets the flag; those that follow
    // reuse the set.
    if (!s.tables || (!folder.isEmpty() && !s.readFiles)) {
        s.tables = buildTables(folder);
        s.readFiles = !folder.isEmpty();
        registerHosts(s, *s.tables);
    }
    return s.tables;
}

QString lookup(const QMap<QString, EnvTexts>& table, const QString& name, int environment)
{
    // An unknown name gives a null string and no message, so a misspelt name shows up as an empty
    // address at the caller.
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return QString();
    return it->at(UrlConstants::environmentIndex(environment));
}

QString current(const char* name)
{
    // The temporary shared pointer lives until the whole expression is evaluated, and lookup()
    // returns a copy, so nothing refers to the tables afterwards.
    return lookup(currentTables()->endpoints, QLatin1String(name), CommonFun::currentEnvironment());
}

// Before main: the cookie rule knows the service's hosts before the first request.
const bool s_hostsRegistered = [] {
    // The constant exists for the effect of its initialiser. It reads no file and leaves State
    // alone; hosts from the file follow when the tables are built. Since this runs during static
    // initialisation, CServiceHosts::addHost() must not depend on globals of another source file
    // being constructed already.
    for (const QString& host : UrlConstants::HostTable().serviceHosts())
        CServiceHosts::addHost(host);
    return true;
}();

} // namespace

// The getters that are plain endpoint lookups. The list is expanded twice, once to define the
// functions and once to fill textGetters(), so a name added here appears in both. It also needs a
// declaration in the class and an entry of the same spelling in the endpoint table. The compiler
// checks the first of these; a missing table entry shows at run time as an empty string. Each line
// but the last must end in a backslash.
#define CURLCONFIG_TEXT_GETTERS(X) \
    X(addAgentQuickReplyUrl) \
    X(addAppUrl) \
    X(addBlackListUrl) \
    X(addCommentUrl) \
    X(addCrashLogUrl) \
    X(addEmojiPacketUrl) \
    X(addEmojiUrl) \
    X(addEmployeeUrl) \
    X(addFavoriteUrl) \
    X(addFriendRequestUrl) \
    X(addPopularAppUrl) \
    X(addPraiseUrl) \
    X(addSessionBlackListUrl) \
    X(addSessionUrl) \
    X(addSuggestUrl) \
    X(addUserLabelUrl) \
    X(addVirtualTeamAdminUrl) \
    X(addVirtualTeamGroupUrl) \
    X(agentFormCenterUrl) \
    X(applyCompanyTrustUrl) \
    X(atSessionReceiptUrl) \
    X(attentionPeopleUrl) \
    X(attentionSessionReceiptUrl) \
    X(auditVirtualTeamDetailUrl) \
    X(auditVirtualTeamMemberUrl) \
    X(auditVirtualTeamUrl) \
    X(batchAddVirtualTeamMemberUrl) \
    X(batchCreateRosterItemUrl) \
    X(batchGetPresencesUrl) \
    X(batchUpdateSessionUrl) \
    X(businessErrorSDK4JsonUrl) \
    X(cancelPraiseUrl) \
    X(captchaPlatformIndexUrl) \
    X(centerAuthUrl) \
    X(changeEmojiOrderUrl) \
    X(changeLiveReplayDateUrl) \
    X(changeLiveReplayEnableUrl) \
    X(changeNumberUrl) \
    X(changePushUrl) \
    X(changepwdUrl) \
    X(checkMessageStatusListUrl) \
    X(checkMobileRegisterUrl) \
    X(checkRegisterUrl) \
    X(checkSmsVerifyCodeUrl) \
    X(checkStatusUrl) \
    X(checkUrl) \
    X(checkUserFormAllUrl) \
    X(checkWorkBenchStatusUrl) \
    X(classifyListUrl) \
    X(clearRecycleBinUrl) \
    X(cloudGetDownloadUrlUrl) \
    X(cloudGetFileListByTypeUrl) \
    X(cloudGetFileListUrl) \
    X(cloudSearchUrl) \
    X(cloudUpdateUploadMultipartAuthUrl) \
    X(cloudUploadMultipartAbortUrl) \
    X(cloudUploadMultipartCompleteUrl) \
    X(cloudUploadMultipartUrl) \
    X(comfirmApplyUrl) \
    X(commentAgentSessionUrl) \
    X(companyRegisterUrl) \
    X(compareingroupUrl) \
    X(confirmAddFriendUrl) \
    X(confirmApplyUrl) \
    X(confirmJoinVirtualTeamUrl) \
    X(confirmUserLabelUrl) \
    X(crashSDKUrl) \
    X(createDefaultHeadImageUrl) \
    X(createFriendGroupUrl) \
    X(createLiveRoomUrl) \
    X(createPanFolderUrl) \
    X(createRosterGroupUrl) \
    X(createRosterItemUrl) \
    X(createVirtualTeamUrl) \
    X(createVoteUrl) \
    X(customSDKUrl) \
    X(deleteAgentQuickReplyUrl) \
    X(deleteAttentionMessageUrl) \
    X(deleteBySeqListUrl) \
    X(deleteByTimeUrl) \
    X(deleteEmojiUrl) \
    X(deleteFileInRecycleBinUrl) \
    X(deleteFileUrl) \
    X(deleteMyVideoRoomUrl) \
    X(deletePanFileUrl) \
    X(deleteSessionUrl) \
    X(deleteUserLabelUrl) \
    X(deleteVirtualTeamAdminUrl) \
    X(deleteVirtualTeamGroupUrl) \
    X(deleteVirtualTeamMemberUrl) \
    X(delSessionBlackListUrl) \
    X(destroyUrl) \
    X(dismissLiveRoomUrl) \
    X(dissolveVirtualTeamUrl) \
    X(doEssenseUrl) \
    X(downloadAllEmojiUrl) \
    X(downloadAllPromotionEmojiUrl) \
    X(downloadObjectUrl) \
    X(dumpOfflineFileUrl) \
    X(dumpPanFileUrl) \
    X(dyDownloadUrl) \
    X(eadminLoginUrl) \
    X(eadminOrgMgmtLoginUrl) \
    X(eadminWebUrl) \
    X(editVCardUrl) \
    X(ewpMenuPortalUrl) \
    X(ewpMenuSearchUrl) \
    X(ewpPortalUrl) \
    X(expandGroupUrl) \
    X(fileForwardUrl) \
    X(findpersonUrl) \
    X(friendSearchUrl) \
    X(fuzzySearchVirtualTeamMemberUrl) \
    X(getAgentFormUrl) \
    X(getAgentQuickRepliesUrl) \
    X(getAllVirtualTeamUrl) \
    X(getChannelQuickRepliesUrl) \
    X(getChannelSummaryTypeListUrl) \
    X(getClientSettingsUrl) \
    X(getCommentsUrl) \
    X(getCompanyInfoByInviteCodeUrl) \
    X(getCompanyInfoUrl) \
    X(getCountUrl) \
    X(getEmailsUrl) \
    X(getEmojiPacketInfoUrl) \
    X(getEmojiPacketListUrl) \
    X(getEssenseStatusUrl) \
    X(getEventInfoUrl) \
    X(getFaceDetectConfigUrl) \
    X(getFavoriteListUrl) \
    X(getFavouriteUrl) \
    X(getFileListInRecycleBinUrl) \
    X(getFriendListUrl) \
    X(getHotStatusUrl) \
    X(getHotTopicsUrl) \
    X(getIsrvByCodesUrl) \
    X(getIsrvInfoUrl) \
    X(getLargeRoomMembersUrl) \
    X(getLargeRoomUsersUrl) \
    X(getListUrl) \
    X(getLiveReplayListUrl) \
    X(getLiveRoomStatusUrl) \
    X(getMeetingJoinedRecordUrl) \
    X(getMembersUrl) \
    X(getMyVideoRoomListUrl) \
    X(getNetworkInfoUrl) \
    X(getNewUploadUrlUrl) \
    X(getObjectIdUrl) \
    X(getOrgAndEmpUrl) \
    X(getPanUserUrl) \
    X(getPersonalSettingsUrl) \
    X(getPopularAppListUrl) \
    X(getRecommendedAppListUrl) \
    X(getReminderUrl) \
    X(getRequestStatusUrl) \
    X(getRoleListUrl) \
    X(getRoomQrCodeUrl) \
    X(getRosterUrl) \
    X(getScreenCodeUrl) \
    X(getScreenMeetingListUrl) \
    X(getSessionBlackListUrl) \
    X(getSopUserUrl) \
    X(getSquareLatestStatusIdUrl) \
    X(getSquareStatusUrl) \
    X(getStatusByTopicUrl) \
    X(getTaskAppListUrl) \
    X(getUserCapacityUrl) \
    X(getUserLaterInfoUrl) \
    X(getUserLaterListUrl) \
    X(getUserSourceUrl) \
    X(getVCardsByMobileUrl) \
    X(getVCardUrl) \
    X(getVerifyCodeTicketUrl) \
    X(getVideoRoomJoinedListUrl) \
    X(getVideoRoomMemberRecordUrl) \
    X(getVideoRoomMessageRecordUrl) \
    X(getVideoRoomRecordListUrl) \
    X(getVirtualTeamGroupUrl) \
    X(getVirtualTeamQrCodeUrl) \
    X(getVoteInfoUrl) \
    X(getVotelistByDetailUrl) \
    X(getWeatherUrl) \
    X(getWorkBenchAgencyInfoUrl) \
    X(grantVirtualTeamAuthorityUrl) \
    X(groupshareGetFileListUrl) \
    X(handshakeUrl) \
    X(homeTimelineUrl) \
    X(httpSamplingUrl) \
    X(iappGetAppInfoUrl) \
    X(imageCodeUrl) \
    X(imOauthAuthorizeUrl) \
    X(imOauthAuthorizeUrl2) \
    X(imPortalUrl) \
    X(imUpdateUploadMultipartAuthUrl) \
    X(imUploadMultipartAbortUrl) \
    X(imUploadMultipartCompleteUrl) \
    X(imUploadMultipartUrl) \
    X(inviteVirtualTeamUrl) \
    X(joinCompanyAnonymousUrl) \
    X(joinCompanyUrl) \
    X(joinVirtualTeamStatusUrl) \
    X(labelGetUserLabelUrl) \
    X(laterCreateUrl) \
    X(laterUpdateUrl) \
    X(latestBatchUrl) \
    X(listAppCenterTreeUrl) \
    X(listAppsInCenterUrl) \
    X(listAppsUrl) \
    X(listByClassifyUrl) \
    X(listCAuthUrl) \
    X(listGroupTreeUrl) \
    X(listIsrvUrl) \
    X(liveJoinUrl) \
    X(loginUrl) \
    X(loginUrl2) \
    X(lrSearchMemberUrl) \
    X(mailOauthAuthorizeUrl) \
    X(mailOauthAuthorizeUrl2) \
    X(meetingJoinUrl) \
    X(messageDeleteUrl) \
    X(modifyGroupVcardNameUrl) \
    X(modifyVirtualTeamGroupUrl) \
    X(modifyVirtualTeamInfoUrl) \
    X(modifyVirtualTeamMemberInfoUrl) \
    X(moveFriendItemUrl) \
    X(moveRosterItemUrl) \
    X(myAppsByGroupUrl) \
    X(myAppsByPCUrl) \
    X(myIsrvUrl) \
    X(myMenuFunctionUrl) \
    X(myMenuRoleListUrl) \
    X(myZtreeUrl) \
    X(needVerifyCodeUrl) \
    X(newCalendarForPCUrl) \
    X(oauthAuthorizeUrl) \
    X(obtainPromotionEnableUrl) \
    X(orgGetPCLocationUrl) \
    X(panGetDownloadUrlUrl) \
    X(panGetFileListByTypeUrl) \
    X(panGetFileListUrl) \
    X(panSearchUrl) \
    X(partakeTopicListUrl) \
    X(pcMsgUrl) \
    X(perfSDKUrl) \
    X(personalAccountRegisterUrl) \
    X(personalAccountUnRegisterUrl) \
    X(pluginUpdatesUrl) \
    X(qmossCallbackUrl) \
    X(qmossSignedObjectUrl) \
    X(qrLoginStateProbeUrl) \
    X(qrLoginUuidGenerateUrl) \
    X(queryAdminUrl) \
    X(queryApplyStatusUrl) \
    X(queryAtMessageUrl) \
    X(queryAttentionMessageUrl) \
    X(queryAttentionPeopleUrl) \
    X(queryByContentUrl) \
    X(queryFileStatusUrl) \
    X(querySysMsgStatusUrl) \
    X(queryUrl) \
    X(queryUserJoinApplyUrl) \
    X(queryVirtualTeamAuditLogUrl) \
    X(queryVoteStatusUrl) \
    X(queryVoteUserUrl) \
    X(quitRecordsUrl) \
    X(quitVirtualTeamUrl) \
    X(recallUrl) \
    X(recordUserLoginInfoUrl) \
    X(registerAccountUrl) \
    X(relieveCompanyTrustUrl) \
    X(removeAppUrl) \
    X(removeAtMessageUrl) \
    X(removeCommentUrl) \
    X(removeEmojiPacketUrl) \
    X(removeFavoriteUrl) \
    X(removeFriendGroupUrl) \
    X(removeFriendUrl) \
    X(removePopularAppUrl) \
    X(removeRosterGroupUrl) \
    X(removeRosterItemUrl) \
    X(removeUrl) \
    X(removeVoteUrl) \
    X(renameFriendGroupUrl) \
    X(renamePanFileUrl) \
    X(renamePanFolderUrl) \
    X(renameRosterGroupUrl) \
    X(reportMsgUrl) \
    X(reportQmossCallbackUrl) \
    X(reportSessionSummaryUrl) \
    X(restoreFileInRecycleBinUrl) \
    X(roamingMessagesUrl) \
    X(savePopularAppListUrl) \
    X(searchAppByNameUrl) \
    X(searchByIdUrl) \
    X(searchCompanyUrl) \
    X(searchMembersUrl) \
    X(searchTopicUrl) \
    X(searchUserUrl) \
    X(sendMobileVerifyCodeUrl) \
    X(sendSmsVerifyCodeUrl) \
    X(sendVoteResultUrl) \
    X(sessionGroupCreateUrl) \
    X(sessionGroupDeleteUrl) \
    X(sessionGroupUpdateUrl) \
    X(setPasswordUrl) \
    X(setPersonalSettingsUrl) \
    X(setSettingUrl) \
    X(setVirtualTeamAdminUrl) \
    X(shareFileLoginUrl) \
    X(shareUrl) \
    X(showByIdUrl) \
    X(sopOauthAuthorizeUrl) \
    X(sortEmojiPacketListUrl) \
    X(statusUpdateUrl) \
    X(subAppUrl) \
    X(subAppUrl2) \
    X(submitApproveProcessUrl) \
    X(submitIappStatLoggerUrl) \
    X(submitLogAnonymousUrl) \
    X(submitLogUrl) \
    X(suggestUrl) \
    X(superTicketUrl) \
    X(taskCreateUrl) \
    X(toEditPwdUrl) \
    X(toolAuthorizeUrl) \
    X(topSessionsUrl) \
    X(topUrl) \
    X(toResetPwdUrl) \
    X(transAttachByEmailUrl) \
    X(transferSessionUrl) \
    X(transferVirtualTeamMemberUrl) \
    X(unbindSopUserUrl) \
    X(unsubAppUrl) \
    X(unsubAppUrl2) \
    X(updateAgentQuickReplyUrl) \
    X(updateRecognitionUrl) \
    X(updateRosterItemUrl) \
    X(updateUserReceiptUrl) \
    X(uploadEmojiFileUrl) \
    X(uploadFileUrl) \
    X(uploadReplayUrl) \
    X(userInfoGetUserLabelUrl) \
    X(userSearchUrl) \
    X(userTimelineUrl) \
    X(vdDownloadUrl) \
    X(verifyPasswordUrl) \
    X(versionUrl) \
    X(vipStarPcIndexUrl) \
    X(vtGetPCLocationUrl) \
    X(vtSearchMemberUrl) \
    X(vtSearchUrl) \
    X(wishIndexUrl) \
    X(workbenchGetAppInfoUrl)

// The identifier doubles as the table key: X(loginUrl) defines CUrlConfig::loginUrl(), which
// returns current("loginUrl"). Renaming a getter therefore changes the key it looks up.
#define CURLCONFIG_DEFINE_GETTER(name) \
    QString CUrlConfig::name() { return current(#name); }
CURLCONFIG_TEXT_GETTERS(CURLCONFIG_DEFINE_GETTER)
#undef CURLCONFIG_DEFINE_GETTER

QString CUrlConfig::oaHostUrl(const QString&)
{
    // Written out by hand because a function with a parameter does not fit the macro. The argument
    // has no influence on the result.
    return current("oaHostUrl");
}

QString CUrlConfig::oauthClientId()
{
    return current("oauthClientId");
}

QString CUrlConfig::screenShareHost()
{
    return current("screenShareHost");
}

qint64 CUrlConfig::screenSharePort()
{
    // The tables hold texts, so the port is converted on each call. A text that is not a whole
    // number gives 0, and so does a missing entry; upgradePort() behaves the same way.
    return current("screenSharePort").toLongLong();
}

int CUrlConfig::upgradePort()
{
    return current("upgradePort").toInt();
}

QString CUrlConfig::clearNoticeUrl()
{
    return current("clearNoticeUrl");
}

QString CUrlConfig::getLiveUrl(const QString& key)
{
    // The key comes from the caller at run time and is sought in the live table, not among the
    // endpoints; an unknown one gives an empty string.
    return lookup(currentTables()->live, key, CommonFun::currentEnvironment());
}

QString CUrlConfig::defaultPluginList()
{
    return UrlConstants::DEFAULT_PLUGIN_LIST;
}

QString CUrlConfig::pluginLibraryFileName(const QString& listedName)
{
    // Turns a listed name into the platform's file name: " Foo.DLL " becomes "Foo", then "Foo.dll"
    // on Windows, "libFoo.dylib" on macOS and "libFoo.so" elsewhere. The ending is cut off before
    // the checks, so a bare ".dll" counts as empty. An empty result means the entry was refused,
    // and the caller has to test for it.
    QString base = listedName.trimmed();
    if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive))
        base.chop(4);
    // Only a plain name: a listed entry must never lead outside the plugin folder.
    if (base.isEmpty() || base.startsWith(QLatin1Char('.')) || base.contains(QLatin1Char('/'))
        || base.contains(QLatin1Char('\\')) || base.contains(QLatin1Char(':')))
        return QString();
#if defined(Q_OS_WIN)
    return base + QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("lib") + base + QStringLiteral(".dylib");
#else
    return QStringLiteral("lib") + base + QStringLiteral(".so");
#endif
}

QString CUrlConfig::shareFileUrl(const QString& key)
{
    // Goes to the file on each call instead of the tables. The key includes its group, as in
    // "sharefiledown/theurl". The host of an address changed since the last build comes under the
    // cookie rule with the next reloadOverrides().
    const QString path = overrideFilePath();
    if (path.isEmpty())
        return QString();
    SettingsFile::Snapshot file(path, nullptr);
    return file.settings().value(key).toString();
}

QString CUrlConfig::overrideFilePath()
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    // Gives the path whether or not a file is there; it is empty just while the folder is unknown.
    // The function takes the lock itself, so it must not be called with the mutex held.
    const QString folder = overrideFolder(s);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QLatin1String(kOverrideFileName));
}

void CUrlConfig::reloadOverrides()
{
    // An empty folder stands for the program folder, so this also ends the effect of an earlier
    // reloadOverridesFrom().
    reloadOverridesFrom(QString());
}

void CUrlConfig::reloadOverridesFrom(const QString& folder)
{
    State& s = state();
    QMutexLocker locker(&s.mutex);
    // Stored as an absolute path, so a later change of the working folder does not redirect it.
    // The choice lasts until the next reload.
    s.folder = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
    const QString readFrom = overrideFolder(s);
    s.tables = buildTables(readFrom);
    // Stays false if no folder was given and there is no application object yet; the first lookup
    // that knows the program folder then reads the files.
    s.readFiles = !readFrom.isEmpty();
    registerHosts(s, *s.tables);
}

QStringList CUrlConfig::endpointNames()
{
    return builtinEndpoints().keys();
}

QString CUrlConfig::endpointValue(const QString& name, int environment)
{
    return lookup(currentTables()->endpoints, name, environment);
}

QString CUrlConfig::hostOfKind(const QString& kind, int environment)
{
    // Reflects the "hosts" entries of the file. An endpoint replaced on its own does not change
    // the host of its kind.
    return currentTables()->hosts.host(kind, UrlConstants::environmentIndex(environment));
}

QString CUrlConfig::builtinEndpointValue(const QString& name, int environment)
{
    // Not influenced by files, so comparing it with endpointValue() shows whether an entry has
    // been overridden.
    return lookup(builtinEndpoints(), name, environment);
}

QStringList CUrlConfig::liveKeys()
{
    return currentTables()->live.keys();
}

QString CUrlConfig::liveUrl(const QString& key, int environment)
{
    return lookup(currentTables()->live, key, environment);
}

QList<QPair<QString, CUrlConfig::Getter>> CUrlConfig::textGetters()
{
    // Pairs names with function pointers so that a caller can go through the getters in a loop.
    // The second expansion of the macro list supplies the bulk, and a text getter written by hand
    // has to be appended by hand as well. oaHostUrl() takes an argument and the two port getters
    // return numbers, so they are not in the list.
    QList<QPair<QString, Getter>> list;
#define CURLCONFIG_LIST_GETTER(name) list.append({QStringLiteral(#name), &CUrlConfig::name});
    CURLCONFIG_TEXT_GETTERS(CURLCONFIG_LIST_GETTER)
#undef CURLCONFIG_LIST_GETTER
    list.append({QStringLiteral("oauthClientId"), &CUrlConfig::oauthClientId});
    list.append({QStringLiteral("screenShareHost"), &CUrlConfig::screenShareHost});
    list.append({QStringLiteral("clearNoticeUrl"), &CUrlConfig::clearNoticeUrl});
    return list;
}
