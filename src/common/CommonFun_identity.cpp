/*
 * Answers questions about the signed-in user, the running environment and the text form of user,
 * room, channel and session ids. Login values are read afresh from the record held by CGlobalData,
 * so results change when that record does, and a missing record gives empty, false or zero.
 * Session ids are built by makeSessionId in a fixed order, and sessionSides takes them apart again
 * relying on that order. The session queries test the room prefix or split the id first, then look
 * at the sides. Names that differ per environment are picked by currentEnvironment, where 1 is
 * SIT, 2 is PRE and anything else is production.
 */
#include "common/CommonFun.h"

#include "common/CGlobalData.h"
#include "common/LoginUserInfo.h"
#include "constants/BuiltinSecrets.h"
#include "constants/Constants.h"

#include <QPair>

namespace {

const QString kRoomPrefixOf = QStringLiteral("of");
const QString kRoomPrefixRoom = QStringLiteral("room");
const QString kKfChannelPrefix = QStringLiteral("KFCNL");
const QString kRobotPrefix = QStringLiteral("IMROBOT");
const QString kVideoRoomPrefix = QStringLiteral("vroom");
const QString kSessionSeparator = QStringLiteral("_");
const QString kEnvironmentOption = QStringLiteral("/SysEnvironment:");

// Null when there is no global data, so callers test the pointer: getters then return a default
// and setters drop the value without a sign.
LoginUserInfo* loginRecord()
{
    CGlobalData* data = CGlobalData::instance();
    return data ? data->getLoginUserInfo() : nullptr;
}

// Only the prefix decides, and case counts: "room12" is a room, "Room12" is not.
bool startsAsRoom(const QString& id)
{
    return id.startsWith(kRoomPrefixOf) || id.startsWith(kRoomPrefixRoom);
}

// Returns a reference to one of its arguments, so the result must be copied before they go away.
// The callers do so by returning a QString by value.
const QString& byEnvironment(const QString& prd, const QString& sit, const QString& pre)
{
    switch (CommonFun::currentEnvironment()) {
    case 1:
        return sit;
    case 2:
        return pre;
    default:
        return prd;
    }
}

// The two sides of a one-to-one session id. A plain "a_b" splits at its one
// "_". When a user id itself holds "_", the current user's id picks the split,
// and only if exactly one split fits the smaller-first order of makeSessionId.
bool sessionSides(const QString& sessionId, QString* first, QString* second)
{
    // Empty parts are kept, so "a_" still splits in two, as "a" and an empty side, and an empty id
    // gives one part.
    const QStringList parts = sessionId.split(kSessionSeparator, Qt::KeepEmptyParts);
    // This path needs no signed-in user and does not check that the user is one of the sides.
    if (parts.size() == 2) {
        *first = parts.at(0);
        *second = parts.at(1);
        return true;
    }
    // No separator means no pair. As on the other failing paths, first and second are left
    // untouched.
    if (parts.size() < 2)
        return false;

    const QString own = CommonFun::getUserId();
    if (own.isEmpty())
        return false;

    // (first, second) splits that makeSessionId could have produced for own.
    QList<QPair<QString, QString>> fits;
    const QString ownFirst = own + kSessionSeparator;
    if (sessionId.startsWith(ownFirst)) {
        const QString other = sessionId.mid(ownFirst.size());
        // Negated so that equal ids pass too. For own "a_b", the id "a_b_c" leaves "c", which
        // sorts after "a_b" and fits; "a_b_Z" leaves "Z", which sorts before it and is refused.
        if (!(other < own))
            fits.append(qMakePair(own, other));
    }
    const QString ownSecond = kSessionSeparator + own;
    if (sessionId.endsWith(ownSecond)) {
        const QString other = sessionId.left(sessionId.size() - ownSecond.size());
        // A session with oneself matches from both ends: own "a_b" and id "a_b_a_b" give the same
        // pair twice. Without the contains test that would count as two fits and be rejected.
        if (!(own < other) && !fits.contains(qMakePair(other, own)))
            fits.append(qMakePair(other, own));
    }
    // Zero fits means the user is on neither side or the order is wrong; two would be ambiguous,
    // and no guess is made.
    if (fits.size() != 1)
        return false;
    *first = fits.first().first;
    *second = fits.first().second;
    return true;
}

} // namespace

// ---- environment ----

int CommonFun::currentEnvironment()
{
    CGlobalData* data = CGlobalData::instance();
    return data ? data->getEnvironment() : 0;
}

