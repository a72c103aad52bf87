/*
 * Checks HttpMgr by running its forwarding calls twice against a loopback service: once directly
 * on the target class, once through the facade, with the same values and the same prepared answer.
 * The direct run supplies the expectation, that is, the requests the service saw and the signal
 * the target emitted, and the facade run has to match it. SignalLog turns signals into text, so a
 * single data-driven test serves targets of unrelated types. Further tests cover the authorization
 * header, avatar downloads, broadcast of results and deletion with a request open. Prepared
 * answers are shared with the service's fallback and guarded by a mutex.
 */
#include "ServiceDouble.h"
#include "../appcore/TestLog.h"

#include "constants/MetaTypeRegister.h"
#include "http/HttpMgr.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace {

// Upper limit for one wait. A wait ends as soon as its condition holds, so a large value costs
// time only when a test is about to fail.
const int WAIT_MS = 20000;

// One signal as a listener saw it: its name and its arguments as text (records as their
// type name and, for lists, their size).
struct Report
{
    // The bare signal name without its parameter list. A facade report and a target report can
    // match only if both signals have the same name.
    QByteArray name;
    // One entry per signal parameter, in declaration order, as describe() renders it.
    QStringList args;

    bool operator==(const Report& other) const { return name == other.name && args == other.args; }
};

// T has to be exactly the type behind the pointer, because a cast from void* is not checked.
// describe() makes sure of that by comparing the type name first.
template <typename T>
QString sizeOf(void* value)
{
    return QStringLiteral("size ") + QString::number(static_cast<const T*>(value)->size());
}

// Turns one signal argument into comparable text. The value pointer comes from the argument array
// of the emission and is only borrowed, so whatever is kept has to be copied into the returned
// string. The known containers are tried by name first, then built-in types are converted, and
// what remains is reported as its type name.
QString describe(QByteArray type, void* value)
{
    // Qt's normalized signatures drop const references but keep the mark of a non-const one.
    // "QString&" becomes "QString" here, which the name comparisons and the type lookup below can
    // find.
    if (type.endsWith('&'))
        type.chop(1);
    // The spelling has to match Qt's normalized form, which has no space after the comma. Only the
    // size is kept: a map of three entries gives "size 3", whatever its keys and values are.
    if (type == "QMap<QString,int>")
        return sizeOf<QMap<QString, int>>(value);
    if (type == "QMap<QString,bool>")
        return sizeOf<QMap<QString, bool>>(value);
    // Lists of strings are compared by content and order: r1 and r2 give "r1|r2", while an empty
    // list gives an empty string.
    if (type == "QStringList")
        return static_cast<const QStringList*>(value)->join(QLatin1Char('|'));
    // Looks the type up by name at run time, so a type unknown to the meta-type system ends as its
    // plain name instead of reaching the QVariant below, which needs a valid id.
    const int id = QMetaType::type(type);
    if (id == QMetaType::UnknownType)
        return QString::fromLatin1(type);
    const QVariant variant(id, value);
    // Ids from QMetaType::User upwards belong to application types. They are left out even if a
    // conversion to text is registered, so that records are uniformly shown by type name. A
    // built-in int 41 becomes "41" and a bool becomes "true".
    if (id < QMetaType::User && variant.canConvert<QString>())
        return variant.toString();
    // Two records of the same type look equal from here on, whatever their fields hold.
    return QString::fromLatin1(type);
}

// Every signal of the objects it watches (but those of QObject itself), in order.
class SignalLog : public QObject
{
public:
    // Connects the signals of source to slot numbers that exist only in qt_metacall() below. The
    // class has no Q_OBJECT, so its meta-object is that of QObject and the numbers after QObject's
    // own methods are free. It has to run before the call under test, since earlier signals are
    // not recorded. Watching a second object simply appends to the list.
    void watch(QObject* source)
    {
        const QMetaObject* meta = source->metaObject();
        // Starting after QObject's methods skips destroyed() and objectNameChanged(). As
        // metaObject() is virtual, the loop covers the real class of source, including signals
        // inherited from classes between it and QObject.
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            // Default arguments add cloned signatures of the same signal.
            if (method.methodType() != QMetaMethod::Signal || (method.attributes() & QMetaMethod::Cloned))
                continue;
            // The size is read before the signal is appended, so the slot number points at the
            // entry about to be added: the first signal gets offset 0, the next 1, and skipped
            // methods use up none. The direct connection runs the log inside the emission, while
            // the argument pointers are still valid, and needs no registered types as a queued one
            // would.
            QMetaObject::connect(source, i, this, QObject::staticMetaObject.methodCount() + m_signals.size(),
                                 Qt::DirectConnection);
            m_signals << method;
        }
    }

    QList<Report> reports() const { return m_reports; }

    // Receives the emissions for the slot numbers given out by watch(). It follows the convention
    // of generated qt_metacall() code: a negative result means handled, otherwise the id is
    // returned reduced by the methods this class accounts for.
    int qt_metacall(QMetaObject::Call call, int id, void** args) override
    {
        // QObject takes its own methods and subtracts their count from the rest, so afterwards id
        // is directly an index into m_signals.
        id = QObject::qt_metacall(call, id, args);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        // An id past the recorded signals belongs to a possible subclass and is passed on relative
        // to it: with 5 signals, id 6 becomes 1.
        if (id >= m_signals.size())
            return id - m_signals.size();
        Report report{m_signals.at(id).name(), {}};
        const QList<QByteArray> types = m_signals.at(id).parameterTypes();
        // args[0] is the place for a return value, so parameter i is found at args[i + 1].
        for (int i = 0; i < types.size(); ++i)
            report.args << describe(types.at(i), args[i + 1]);
        m_reports << report;
        return -1;
    }

private:
    // The position in this list is the slot number of a live connection, so entries may only be
    // appended, never removed or reordered.
    QList<QMetaMethod> m_signals;
    // In order of arrival, across all watched objects.
    QList<Report> m_reports;
};

using Start = std::function<void(HttpMgr*)>;
// Makes the target request object, lets the log watch it and starts the same call.
using Direct = std::function<QObject*(SignalLog*)>;

