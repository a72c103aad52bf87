/*
 * Checks how CommonFun derives JIDs, session ids and per-environment names from a process-wide
 * context and the login record it points to. signIn() builds both objects and publishes them
 * through setGlobalData; the CommonFun calls then read and write them in place, so a test may
 * change fields after signing in. cleanup() withdraws the context, so no login carries over into
 * the next test. Session ids are tested in both directions: built from the signed-in user and a
 * peer, then taken apart to recover the peer.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "constants/BuiltinSecrets.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

class TestIdentity : public QObject
{
    Q_OBJECT

private:
    // These own the objects that CommonFun and the context reach through plain pointers, so they
    // must stay alive until the global pointer is replaced or cleared.
    std::unique_ptr<CGlobalData> m_context;
    std::unique_ptr<LoginUserInfo> m_login;

    // Publishes a context whose login record names the given user.
    void signIn(const QString& userId, const QString& domain = QStringLiteral("im.example"))
    {
        // When one login replaces another, the old context is freed here but the new one is
        // published only in the last line, so nothing may call CommonFun in between.
        m_context = std::make_unique<CGlobalData>();
        m_login = std::make_unique<LoginUserInfo>();
        m_login->userId = userId;
        m_login->xmppDomain = domain;
        m_context->setLoginUserInfo(m_login.get());
        CommonFun::setGlobalData(m_context.get());
    }

private slots:
    void cleanup()
    {
        // Qt Test calls cleanup after each test function and each data row, also when a check
        // failed. The global pointer is cleared first because the objects behind it are freed
        // next.
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
        m_login.reset();
    }

    void withoutContext()
    {
        QCOMPARE(CommonFun::currentEnvironment(), 0);
        QCOMPARE(CommonFun::getUserId(), QString());
        QCOMPARE(CommonFun::getCompanyCode(), QString());
        QCOMPARE(CommonFun::getLoginUserFlag(), false);
        QCOMPARE(CommonFun::getLoginFlag7(), false);
        // Without a context the setters have nowhere to write: they return quietly, and the
        // getters below still give zero, false and an empty string.
        CommonFun::setRoomWatermarkStatus(3);
        CommonFun::setSingleSessionWatermark(true);
        CommonFun::setLoginText1(QStringLiteral("x"));
        QCOMPARE(CommonFun::getRoomWatermarkStatus(), char(0));
        QCOMPARE(CommonFun::getSingleSessionWatermark(), false);
        QCOMPARE(CommonFun::getLoginText1(), QString());
        QCOMPARE(CommonFun::getTgcCookieName(), QStringLiteral("IMTGC"));
        // The domain is empty, so a JID ends in its separator.
        QCOMPARE(CommonFun::getFullJid(QStringLiteral("bob")), QStringLiteral("bob@"));
        QCOMPARE(CommonFun::getFullJid(QStringLiteral("room1")), QStringLiteral("room1@c."));
        // The own id is empty here and sorts before any other, so the session id starts with the
        // separator.
        QCOMPARE(CommonFun::makeSessionId(QStringLiteral("bob")), QStringLiteral("_bob"));
    }

    void contextWithoutLoginRecord()
    {
        // The environment is kept in the context, but the domain and the watermark belong to the
        // login record. With a context alone the environment can be read, while the domain is
        // empty and a watermark write is dropped.
        CGlobalData context;
        context.setEnvironment(2);
        CommonFun::setGlobalData(&context);
        QCOMPARE(CommonFun::currentEnvironment(), 2);
        QCOMPARE(CommonFun::getXmppDomain(), QString());
        CommonFun::setSingleSessionWatermark(true);
        QCOMPARE(CommonFun::getSingleSessionWatermark(), false);
        // The context is a local object, so it has to be withdrawn before it goes out of scope.
        CommonFun::setGlobalData(nullptr);
    }

    void environmentFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("environment");
        QTest::newRow("absent") << QStringList{QStringLiteral("VembroIM")} << 0;
        QTest::newRow("SIT") << QStringList{QStringLiteral("VembroIM"), QStringLiteral("/SysEnvironment:SIT")} << 1;
        QTest::newRow("PRE") << QStringList{QStringLiteral("/SysEnvironment:PRE")} << 2;
        QTest::newRow("PRD") << QStringList{QStringLiteral("/SysEnvironment:PRD")} << 0;
        // The value must match exactly: lower case or a trailing blank is not recognised and gives
        // 0. The switch itself may start in the middle of an argument, as the row with -x shows.
        QTest::newRow("lower-case sit") << QStringList{QStringLiteral("/SysEnvironment:sit")} << 0;
        QTest::newRow("trailing blank") << QStringList{QStringLiteral("/SysEnvironment:SIT ")} << 0;
        QTest::newRow("inside an argument") << QStringList{QStringLiteral("-x/SysEnvironment:PRE")} << 2;
        QTest::newRow("first one counts")
            << QStringList{QStringLiteral("/SysEnvironment:SIT"), QStringLiteral("/SysEnvironment:PRE")} << 1;
    }

    void environmentFromArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, environment);
        QCOMPARE(CommonFun::environmentFromArguments(arguments), environment);
    }

    void perEnvironmentNames_data()
    {
        QTest::addColumn<int>("environment");
        QTest::addColumn<QString>("tgc");
        QTest::addColumn<QString>("remember");
        QTest::addColumn<QString>("loginFlag");
        QTest::newRow("PRD") << 0 << "IMTGC" << "im_ids_r_me" << "impassport.login.flag";
        QTest::newRow("SIT") << 1 << "SIT_IMTGC" << "sit_im_ids_r_me" << "impassport.sit.login.flag";
        QTest::newRow("PRE") << 2 << "PREXG_IMTGC" << "prexg_im_ids_r_me" << "impassport.prexg.login.flag";
        QTest::newRow("other index is PRD") << 5 << "IMTGC" << "im_ids_r_me" << "impassport.login.flag";
    }

    void perEnvironmentNames()
    {
        QFETCH(int, environment);
        QFETCH(QString, tgc);
        QFETCH(QString, remember);
        QFETCH(QString, loginFlag);
        signIn(QStringLiteral("alice"));
        m_context->setEnvironment(environment);

        QCOMPARE(CommonFun::getTgcCookieName(), tgc);
        QCOMPARE(CommonFun::getRememberCookieName(), remember);
        QCOMPARE(CommonFun::getLoginFlagHeaderName(), loginFlag);

        const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
        // The anchors make this a check of the whole id, so a longer text that merely contains 32
        // hex digits does not pass.
        QVERIFY(form.match(CommonFun::getFaceAppId()).hasMatch());
        QVERIFY(form.match(CommonFun::getFaceGroupId()).hasMatch());
        QVERIFY(form.match(CommonFun::getFaceAppSecret()).hasMatch());
        // Nothing beside the test program overrides the built-in key.
        QCOMPARE(CommonFun::getFaceAppSecret(), CBuiltinSecrets::defaultFaceAppSecret(environment));
    }

    void faceIdentifiersDifferPerEnvironment()
    {
        signIn(QStringLiteral("alice"));
        QSet<QString> appIds;
        QSet<QString> groupIds;
        for (int environment = 0; environment < 3; ++environment) {
            // The environment changes in the same context without a new signIn, so the identifiers
            // have to be looked up on each call. A set drops duplicates: two environments sharing
            // an id would leave fewer than 3 entries.
            m_context->setEnvironment(environment);
            appIds.insert(CommonFun::getFaceAppId());
            groupIds.insert(CommonFun::getFaceGroupId());
        }
        QCOMPARE(appIds.size(), 3);
        QCOMPARE(groupIds.size(), 3);
    }

    void loginRecordReadAndWrittenThrough()
    {
        signIn(QStringLiteral("alice"));
        // These fields are set after the record was published, so the getters must read the live
        // record and not a copy taken at sign-in.
        m_login->companyCode = QStringLiteral("C01");
        m_login->isEnterpriseManager = true;
        m_login->loginFlag3 = true;
        m_login->loginText2 = QStringLiteral("t2");
        QCOMPARE(CommonFun::getCompanyCode(), QStringLiteral("C01"));
        QCOMPARE(CommonFun::getLoginUserFlag(), true);
        QCOMPARE(CommonFun::getLoginFlag3(), true);
        // Flag 4 was left unset to show that it is not confused with flag 3, which is true.
        QCOMPARE(CommonFun::getLoginFlag4(), false);
        QCOMPARE(CommonFun::getLoginText2(), QStringLiteral("t2"));

        CommonFun::setRoomWatermarkStatus(2);
        CommonFun::setSingleSessionWatermark(true);
        CommonFun::setLoginText1(QStringLiteral("t1"));
        QCOMPARE(m_login->roomWatermarkStatus, char(2));
        QCOMPARE(m_login->singleSessionWatermark, true);
        QCOMPARE(m_login->loginText1, QStringLiteral("t1"));
    }

    // An id that already holds an @ comes back unchanged. The prefixes of and room put c. in front
    // of the domain, and the remaining ids get the plain domain. The prefix test respects letter
    // case, so Room9 counts as a user.
    void fullJid_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("jid");
        QTest::newRow("user") << "bob" << "bob@im.example";
        QTest::newRow("already a JID") << "bob@other" << "bob@other";
        QTest::newRow("of room") << "of123" << "of123@c.im.example";
        QTest::newRow("room") << "room9" << "room9@c.im.example";
        QTest::newRow("Room is a user") << "Room9" << "Room9@im.example";
        QTest::newRow("user with _") << "a_b" << "a_b@im.example";
    }

    void fullJid()
    {
        QFETCH(QString, id);
        QFETCH(QString, jid);
        signIn(QStringLiteral("alice"));
        QCOMPARE(CommonFun::getFullJid(id), jid);
    }

    // The text is cut at the first @, so a@b@c gives a, and an id without one comes back whole.
    void jidUser_data()
    {
        QTest::addColumn<QString>("jid");
        QTest::addColumn<QString>("user");
        QTest::newRow("plain") << "bob@im.example" << "bob";
        QTest::newRow("no @") << "bob" << "bob";
        QTest::newRow("first @") << "a@b@c" << "a";
        QTest::newRow("empty") << "" << "";
    }

    void jidUser()
    {
        QFETCH(QString, jid);
        QFETCH(QString, user);
        QCOMPARE(CommonFun::getJidUser(jid), user);
    }

    // No row sets more than one flag, so the kinds are shown to exclude each other on these ids.
    // Letter case matters for channels but not for robots: kfcnl1 is no channel, yet ImRoBoT is a
    // robot.
    void classification_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("room");
        QTest::addColumn<bool>("kfChannel");
        QTest::addColumn<bool>("robot");
        QTest::addColumn<bool>("videoRoom");
        QTest::newRow("empty") << "" << false << false << false << false;
        QTest::newRow("of") << "of1" << true << false << false << false;
        QTest::newRow("room") << "room" << true << false << false << false;
        QTest::newRow("KFCNL alone") << "KFCNL" << false << true << false << false;
        QTest::newRow("kfcnl lower") << "kfcnl1" << false << false << false << false;
        QTest::newRow("robot lower") << "imrobot7" << false << false << true << false;
        QTest::newRow("robot mixed") << "ImRoBoT" << false << false << true << false;
        QTest::newRow("video room caps") << "VROOM12" << false << false << false << true;
        QTest::newRow("user") << "alice" << false << false << false << false;
    }

    void classification()
    {
        QFETCH(QString, id);
        QFETCH(bool, room);
        QFETCH(bool, kfChannel);
        QFETCH(bool, robot);
        QFETCH(bool, videoRoom);
        // The two room checks must agree on the same id, and so must the two channel checks
        // further down.
        QCOMPARE(CommonFun::isRoomJid(id), room);
        QCOMPARE(CommonFun::isRoomId(id), room);
        QCOMPARE(CommonFun::isKfChannelJid(id), kfChannel);
        QCOMPARE(CommonFun::startsWithKfChannel(id), kfChannel);
        QCOMPARE(CommonFun::isRobotAccount(id), robot);
        QCOMPARE(CommonFun::isVideoRoomId(id), videoRoom);
    }

    // The smaller id comes first, so both ends of a chat arrive at the same session id: alice and
    // bob get alice_bob whichever of them is signed in. The comparison goes by code unit, which
    // puts Z (0x5A) before a (0x61).
    void sessionIds_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("session");
        QTest::newRow("own smaller") << "alice" << "bob" << "alice_bob";
        QTest::newRow("own larger") << "bob" << "alice" << "alice_bob";
        QTest::newRow("same id") << "bob" << "bob" << "bob_bob";
        QTest::newRow("code units, capitals first") << "alice" << "Zed" << "Zed_alice";
        QTest::newRow("other holds _") << "zz" << "a_b" << "a_b_zz";
        QTest::newRow("own holds _") << "a_b" << "c" << "a_b_c";
    }

    void sessionIds()
    {
        QFETCH(QString, own);
        QFETCH(QString, other);
        QFETCH(QString, session);
        signIn(own);
        QCOMPARE(CommonFun::makeSessionId(other), session);
        QCOMPARE(CommonFun::makeSessionIdFromJid(other + QStringLiteral("@im.example")), session);
        // Going back needs the own id, as the separator may also occur inside an id. With zz
        // signed in, a_b_zz gives a_b, where a cut at the first underscore would give a.
        QCOMPARE(CommonFun::getPeerIdFromSessionId(session), other);
    }

    void sessionIdFromRoomJid()
    {
        signIn(QStringLiteral("alice"));
        // A room is its own session, so only the part before the @ is kept and the own id plays no
        // role. The bare bob below is treated as a user.
        QCOMPARE(CommonFun::makeSessionIdFromJid(QStringLiteral("of12@c.im.example")), QStringLiteral("of12"));
        QCOMPARE(CommonFun::makeSessionIdFromJid(QStringLiteral("bob")), QStringLiteral("alice_bob"));
    }

    // Every pair of ids survives the round trip, underscores included.
    void sessionRoundTrip()
    {
        // Eight ids give 64 pairs, each id with itself included. Those holding an underscore
        // matter here, because they make the place of the separator ambiguous.
        const QStringList ids{QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("a_b"),
                              QStringLiteral("b_c"), QStringLiteral("x_y_z"), QStringLiteral("KFCNL01"),
                              QStringLiteral("KFCNL_9"), QStringLiteral("0001")};
        for (const QString& own : ids) {
            signIn(own);
            for (const QString& other : ids) {
                const QString session = CommonFun::makeSessionId(other);
                QVERIFY2(CommonFun::getPeerIdFromSessionId(session) == other,
                         qPrintable(own + QLatin1Char(' ') + other));
            }
        }
    }

    void peerIdFromSessionId_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("peer");
        QTest::newRow("room") << "alice" << "room5" << "room5";
        QTest::newRow("own first") << "alice" << "alice_bob" << "bob";
        QTest::newRow("own second") << "bob" << "alice_bob" << "alice";
        // With the own id at neither end, a single separator still allows just one split, and the
        // first part is returned. In a_b_c below either underscore could be the separator, so the
        // answer is empty.
        QTest::newRow("neither is own: first") << "carol" << "alice_bob" << "alice";
        QTest::newRow("no separator") << "alice" << "alice" << "";
        QTest::newRow("three parts, no own") << "carol" << "a_b_c" << "";
        QTest::newRow("three parts, no login") << "" << "a_b_c" << "";
        QTest::newRow("own with _, first") << "a_b" << "a_b_c" << "c";
        QTest::newRow("own with _, second") << "c" << "a_b_c" << "a_b";
        // Could only be own + "_" + "b_a" under the smaller-first order.
        QTest::newRow("order picks the split") << "a" << "a_b_a" << "b_a";
        // "_a_" + "_" + "a_" and "_a" + "_" + "_a_" are the same text.
        QTest::newRow("indistinguishable") << "_a_" << "_a__a_" << "";
    }

    void peerIdFromSessionId()
    {
        QFETCH(QString, own);
        QFETCH(QString, session);
        QFETCH(QString, peer);
        signIn(own);
        QCOMPARE(CommonFun::getPeerIdFromSessionId(session), peer);
    }

    void channelSessions_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("channelSession");
        QTest::addColumn<bool>("kfSession");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("channel");
        // A channel paired with the signed-in user is a kf session but not a channel session. In
        // the next two rows the partner is somebody else and both checks hold, whichever side the
        // channel stands on.
        QTest::newRow("channel with own") << "alice" << "KFCNL1_alice" << false << true << "alice" << "KFCNL1";
        QTest::newRow("channel with other") << "alice" << "KFCNL1_bob" << true << true << "bob" << "KFCNL1";
        QTest::newRow("channel second") << "alice" << "bob_KFCNL1" << true << true << "bob" << "KFCNL1";
        // When both sides are channels, the first is reported as the channel and the second as the
        // peer.
        QTest::newRow("both channels") << "alice" << "KFCNL1_KFCNL2" << true << true << "KFCNL2" << "KFCNL1";
        QTest::newRow("no channel") << "alice" << "alice_bob" << false << false << "" << "";
        // The id begins like a room, so both checks say no. The two functions that take the id
        // apart do not apply that rule and still return its halves.
        QTest::newRow("room holding KFCNL") << "alice" << "room_KFCNL1" << false << false << "room" << "KFCNL1";
        // For carol KFCNL1_a_b can be split at either underscore, so everything stays empty. In
        // the next row the own id a_b settles the same text: the channel is KFCNL1.
        QTest::newRow("three parts, no own") << "carol" << "KFCNL1_a_b" << false << false << "" << "";
        QTest::newRow("own with _") << "a_b" << "KFCNL1_a_b" << false << true << "a_b" << "KFCNL1";
        QTest::newRow("channel with _, own") << "zed" << "KFCNL_9_zed" << false << true << "zed" << "KFCNL_9";
    }

    void channelSessions()
    {
        QFETCH(QString, own);
        QFETCH(QString, session);
        QFETCH(bool, channelSession);
        QFETCH(bool, kfSession);
        QFETCH(QString, peer);
        QFETCH(QString, channel);
        signIn(own);
        QCOMPARE(CommonFun::isKfChannelSession(session), channelSession);
        QCOMPARE(CommonFun::isKfSessionId(session), kfSession);
        QCOMPARE(CommonFun::getPeerOfKfSessionId(session), peer);
        QCOMPARE(CommonFun::getKfChannelOfSessionId(session), channel);
    }
};

// The guiless variant creates only a core application object, so these tests need no display. The
// moc output is included because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