// The first argument containing the option settles the result, even with an unknown value, and
// later ones are ignored. Values must match exactly: "/SysEnvironment:SIT" gives 1,
// "/SysEnvironment:sit" gives 0.
int CommonFun::environmentFromArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        const int at = argument.indexOf(kEnvironmentOption);
        if (at < 0)
            continue;
        const QString value = argument.mid(at + kEnvironmentOption.size());
        if (value == QLatin1String("SIT"))
            return 1;
        if (value == QLatin1String("PRE"))
            return 2;
        return 0;
    }
    return 0;
}

// ---- login record ----

QString CommonFun::getUserId()
{
    const LoginUserInfo* info = loginRecord();
    return info ? info->userId : QString();
}

QString CommonFun::getXmppDomain()
{
    const LoginUserInfo* info = loginRecord();
    return info ? info->xmppDomain : QString();
}

QString CommonFun::getCompanyCode()
{
    const LoginUserInfo* info = loginRecord();
    return info ? info->companyCode : QString();
}

bool CommonFun::getLoginUserFlag()
{
    const LoginUserInfo* info = loginRecord();
    return info && info->isEnterpriseManager;
}

// Zero is the character code 0, not the digit '0', and is also what a missing login record gives.
char CommonFun::getRoomWatermarkStatus()
{
    const LoginUserInfo* info = loginRecord();
    return info ? info->roomWatermarkStatus : char(0);
}

void CommonFun::setRoomWatermarkStatus(char status)
{
    if (LoginUserInfo* info = loginRecord())
        info->roomWatermarkStatus = status;
}

bool CommonFun::getSingleSessionWatermark()
{
    const LoginUserInfo* info = loginRecord();
    return info && info->singleSessionWatermark;
}

void CommonFun::setSingleSessionWatermark(bool on)
{
    if (LoginUserInfo* info = loginRecord())
        info->singleSessionWatermark = on;
}

bool CommonFun::getLoginFlag1()
{
    const LoginUserInfo* info = loginRecord();
    return info && info->loginFlag1;
}

bool CommonFun::getLoginFlag2()
{
    const LoginUserInfo* info = loginRecord();
    return info && info->loginFlag2;
}

bool CommonFun::getLoginFlag3()
{
    const LoginUserInfo* info = loginRecord();
    return info && info->loginFlag3;
}

bool CommonFun::getLoginFlag4()
{
    const LoginUserInfo* info = loginRecord();
    return info && info->loginFlag4;
}

bool CommonFun::getLoginFlag5()
{
    const LoginUserInfo* info = loginRecord();
    return info && info->loginFlag5;
}

bool CommonFun::getLoginFlag6()
{
    const LoginUserInfo* info = loginRecord();
    return info && info->loginFlag6;
}

bool CommonFun::getLoginFlag7()
{
    const LoginUserInfo* info = loginRecord();
    return info && info->loginFlag7;
}

QString CommonFun::getLoginText1()
{
    const LoginUserInfo* info = loginRecord();
    return info ? info->loginText1 : QString();
}

void CommonFun::setLoginText1(const QString& text)
{
    if (LoginUserInfo* info = loginRecord())
        info->loginText1 = text;
}

QString CommonFun::getLoginText2()
{
    const LoginUserInfo* info = loginRecord();
    return info ? info->loginText2 : QString();
}

// ---- identifiers ----

QString CommonFun::getFullJid(const QString& id)
{
    // An id that already has a domain passes unchanged, so applying this twice is harmless.
    if (id.contains(QLatin1Char('@')))
        return id;
    if (startsAsRoom(id))
        return id + QStringLiteral("@c.") + getXmppDomain();
    return id + QLatin1Char('@') + getXmppDomain();
}

QString CommonFun::getJidUser(const QString& jid)
{
    const int at = jid.indexOf(QLatin1Char('@'));
    return at < 0 ? jid : jid.left(at);
}

bool CommonFun::isRoomJid(const QString& id)
{
    return startsAsRoom(id);
}

bool CommonFun::isKfChannelJid(const QString& id)
{
    return !id.isEmpty() && id.startsWith(kKfChannelPrefix);
}

bool CommonFun::startsWithKfChannel(const QString& id)
{
    return id.startsWith(kKfChannelPrefix);
}

QString CommonFun::makeSessionId(const QString& otherId)
{
    const QString own = getUserId();
    // Smaller id first, so both participants arrive at the same id: "u1" and "u2" each get
    // "u1_u2". The comparison goes by character code, not locale, and sessionSides depends on this
    // exact order.
    if (own < otherId)
        return own + kSessionSeparator + otherId;
    return otherId + kSessionSeparator + own;
}

