/*
 * Builds one static table of Reader entries, through which a JSON answer can be put through a
 * request class without the user of the table knowing the class. The reader template makes an
 * entry from two lambdas: count connects the class's finish signals to a Reading, and call makes
 * one request. An entry runs in two ways: start makes the request on a new object and hands that
 * object back, while feed passes a parsed root to the object's reading function and deletes the
 * object before returning. Both collect their result in the caller's Reading, which the connected
 * lambdas hold by reference, so it must outlive the object.
 */
#pragma once

// Every request class that reads a service answer, with one call that reads its largest list
// (or text) and the bound its reading keeps: the table the hostile answers are fed through.
// A class joins here when it starts reading answers; tst_answergate compares this table with
// the classes the sources declare.

#include "constants/OutsideBounds.h"
#include "http/CHttpApplicationOperationNew.h"
#include "http/CHttpCheckVersion.h"
#include "http/CHttpCompanyRegister.h"
#include "http/CHttpErrCodeRequest.h"
#include "http/CHttpQueryCloudUser.h"
#include "http/CHttpRequest.h"
#include "http/CHttpSendMobileVerifyCode.h"
#include "http/HttpAddEmojiPacket.h"
#include "http/HttpAddEmployee.h"
#include "http/HttpAtMe.h"
#include "http/HttpCheckSmsVerifyCode.h"
#include "http/HttpClientSetting.h"
#include "http/HttpCloudEmotion.h"
#include "http/HttpConernOperation.h"
#include "http/HttpContactFun.h"
#include "http/HttpDynamicFun.h"
#include "http/HttpFavorite.h"
#include "http/HttpFeatureControl.h"
#include "http/HttpGetCompanyInfoByInviteCode.h"
#include "http/HttpGetEmojiPacketInfo.h"
#include "http/HttpGetEmojiPacketList.h"
#include "http/HttpGetVcardByMobile.h"
#include "http/HttpHistoryMsg.h"
#include "http/HttpJoinCompany.h"
#include "http/HttpLiveAppoint.h"
#include "http/HttpOpenPlatForm.h"
#include "http/HttpOrgFun.h"
#include "http/HttpProfileFun.h"
#include "http/HttpQueryUserJoinApply.h"
#include "http/HttpRegisterAccount.h"
#include "http/HttpReminder.h"
#include "http/HttpRemoveEmojiPacket.h"
#include "http/HttpSetPassword.h"
#include "http/HttpShareFile.h"
#include "http/HttpVote.h"
#include "records/ServiceJson.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>

namespace AnswerReaders {

// What the call handed on: its reports, and the most elements (or characters, for a text)
// one report carried.
struct Reading
{
    // Stays 0 when the call ended without a signal that count connected, which tells a silent call
    // from one that reported an empty list. Both counters only grow, so a Reading serves one run
    // and the next run needs a fresh one.
    int reports = 0;
    // The largest single report, not the sum: reports of 3, 20 and 5 leave reports at 3 and
    // delivered at 20. A text counts in QChar units, so a character outside the Basic Multilingual
    // Plane counts as two.
    qint64 delivered = 0;
    // Set before the start: a request class's time-outs, its own when shorter and its
    // transport's, are stretched to it, so the call does not end while a long answer is read.
    int timeLimit = 0;
    // The call ended on a time-out, its own or its transport's, before its answer was read.
    bool endedByTimeout = false;
    // Asked while the call reports (it is alive then): whether it ends on its time-out.
    std::function<bool()> timedOut;

