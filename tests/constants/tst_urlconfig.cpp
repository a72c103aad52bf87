/*
 * Checks the table of service addresses in its three environments, 0 for PRD, 1 for SIT and 2 for
 * PRE, and the functions that read it. The first tests look at the built-in values: their form,
 * the getter names and the addresses nested inside other addresses. Later ones load override and
 * secrets files and look at what the getters then return, with real requests to a local HTTPS
 * server. Overrides and the published environment are shared by the whole process, so a test that
 * changes them puts them back before the next one starts. Tests without an EnvironmentScope count
 * on the getters answering for PRD.
 */
#include "LoopbackServer.h"
#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/ServiceHosts.h"
#include "constants/UrlConstants.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

namespace {

// Getters whose name the path does not give.
const QSet<QString>& namedByHand()
{
    // These names are left out of the name check in everyEndpoint. tableShape makes sure that each
    // of them still exists, so an entry must go when its endpoint goes.
    static const QSet<QString> names = {
        "centerAuthUrl", "cloudGetDownloadUrlUrl", "cloudGetFileListByTypeUrl", "cloudGetFileListUrl",
        "cloudSearchUrl", "cloudUpdateUploadMultipartAuthUrl", "cloudUploadMultipartAbortUrl",
        "cloudUploadMultipartCompleteUrl", "cloudUploadMultipartUrl", "eadminWebUrl",
        "ewpMenuPortalUrl", "ewpMenuSearchUrl", "ewpPortalUrl", "friendSearchUrl",
        "groupshareGetFileListUrl", "iappGetAppInfoUrl", "imUpdateUploadMultipartAuthUrl",
        "imUploadMultipartAbortUrl", "imUploadMultipartCompleteUrl", "imUploadMultipartUrl",
        "labelGetUserLabelUrl", "laterCreateUrl", "laterUpdateUrl", "liveJoinUrl", "loginUrl2",
        "lrSearchMemberUrl", "meetingJoinUrl", "messageDeleteUrl", "myMenuFunctionUrl",
        "myMenuRoleListUrl", "oaHostUrl", "oauthAuthorizeUrl", "orgGetPCLocationUrl",
        "panGetDownloadUrlUrl", "panGetFileListByTypeUrl", "panGetFileListUrl", "panSearchUrl",
        "roamingMessagesUrl", "sessionGroupCreateUrl", "sessionGroupDeleteUrl",
        "sessionGroupUpdateUrl", "shareFileLoginUrl", "statusUpdateUrl", "subAppUrl2",
        "taskCreateUrl", "unsubAppUrl2", "userInfoGetUserLabelUrl", "userSearchUrl",
        "vipStarPcIndexUrl", "vtGetPCLocationUrl", "vtSearchMemberUrl", "vtSearchUrl",
        "wishIndexUrl", "workbenchGetAppInfoUrl", "dyDownloadUrl", "vdDownloadUrl", "imPortalUrl", "pluginUpdatesUrl",
        "qmossSignedObjectUrl", "imOauthAuthorizeUrl", "imOauthAuthorizeUrl2",
        "mailOauthAuthorizeUrl", "mailOauthAuthorizeUrl2", "toolAuthorizeUrl", "eadminLoginUrl",
        "eadminOrgMgmtLoginUrl", "sopOauthAuthorizeUrl"};
    return names;
}

// Values whose environments differ in more than the host.
const QSet<QString>& notHostOnly()
{
    // everyEndpoint does not compare these across environments. submitLogUrl, for example, has
    // another path in PRE, and the signed address has another key. What is expected of them is
    // written out in the tests further down.
    static const QSet<QString> names = {
        "submitLogUrl", "submitLogAnonymousUrl", "qmossSignedObjectUrl", "imOauthAuthorizeUrl",
        "imOauthAuthorizeUrl2", "mailOauthAuthorizeUrl", "mailOauthAuthorizeUrl2",
        "toolAuthorizeUrl", "eadminLoginUrl", "eadminOrgMgmtLoginUrl", "sopOauthAuthorizeUrl",
        "screenSharePort"};
    return names;
}

// Port numbers, a client id, a bare host name and one value that is empty: none of them would pass
// as an https address, so everyEndpoint leaves them alone.
const QStringList kNotUrls = {"oauthClientId", "screenShareHost", "screenSharePort", "upgradePort",
                              "clearNoticeUrl"};

QString builtin(const char* name, int environment)
{
    return CUrlConfig::builtinEndpointValue(QLatin1String(name), environment);
}

// Works out the getter name that an address should have: ".../center/im/recall.do" gives "recall"
// and then "recallUrl". Only the first letter is lowered, so "GetFoo.do" would give "getFooUrl". A
// path that ends in "/" gives an empty string, which matches no endpoint; such names belong in
// namedByHand().
QString nameFromPath(const QString& url)
{
    QString last = QUrl(url).path().section(QLatin1Char('/'), -1);
    for (const char* ext : {".do", ".html", ".htm", ".gif"}) {
        if (last.endsWith(QLatin1String(ext))) {
            last.chop(int(qstrlen(ext)));
            break;
        }
    }
    if (last.isEmpty())
        return QString();
    return last.left(1).toLower() + last.mid(1) + QStringLiteral("Url");
}

// Peels one layer off a nested address. The value is decoded once, so "%253A" becomes "%3A" and a
// deeper layer stays encoded for the next call. A missing key gives an empty URL, which is not
// valid.
QUrl inner(const QUrl& url, const QString& key)
{
    return QUrl(QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded));
}

// Puts the environment into a published context for the scope.
class EnvironmentScope
{
public:
    explicit EnvironmentScope(int environment)
    {
        // Set before the context is published, so no getter can see it with another environment.
        m_data.setEnvironment(environment);
        CommonFun::setGlobalData(&m_data);
    }
    // Runs before m_data is destroyed, so the published pointer never outlives the object. It sets
    // null instead of an earlier context, so these scopes must not be nested.
    ~EnvironmentScope() { CommonFun::setGlobalData(nullptr); }

private:
    // Must live as long as the scope, because only its address is handed over.
    CGlobalData m_data;
};