QString CommonFun::makeSessionIdFromJid(const QString& jid)
{
    // The domain must go before pairing, or it would end up inside the session id. A room's bare
    // id is its session id.
    const QString local = getJidUser(jid);
    if (startsAsRoom(local))
        return local;
    return makeSessionId(local);
}

QString CommonFun::getPeerIdFromSessionId(const QString& sessionId)
{
    if (startsAsRoom(sessionId))
        return sessionId;
    QString first;
    QString second;
    if (!sessionSides(sessionId, &first, &second))
        return QString();
    // In a session with oneself both sides are equal, so second is still the right answer.
    return first == getUserId() ? second : first;
}

// True for a channel session whose other side is not the current user. For user "u1", "KFCNL9_u2"
// is true and "KFCNL9_u1" is false, whereas isKfSessionId accepts both.
bool CommonFun::isKfChannelSession(const QString& sessionId)
{
    if (startsAsRoom(sessionId))
        return false;
    QString first;
    QString second;
    if (!sessionSides(sessionId, &first, &second))
        return false;
    if (first.startsWith(kKfChannelPrefix))
        return second != getUserId();
    if (second.startsWith(kKfChannelPrefix))
        return first != getUserId();
    return false;
}

bool CommonFun::isRoomId(const QString& id)
{
    return startsAsRoom(id);
}

bool CommonFun::isKfSessionId(const QString& sessionId)
{
    if (startsAsRoom(sessionId))
        return false;
    QString first;
    QString second;
    if (!sessionSides(sessionId, &first, &second))
        return false;
    return first.startsWith(kKfChannelPrefix) || second.startsWith(kKfChannelPrefix);
}

QString CommonFun::getPeerOfKfSessionId(const QString& sessionId)
{
    QString first;
    QString second;
    if (!sessionSides(sessionId, &first, &second))
        return QString();
    // If both sides carry the channel prefix, the first counts as the channel and the second as
    // the peer; getKfChannelOfSessionId tests in the same order, so the two agree.
    if (first.startsWith(kKfChannelPrefix))
        return second;
    if (second.startsWith(kKfChannelPrefix))
        return first;
    return QString();
}

QString CommonFun::getKfChannelOfSessionId(const QString& sessionId)
{
    QString first;
    QString second;
    if (!sessionSides(sessionId, &first, &second))
        return QString();
    if (first.startsWith(kKfChannelPrefix))
        return first;
    if (second.startsWith(kKfChannelPrefix))
        return second;
    return QString();
}

bool CommonFun::isRobotAccount(const QString& id)
{
    // Both sides are lowered because the prefix constant is in capitals.
    return id.toLower().startsWith(kRobotPrefix.toLower());
}

bool CommonFun::isVideoRoomId(const QString& id)
{
    // Only the id is lowered, so the prefix constant has to stay in lower case. Such ids begin
    // with "v" and are therefore not rooms to isRoomId.
    return id.toLower().startsWith(kVideoRoomPrefix);
}

// ---- per-environment identifiers ----

QString CommonFun::getTgcCookieName()
{
    return byEnvironment(TGC_COOKIE_PRD, TGC_COOKIE_SIT, TGC_COOKIE_PRE);
}

QString CommonFun::getRememberCookieName()
{
    return byEnvironment(REMEMBER_COOKIE_PRD, REMEMBER_COOKIE_SIT, REMEMBER_COOKIE_PRE);
}

QString CommonFun::getLoginFlagHeaderName()
{
    return byEnvironment(LOGIN_FLAG_HEADER_PRD, LOGIN_FLAG_HEADER_SIT, LOGIN_FLAG_HEADER_PRE);
}

QString CommonFun::getFaceAppId()
{
    return byEnvironment(FACE_APP_ID_PRD, FACE_APP_ID_SIT, FACE_APP_ID_PRE);
}

QString CommonFun::getFaceAppSecret()
{
    // The environment number is handed over as it is, so the choice is made in CBuiltinSecrets and
    // not by byEnvironment.
    return CBuiltinSecrets::instance().faceAppSecret(currentEnvironment());
}

QString CommonFun::getFaceGroupId()
{
    return byEnvironment(FACE_GROUP_ID_PRD, FACE_GROUP_ID_SIT, FACE_GROUP_ID_PRE);
}