    // Runs inside the request's signal, from the lambdas that count connected. An outcome that
    // carries nothing to measure passes 0, which raises reports and leaves delivered alone.
    void report(qint64 count)
    {
        ++reports;
        delivered = std::max(delivered, count);
        // Once true it stays true, and timedOut is not asked again. The test for an empty timedOut
        // is needed because calling an empty std::function throws, and start sets it only for
        // classes derived from CHttpRequest.
        endedByTimeout = endedByTimeout || (timedOut && timedOut());
    }
};

// One row of the table, with the request class's type hidden behind the two functions so that
// unrelated classes fit in one list. It is an aggregate filled by position in reader(), so a
// member added or moved here must be added or moved there too.
struct Reader
{
    // Kept as a plain pointer, as is boundName, so both must point to text that lives as long as
    // the table; the entries pass string literals.
    const char* className;
    // The name of the constant behind bound or, where the request itself sets the limit, a few
    // words on what was asked. It is text for people; the number that counts is in bound.
    const char* boundName;
    // In elements when text is false and in characters when it is true. It is 0 for the two
    // entries whose answer is a code only, and those report 0 as well.
    qint64 bound;
    // Where the list (or text) sits in an answer, keys joined by '.'; empty: the root.
    QByteArray path;
    // Tells what to put at path: a long string when true, a list of many elements when false. The
    // flag has to agree with what the entry's count lambda measures.
    bool text;
    // Starts the call (service: an address of the service double, for a call that is given
    // its address); returns the object that carries it. A class that stays with its caller
    // is deleted by the caller once it reported.
    std::function<QObject*(Reading&, const QUrl& service)> start;
    // Starts the same call and hands root straight to the class's reading, as the answer
    // gate would (for the fuzz target: no answer comes from the network). The call itself
    // must go nowhere (CHttpSession::holdCalls, see tests/fuzz/fuzz_answers.cpp).
    std::function<void(Reading&, const Json::Value& root)> feed;
};

// A request class with its reading open to the table.
template <typename T>
struct Open : T
{
    using T::T;
    using T::readAnswer;
};

// A request class whose time-outs, its own and its transport's, the table can see and stretch.
template <typename T>
struct Timed : T
{
    using T::T;
    // Raises the class's own limit but never lowers it, while the transport's limit is set to ms
    // whatever it was. With ms at 60000, an own limit of 20000 becomes 60000 and one of 90000
    // stays, yet the transport gets 60000 in both cases.
    void stretch(int ms)
    {
        // Without this test, a class that already waits longer than ms would be cut short by a
        // call meant to give it more time.
        if (ms > this->timeout())
            this->setTimeout(ms);
        this->m_httpSession.setTimeout(ms);
    }
    // Either limit can end the call first, so both are asked; looking at one alone would let a
    // call ended by the other pass for one that read its answer.
    bool timedOut() const { return this->endedByTimeout() || this->m_httpSession.isTimedOut(); }
};

// T is named by the entry, while Count and Call are deduced from its lambdas. Both lambdas are
// copied into start and feed, so an entry can be run many times, each time on a new object.
template <typename T, typename Count, typename Call>
Reader reader(const char* className, const char* boundName, qint64 bound, const char* path, bool text, Count count,
              Call call)
{
    // The two empty braces are start and feed, which are assigned below because they need T. The
    // path is copied into a QByteArray; the two names stay pointers.
    Reader entry{className, boundName, bound, QByteArray(path), text, {}, {}};
    entry.start = [count, call](Reading& r, const QUrl& service) -> QObject* {
        // The choice is made at compile time, so Timed, which needs timeout(), setTimeout() and
        // m_httpSession, is not instantiated for a class that lacks CHttpRequest as its base.
        if constexpr (std::is_base_of_v<CHttpRequest, T>) {
            // Made without a parent, so no parent object deletes it; its release is up to the
            // class itself or to the caller that receives the pointer.
            auto* o = new Timed<T>(nullptr);
            // Done before the call, so the request starts under the longer limits. A timeLimit of
            // 0 leaves the class's limits as they are.
            if (r.timeLimit > 0)
                o->stretch(r.timeLimit);
            // Holds a bare pointer to the request, so it may be called only while that object
            // lives. Reading::report() keeps to this by asking during the object's own signal;
            // asking after the run would read a deleted object.
            r.timedOut = [o] { return o->timedOut(); };
            // The signals are connected before the call is made, since a call that reports before
            // it returns would otherwise go uncounted. The same order holds in the branches below.
            count(o, r);
            call(o, service);
            return o;
        } else {
            // No limits are stretched and timedOut is left unset here, so timeLimit has no effect
            // for such a class and endedByTimeout stays false.
            auto* o = new T(nullptr);
            count(o, r);
            call(o, service);
            return o;
        }
    };
    // Works without the event loop: the object lives in the calling thread, so its signals reach
    // the counting lambdas directly, and only reports made before this function returns are
    // counted. It does not look at timeLimit and sets no timedOut.
    entry.feed = [count, call](Reading& r, const Json::Value& root) {
        // A class with this base takes its answer through reportResult, which wants the success
        // flag and the code beside the root, so both are worked out here first. Other classes get
        // the root alone through readAnswer.
        if constexpr (std::is_base_of_v<CHttpErrCodeRequest, T>) {
            struct Opened : T
            {
                using T::T;
                using T::reportResult;
            };
            // Owns the object for the length of this function, so it is deleted on return and also
            // when the reading throws.
            std::unique_ptr<Opened> o(new Opened(nullptr));
            count(o.get(), r);
            // The call precedes the reading so that what it stores about the request, such as the
            // page size asked for, is in place when root is read. The address matters only to an
            // entry whose call uses its second argument, which is HttpClientSetting alone.
            call(o.get(), QUrl(QStringLiteral("https://127.0.0.1:9/")));
            const QString code = ServiceJson::text(root, "errCode");
            // Only the exact text "0" counts as success. A root with errCode "7" is passed on as
            // false, "7" and the root, so the failure path is read too.
            o->reportResult(code == QLatin1String("0"), code, root);
        } else {
            std::unique_ptr<Open<T>> o(new Open<T>(nullptr));
            count(o.get(), r);
            // Same order as above: the request is made first, then the root is read on the same
            // object.
            call(o.get(), QUrl(QStringLiteral("https://127.0.0.1:9/")));
            o->readAnswer(root);
        }
    };
    return entry;
}

// The requests' pages: what a caller asks of a list it pages.
constexpr int kPage = 20;

template <typename T>
qint64 sizeOf(const T& list)
{
    return list.size();
}

// Returns the same list on each call, by reference, so a pointer to an entry stays good until the
// program's statics are destroyed. Being inline, the function has one table for the whole program,
// however many sources include this header.
inline const QList<Reader>& all()
{
    using namespace OutsideBounds;
    // Built on the first call, and the language lets one thread build it while others wait. In
    // each entry the constant is written twice, once as text and once as a value, and the two must
    // be changed together.
    static const QList<Reader> readers = {
        reader<CHttpApplicationOperationNew>("CHttpApplicationOperationNew", "kServiceListElements", kServiceListElements, "result", false,
             [](CHttpApplicationOperationNew* o, Reading& r) {
             // The object is also the connection's receiver, so the connection ends with it and
             // the lambda cannot run after it is gone. The report is a map's size, and a QMap
             // counts a key once, so elements that share a key may count as one.
             QObject::connect(o, &CHttpApplicationOperationNew::signal_getAppTaskListFinish, o,
                              [&r](bool, const QMap<QString, QString>& tasks) { r.report(tasks.size()); });
             },
             [](CHttpApplicationOperationNew* o, const QUrl&) {
             o->getAppTaskList();
             }),
        reader<CHttpCheckVersion>("CHttpCheckVersion", "kVersionChangeLogChars", kVersionChangeLogChars, "changeLog", true,
             [](CHttpCheckVersion* o, Reading& r) {
             QObject::connect(o, &CHttpCheckVersion::signal_CheckVersionResult, o,
                              [&r](bool, QString, bool, QString log, QString, QString, QString, qint64, qint64) {
                                  // Of the signal's values only the change log is measured,
                                  // because it is the text that path and bound speak of.
                                  r.report(log.size());
                              });
             },
             [](CHttpCheckVersion* o, const QUrl&) {
             o->checkVersion();
             }),
        reader<CHttpCompanyRegister>("CHttpCompanyRegister", "kServiceNameChars", kServiceNameChars, "errCode", true,
             [](CHttpCompanyRegister* o, Reading& r) {
             QObject::connect(o, &CHttpCompanyRegister::signal_RegisterCompanyFinish, o,
                              [&r](bool, QString code) { r.report(code.size()); });
             },
             [](CHttpCompanyRegister* o, const QUrl&) {
             o->companyRegister(QStringLiteral("c"), QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("1"),
                                QStringLiteral("n"), QStringLiteral("m"));
             }),
        reader<CHttpQueryCloudUser>("CHttpQueryCloudUser", "kServiceNameChars", kServiceNameChars, "data.rootId", true,
             [](CHttpQueryCloudUser* o, Reading& r) {
             QObject::connect(o, &CHttpQueryCloudUser::signal_queryCloudUserFinished, o,
                              [&r](const CloudUserInfo& info) { r.report(info.rootId.size()); });
             },
             [](CHttpQueryCloudUser* o, const QUrl&) {
             o->queryCloudUser();
             }),
        reader<CHttpSendMobileVerifyCode>("CHttpSendMobileVerifyCode", "kServiceNameChars", kServiceNameChars, "errCode", true,
             [](CHttpSendMobileVerifyCode* o, Reading& r) {
             // Both finish signals are connected, so the report is counted whichever of the two
             // the call ends with.
             QObject::connect(o, &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeFinish, o,
                              [&r](bool, QString code, qint64) { r.report(code.size()); });
             QObject::connect(o, &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeByImgFinish, o,
                              [&r](bool, QString code, qint64) { r.report(code.size()); });
             },
             [](CHttpSendMobileVerifyCode* o, const QUrl&) {
             o->requestMobileVerifyCode(QStringLiteral("13800000000"), QStringLiteral("s"), QStringLiteral("1"),
                                        QString(), QString());
             }),
        reader<HttpAddEmojiPacket>("HttpAddEmojiPacket", "kEmojisPerPacket", kEmojisPerPacket, "data.emojies", false,
             [](HttpAddEmojiPacket* o, Reading& r) {
             // The path spells the key "emojies" while the field is called emojis; the path must
             // follow the answer's spelling, or the list would land where the class does not look.
             QObject::connect(o, &HttpAddEmojiPacket::signal_OnRequestFinish, o,
                              [&r](int, QString, const EmojiPacketDetail& info) { r.report(info.emojis.size()); });
             },
             [](HttpAddEmojiPacket* o, const QUrl&) {
             o->addEmojiPacket(QStringLiteral("p1"));
             }),
        reader<HttpAddEmployee>("HttpAddEmployee", "none (a code only)", 0, "code", true,
             [](HttpAddEmployee* o, Reading& r) {
             // The signal carries a number and no list or text, so 0 is reported and only the
             // number of reports says something about the run.
             QObject::connect(o, &HttpAddEmployee::signal_OnRequestFinish, o, [&r](int) { r.report(0); });
             },
             [](HttpAddEmployee* o, const QUrl&) {
             o->addEmployee(QStringLiteral("13800000000"), QStringLiteral("n"));
             }),
        reader<HttpAtMe>("HttpAtMe", "the page asked (kPage)", kPage, "data.dataList", false,
             [](HttpAtMe* o, Reading& r) {
             QObject::connect(o, &HttpAtMe::signal_queryAtMeMessageListFinished, o,
                              [&r](bool, QList<ConcernMessageData>& list) { r.report(list.size()); });
             },
             [](HttpAtMe* o, const QUrl&) {
             // The page size asked for is the same kPage that the entry gives as its bound, so an
             // answer with 21 rows is one past it. Another number here would need another bound
             // above.
             o->queryAtMeMessageList(0, kPage);
             }),
        reader<HttpCheckSmsVerifyCode>("HttpCheckSmsVerifyCode", "kServiceNameChars", kServiceNameChars, "data.userId", true,
             [](HttpCheckSmsVerifyCode* o, Reading& r) {
             // The result's texts are not measured: delivered stays 0, and the entry shows only
             // that a long userId still leads to a report. HttpQueryUserJoinApply and
             // HttpRegisterAccount report in the same way.
             QObject::connect(o, &HttpCheckSmsVerifyCode::signal_OnRequestFinish, o,
                              [&r](int, const CheckSmsVerifyCodeResult&) { r.report(0); });
             },
             [](HttpCheckSmsVerifyCode* o, const QUrl&) {
             o->checkSmsVerifyCode(CheckSmsVerifyCodeParam());
             }),
        reader<HttpClientSetting>("HttpClientSetting", "kServiceListElements", kServiceListElements, "data", false,
             [](HttpClientSetting* o, Reading& r) {
             QObject::connect(o, &HttpClientSetting::signal_getClientSettingDone, o,
                              [&r](bool, const QStringList& settings) { r.report(settings.size()); });
             },
             [](HttpClientSetting* o, const QUrl& service) {
             // The one call that is given its address, so it uses the service argument that the
             // other entries leave unnamed.
             o->getClientSetting(service.toString(), QStringLiteral("p"), QStringLiteral("n"));
             }),
        reader<HttpCloudEmotion>("HttpCloudEmotion", "kCloudEmoticons", kCloudEmoticons, "data.datalist", false,
             [](HttpCloudEmotion* o, Reading& r) {
             QObject::connect(o, &HttpCloudEmotion::signal_getCloudEmotionListFinished, o,
                              [&r](bool, int, const QList<CloudEmotionData>& list, const QString&) {
                                  r.report(list.size());
                              });
             },
             [](HttpCloudEmotion* o, const QUrl&) {
             o->getCloudEmotionList(QStringLiteral("0"));
             }),
        reader<HttpConernOperation>("HttpConernOperation", "kConcernPeople", kConcernPeople, "data.userIdList", false,
             [](HttpConernOperation* o, Reading& r) {
             QObject::connect(o, &HttpConernOperation::signal_queryConcernPeopleListFinished, o,
                              [&r](bool, QStringList& people, QString&) { r.report(people.size()); });
             },
             [](HttpConernOperation* o, const QUrl&) {
             o->queryConcernPeopleList(QStringLiteral("0"));
             }),
        reader<HttpContactFun>("HttpContactFun", "the statuses asked (1)", 1, "data", false,
             [](HttpContactFun* o, Reading& r) {
             QObject::connect(o, &HttpContactFun::signal_getRequestStatus, o,
                              [&r](bool, const QMap<QString, int>& statuses) { r.report(statuses.size()); });
             },
             [](HttpContactFun* o, const QUrl&) {
             // One id is asked about, which is where the bound of 1 comes from; a second id in
             // this list would raise the bound to 2.
             o->getRequestStatus(QStringList{QStringLiteral("r1")});
             }),
        reader<HttpDynamicFun>("HttpDynamicFun", "the page asked (kPage)", kPage, "statuses", false,
             [](HttpDynamicFun* o, Reading& r) {
             QObject::connect(o, &HttpDynamicFun::signal_getHomeTimelineFinished, o,
                              [&r](bool, int, const QList<DynamicResponseData>& list) { r.report(list.size()); });
             },
             [](HttpDynamicFun* o, const QUrl&) {
             DynamicRequestData request;
             // The page size travels as text inside the request data, here "20", and it is this
             // field that ties the call to the entry's bound.
             request.count = QString::number(kPage);
             o->getHomeTimeline(request, false, 0);
             }),
        reader<HttpFavorite>("HttpFavorite", "the page asked (kPage)", kPage, "favoriteList", false,
             [](HttpFavorite* o, Reading& r) {
             QObject::connect(o, &HttpFavorite::signal_getFavoriteListFinished, o,
                              [&r](bool, int, int, int, const QList<FavoriteData>& list, int) { r.report(list.size()); });
             },
             [](HttpFavorite* o, const QUrl&) {
             o->getFavoriteList(1, kPage, QString());
             }),
        reader<HttpFeatureControl>("HttpFeatureControl", "kServiceListElements", kServiceListElements, "data", false,
             [](HttpFeatureControl* o, Reading& r) {
             QObject::connect(o, &HttpFeatureControl::signal_getFeatureListDone, o,
                              [&r](bool, const QMap<QString, QString>& features) { r.report(features.size()); });
             },
             [](HttpFeatureControl* o, const QUrl&) {
             o->getFeatureList();
             }),
        reader<HttpGetCompanyInfoByInviteCode>("HttpGetCompanyInfoByInviteCode", "kServiceNameChars", kServiceNameChars, "data.companyName", true,
             [](HttpGetCompanyInfoByInviteCode* o, Reading& r) {
             QObject::connect(o, &HttpGetCompanyInfoByInviteCode::signal_OnRequestFinish, o,
                              [&r](bool, int, const QString& name) { r.report(name.size()); });
             },
             [](HttpGetCompanyInfoByInviteCode* o, const QUrl&) {
             o->getCompanyInfoByInviteCode(QStringLiteral("i1"));
             }),
        reader<HttpGetEmojiPacketInfo>("HttpGetEmojiPacketInfo", "kEmojisPerPacket", kEmojisPerPacket, "data.emojies", false,
             [](HttpGetEmojiPacketInfo* o, Reading& r) {
             QObject::connect(o, &HttpGetEmojiPacketInfo::signal_OnRequestFinish, o,
                              [&r](int, const EmojiPacketDetail& info) { r.report(info.emojis.size()); });
             },
             [](HttpGetEmojiPacketInfo* o, const QUrl&) {
             o->getEmojiPacketInfo(QStringLiteral("p1"));
             }),
        reader<HttpGetEmojiPacketList>("HttpGetEmojiPacketList", "kEmojiPacketRows", kEmojiPacketRows, "data.list", false,
             [](HttpGetEmojiPacketList* o, Reading& r) {
             QObject::connect(o, &HttpGetEmojiPacketList::signal_OnRequestFinish, o,
                              [&r](int, const QList<EmojiPacketDetail>& list, const QString&) { r.report(list.size()); });
             },
             [](HttpGetEmojiPacketList* o, const QUrl&) {
             o->getEmojiPacketList(0, QStringLiteral("0"));
             }),
        reader<HttpGetVcardByMobile>("HttpGetVcardByMobile", "kCompaniesPerMobile", kCompaniesPerMobile, "data.dataList", false,
             [](HttpGetVcardByMobile* o, Reading& r) {
             QObject::connect(o, &HttpGetVcardByMobile::signal_OnRequestFinish, o,
                              [&r](bool, int, const QList<MULTIPLEVCARD>& list, const QString&) { r.report(list.size()); });
             },
             [](HttpGetVcardByMobile* o, const QUrl&) {
             o->getVcardByMobile(QStringLiteral("13800000000"));
             }),
        reader<HttpHistoryMsg>("HttpHistoryMsg", "the messages asked (kPage)", kPage, "", false,
             [](HttpHistoryMsg* o, Reading& r) {
             QObject::connect(o, &HttpHistoryMsg::signal_getServerMessageFinished, o,
                              [&r](bool, const QString&, const QString&, const QList<ServerMessageData>& list) {
                                  r.report(list.size());
                              });
             },
             [](HttpHistoryMsg* o, const QUrl&) {
             // The empty path in this entry means that the answer's root is itself the list. The
             // range runs from 1 to kPage with both ends counted, so 20 messages are asked for,
             // which matches the bound; a range from 0 would ask for 21.
             o->getServerMessage(QStringLiteral("s1"), QList<SeqRange>{SeqRange(1, kPage)}, QStringLiteral("t"));
             }),
        reader<HttpJoinCompany>("HttpJoinCompany", "kServiceNameChars", kServiceNameChars, "data.userId", true,
             [](HttpJoinCompany* o, Reading& r) {
             QObject::connect(o, &HttpJoinCompany::signal_OnRequestFinish, o,
                              [&r](bool, int, const QString& id) { r.report(id.size()); });
             },
             [](HttpJoinCompany* o, const QUrl&) {
             o->joinCompany(QStringLiteral("i1"), QStringLiteral("p"));
             }),
        reader<HttpLiveAppoint>("HttpLiveAppoint", "the page asked (kPage)", kPage, "data.members", false,
             [](HttpLiveAppoint* o, Reading& r) {
             QObject::connect(o, &HttpLiveAppoint::signal_getLiveRoomInviteMemberFinish, o,
                              [&r](int, const QList<VcardInfo>& list) { r.report(list.size()); });
             },
             [](HttpLiveAppoint* o, const QUrl&) {
             o->getLiveRoomInviteMember(QStringLiteral("room"), 1, kPage);
             }),
        reader<HttpOpenPlatForm>("HttpOpenPlatForm", "the requests asked (1)", 1, "data", false,
             [](HttpOpenPlatForm* o, Reading& r) {
             QObject::connect(o, &HttpOpenPlatForm::signal_getAuthRequestStatus, o,
                              [&r](bool, const QMap<QString, int>& statuses) { r.report(statuses.size()); });
             },
             [](HttpOpenPlatForm* o, const QUrl&) {
             // As with HttpContactFun, the single id in the list is what makes the bound 1.
             o->getRequestStatus(QStringList{QStringLiteral("r1")}, QStringLiteral("1"));
             }),
        reader<HttpOrgFun>("HttpOrgFun", "kOrgTreeNodes", kOrgTreeNodes, "data.org", false,
             [](HttpOrgFun* o, Reading& r) {
             QObject::connect(o, &HttpOrgFun::signal_searchOrgElements, o,
                              [&r](const OrgElementList& list, const QString&) { r.report(list.size()); });
             // The failure signal counts as a report of 0, so an answer the class turns down is
             // still seen as a call that ended, not as one that stayed silent.
             QObject::connect(o, &HttpOrgFun::searchOrgFail, o, [&r](QString, int) { r.report(0); });
             },
             [](HttpOrgFun* o, const QUrl&) {
             o->searchOrg(QStringLiteral("o1"), QStringLiteral("c1"));
             }),
        reader<HttpProfileFun>("HttpProfileFun", "kServiceListElements", kServiceListElements, "labels", false,
             [](HttpProfileFun* o, Reading& r) {
             QObject::connect(o, &HttpProfileFun::signal_getConfirmLabels, o,
                              [&r](const QString&, const QMap<QString, QString>& labels) { r.report(labels.size()); });
             // Failure has its own signal here too and is counted as an empty report, for the same
             // reason as in HttpOrgFun.
             QObject::connect(o, &HttpProfileFun::signal_getUserLabelsFail, o, [&r] { r.report(0); });
             },
             [](HttpProfileFun* o, const QUrl&) {
             o->getUserLabels(QStringLiteral("u1"), QStringLiteral("1"));
             }),
        reader<HttpQueryUserJoinApply>("HttpQueryUserJoinApply", "kServiceNameChars", kServiceNameChars, "data.companyName", true,
             [](HttpQueryUserJoinApply* o, Reading& r) {
             QObject::connect(o, &HttpQueryUserJoinApply::signal_OnRequestFinish, o,
                              [&r](bool, int, const QueryUserJoinApplyResult&) { r.report(0); });
             },
             [](HttpQueryUserJoinApply* o, const QUrl&) {
             o->queryUserJoinApply(QStringLiteral("13800000000"));
             }),
        reader<HttpRegisterAccount>("HttpRegisterAccount", "kServiceNameChars", kServiceNameChars, "data.account", true,
             [](HttpRegisterAccount* o, Reading& r) {
             QObject::connect(o, &HttpRegisterAccount::signal_OnRequestFinish, o,
                              [&r](int, const RegisterAccountResult&) { r.report(0); });
             },
             [](HttpRegisterAccount* o, const QUrl&) {
             o->registerAccount(RegisterAccountParam());
             }),
        reader<HttpReminder>("HttpReminder", "kReminders", kReminders, "result", false,
             [](HttpReminder* o, Reading& r) {
             QObject::connect(o, &HttpReminder::signal_getReminderListFinished, o,
                              [&r](bool, const QList<ReminderData>& list) { r.report(list.size()); });
             },
             [](HttpReminder* o, const QUrl&) {
             o->getReminderList();
             }),
        reader<HttpRemoveEmojiPacket>("HttpRemoveEmojiPacket", "kServiceNameChars", kServiceNameChars, "data.version", true,
             [](HttpRemoveEmojiPacket* o, Reading& r) {
             QObject::connect(o, &HttpRemoveEmojiPacket::signal_OnRequestFinish, o,
                              [&r](int, const QString& version) { r.report(version.size()); });
             },
             [](HttpRemoveEmojiPacket* o, const QUrl&) {
             o->removeEmojiPacket(QStringLiteral("p1"));
             }),
        reader<HttpSetPassword>("HttpSetPassword", "none (a code only)", 0, "code", true,
             [](HttpSetPassword* o, Reading& r) {
             QObject::connect(o, &HttpSetPassword::signal_OnRequestFinish, o,
                              [&r](int, const SetPasswordResult&) { r.report(0); });
             },
             [](HttpSetPassword* o, const QUrl&) {
             o->setPassword(SetPasswordParam());
             }),
        reader<HttpShareFile>("HttpShareFile", "kServiceListElements", kServiceListElements, "data", false,
             [](HttpShareFile* o, Reading& r) {
             // The list arrives grouped by room, so its own size would be the number of rooms. The
             // files of the rooms are added up instead: two rooms with 3 and 4 files give one
             // report of 7.
             const auto count = [&r](const QString&, const ShareFileList& list) {
                 qint64 files = 0;
                 for (const auto& room : list)
                     files += room.size();
                 r.report(files);
             };
             QObject::connect(o, &HttpShareFile::signal_mucpageFileInfoRecved, o, count);
             QObject::connect(o, &HttpShareFile::signal_downPagefileInfosFailed, o, [&r](const QString&) { r.report(0); });
             },
             [](HttpShareFile* o, const QUrl&) {
             // The page size is passed as text, but the entry's bound is kServiceListElements and
             // not kPage, so more files than the page asked for can still be within the bound.
             o->getPageFileInfo(QStringLiteral("room@muc"), QStringLiteral("0"), QString::number(kPage));
             }),
        reader<HttpVote>("HttpVote", "the page asked (kPage)", kPage, "result", false,
             [](HttpVote* o, Reading& r) {
             QObject::connect(o, &HttpVote::signal_getVoteListFinished, o,
                              [&r](bool, int, int, int, int, const QList<VoteInfoData>& list, int) { r.report(list.size()); });
             },
             [](HttpVote* o, const QUrl&) {
             // Asks for kPage rows, the number that the entry's bound repeats.
             o->getVoteList(1, kPage, 0);
             }),
    };
    return readers;
}

} // namespace AnswerReaders