// One prepared reply of the service, used both as a data row and as the current default answer.
struct Answer
{
    // Second half of the row name, not owned. The fallback does not read it, which is why tests
    // that set an answer directly pass an empty string.
    const char* label;
    int status;
    QByteArray body;
};

const QList<Answer> ANSWERS = {
    {"answered", 200, "{\"code\":0,\"status\":0,\"result\":\"0\",\"data\":{}}"},
    {"refused", 500, "busy"},
};
// Adds two kinds of answer that are tried on HttpDynamicFun only, which makes four rows per forum
// call. It can build on ANSWERS because objects in one source file are initialized in the order of
// their definition.
const QList<Answer> FORUM_ANSWERS = ANSWERS + QList<Answer>{
    {"no authority", 490, QByteArray()},
    {"black list", 200, "{\"code\":1024}"},
};

// Facade signals that carry fewer values than the target's signal.
const QMap<QByteArray, int> SHORTER_RELAYS = {{"signal_deleteFavoriteFinished", 2}};

// "METHOD path?k=v&..." of each request, parameters sorted.
QStringList summary(const QList<LoopbackRequest>& requests)
{
    QStringList lines;
    for (const LoopbackRequest& request : requests) {
        QStringList params;
        for (auto it = request.params.constBegin(); it != request.params.constEnd(); ++it)
            params << it.key() + QLatin1Char('=') + it.value();
        // Method, path and parameters are all that enters the line, for example "GET
        // /list?count=15&page=2". A difference in headers alone would not show.
        lines << QString::fromLatin1(request.method + ' ' + request.path) + QLatin1Char('?')
                     + params.join(QLatin1Char('&'));
    }
    return lines;
}

// The fields have different values, so a request built from a swapped field gives a different
// summary. The non-ASCII content takes text encoding into the comparison as well.
DynamicRequestData post()
{
    DynamicRequestData data;
    data.statusId = QStringLiteral("status-7");
    data.uid = QStringLiteral("uid-3");
    data.content = QStringLiteral("正文 text");
    data.topicId = QStringLiteral("topic-5");
    data.cmtId = QStringLiteral("cmt-2");
    data.page = QStringLiteral("2");
    data.count = QStringLiteral("15");
    return data;
}

MessageData message()
{
    MessageData data;
    data.msgId = QStringLiteral("msg-9");
    data.relatedId = QStringLiteral("session-4");
    return data;
}

} // namespace

// Lets the std::function types travel through the test table as QVariant values. The macro
// specializes a Qt template and therefore has to stand at global scope, after the unnamed
// namespace is closed.
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Direct)

// The request facade against the service double: every forward against the target class
// called directly with the same values.
class TestHttpMgr : public QObject
{
    Q_OBJECT

    TestLog m_log;
    ServiceDouble m_double;
    // A host without TLS, used to show that the scheme alone is enough to keep the header off.
    LoopbackServer m_plain{LoopbackServer::Http};
    // Speaks https like the service but is a different server, so the header must not be attached
    // for it.
    LoopbackServer m_foreign{LoopbackServer::Https};
    // Guards m_answer and m_byPath, which the tests write and the service's fallback reads. It
    // must not be held while waiting for a reply, as the fallback needs it to produce that reply.
    QMutex m_mutex;
    // Answers 404 with no body until a test sets something else. init() does not reset it, so a
    // test that depends on the default answer has to call answerWith() itself.
    Answer m_answer{"", 404, QByteArray()};
    // Answers of single paths, before m_answer.
    QMap<QByteArray, LoopbackReply> m_byPath;

    void answerWith(const Answer& answer)
    {
        QMutexLocker lock(&m_mutex);
        m_answer = answer;
    }

    // Two rows per answer kind: the facade's forward and the target's operation, called
    // with the same values.
    template <typename Target, typename... F, typename... T, typename... V>
    void forwardWith(const QList<Answer>& answers, const char* name, void (HttpMgr::*viaFacade)(F...),
                     void (Target::*operation)(T...), const QStringList& relayed, V... values)
    {
        // Everything is captured by value because the rows run after the data function has
        // returned and its locals are gone. A call through a member pointer gets no default
        // arguments, so each row has to pass the full list of values.
        const Start start = [=](HttpMgr* mgr) { (mgr->*viaFacade)(values...); };
        const Direct direct = [=](SignalLog* log) -> QObject* {
            // Created without a parent and never deleted here: the test waits until the object has
            // gone by itself.
            auto* target = new Target(nullptr);
            // Watching comes before the call, so that a signal emitted inside the operation is
            // recorded too.
            log->watch(target);
            (target->*operation)(values...);
            return target;
        };
        // One row per answer holds both calls, so "addFriend" gives "addFriend: answered" and
        // "addFriend: refused". The order of the streamed values has to follow the columns
        // declared in forwardsReachTheirClass_data().
        for (const Answer& answer : answers)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), QLatin1String(answer.label))))
                << start << direct << relayed << answer.status << answer.body;
    }

    // For targets that are tried with the two common answers. The list in relayed names the
    // signals the facade is expected to pass on; an empty list means that it has to stay silent.
    template <typename Target, typename... F, typename... T, typename... V>
    void forward(const char* name, void (HttpMgr::*viaFacade)(F...), void (Target::*operation)(T...),
                 const QStringList& relayed, V... values)
    {
        forwardWith(ANSWERS, name, viaFacade, operation, relayed, values...);
    }

    // Fixes the target class to HttpDynamicFun and uses the longer answer list. Otherwise the same
    // as forward().
    template <typename... F, typename... T, typename... V>
    void forum(const char* name, void (HttpMgr::*viaFacade)(F...), void (HttpDynamicFun::*operation)(T...),
               const QStringList& relayed, V... values)
    {
        forwardWith(FORUM_ANSWERS, name, viaFacade, operation, relayed, values...);
    }