// Writes a file and removes it when the scope ends, also when a check fails.
class FileScope
{
public:
    FileScope(const QString& path, const QByteArray& content)
        : m_path(path)
    {
        QFile f(path);
        // False when the file cannot be opened or is written only in part; the tests check ok()
        // first. The local QFile closes at the end of the constructor, so the content is on disk
        // before anything reads it.
        m_ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
    }
    ~FileScope() { QFile::remove(m_path); }
    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_ok = false;
};

// Runs the event loop until the reply is finished or the time is up, and returns the reply in
// either case. The caller must delete it and has to check the error and the body itself.
QNetworkReply* fetch(QNetworkAccessManager& nam, const QNetworkRequest& request)
{
    QNetworkReply* reply = nam.get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    // Waiting for a signal that has already been sent would use up the whole time limit.
    if (!reply->isFinished())
        done.wait(TestWait::scaled(20000));
    return reply;
}

} // namespace

class TestUrlConfig : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other tests. A leftover override file would change the values that the
    // getters are compared with, and overrideFileBesideTheProgram would overwrite and delete it.
    // The reload makes the start free of overrides from that file.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY2(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/allurl.ini")),
                 "a stale allurl.ini lies beside the test program");
        CUrlConfig::reloadOverrides();
    }

    // One row for each endpoint, so a failure names the endpoint and the others are still checked.
    void everyEndpoint_data()
    {
        QTest::addColumn<QString>("name");
        for (const QString& name : CUrlConfig::endpointNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    void everyEndpoint()
    {
        QFETCH(QString, name);
        const QString prd = CUrlConfig::builtinEndpointValue(name, UrlConstants::PRD);
        const QString sit = CUrlConfig::builtinEndpointValue(name, UrlConstants::SIT);
        const QString pre = CUrlConfig::builtinEndpointValue(name, UrlConstants::PRE);
        if (kNotUrls.contains(name))
            return;

        // Taken by copy because the text is edited. The pattern turns "%1" and "%2" into "p1" and
        // "p2" unless a hex digit follows, so "roomId=%1" becomes "roomId=p1" while an escape such
        // as "%2F" stays as it is.
        for (QString value : {prd, sit, pre}) {
            // Placeholders are no percent-encoding; fill them to judge the rest.
            value.replace(QRegularExpression(QStringLiteral("%([12])(?![0-9A-Fa-f])")), QStringLiteral("p\\1"));
            // Strict mode refuses a stray "%", which is why the placeholders had to be filled
            // first.
            const QUrl url(value, QUrl::StrictMode);
            QVERIFY2(url.isValid(), qPrintable(value));
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            // Names under ".invalid" are reserved and never resolve, so a request sent to a
            // built-in address by mistake reaches no server.
            QVERIFY2(url.host().endsWith(QLatin1String(".invalid")), qPrintable(value));
            // Looks at the whole text, so an address nested without encoding may not use plain
            // http either.
            QVERIFY2(!value.contains(QLatin1String("http://")), qPrintable(value));
        }

        // Judged by the PRD value alone. For the endpoints that differ only in the host, the next
        // check shows that the path is the same elsewhere.
        if (!namedByHand().contains(name))
            QCOMPARE(nameFromPath(prd), name);

        if (!notHostOnly().contains(name)) {
            for (const QString& other : {sit, pre}) {
                QUrl moved(other);
                // Host and port are taken over from PRD; whatever still differs is then a
                // difference in path, query or fragment.
                moved.setHost(QUrl(prd).host());
                moved.setPort(QUrl(prd).port());
                QCOMPARE(moved.toString(QUrl::FullyEncoded), QUrl(prd).toString(QUrl::FullyEncoded));
                // Compares the raw text behind the host as well. QUrl may bring two spellings to
                // the same form, which would hide a difference in encoding; here the port counts
                // too.
                QCOMPARE(other.mid(other.indexOf(QUrl(other).host()) + QUrl(other).host().size()),
                         prd.mid(prd.indexOf(QUrl(prd).host()) + QUrl(prd).host().size()));
            }
        }
    }

    void tableShape()
    {
        const QStringList names = CUrlConfig::endpointNames();
        // 353 addresses of the service, the five values that are not addresses, and the
        // second download page name.
        QCOMPARE(names.size(), 359);
        for (const QString& name : namedByHand())
            QVERIFY2(names.contains(name), qPrintable(name));

        // Every text getter is wired to its own row.
        const auto getters = CUrlConfig::textGetters();
        // 359 names less 3 leaves 356 getters. oaHostUrl, screenSharePort and upgradePort are
        // checked on their own in gettersFollowTheContextEnvironment.
        QCOMPARE(getters.size(), names.size() - 3); // oaHostUrl, screenSharePort, upgradePort
        QSet<QString> seen;
        // Each entry pairs an endpoint name with the function that returns its value. Together
        // with the count, the check for repeats shows that no name other than those three lacks a
        // getter.
        for (const auto& getter : getters) {
            QVERIFY(names.contains(getter.first));
            QVERIFY(!seen.contains(getter.first));
            seen.insert(getter.first);
            // No context is published here, so the getter must answer with the PRD value,
            // environment 0.
            QCOMPARE(getter.second(), CUrlConfig::builtinEndpointValue(getter.first, 0));
        }
    }

    void gettersFollowTheContextEnvironment_data()
    {
        QTest::addColumn<int>("environment");
        QTest::addColumn<int>("expected");
        QTest::newRow("PRD") << 0 << 0;
        QTest::newRow("SIT") << 1 << 1;
        QTest::newRow("PRE") << 2 << 2;
        // Numbers outside 0 to 2 fall back to PRD, above the range and below it.
        QTest::newRow("3 is PRD") << 3 << 0;
        QTest::newRow("-1 is PRD") << -1 << 0;
    }

    void gettersFollowTheContextEnvironment()
    {
        QFETCH(int, environment);
        QFETCH(int, expected);
        // Stays alive to the end of the test, because the getters below take no environment and
        // find it through the published context.
        EnvironmentScope scope(environment);
        for (const auto& getter : CUrlConfig::textGetters())
            QCOMPARE(getter.second(), CUrlConfig::builtinEndpointValue(getter.first, expected));
        // From here on come the getters that textGetters() does not list, and values that are
        // given as fixed text.
        QCOMPARE(CUrlConfig::oaHostUrl(), builtin("oaHostUrl", expected));
        // PRE has a port of its own; PRD and SIT share 80. QCOMPARE needs the same type on both
        // sides, hence the qint64.
        QCOMPARE(CUrlConfig::screenSharePort(), expected == 2 ? qint64(9998) : qint64(80));
        QCOMPARE(CUrlConfig::upgradePort(), 80);
        QCOMPARE(CUrlConfig::clearNoticeUrl(), QString());
        QCOMPARE(CUrlConfig::oauthClientId(), QStringLiteral("im_01"));
        // A bare host name: no scheme, port or path.
        QVERIFY(QRegularExpression(QStringLiteral("^[a-z0-9.-]+$")).match(CUrlConfig::screenShareHost()).hasMatch());
        // getLiveUrl() takes the environment from the context, unlike liveUrl(), which is told it.
        // The path is the same everywhere; in PRE the live addresses have their own host, and
        // elsewhere they lie on the host of recallUrl.
        const QUrl link(CUrlConfig::getLiveUrl(QStringLiteral("LIVE_GET_LINKINFO")));
        QCOMPARE(link.path(), QStringLiteral("/center/live/book/getLinkInfo.do"));
        QCOMPARE(link.host(), expected == 2 ? QStringLiteral("im-center-live.pre.invalid")
                                            : QUrl(builtin("recallUrl", expected)).host());
    }

    void environmentsThatDiffer()
    {
        QCOMPARE(QUrl(builtin("submitLogUrl", 0)).path(), QStringLiteral("/center/client/log/submitLog.do"));
        QCOMPARE(QUrl(builtin("submitLogUrl", 1)).host(), QUrl(builtin("recallUrl", 1)).host());
        // Written out in full, since in PRE both the host and the path differ from the other two
        // environments.
        QCOMPARE(builtin("submitLogUrl", 2), QStringLiteral("https://monitor-web.pre.invalid/monitor-web/log/submitLog.do"));
        QCOMPARE(builtin("submitLogAnonymousUrl", 2),
                 QStringLiteral("https://monitor-web.pre.invalid/monitor-web/log/submitLogAnonymous.do"));

        // The download page lies on the IM centre in SIT.
        QCOMPARE(QUrl(builtin("dyDownloadUrl", 1)).host(), QUrl(builtin("recallUrl", 1)).host());
        QVERIFY(QUrl(builtin("dyDownloadUrl", 0)).host() != QUrl(builtin("recallUrl", 0)).host());

        // Own PRE hosts: captcha page and sampling beacon; SIT beacons use the PRE host.
        QVERIFY(QUrl(builtin("captchaPlatformIndexUrl", 2)).host() != QUrl(builtin("recallUrl", 2)).host());
        QCOMPARE(QUrl(builtin("captchaPlatformIndexUrl", 1)).host(), QUrl(builtin("recallUrl", 1)).host());
        // The SIT value is held against the PRE host found in the table, not against a fixed name,
        // so the two rows must change together.
        QCOMPARE(QUrl(builtin("crashSDKUrl", 1)).host(), QUrl(builtin("crashSDKUrl", 2)).host());
        QCOMPARE(QUrl(builtin("httpSamplingUrl", 1)).host(), QUrl(builtin("crashSDKUrl", 2)).host());
        QVERIFY(QUrl(builtin("httpSamplingUrl", 2)).host() != QUrl(builtin("crashSDKUrl", 2)).host());
        QCOMPARE(QUrl(builtin("imageCodeUrl", 1)).host(), QUrl(builtin("imageCodeUrl", 2)).host());

        // These have one value for all three environments.
        for (const char* name : {"pluginUpdatesUrl", "imPortalUrl", "oaHostUrl", "oauthClientId", "upgradePort"}) {
            QCOMPARE(builtin(name, 1), builtin(name, 0));
            QCOMPARE(builtin(name, 2), builtin(name, 0));
        }
        // Must be a bare origin. With a slash at the end, QUrl::path() would be "/" and not empty.
        QVERIFY(!builtin("oaHostUrl", 0).endsWith(QLatin1Char('/')));
        QCOMPARE(QUrl(builtin("oaHostUrl", 0)).path(), QString());

        // Pairs of names for one address. They have separate rows in the table, so a change to one
        // has to be made to the other, in all three environments.
        const QList<QPair<const char*, const char*>> pairs = {
            {"cloudGetDownloadUrlUrl", "panGetDownloadUrlUrl"}, {"cloudGetFileListUrl", "panGetFileListUrl"},
            {"cloudGetFileListByTypeUrl", "panGetFileListByTypeUrl"}, {"cloudSearchUrl", "panSearchUrl"},
            {"subAppUrl", "subAppUrl2"}, {"unsubAppUrl", "unsubAppUrl2"}, {"loginUrl", "loginUrl2"}};
        for (const auto& pair : pairs)
            for (int e = 0; e < 3; ++e)
                QCOMPARE(builtin(pair.first, e), builtin(pair.second, e));
        // Same last element, other prefix: another endpoint.
        QVERIFY(builtin("iappGetAppInfoUrl", 0) != builtin("workbenchGetAppInfoUrl", 0));
    }

    void signedObjectUrl()
    {
        const QString prd = builtin("qmossSignedObjectUrl", 0);
        // SIT and PRE share one signed address, and PRD has another.
        QCOMPARE(builtin("qmossSignedObjectUrl", 1), builtin("qmossSignedObjectUrl", 2));
        QVERIFY(prd != builtin("qmossSignedObjectUrl", 1));
        // The anchors at both ends make the pattern cover the whole address, including port 80 on
        // an https address. The three groups catch the key id, the expiry time and the signature
        // as it is written, still percent-encoded.
        const QRegularExpression form(QStringLiteral(
            "^https://[a-z.-]+\\.invalid:80/pellow/imsrvQmoss/[A-Za-z0-9]{64}\\.txt\\?QMOSSAccessKeyId=([A-Z0-9]{16})"
            "&Expires=([0-9]{10})&Signature=([A-Za-z0-9%]+)&salAccessKeyId=0$"));
        for (int e = 0; e < 3; ++e) {
            const auto m = form.match(builtin("qmossSignedObjectUrl", e));
            QVERIFY2(m.hasMatch(), qPrintable(builtin("qmossSignedObjectUrl", e)));
            QCOMPARE(m.captured(1), e == 0 ? QStringLiteral("R7MX7GHVC82907XE") : QStringLiteral("T20TTXIB8MGFL10D"));
            // The expiry is read as seconds since 1970 and must lie in the past.
            QVERIFY(m.captured(2).toLongLong() < QDateTime::currentSecsSinceEpoch());
            const QByteArray signature = QByteArray::fromPercentEncoding(m.captured(3).toLatin1());
            // 28 Base64 characters stand for 21 bytes, and the single "=" at the end takes one
            // away, which leaves the 20 bytes expected below.
            QCOMPARE(signature.size(), 28);
            QVERIFY(signature.endsWith('=') && !signature.endsWith("=="));
            QCOMPARE(QByteArray::fromBase64(signature).size(), 20);
            // In the address itself "=" and "/" have to be escaped, or the query could be split at
            // the wrong place.
            QVERIFY(!m.captured(3).contains(QLatin1Char('=')) && !m.captured(3).contains(QLatin1Char('/')));
        }
    }

    void placeholders()
    {
        for (int e = 0; e < 3; ++e) {
            // The endings are checked with their placeholders in place, so a change to the number
            // or order of parameters shows up here.
            QVERIFY(builtin("uploadReplayUrl", e).endsWith(QLatin1String("/center/livev2/uploadReplay.do?roomId=%1")));
            QVERIFY(builtin("roamingMessagesUrl", e).endsWith(QLatin1String("/res/roaming-messages/?sessionId=%1")));
            QVERIFY(builtin("vipStarPcIndexUrl", e).endsWith(QLatin1String("/res/vipStarPc/index.html#/")));
            QVERIFY(builtin("newCalendarForPCUrl", e)
                        .endsWith(QLatin1String("/calendar/execute/newCalendarForPC.htm?roomName=%1&imUserIds=%2")));
            // The form of arg() with two strings fills both markers in one pass, so text put in
            // for %1 is not searched for %2.
            QVERIFY(builtin("newCalendarForPCUrl", e).arg(QStringLiteral("r"), QStringLiteral("u"))
                        .endsWith(QLatin1String("?roomName=r&imUserIds=u")));

            // Lower-case encoding keeps "%1" as the only placeholder arg() fills.
            const QString mail = builtin("mailOauthAuthorizeUrl", e);
            // arg() replaces the marker with the lowest number, here %1. Escapes that start with a
            // digit, such as "%26" or "%3d", also look like markers to it, with higher numbers, so
            // a second arg() call on this address would damage them.
            QCOMPARE(mail.count(QStringLiteral("imUserIds%3d%1%26")), 1);
            // Finds an escape with an upper-case hex letter in either position.
            QVERIFY(!QRegularExpression(QStringLiteral("%[0-9A-F][A-F]|%[A-F][0-9A-F]")).match(mail).hasMatch());
            const QString filled = mail.arg(QStringLiteral("u1,u2"));
            QVERIFY(filled.contains(QLatin1String("imUserIds%3du1,u2%26clientType%3d1")));
            // "%1" has two characters and "u1,u2" has five, so the text grows by exactly three.
            // More would mean that another place was filled as well.
            QCOMPARE(filled.size(), mail.size() + 3);
        }
        QVERIFY(builtin("clearNoticeUrl", 0).isEmpty());
    }

    void compositeLayers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("environment");
        // There is one key fewer than there are hosts and paths, as the innermost address holds no
        // further layer.
        QTest::addColumn<QStringList>("keys");  // query item that holds the next layer
        QTest::addColumn<QStringList>("hosts"); // outermost first
        QTest::addColumn<QStringList>("paths");

        // The chain shared by the two "imOauth" addresses: the authorise page holds the login page
        // in redirect_uri, that one holds the auth page in state, and that one holds the final
        // page in targetUrl.
        const QStringList im = {"redirect_uri", "state", "targetUrl"};
        const QStringList imPaths = {"/ids/oauth20/authorize", "/ids/login", "/auth", "/pellow-work-pc/index.html"};
        QTest::newRow("imOauth PRD") << "imOauthAuthorizeUrl" << 0 << im
            << QStringList{"passport.prd.invalid", "sso.prd.invalid", "work-console.prd.invalid", "work-console.prd.invalid"} << imPaths;
        QTest::newRow("imOauth SIT") << "imOauthAuthorizeUrl" << 1 << im
            << QStringList{"passport.sit.invalid", "sso-redirect.sit.invalid", "work-console.sit.invalid", "work-console.sit.invalid"} << imPaths;
        // The outer host differs from SIT, but the layers inside are the SIT ones. This is what
        // the table holds for PRE, and compositeDetails compares the two queries directly.
        QTest::newRow("imOauth PRE") << "imOauthAuthorizeUrl" << 2 << im
            << QStringList{"passport-front.sit.invalid", "sso-redirect.sit.invalid", "work-console.sit.invalid", "work-console.sit.invalid"} << imPaths;

        const QStringList uedPaths = {"/ids/oauth20/authorize", "/ids/login", "/api/uedtool/auth", "/"};
        QTest::newRow("imOauth2 PRD") << "imOauthAuthorizeUrl2" << 0 << im
            << QStringList{"passport.prd.invalid", "sso.prd.invalid", "ued-tool.prd.invalid", "ued-tool.prd.invalid"} << uedPaths;
        QTest::newRow("imOauth2 SIT") << "imOauthAuthorizeUrl2" << 1 << im
            << QStringList{"passport.sit.invalid", "sso-redirect.sit.invalid", "ued-tool.sit.invalid", "ued-tool.sit.invalid"} << uedPaths;
        QTest::newRow("imOauth2 PRE") << "imOauthAuthorizeUrl2" << 2 << im
            << QStringList{"passport.pre.invalid", "sso.pre.invalid", "ued-tool.pre.invalid", "ued-tool.pre.invalid"} << uedPaths;

        const QStringList sop = {"redirect_uri", "state"};
        const QStringList sopPaths = {"/ids/oauth20/authorize", "/ids/login", "/ids/bind/loginSuccess"};
        QTest::newRow("sop PRD") << "sopOauthAuthorizeUrl" << 0 << sop
            << QStringList{"mobile-passport.prd.invalid", "passport-front.prd.invalid", "passport-front.prd.invalid"} << sopPaths;
        QTest::newRow("sop PRE") << "sopOauthAuthorizeUrl" << 2 << sop
            << QStringList{"mobile-passport.pre.invalid", "passport.pre.invalid", "passport.pre.invalid"} << sopPaths;

        const QStringList ead = {"service", "targetUrl"};
        QTest::newRow("eadmin PRD") << "eadminLoginUrl" << 0 << ead
            << QStringList{"passport.prd.invalid", "mobile-admin.prd.invalid", "mobile-admin.prd.invalid"}
            << QStringList{"/ids/login", "/eadmin-web/auth", "/eadmin-web/login/login.do"};
        QTest::newRow("eadmin PRE") << "eadminLoginUrl" << 2 << ead
            << QStringList{"passport.pre.invalid", "eadmin.pre.invalid", "eadmin.pre.invalid"}
            << QStringList{"/ids/login", "/eadmin-web/auth", "/eadmin-web/login/login.do"};
        QTest::newRow("eadminOrg SIT") << "eadminOrgMgmtLoginUrl" << 1 << ead
            << QStringList{"passport.sit.invalid", "mobile-admin.sit.invalid", "mobile-admin.sit.invalid"}
            << QStringList{"/ids/login", "/eadmin-web/auth", "/eadmin-web/vcard/getOrgMgmt.do"};
        // The outer host is the PRE one while both inner layers point to SIT, unlike
        // eadminLoginUrl, where all three are PRE.
        QTest::newRow("eadminOrg PRE") << "eadminOrgMgmtLoginUrl" << 2 << ead
            << QStringList{"passport.pre.invalid", "eadmin.sit.invalid", "eadmin.sit.invalid"}
            << QStringList{"/ids/login", "/eadmin-web/auth", "/eadmin-web/vcard/getOrgMgmt.do"};

        // The empty last path stands for an address that ends after its host.
        QTest::newRow("mail PRD") << "mailOauthAuthorizeUrl" << 0 << QStringList{"redirect_uri", "targetUrl"}
            << QStringList{"passport.prd.invalid", "mail.prd.invalid", "mail.prd.invalid"}
            << QStringList{"/ids/oauth20/authorize", "/kvmweb-mail/korvelImCallBack.htm", ""};
        // Followed for one step only: the state inside holds more than one address and is checked
        // as text in compositeDetails.
        QTest::newRow("mail2 SIT") << "mailOauthAuthorizeUrl2" << 1 << QStringList{"redirect_uri"}
            << QStringList{"passport.sit.invalid", "mail.sit.invalid"}
            << QStringList{"/ids/oauth20/authorize", "/kvmweb-mail/korvelImCallBack.htm"};
    }

    void compositeLayers()
    {
        QFETCH(QString, name);
        QFETCH(int, environment);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, hosts);
        QFETCH(QStringList, paths);
        QString value = CUrlConfig::builtinEndpointValue(name, environment);
        // Only this one carries a placeholder; arg() would eat the "%2F" of the others.
        if (name == QLatin1String("mailOauthAuthorizeUrl"))
            value = value.arg(QStringLiteral("u1"));
        // The text in value is kept whole for the checks of the outer query after the loop; url
        // moves inwards.
        QUrl url(value, QUrl::StrictMode);
        QVERIFY2(url.isValid(), qPrintable(value));
        // Checks a layer and then steps into the next. For "imOauth" this means four checks and
        // three steps.
        for (int layer = 0; layer < hosts.size(); ++layer) {
            QCOMPARE(url.scheme(), QStringLiteral("https"));
            QCOMPARE(url.host(), hosts.at(layer));
            QCOMPARE(url.path(), paths.at(layer));
            if (layer < keys.size()) {
                url = inner(url, keys.at(layer));
                // The message names the key, because a missing query item gives an empty URL and
                // fails here.
                QVERIFY2(url.isValid(), qPrintable(keys.at(layer)));
            }
        }
        // The "imOauth" addresses use a client id of their own, while the "sop" one uses the id
        // that the getter returns.
        if (name.startsWith(QLatin1String("imOauth")) || name == QLatin1String("sopOauthAuthorizeUrl")) {
            const QUrlQuery outer{QUrl(value)};
            QCOMPARE(outer.queryItemValue(QStringLiteral("client_id")),
                     name == QLatin1String("sopOauthAuthorizeUrl") ? CUrlConfig::oauthClientId() : QStringLiteral("im_03"));
            QCOMPARE(outer.queryItemValue(QStringLiteral("response_type")), QStringLiteral("code"));
        }
        // "://" becomes "%3A%2F%2F" after one encoding and "%253A%252F%252F" after two. With less
        // encoding, parameters of an inner address could end up belonging to an outer one.
        if (keys.size() >= 3) // three layers: the innermost is encoded twice
            QVERIFY(value.contains(QLatin1String("%253A%252F%252F")));
    }

    void compositeDetails()
    {
        // The PRE value differs from SIT only in the outer host.
        QCOMPARE(builtin("imOauthAuthorizeUrl", 2).section(QLatin1Char('?'), 1),
                 builtin("imOauthAuthorizeUrl", 1).section(QLatin1Char('?'), 1));
        // The "#" of the innermost address must stay encoded until its own layer is reached.
        // Otherwise the fragment would be cut off here, on the login page.
        QCOMPARE(inner(QUrl(builtin("imOauthAuthorizeUrl", 0)), QStringLiteral("redirect_uri")).fragment(), QString());
        const QUrl target = inner(inner(inner(QUrl(builtin("imOauthAuthorizeUrl", 0)), QStringLiteral("redirect_uri")),
                                        QStringLiteral("state")), QStringLiteral("targetUrl"));
        QCOMPARE(target.fragment(), QStringLiteral("/chooseType"));

        // Two layers in, the state address still carries both of its parameters, so the "&"
        // between them was encoded far enough.
        const QUrl sopState = inner(inner(QUrl(builtin("sopOauthAuthorizeUrl", 1)), QStringLiteral("redirect_uri")),
                                    QStringLiteral("state"));
        QCOMPARE(sopState.query(), QStringLiteral("rememberMe=true&sourceType=pc"));
        QCOMPARE(QUrlQuery(QUrl(builtin("eadminLoginUrl", 0))).queryItemValue(QStringLiteral("loginTheme")),
                 QStringLiteral("eadmin-web"));

        // The placeholder is filled before parsing, as "%1" is no proper escape; the value then
        // has to come back out of imUserIds.
        const QUrl mailRedirect = inner(QUrl(builtin("mailOauthAuthorizeUrl", 1).arg(QStringLiteral("u1"))),
                                        QStringLiteral("redirect_uri"));
        const QUrlQuery mailQuery(mailRedirect);
        QCOMPARE(mailQuery.queryItemValue(QStringLiteral("oauth_provider")), QStringLiteral("SsoProvider"));
        QCOMPARE(mailQuery.queryItemValue(QStringLiteral("targetUrl")), QStringLiteral("https://mail.sit.invalid"));
        QCOMPARE(mailQuery.queryItemValue(QStringLiteral("imUserIds")), QStringLiteral("u1"));
        QCOMPARE(mailQuery.queryItemValue(QStringLiteral("draftType")), QStringLiteral("IMDraft"));

        // State of the second mail address: the callback, "&targetUrl=" and the encoded callback.
        const QString callback = QStringLiteral("https://mail.sit.invalid/kvmweb-mail/korvelImCallBack.htm");
        const QUrl redirect2 = inner(QUrl(builtin("mailOauthAuthorizeUrl2", 1)), QStringLiteral("redirect_uri"));
        QCOMPARE(QUrlQuery(redirect2).queryItemValue(QStringLiteral("clientType")), QStringLiteral("1"));
        // Decoded once, so the callback after "&targetUrl=" is still encoded. That is why the
        // expected text encodes it again.
        const QString state2 = QUrlQuery(redirect2).queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
        QCOMPARE(state2, callback + QStringLiteral("&targetUrl=") + QString::fromLatin1(QUrl::toPercentEncoding(callback)));

        // Nothing is encoded in the tool authorisation address.
        const QString tool = builtin("toolAuthorizeUrl", 2);
        QCOMPARE(tool, QStringLiteral("https://passport.pre.invalid/ids/tool/authorize?redirect_uri=https://passport.pre.invalid"
                                      "/ids/login?state=https://cs-platform.pre.invalid/imcsp-web/auth?targetUrl="
                                      "https://cs-platform.pre.invalid/imcsp-web"));
        // One "?" for each of the three queries. As a "?" does not end a query, everything after
        // the first one belongs to the outer redirect_uri.
        QCOMPARE(tool.count(QLatin1Char('?')), 3);
    }

    void liveMap()
    {
        const QStringList keys = CUrlConfig::liveKeys();
        QCOMPARE(keys.size(), 46);
        for (const QString& key : keys) {
            for (int e = 0; e < 3; ++e) {
                // For each key the path has to match the PRD path; the host is free to change.
                const QUrl url(CUrlConfig::liveUrl(key, e));
                QCOMPARE(url.scheme(), QStringLiteral("https"));
                QCOMPARE(url.path(), QUrl(CUrlConfig::liveUrl(key, 0)).path());
            }
        }
        QCOMPARE(CUrlConfig::liveUrl(QStringLiteral("LIVE_GET_LINKINFO"), 0),
                 QStringLiteral("https://im-center.prd.invalid/center/live/book/getLinkInfo.do"));
        QCOMPARE(CUrlConfig::liveUrl(QStringLiteral("MEETING_CREATE_PRE_MEETING"), 2),
                 QStringLiteral("https://im-center-live.pre.invalid/center/meeting/book/createPreMeeting.do"));
        // An environment outside the known three gives the PRD address here too.
        QCOMPARE(CUrlConfig::liveUrl(QStringLiteral("LIVE_GET_LINKINFO"), 7), CUrlConfig::liveUrl(QStringLiteral("LIVE_GET_LINKINFO"), 0));
        // Keys are matched with their case. An unknown or empty key gives an empty string.
        QCOMPARE(CUrlConfig::getLiveUrl(QStringLiteral("live_get_linkinfo")), QString());
        QCOMPARE(CUrlConfig::getLiveUrl(QString()), QString());
    }

    void pluginList_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("file");
        // The rule behind the rows: a ".dll" ending in upper or lower case is dropped, and the
        // rest goes between "lib" and ".so". A name with "/" or "\" in it, or an empty one, gives
        // an empty result, so a listed name cannot point into another folder.
        QTest::newRow("listed") << "Brelin.dll" << "libBrelin.so";
        QTest::newRow("upper-case suffix") << "HarrelView.DLL" << "libHarrelView.so";
        QTest::newRow("no suffix") << "Mistov" << "libMistov.so";
        QTest::newRow("path") << "../evil.dll" << "";
        QTest::newRow("folder") << "a/b.dll" << "";
        QTest::newRow("windows folder") << "a\\b.dll" << "";
        QTest::newRow("empty") << "" << "";
    }

    void pluginList()
    {
        QFETCH(QString, listed);
        QFETCH(QString, file);
        QCOMPARE(CUrlConfig::pluginLibraryFileName(listed), file);
        const QStringList names = CUrlConfig::defaultPluginList().split(QLatin1Char(','));
        // The extra parentheses are needed, as the preprocessor would otherwise split the macro's
        // arguments at the commas inside the braces. The comparison fixes the order of the names
        // as well.
        QCOMPARE(names, (QStringList{"Brelin.dll", "BrelinView.dll", "Oskary.dll", "Dovane.dll", "DovaneView.dll",
                                     "Harrel.dll", "HarrelView.dll", "Mistov.dll"}));
    }

    void cookieHostsFollowTheTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("service");
        // Each row takes one endpoint to stand for its host. The last three lie on hosts that are
        // not part of the service and must be refused in all environments.
        QTest::newRow("im centre") << "recallUrl" << true;
        QTest::newRow("passport") << "loginUrl" << true;
        QTest::newRow("sso") << "needVerifyCodeUrl" << true;
        QTest::newRow("captcha PRE host") << "captchaPlatformIndexUrl" << true;
        QTest::newRow("management") << "addAppUrl" << true;
        QTest::newRow("face") << "findpersonUrl" << true;
        QTest::newRow("beacon") << "crashSDKUrl" << false;
        QTest::newRow("signed object") << "qmossSignedObjectUrl" << false;
        QTest::newRow("public website") << "pluginUpdatesUrl" << false;
    }

    void cookieHostsFollowTheTable()
    {
        QFETCH(QString, name);
        QFETCH(bool, service);
        for (int e = 0; e < 3; ++e) {
            QUrl url(CUrlConfig::builtinEndpointValue(name, e));
            QCOMPARE(CServiceHosts::isServiceHost(url), service);
            // The same host over plain http must be refused, also when its https address is
            // accepted.
            url.setScheme(QStringLiteral("http"));
            QVERIFY(!CServiceHosts::isServiceHost(url));
        }
    }

    // The file beside the program redirects endpoints to a real server; one in the working
    // folder changes nothing.
    void overrideFileBesideTheProgram()
    {
        // The two routes serve the two kinds of override in the file below: recallUrl is replaced
        // as a whole address, addAppUrl through its host only.
        LoopbackServer server(LoopbackServer::Https);
        server.route("GET", QStringLiteral("/center/im/recall.do"), [](const LoopbackRequest&, LoopbackReply& reply) {
            reply.body = "{\"code\":0}";
        });
        server.route("GET", QStringLiteral("/mdmobile-admin/workbench/addApp.do"), [](const LoopbackRequest&, LoopbackReply& reply) {
            reply.body = "{\"code\":0}";
        });
        QVERIFY(server.start());
        const QString origin = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
        // In the text, %1 is the server's origin and %2 its port. A name without a suffix is read
        // back for PRD here; ".SIT" or ".PRD" ties the entry to one environment. Four entries are
        // wrong on purpose: an ftp address, an unknown getter, an unknown host kind and a
        // malformed host. They must be passed over without harm to the entries around them.
        const QString ini = QStringLiteral(
            "[endpoints]\n"
            "recallUrl=%1/center/im/recall.do\n"
            "crashSDKUrl=%1/crash.gif\n"
            "getWeatherUrl.SIT=%1/weather.do\n"
            "versionUrl=ftp://127.0.0.1/version.do\n"
            "noSuchGetterUrl=%1/x\n"
            "[hosts]\n"
            "mobile-admin=127.0.0.1:%2\n"
            "no-such-kind=127.0.0.1\n"
            "passport=not a host/\n"
            "[live]\n"
            "LIVE_GET_LINKINFO.PRD=%1/live.do\n"
            "[sharefileup]\n"
            "theurl=%1/share/up\n").arg(origin).arg(server.port());
        const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("allurl.ini"));
        QCOMPARE(CUrlConfig::overrideFilePath(), path);
        {
            // The inner block decides when the file goes: it is deleted at the closing brace,
            // before the reload that follows.
            FileScope file(path, ini.toUtf8());
            QVERIFY(file.ok());
            // The file is picked up by this call, so it has to exist by now.
            CUrlConfig::reloadOverrides();

            QCOMPARE(CUrlConfig::recallUrl(), origin + QStringLiteral("/center/im/recall.do"));
            // The file names only the host kind "mobile-admin", so the path must still be the one
            // from the table.
            QCOMPARE(CUrlConfig::addAppUrl(), origin + QStringLiteral("/mdmobile-admin/workbench/addApp.do"));
            // A host override reaches the addresses built from it.
            QCOMPARE(inner(QUrl(CUrlConfig::eadminLoginUrl()), QStringLiteral("service")).authority(),
                     QStringLiteral("127.0.0.1:%1").arg(server.port()));
            QCOMPARE(CUrlConfig::endpointValue(QStringLiteral("getWeatherUrl"), 1), origin + QStringLiteral("/weather.do"));
            // The entry was for SIT alone, so PRD keeps its built-in address.
            QCOMPARE(CUrlConfig::endpointValue(QStringLiteral("getWeatherUrl"), 0), builtin("getWeatherUrl", 0));
            QCOMPARE(CUrlConfig::getLiveUrl(QStringLiteral("LIVE_GET_LINKINFO")), origin + QStringLiteral("/live.do"));
            // The argument is made of the section and the key: "/sharefileup/theurl" finds
            // "theurl" in [sharefileup]. There is no [sharefiledele] section, so the next lookup
            // gives an empty string.
            QCOMPARE(CUrlConfig::shareFileUrl(QStringLiteral("/sharefileup/theurl")), origin + QStringLiteral("/share/up"));
            QCOMPARE(CUrlConfig::shareFileUrl(QStringLiteral("/sharefiledele/theurl")), QString());
            // Rejected entries leave the table alone.
            QCOMPARE(CUrlConfig::versionUrl(), builtin("versionUrl", 0));
            // loginUrl is one of the passport addresses, whose host entry could not be used.
            QCOMPARE(CUrlConfig::loginUrl(), builtin("loginUrl", 0));

            // The loopback host now receives the cookie, because a service endpoint points there.
            QVERIFY(CServiceHosts::isServiceHost(QUrl(CUrlConfig::recallUrl())));

            QNetworkAccessManager nam;
            for (const QString& address : {CUrlConfig::recallUrl(), CUrlConfig::addAppUrl()}) {
                QNetworkRequest request{QUrl(address)};
                request.setSslConfiguration(server.clientSslConfiguration());
                // The reply is deleted at the end of each round, before the manager that made it.
                QScopedPointer<QNetworkReply> reply(fetch(nam, request));
                QCOMPARE(reply->error(), QNetworkReply::NoError);
                QCOMPARE(reply->readAll(), QByteArray("{\"code\":0}"));
            }
            // Exactly two, so no request was repeated and none went to the server while the
            // overrides were loaded.
            QCOMPARE(server.requestCount(), 2);
            QCOMPARE(server.requests().at(0).path, QByteArray("/center/im/recall.do"));
            QCOMPARE(server.requests().at(1).path, QByteArray("/mdmobile-admin/workbench/addApp.do"));
        }
        // The file is deleted by now, and this reload brings the built-in values back.
        CUrlConfig::reloadOverrides();
        QCOMPARE(CUrlConfig::recallUrl(), builtin("recallUrl", 0));
        QCOMPARE(CUrlConfig::addAppUrl(), builtin("addAppUrl", 0));
        // The loopback host counted as a service host only through the override, so it must be
        // refused again.
        QVERIFY(!CServiceHosts::isServiceHost(QUrl(origin)));
        QCOMPARE(CUrlConfig::shareFileUrl(QStringLiteral("/sharefileup/theurl")), QString());

        // The working folder is never read.
        QTemporaryDir work;
        QVERIFY(work.isValid());
        // Kept so that the working folder can be set back at the end; it belongs to the process,
        // not to this test.
        const QString oldCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        {
            // The content is the same as before. Had it been read from here, recallUrl would point
            // to the loopback server again.
            FileScope file(work.filePath(QStringLiteral("allurl.ini")), ini.toUtf8());
            QVERIFY(file.ok());
            CUrlConfig::reloadOverrides();
            QCOMPARE(CUrlConfig::recallUrl(), builtin("recallUrl", 0));
            QCOMPARE(CUrlConfig::shareFileUrl(QStringLiteral("/sharefileup/theurl")), QString());
            QVERIFY(!CServiceHosts::isServiceHost(QUrl(origin)));
        }
        // Leaves the temporary folder before it is removed at the end of the function.
        QVERIFY(QDir::setCurrent(oldCurrent));
    }

    void signedObjectKeysFromSecrets_data()
    {
        QTest::addColumn<QByteArray>("secrets");
        QTest::addColumn<QString>("prdTail");
        QTest::addColumn<QString>("testTail");
        // The two tails are looked for in the PRD and in the SIT address. The second and third
        // rows set the key of one side only, so the other side has to keep its built-in key.
        QTest::newRow("none") << QByteArray()
            << "QMOSSAccessKeyId=R7MX7GHVC82907XE" << "QMOSSAccessKeyId=T20TTXIB8MGFL10D";
        QTest::newRow("raw signature")
            << QByteArray("[qmoss]\naccessKeyIdPRD=ABCDEFGHIJKLMNOP\nsignaturePRD=\"ab/c+d=\"\n")
            << "QMOSSAccessKeyId=ABCDEFGHIJKLMNOP&Expires=" << "QMOSSAccessKeyId=T20TTXIB8MGFL10D";
        QTest::newRow("encoded signature")
            << QByteArray("[qmoss]\naccessKeyIdTest=ZZZZZZZZZZZZZZZZ\nsignatureTest=\"ab%2Fcd%3D\"\n")
            << "QMOSSAccessKeyId=R7MX7GHVC82907XE" << "QMOSSAccessKeyId=ZZZZZZZZZZZZZZZZ";
    }

    void signedObjectKeysFromSecrets()
    {
        QFETCH(QByteArray, secrets);
        QFETCH(QString, prdTail);
        QFETCH(QString, testTail);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Without content no file is written, which covers a folder that has no secrets file. The
        // QFile closes at the end of this block, so the data is written out before the reload.
        if (!secrets.isEmpty()) {
            QFile f(folder.filePath(QStringLiteral("secrets.ini")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(secrets);
        }
        CUrlConfig::reloadOverridesFrom(folder.path());
        // Both values are copied out before the overrides are dropped again. A check that fails
        // further down then returns without leaving the test keys in place.
        const QString prd = CUrlConfig::endpointValue(QStringLiteral("qmossSignedObjectUrl"), 0);
        const QString sit = CUrlConfig::endpointValue(QStringLiteral("qmossSignedObjectUrl"), 1);
        CUrlConfig::reloadOverridesFrom(QString());
        QVERIFY2(prd.contains(prdTail), qPrintable(prd));
        QVERIFY2(sit.contains(testTail), qPrintable(sit));
        // Read after the reset, so the PRE address must be the built-in one again, also in the row
        // that set the test key.
        QCOMPARE(CUrlConfig::endpointValue(QStringLiteral("qmossSignedObjectUrl"), 2), builtin("qmossSignedObjectUrl", 2));
        // A raw signature has to be encoded on its way into the address: "ab/c+d=" becomes
        // "ab%2Fc%2Bd%3D". One that is already encoded has to stay as it is; encoding it again
        // would turn "%2F" into "%252F".
        if (QTest::currentDataTag() == QLatin1String("raw signature"))
            QVERIFY(prd.contains(QLatin1String("&Signature=ab%2Fc%2Bd%3D&salAccessKeyId=0")));
        if (QTest::currentDataTag() == QLatin1String("encoded signature"))
            QVERIFY(sit.contains(QLatin1String("&Signature=ab%2Fcd%3D&salAccessKeyId=0")));
    }

private:
    // A member, so it exists before initTestCase runs and lasts until after the last test.
    TempHome m_home;
};

// A QCoreApplication is enough here: it gives the tests the program's folder and the event loop
// that the network requests need.
QTEST_GUILESS_MAIN(TestUrlConfig)
#include "tst_urlconfig.moc"