public:
    // The service's fallback reads the answers, declared after the double.
    ~TestHttpMgr() override { m_double.service().stop(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.start());
        QVERIFY(m_double.start());
        // Done before the first signal is watched, because describe() looks types up by name.
        MetaTypeRegister::registerAll();
        // Answers requests by path first and by the shared default second. The lock covers the
        // whole lookup, so a test that swaps the answer cannot be seen halfway.
        m_double.service().setFallback([this](const LoopbackRequest& request, LoopbackReply& reply) {
            QMutexLocker lock(&m_mutex);
            // Neither the method nor the query takes part in the lookup, so a special answer
            // serves any request to its path.
            if (m_byPath.contains(request.path)) {
                reply = m_byPath.value(request.path);
                return;
            }
            // Only status and body are replaced. The other fields keep what the service put into
            // the reply before calling.
            reply.status = m_answer.status;
            reply.body = m_answer.body;
        });
        QVERIFY(m_plain.start());
        QVERIFY(m_foreign.start());
        // Builds one settings section per share-file address. The section name is repeated as the
        // last part of the path, for example /share/sharefileup, so a recorded request shows which
        // address was used.
        QByteArray shareFiles;
        for (const char* section : {"sharefiledown", "sharefileup", "sharefiledele"})
            shareFiles += QByteArray("[") + section + "]\ntheurl="
                          + m_double.service().url(QStringLiteral("/share/") + QLatin1String(section)).toEncoded() + '\n';
        QVERIFY(ServiceDouble::extendOverrides(QByteArray(), shareFiles));
    }

    void cleanupTestCase()
    {
        m_double.stop();
        m_log.stop();
    }

    // Qt Test calls this before every data row, not just once per function, so path answers and
    // recorded requests do not leak from one row into the next.
    void init()
    {
        m_double.reset();
        QMutexLocker lock(&m_mutex);
        m_byPath.clear();
    }

    // Also runs after each row, and a failed check here fails that row.
    void cleanup() { QVERIFY(m_double.finish()); }

    void forwardsReachTheirClass_data()
    {
        // Type and order of these columns have to agree with the values streamed in forwardWith()
        // and with the QFETCH lines of the test.
        QTest::addColumn<Start>("start");
        QTest::addColumn<Direct>("direct");
        QTest::addColumn<QStringList>("relayed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");

        const QString version = QStringLiteral("v-12");
        const QStringList ids{QStringLiteral("r1"), QStringLiteral("r2")};
        CloudEmotionData picture;
        picture.strPicId = QStringLiteral("pic-1");
        picture.strRequestId = QStringLiteral("req-1");
        picture.strLocalPath = QStringLiteral("/tmp/none.png");

        forward("addCloudEmotion", &HttpMgr::addCloudEmotion, &HttpCloudEmotion::addCloudEmotion,
                {"signal_addCloudEmotionFinished"}, QList<CloudEmotionData>{picture});
        forward("deleteCloudEmotion", &HttpMgr::deleteCloudEmotion, &HttpCloudEmotion::deleteCloudEmotion,
                {"signal_deleteCloudEmotionFinished"}, ids);
        forward("getCloudEmotionList", &HttpMgr::getCloudEmotionList, &HttpCloudEmotion::getCloudEmotionList,
                {"signal_getCloudEmotionListFinished"}, version);
        forward("getCloudPromotionEmotionList", &HttpMgr::getCloudPromotionEmotionList,
                &HttpCloudEmotion::getCloudPromotionEmotionList, {"signal_getCloudPromotionEmotionListFinished"},
                version);
        forward("getCloudPromotionEnable", &HttpMgr::getCloudPromotionEnable,
                &HttpCloudEmotion::getCloudPromotionEnable, {"signal_getCloudPromotionEnableFinished"});
        forward("moveCloudEmotion", &HttpMgr::moveCloudEmotion, &HttpCloudEmotion::moveCloudEmotion,
                {"signal_moveCloudEmotionFinished"}, ids);

        // These two names are listed only for the calls whose facade forward relays them. If
        // cancelPraise's target reports signal_inblack, for instance, the name is not in its list
        // and the facade has to stay silent.
        const QString authority = QStringLiteral("signal_UserAuthorityError");
        const QString inblack = QStringLiteral("signal_inblack");
        forum("addForumBlackList", &HttpMgr::addForumBlackList, &HttpDynamicFun::addForumBlackList,
              {"signal_addForumBlackListFinished", inblack}, QStringLiteral("status-7"), 3);
        // The closing numbers from 41 to 62 are each used once in this block. A forward that drops
        // or replaces that value therefore cannot match by accident where the value comes back in
        // the report.
        forum("cancelPraise", &HttpMgr::cancelPraise, &HttpDynamicFun::cancelPraise,
              {"signal_cancelPraiseDone", authority}, post(), 41);
        forum("clearNotice", &HttpMgr::clearNotice, &HttpDynamicFun::clearNotice,
              {"signal_clearNoticeDone", authority}, post(), 42);
        forum("commentDynamic", &HttpMgr::commentDynamic, &HttpDynamicFun::commentDynamic,
              {"signal_commentDynamicDone", authority}, post(), 43);
        forum("deleteComment", &HttpMgr::deleteComment, &HttpDynamicFun::deleteComment,
              {"signal_deleteCommentDone", authority}, post(), 44);
        forum("deleteDynamic", &HttpMgr::deleteDynamic, &HttpDynamicFun::deleteDynamic,
              {"signal_deleteDynamicDone", authority}, post(), 45);
        forum("getCommentContent", &HttpMgr::getCommentContent, &HttpDynamicFun::getCommentContent,
              {"signal_getCommentContentDone", authority, inblack}, post(), 46);
        forum("getDynamic", &HttpMgr::getDynamic, &HttpDynamicFun::getDynamic,
              {"signal_getDynamicDone", authority, inblack}, post(), 47);
        forum("getDynamicById", &HttpMgr::getDynamicById, &HttpDynamicFun::getDynamicById,
              {"signal_getDynamicByIdDone", authority, inblack}, post(), 48);
        forum("getForumEssenseStatus", &HttpMgr::getForumEssenseStatus, &HttpDynamicFun::getForumEssenseStatus,
              {"signal_getForumEssenseStatusFinished", inblack}, post());
        forum("getHomeTimeline", &HttpMgr::getHomeTimeline, &HttpDynamicFun::getHomeTimeline,
              {"signal_getHomeTimelineFinished", inblack}, post(), true, 49);
        forum("getHotStatus", &HttpMgr::getHotStatus, &HttpDynamicFun::getHotStatus,
              {"signal_getHotStatusDone", inblack}, post(), 50);
        forum("getHotTopics", &HttpMgr::getHotTopics, &HttpDynamicFun::getHotTopics,
              {"signal_getHotTopicsDone", inblack}, post(), 51);
        forum("getLatestStatusId", &HttpMgr::getLatestStatusId, &HttpDynamicFun::getLatestStatusId,
              {"signal_getLatestStatusIdDone", inblack}, true, 52);
        forum("getLatestTopic", &HttpMgr::getLatestTopic, &HttpDynamicFun::getLatestTopic,
              {"signal_getLatestTopicDone", authority}, true, 53);
        forum("getNoticeContent", &HttpMgr::getNoticeContent, &HttpDynamicFun::getNoticeContent,
              {"signal_getNoticeContentDone", authority, inblack}, post(), 54);
        forum("getNoticeCount", &HttpMgr::getNoticeCount, &HttpDynamicFun::getNoticeCount,
              {"signal_getNoticeCountDone", authority, inblack}, 55);
        forum("getSquareList", &HttpMgr::getSquareList, &HttpDynamicFun::getSquareList,
              {"signal_getSquareListFinished", inblack}, post(), false, 56);
        forum("getTopicClassifyList", &HttpMgr::getTopicClassifyList, &HttpDynamicFun::getTopicClassifyList,
              {"signal_getTopicClassDone", authority}, true, 57);
        forum("getTopicListById", &HttpMgr::getTopicListById, &HttpDynamicFun::getTopicListById,
              {"signal_getTopicListByIdDone", authority}, post(), QStringLiteral("class-8"), 58);
        forum("praiseDynamic", &HttpMgr::praiseDynamic, &HttpDynamicFun::praiseDynamic,
              {"signal_praiseDynamicDone", authority}, post(), 59);
        forum("publishDynamic", &HttpMgr::publishDynamic, &HttpDynamicFun::publishDynamic,
              {"signal_publishDynamicDone", authority}, post(), 60);
        forum("queryForumAdmin", &HttpMgr::queryForumAdmin, &HttpDynamicFun::queryForumAdmin,
              {"signal_queryForumAdminFinished", inblack});
        forum("searchTopic", &HttpMgr::searchTopic, &HttpDynamicFun::searchTopic,
              {"signal_searchTopicDone", authority}, post(), QStringLiteral("话题 keys"), 61);
        forum("setForumEssense", &HttpMgr::setForumEssense, &HttpDynamicFun::setForumEssense,
              {"signal_setForumEssenseFinished", inblack}, QStringLiteral("status-7"), 1);
        forum("setForumTop", &HttpMgr::setForumTop, &HttpDynamicFun::setForumTop,
              {"signal_setForumTopFinished", inblack}, QStringLiteral("status-7"), 1, QStringLiteral("topic-5"), 24);
        forum("updateDynamic", &HttpMgr::updateDynamic, &HttpDynamicFun::updateDynamic,
              {"signal_updateDynamicDone", authority, inblack}, post(), 62);

        // Several neighbouring parameters below are plain strings, so exchanging two of them in a
        // forward would still compile. Distinct texts make such a swap visible in the request.
        const QString friendId = QStringLiteral("friend-1");
        const QString groupId = QStringLiteral("group-2");
        const QString groupName = QStringLiteral("同事 group");
        forward("addFriend", &HttpMgr::addFriend, &HttpContactFun::addFriend,
                {"signal_friendAdded", "signal_addFriendFail"}, friendId, QStringLiteral("Nick"), groupId, groupName);
        forward("addOutsideFriend", &HttpMgr::addOutsideFriend, &HttpContactFun::addOutsideFriend,
                {"signal_addOutsideFriend"}, friendId, QStringLiteral("why"), groupId, QStringLiteral("Nick"));
        forward("batchAddFriend", &HttpMgr::batchAddFriend, &HttpContactFun::batchAddFriend,
                {"signal_friendBatchAdded", "signal_batchAddFriendFail"}, ids, groupId, groupName);
        forward("changeGroupName", &HttpMgr::changeGroupName, &HttpContactFun::changeGroupName,
                {"signal_groupNameChanged"}, groupId, groupName, false);
        // The two sides may have different names; here changeRemarkName() is paired with
        // changeRemark(). The pair of member pointers in the row decides what is compared, not the
        // name in the label.
        forward("changeRemarkName", &HttpMgr::changeRemarkName, &HttpContactFun::changeRemark,
                {"signal_remarkNameChanged", "signal_changeRemarkNameFail"}, friendId, QStringLiteral("Nick"),
                QStringLiteral("u100"));
        forward("confirmOutsideFriend", &HttpMgr::confirmOutsideFriend, &HttpContactFun::confirmOutsideFriend,
                {"signal_confirmOutsideFriend"}, QStringLiteral("invite-3"), 1, groupId, QStringLiteral("Nick"),
                QStringLiteral("pc"));
        forward("createGroup", &HttpMgr::createGroup, &HttpContactFun::createGroup, {"signal_groupCreated"},
                groupName, true);
        forward("deleteFriend", &HttpMgr::deleteFriend, &HttpContactFun::deleteFriend,
                {"signal_friendDeleted", "signal_delFriendFail"}, friendId);
        forward("deleteGroup", &HttpMgr::deleteGroup, &HttpContactFun::deleteGroup, {"signal_groupDeleted"},
                groupId, false);
        forward("deleteOutsideFriend", &HttpMgr::deleteOutsideFriend, &HttpContactFun::deleteOutsideFriend,
                {"signal_deleteOutsideFriend"}, friendId, QStringLiteral("pc"));
        forward("getGroupList", &HttpMgr::getGroupList, &HttpContactFun::getGroupList,
                {"signal_GroupList", "signal_getGroupFail"}, 17);
        forward("getOutsideFriendList", &HttpMgr::getOutsideFriendList, &HttpContactFun::getOutsideFriendList,
                {"signal_getOutsideFriendList"}, 18);
        forward("getRequestStatus", &HttpMgr::getRequestStatus, &HttpContactFun::getRequestStatus,
                {"signal_getRequestStatus"}, ids);
        forward("getUserLabel", &HttpMgr::getUserLabel, &HttpContactFun::getUserLabel, {"signal_getUserLabel"},
                friendId);
        forward("moveFriend", &HttpMgr::moveFriend, &HttpContactFun::moveFriend, {"signal_friendMoved"},
                friendId, groupId, QStringLiteral("group-9"), true);
        forward("searchOutsideFriend", &HttpMgr::searchOutsideFriend, &HttpContactFun::searchOutsideFriend,
                {"signal_searchOutsideFriend"}, QStringLiteral("张 search"));

        forward("addUserLabels", &HttpMgr::addUserLabels, &HttpProfileFun::addUserLabels,
                {"signal_addUserLabels", "signal_addUserLabelsFail"}, QStringLiteral("0"), QStringLiteral("label"),
                friendId, QStringLiteral("from-1"));
        forward("confirmLabel", &HttpMgr::confirmLabel, &HttpProfileFun::confirmLabel,
                {"signal_confirmLabel", "signal_confirmLabelFail"}, QStringLiteral("label-1"), friendId);
        forward("deleteLabel", &HttpMgr::deleteLabel, &HttpProfileFun::deleteLabel,
                {"signal_deleteLabel", "signal_deleteLabelFail"}, QStringLiteral("label-1"), friendId);
        forward("getUserEmails", &HttpMgr::getUserEmails, &HttpProfileFun::getEmails, {"signal_getEmailResult"},
                QStringLiteral("room-1"), true);
        forward("getVcardInfo", &HttpMgr::getVcardInfo, &HttpProfileFun::getVcard,
                {"signal_getVcardInfo", "signal_getVcardInfoFail", "signal_getVcardInfoSuccess"}, friendId, 1);
        forward("updateVcard", &HttpMgr::updateVcard, &HttpProfileFun::updateVcard,
                {"signal_updateVcard", "signal_updateVcardFail"}, QStringLiteral("{\"nick\":\"N\"}"));

        forward("fuzzySearch", &HttpMgr::fuzzySearch, &HttpOrgFun::fuzzySearchOrg,
                {"signal_searchFinished", "signal_fuzzySearchFail"}, QStringLiteral("王 search"), 1, 2, 20);
        forward("locateOrg", &HttpMgr::locateOrg, &HttpOrgFun::locateOrg,
                {"signal_locateOrgElements", "signal_noLocate", "signal_locateOrgFail"}, friendId, true);
        forward("searchOrg", &HttpMgr::searchOrg, &HttpOrgFun::searchOrg,
                {"signal_searchOrgElements", "searchOrgFail"}, QStringLiteral("org-3"), QStringLiteral("company-4"));

        const QString session = QStringLiteral("session-4");
        // With an empty relay list the target may report once or not at all, and the facade must
        // emit nothing in either case.
        forward("deleteMessageBySequence", &HttpMgr::deleteMessageBySequence,
                &HttpHistoryMsg::deleteMessageBySequence, {}, session, QStringLiteral("10"), QStringLiteral("20"));
        forward("deleteMessageBySequenceList", &HttpMgr::deleteMessageBySequenceList,
                &HttpHistoryMsg::deleteMessageBySequenceList, {}, session, ids);
        forward("deleteMessageByTime", &HttpMgr::deleteMessageByTime, &HttpHistoryMsg::deleteMessageByTime, {},
                session, QStringLiteral("1000"), QStringLiteral("2000"));
        forward("getNotReceiptMessageSendResult", &HttpMgr::getNotReceiptMessageSendResult,
                &HttpHistoryMsg::getNotReceiptMessageSendResult, {"signal_getNotReceiptMessageSendResultFinished"},
                message());
        forward("getNotReceiptMsgListSendResult", &HttpMgr::getNotReceiptMsgListSendResult,
                &HttpHistoryMsg::getNotReceiptMsgListSendResult, {"signal_getNotReceiptMsgListSendResultFinished"},
                session, ids);
        // One range is made from two numbers and one from a single number, so both ways of
        // constructing it pass through the request.
        forward("getServerMessage", &HttpMgr::getServerMessage, &HttpHistoryMsg::getServerMessage,
                {"signal_getServerMessageFinished"}, session, QList<SeqRange>{SeqRange(3, 5), SeqRange(9)},
                QStringLiteral("caller-tag"));

        forward("deleteConcernMsg", &HttpMgr::deleteConcernMsg, &HttpConernOperation::deleteConcernMsg,
                {"signal_deleteConcernMessageFinished"}, 3, QStringLiteral("session-4_12"));
        forward("operateConcernPeople", &HttpMgr::operateConcernPeople, &HttpConernOperation::operateConcernPeople,
                {"signal_operateConcernPeopleFinished"}, ids, 1);
        forward("queryConcernMessageList", &HttpMgr::queryConcernMessageList,
                &HttpConernOperation::queryConcernMessageList, {"signal_queryConcernMessageListFinished"},
                qint64(3), 25);
        forward("queryConcernPeopleList", &HttpMgr::queryConcernPeopleList,
                &HttpConernOperation::queryConcernPeopleList, {"signal_queryConcernPeopleListFinished"}, version);
        forward("queryConcernTopSessions", &HttpMgr::queryConcernTopSessions,
                &HttpConernOperation::queryConcernTopSessions, {"signal_queryConcernTopSessionsFinished"});
        forward("sendConcernMessageList", &HttpMgr::sendConcernMessageList,
                &HttpConernOperation::sendConcernMessageList, {}, QStringLiteral("s1_1,s2_2"));
        forward("deleteAtMeMessage", &HttpMgr::deleteAtMeMessage, &HttpAtMe::deleteAtMeMessage,
                {"signal_deleteAtMeMessageFinished"}, 1, session);
        // 1700000000000 does not fit into 32 bits, so a forward that narrowed the value to int
        // would send a different request.
        forward("queryAtMeMessageList", &HttpMgr::queryAtMeMessageList, &HttpAtMe::queryAtMeMessageList,
                {"signal_queryAtMeMessageListFinished"}, qint64(1700000000000), 30);
        forward("sendAtMeMessageList", &HttpMgr::sendAtMeMessageList, &HttpAtMe::sendAtMeMessageList, {},
                QStringLiteral("s1_1,s2_2"));

        const QString room = QStringLiteral("room-5@muc");
        forward("mucDeleteShareFile", &HttpMgr::mucDeleteShareFile, &HttpShareFile::deleteShareFile,
                {"signal_deleteSuccess", "signal_deleteFailed"}, room, QStringLiteral("file-6"));
        forward("mucGetPageFileInfo", &HttpMgr::mucGetPageFileInfo, &HttpShareFile::getPageFileInfo,
                {"signal_mucpageFileInfoRecved", "signal_downPagefileInfosFailed"}, room, QStringLiteral("0"),
                QStringLiteral("2"));
        forward("mucSearchFileInfo", &HttpMgr::mucSearchFileInfo, &HttpShareFile::searchFileInfo,
                {"signal_searchFileInfoRecved", "signal_searchfileInfosFailed"}, room, QStringLiteral("0"),
                QStringLiteral("2"), QStringLiteral("报告 search"));
        forward("mucUploadShareFile", &HttpMgr::mucUploadShareFile, &HttpShareFile::uploadShareFile,
                {"signal_mucShareFileUploadSuccess"}, QStringLiteral("down-7"), QStringLiteral("报告.pdf"), room,
                QStringLiteral("2048"));
        forward("agrOrCancelRequest", &HttpMgr::agrOrCancelRequest, &HttpOpenPlatForm::agrOrCancelRequest,
                {"signal_updateAuthRequestStatus", "signal_regetAuthRequestStatus", "signal_operateFailed"},
                QStringLiteral("req-8"), QStringLiteral("seq-9"), QStringLiteral("1"), QStringLiteral("2"));
        // getRequestStatus() exists on two targets. The facade's function of that name belongs to
        // HttpContactFun, tested above, while this one of HttpOpenPlatForm is reached as
        // getAuthRequestStatus().
        forward("getAuthRequestStatus", &HttpMgr::getAuthRequestStatus, &HttpOpenPlatForm::getRequestStatus,
                {"signal_getAuthRequestStatus", "signal_operateFailed"}, ids, QStringLiteral("1"));

        // The id exceeds 32 bits as well: cut down to them, 8800000001 would become 210065409. The
        // facade's signal is listed in SHORTER_RELAYS, so only the first two arguments of the
        // target's report are expected.
        forward("deleteFavorite", &HttpMgr::deleteFavorite, &HttpFavorite::deleteFavorite,
                {"signal_deleteFavoriteFinished"}, qint64(8800000001));
        forward("getFavoriteList", &HttpMgr::getFavoriteList, &HttpFavorite::getFavoriteList,
                {"signal_getFavoriteListFinished"}, 2, 20, QStringLiteral("收藏 search"));
    }

    // The facade's request is the target's, and the target's report comes back through
    // the facade when the forward relays it, and only then.
    void forwardsReachTheirClass()
    {
        QFETCH(Start, start);
        QFETCH(Direct, direct);
        QFETCH(QStringList, relayed);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        // Set once for both runs, so that direct call and facade call get the same answer.
        answerWith(Answer{"", status, body});

        SignalLog targetLog;
        // The guarded pointer becomes null when the target is destroyed, which serves as the sign
        // that its operation is over.
        const QPointer<QObject> target = direct(&targetLog);
        QVERIFY(QTest::qWaitFor([&target] { return target.isNull(); }, WAIT_MS));
        ServiceDouble::settle();
        // Taken before the requests are cleared below, so the facade run starts with an empty
        // record and the two lists can be compared as wholes.
        const QStringList targetSent = summary(m_double.service().requests());
        // Calls that nobody hears of report nothing; every other call reports once.
        QCOMPARE(targetLog.reports().size(), relayed.isEmpty() ? targetLog.reports().size() : 1);
        QVERIFY(targetLog.reports().size() <= 1);
        // If the target reported nothing, value(0) gives an empty Report. Its empty name is in no
        // relay list, so the facade is then expected to be silent.
        Report expected = targetLog.reports().value(0);
        // Cuts the expectation to what the facade's signal can carry: three arguments with an
        // entry of 2 leave the first two.
        if (SHORTER_RELAYS.contains(expected.name))
            expected.args = expected.args.mid(0, SHORTER_RELAYS.value(expected.name));
        m_double.service().clearRequests();

        HttpMgr mgr;
        SignalLog facadeLog;
        // Has to precede start(), because a target may report before the call returns.
        facadeLog.watch(&mgr);
        start(&mgr);
        // The forward has to create exactly one request object and make it the facade's child. No
        // events are processed between the call and this check, so an object that has merely
        // scheduled its deletion still counts.
        QCOMPARE(mgr.children().size(), 1);
        QVERIFY(QTest::qWaitFor([&mgr] { return mgr.children().isEmpty(); }, WAIT_MS));
        ServiceDouble::settle();

        QCOMPARE(summary(m_double.service().requests()), targetSent);
        // The target's report is expected back only if the row names it as relayed. Any other
        // report gives an empty list, and a single signal from the facade then fails the next
        // check.
        const QList<Report> relayedReports
            = relayed.contains(QString::fromLatin1(expected.name)) ? QList<Report>{expected} : QList<Report>();
        // Compared first because first() must not be called on an empty list. It also catches a
        // signal relayed twice.
        QCOMPARE(facadeLog.reports().size(), relayedReports.size());
        if (!relayedReports.isEmpty()) {
            QCOMPARE(facadeLog.reports().first().name, expected.name);
            // Compares the texts from describe(), so maps match by size and records by type name,
            // while strings and numbers match by value.
            QCOMPARE(facadeLog.reports().first().args, expected.args);
        }
    }

    // A target that ends inside its call (an empty batch) still reaches the facade's
    // listener: the facade is connected before it calls.
    void facadeHearsAnEndInsideTheCall()
    {
        HttpMgr mgr;
        QSignalSpy failed(&mgr, &HttpMgr::signal_batchAddFriendFail);
        // The batch holds a single null id. The target finishes without sending anything, which
        // the request count at the end confirms.
        mgr.batchAddFriend({QString()}, QStringLiteral("g1"), QStringLiteral("G"));
        // Checked before any event is processed, so the signal must have been emitted during the
        // call itself. Connecting the facade after starting the operation would give 0 here.
        QCOMPARE(failed.count(), 1);
        QVERIFY(QTest::qWaitFor([&mgr] { return mgr.children().isEmpty(); }, WAIT_MS));
        QCOMPARE(m_double.service().requestCount(), 0);
    }

    void makeBasicAuthorization_data()
    {
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // The digest of no bytes still follows the colon.
        QTest::newRow("empty password") << "u100" << ""
                                        << "Basic dTEwMDpkNDFkOGNkOThmMDBiMjA0ZTk4MDA5OThlY2Y4NDI3ZQ==";
        QTest::newRow("password") << "u100" << "secret"
                                  << "Basic dTEwMDo1ZWJlMjI5NGVjZDBlMGYwOGVhYjc2OTBkMmE2ZWU2OQ==";
        // The user name as UTF-8, the password digested from its Latin-1 bytes.
        QTest::newRow("non-ASCII") << QStringLiteral("张三") << QStringLiteral("pässwörd")
                                   << "Basic 5byg5LiJOjJjYTY3YTJkYmYzYTJmNTJlZjUxMjZhMmFlOGY4YTJm";
    }

    void makeBasicAuthorization()
    {
        QFETCH(QString, userName);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        // A static function that needs no facade or server. The expected texts are fixed, so a
        // change of digest, separator or character encoding breaks a row.
        QCOMPARE(HttpMgr::makeBasicAuthorization(userName, password), expected);
    }

    void basicAuthorizationOnlyToServiceHosts_data()
    {
        // An index into the servers array of the test, which has to keep the same order: 0 the
        // service, 1 the foreign https host, 2 the http host.
        QTest::addColumn<int>("server");
        QTest::addColumn<bool>("attached");
        QTest::newRow("service host over https") << 0 << true;
        QTest::newRow("foreign https host") << 1 << false;
        QTest::newRow("http host") << 2 << false;
    }

    // The header reaches the service and nobody else, and neither the password nor the
    // header's value is ever logged.
    void basicAuthorizationOnlyToServiceHosts()
    {
        QFETCH(int, server);
        QFETCH(bool, attached);
        LoopbackServer* const servers[] = {&m_double.service(), &m_foreign, &m_plain};
        LoopbackServer* target = servers[server];
        // init() resets only the service double. The other two servers keep their requests between
        // rows, and the count of 1 checked below needs a fresh start.
        target->clearRequests();
        // The result is dropped on purpose; the lines examined at the end come from the second
        // call.
        m_log.newLines();

        const QString password = QStringLiteral("pw-Secret-42");
        const QString value = HttpMgr::makeBasicAuthorization(QStringLiteral("u100"), password);
        QNetworkRequest request(target->url(QStringLiteral("/auth/probe")));
        // The foreign server needs its own TLS settings on the request. Without a working
        // connection the row would prove nothing about the header.
        if (target == &m_foreign)
            request.setSslConfiguration(m_foreign.clientSslConfiguration());
        // The return value has to agree with what happened to the request, which is changed in
        // place through the pointer. A caller can thus tell whether the header was attached.
        QCOMPARE(HttpMgr::setBasicAuthorization(&request, QStringLiteral("u100"), password), attached);
        QCOMPARE(request.hasRawHeader("Authorization"), attached);

        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(request);
        // Created after get() but before the event loop runs, so the finished signal cannot be
        // missed.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(WAIT_MS));
        reply->deleteLater();
        // The request itself is sent in every row; only the header differs. This makes the missing
        // header below meaningful, as the server really was reached.
        QCOMPARE(target->requestCount(), 1);
        const LoopbackRequest seen = target->requests().first();
        QCOMPARE(seen.header("authorization"), attached ? value.toLatin1() : QByteArray());

        // Drops the six characters of "Basic " so that a log line containing the bare token is
        // caught as well.
        const QString token = value.mid(QStringLiteral("Basic ").size());
        const QString digest = QStringLiteral("89837d5cf5a66d5c35f185f39eb88de1"); // MD5 of the password
        // Looks for the password in its three forms: as typed, as digest and inside the encoded
        // token.
        for (const QString& line : m_log.newLines()) {
            QVERIFY2(!line.contains(password), qPrintable(line));
            QVERIFY2(!line.contains(token), qPrintable(line));
            QVERIFY2(!line.contains(digest), qPrintable(line));
        }
    }

    void downloadAvatar_data()
    {
        // fileName and localPath are what the caller passes; sentName and writtenPath are what the
        // service should be asked for and where the file should end up. Local paths are relative
        // to the temporary folder of the row.
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<bool>("thumbnail");
        QTest::addColumn<QString>("sentName");
        QTest::addColumn<QString>("writtenPath");
        QTest::newRow("names with extensions") << "face.png" << "heads/u7.png" << false << "face.png"
                                               << "heads/u7.png";
        // A missing extension is filled in as .jpg on both sides: "face" is requested as
        // "face.jpg" and "heads/u7" is written as "heads/u7.jpg".
        QTest::newRow("names without a dot") << "face" << "heads/u7" << false << "face.jpg" << "heads/u7.jpg";
        // The size mark goes between base name and extension of the requested name only. The local
        // file keeps its name, so a thumbnail is written to the same path as the full picture.
        QTest::newRow("thumbnail") << "face.png" << "heads/u7.png" << true << "face.120x120_100.png"
                                   << "heads/u7.png";
        QTest::newRow("thumbnail without a dot") << "face" << "heads/u7" << true << "face.120x120_100.jpg"
                                                 << "heads/u7.jpg";
        // A dot in a folder name is no extension.
        QTest::newRow("dot in the folder only") << "face" << "heads.v2/u7" << false << "face.jpg"
                                                << "heads.v2/u7.jpg";
    }

    // The facade builds the head-image request itself; the transfer is nobody's child and
    // its result, with the caller's tag, comes back through the facade.
    void downloadAvatar()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, localPath);
        QFETCH(bool, thumbnail);
        QFETCH(QString, sentName);
        QFETCH(QString, writtenPath);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Creates the parent folder of the target file, for example "heads" for "heads/u7.png",
        // before the download starts.
        QVERIFY(QDir(folder.path()).mkpath(QFileInfo(folder.filePath(localPath)).path()));
        // The fallback looks answers up by path alone, so the rest of the configured address is
        // cut off.
        const QByteArray download = QUrl(CUrlConfig::downloadObjectUrl()).path().toLatin1();
        {
            // The inner block releases the lock before the download starts. Holding it through the
            // wait would block the fallback, and no answer would arrive.
            QMutexLocker lock(&m_mutex);
            LoopbackReply redirect;
            redirect.status = 302;
            // Sends the client on to a second path of the same service. The query is appended
            // after encoding and plays no part in the lookup, which finds /bucket/head.
            redirect.headers = {{"Location", m_double.service().url(QStringLiteral("/bucket/head")).toEncoded()
                                                 + "?salAccessKeyId=k1&sig=s"}};
            m_byPath.insert(download, redirect);
            LoopbackReply picture;
            picture.body = "PICTURE";
            picture.contentType = "image/png";
            m_byPath.insert("/bucket/head", picture);
        }

        HttpMgr mgr;
        QSignalSpy finished(&mgr, &HttpMgr::signal_downloadAvatarFinished);
        mgr.downloadAvatar(QStringLiteral("obj-1"), folder.filePath(localPath), fileName, 77, thumbnail);
        // Unlike the forwards above, this call leaves no child behind, so the absence of children
        // says nothing about the end of the transfer. The signal has to be awaited instead.
        QVERIFY(mgr.children().isEmpty());
        QVERIFY(finished.wait(WAIT_MS));
        ServiceDouble::settle();

        // Registered by name only: read back through its type id.
        const QVariant reported = finished.first().first();
        // Has to hold before the cast in the next line, which trusts the type of the stored data
        // without a check.
        QCOMPARE(reported.userType(), QMetaType::type("HttpResponseData"));
        const HttpResponseData result = *static_cast<const HttpResponseData*>(reported.constData());
        QVERIFY2(result.errorMsg.isEmpty(), qPrintable(result.errorMsg));
        QCOMPARE(result.tag, 77);
        // The redirect causes a second request to another path, so the one of interest is picked
        // by path. If none matches, the variable stays empty and the parameter checks fail.
        LoopbackRequest first;
        for (const LoopbackRequest& request : m_double.service().requests())
            if (request.path == download)
                first = request;
        QCOMPARE(first.params.value(QStringLiteral("objectId")), QStringLiteral("obj-1"));
        QCOMPARE(first.params.value(QStringLiteral("fileName")), sentName);
        QCOMPARE(first.params.value(QStringLiteral("isThumbnail")), QString::fromLatin1(thumbnail ? "true" : "false"));
        QFile written(folder.filePath(writtenPath));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // This is the body of the second answer, which shows that the redirect was followed before
        // the file was written.
        QCOMPARE(written.readAll(), QByteArray("PICTURE"));
    }

    // Results are not addressed: every listener of the facade hears every result.
    void twoCallersHearBothResults()
    {
        answerWith(Answer{"", 200, "{\"code\":0,\"data\":{\"count\":3}}"});
        HttpMgr mgr;
        // The text form of the signal has to spell out the exact parameter types. The third one is
        // the caller's tag, read back by index 2 below.
        QSignalSpy first(&mgr, SIGNAL(signal_getNoticeCountDone(bool, int, int, QString)));
        QSignalSpy second(&mgr, SIGNAL(signal_getNoticeCountDone(bool, int, int, QString)));
        // Both requests are started before either answer can be processed, so they are open at the
        // same time on one facade.
        mgr.getNoticeCount(1);
        mgr.getNoticeCount(2);
        QTRY_COMPARE_WITH_TIMEOUT(first.size(), 2, WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(mgr.children().isEmpty(), WAIT_MS);
        // Both spies listen to the same signal, so once the first has two results the second has
        // to have them as well.
        QCOMPARE(second.size(), 2);
        QList<int> tags{first.at(0).at(2).toInt(), first.at(1).at(2).toInt()};
        // The answers may arrive in either order. Sorting turns tags 2, 1 into 1, 2 before the
        // comparison.
        std::sort(tags.begin(), tags.end());
        QCOMPARE(tags, (QList<int>{1, 2}));
    }

    // Requests are the facade's children: when it goes, they go, and nothing is relayed
    // from an answer that comes afterwards.
    void deletedFacadeEndsItsRequests()
    {
        answerWith(Answer{"", 0, QByteArray()});
        {
            QMutexLocker lock(&m_mutex);
            LoopbackReply held;
            // The service keeps this answer back until releaseHeld(), which leaves the request
            // open for as long as the test needs.
            held.hold = true;
            held.body = "{\"code\":0,\"data\":{}}";
            m_byPath.insert(QUrl(CUrlConfig::getFavoriteListUrl()).path().toLatin1(), held);
        }
        // Allocated on the heap so that it can be deleted in the middle of the test, while the log
        // lives on.
        auto* mgr = new HttpMgr;
        SignalLog log;
        log.watch(mgr);
        mgr->getFavoriteList(1, 20, QString());
        const QPointer<QObject> request = mgr->children().value(0);
        QVERIFY(!request.isNull());
        // Waits until the request has really arrived. Deleting the facade earlier might end it
        // before it was sent, and the case of a late answer would go untested.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.service().heldCount(), 1, WAIT_MS);
        delete mgr;
        // A QObject deletes its children in its destructor, so the request is gone at once,
        // without any event processing.
        QVERIFY(request.isNull());
        // Lets the answer go out after the facade has gone. The passes through the event loop that
        // follow give a stray handler the chance to show itself.
        m_double.service().releaseHeld();
        QTest::qWait(0);
        ServiceDouble::settle();
        // The log has been listening since before the call, so being empty covers the time before
        // the deletion as well as after it.
        QVERIFY(log.reports().isEmpty());
    }

    void instanceIsOneUnownedFacade()
    {
        // Repeated calls have to return the same object. It has no parent, so no other QObject
        // will delete it along with its children.
        HttpMgr* const mgr = HttpMgr::instance();
        QVERIFY(mgr);
        QCOMPARE(HttpMgr::instance(), mgr);
        QVERIFY(!mgr->parent());
    }
};

// Generates main() with the application object whose event loop the waits above depend on. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(TestHttpMgr)
#include "tst_httpmgr.moc"
