/*
 * Declares an object that makes one circle or forum call and reports it by signal. A public method
 * starts the call through send, the answer comes back to readAnswer as a JSON root or to
 * reportFailure as a bare status, and the readers share open, payload and the two list helpers.
 * What a result must hand back besides the answer, such as ids, tag and operate type, waits in the
 * members meanwhile. Those members describe a single call, so each call needs an object of its
 * own, and a caller must not keep the pointer after the result.
 */
#pragma once

#include "constants/OutsideBounds.h"
#include "http/CHttpRequest.h"
#include "records/CircleData.h"

#include <QList>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;

// One call of the colleague circle (request tag 0) or the forum (tag 1): posts, comments,
// praise, topics, notices, pins, essence marks, the black list and the administrator query.
// The tag of an operation comes back with its result, so the front end that asked can
// recognise its answer. Every call ends in exactly one signal: its result (success or
// failure), signal_inblack for a user on the forum's black list, signal_UserAuthorityError
// for status 490, or signal_UserOverdue; then the object releases itself.
class HttpDynamicFun : public CHttpRequest
{
    Q_OBJECT

public:
    // The manager is not used: every call goes through the object's own session.
    explicit HttpDynamicFun(QObject* parent, QNetworkAccessManager* manager = nullptr);
    ~HttpDynamicFun() override;

    // Takes no tag, and its result signal carries only the success flag. A front end with several
    // of these running can tell them apart only by the object that emitted the signal.
    void addForumBlackList(QString statusId, int timeLimit);
    void cancelPraise(DynamicRequestData req, int nSendReqType);
    void clearNotice(DynamicRequestData req, int nSendReqType);
    void commentDynamic(DynamicRequestData req, int nSendReqType);
    void deleteComment(DynamicRequestData req, int nSendReqType);
    void deleteDynamic(DynamicRequestData req, int nSendReqType);
    void getCommentContent(DynamicRequestData req, int nSendReqType);
    void getDynamic(DynamicRequestData req, int nSendReqType);
    void getDynamicById(DynamicRequestData req, int nSendReqType);
    void getForumEssenseStatus(DynamicRequestData req);
    void getHomeTimeline(DynamicRequestData req, bool autoFresh, int nSendReqType);
    void getHotStatus(DynamicRequestData req, int nSendReqType);
    void getHotTopics(DynamicRequestData req, int nSendReqType);
    // Has no DynamicRequestData to describe the request: isForum and the tag are separate
    // arguments, so the caller has to keep them in step (forum is tag 1, circle is tag 0).
    void getLatestStatusId(bool isForum, int nSendReqType);
    void getLatestTopic(bool isForum, int nSendReqType);
    void getNoticeContent(DynamicRequestData req, int nSendReqType);
    void getNoticeCount(int nSendReqType);
    void getSquareList(DynamicRequestData req, bool autoFresh, int nSendReqType);
    void getTopicClassifyList(bool needTopic, int nSendReqType);
    // classId travels beside req and comes back in signal_getTopicListByIdDone, so a page showing
    // several classes can file each list under the right one.
    void getTopicListById(DynamicRequestData req, QString classId, int nSendReqType);
    void praiseDynamic(DynamicRequestData req, int nSendReqType);
    void publishDynamic(DynamicRequestData req, int nSendReqType);
    void queryForumAdmin();
    void searchTopic(DynamicRequestData req, QString keys, int nSendReqType);
    void setForumEssense(QString statusId, int essense);
    // The result returns the status id and the operate type, but neither topicId nor timeLimit. A
    // caller that needs those afterwards has to remember them itself.
    void setForumTop(QString statusId, int top, QString topicId, int timeLimit);
    void updateDynamic(DynamicRequestData req, int nSendReqType);

signals:
    // The default arguments shorten the emit only: a slot taking all four parameters still gets
    // all four, with a default-constructed record where none was given. Test bSucced before using
    // repData; the same holds for the other results with defaults.
    void signal_publishDynamicDone(bool bSucced, int nRepCode = 0, int nSendReqType = 0,
                                   DynamicResponseData repData = DynamicResponseData());
    void signal_deleteDynamicDone(bool bSucced, QString statusId, int nSendReqType = 0);
    void signal_getDynamicDone(bool bSucced, QString strId, DynamicRequestData::DynamicReqType reqType,
                               int nSendReqType = 0, QList<DynamicResponseData> dynamicDataList = {},
                               TopicData topicData = TopicData(), int statuscode = 0);
    void signal_getTopicListDone(bool bSuccced, int nSendReqType = 0, QList<TopicData> topicList = {});
    void signal_updateDynamicDone(bool bSucced, QString id, int nSendReqType = 0,
                                  QList<DynamicResponseData> dynamicDataList = {});
    void signal_commentDynamicDone(bool bSucced, int repCode, int nSendReqType = 0, QString id = QString(),
                                   QString strStatusId = QString(),
                                   DynamicResponseData repData = DynamicResponseData());
    // The status id comes before the id here, while signal_commentDynamicDone and the two praise
    // results put the id first. Both are QString, so the compiler does not notice a slot that
    // swaps them.
    void signal_deleteCommentDone(bool bSucced, int errorCode, QString strStatusId, QString id,
                                  int nSendReqType = 0);
    void signal_praiseDynamicDone(bool bSucced, int repCode, QString id, QString statusId,
                                  int nSendReqType = 0, QString strPraiseId = QString(), int praiseCount = 0);
    void signal_cancelPraiseDone(bool bSucced, int repCode, QString id, QString strStatusId,
                                 int nSendReqType = 0, int praiseCount = 0);
    // noticeCount defaults to 0, so a failure can look like an empty notice list. Only bSucced
    // tells the two apart.
    void signal_getNoticeCountDone(bool bSucced, int noticeCount = 0, int nSendReqType = 0,
                                   QString noticeImgId = QString());
    void signal_clearNoticeDone(bool bSucced, int nSendReqType = 0);
    void signal_getNoticeContentDone(bool bSucced, int nSendReqType = 0,
                                     QList<DynamicResponseData> dynamicDataList = {});
    void signal_getCommentContentDone(bool bSucced, QString id, QString statusId, int nSendReqType = 0,
                                      QString dynamicOwnerUid = QString(),
                                      QList<DynamicResponseData> dynamicDataList = {});
    void signal_getTopicClassDone(bool bSucced, int nSendReqType = 0, QList<TopicClassData> classList = {},
                                  QList<TopicData> topiclist = {});
    void signal_getTopicListByIdDone(bool bSucced, QString classId, int nSendReqType = 0,
                                     QList<TopicData> dataList = {});
    void signal_searchTopicDone(bool bSucced, int nSendReqType = 0, QList<TopicData> dataList = {});
    void signal_downTopicAvatarDone(bool bSucced, QString id, int nSendReqType = 0, QString filePath = QString());
    void signal_getDynamicByIdDone(bool bSucced, int nSendReqType = 0, DynamicResponseData data = DynamicResponseData());
    void signal_getLatestTopicDone(bool bSucced, int nSendReqType = 0, QList<TopicData> topicList = {});
    // Comes in place of the operation's own result and names neither tag nor id, so a front end
    // that waits for a result has to connect this one as well to end its waiting state.
    void signal_UserAuthorityError(QString strErrorCode);
    void signal_getHomeTimelineFinished(bool bSucced, int nSendReqType = 0,
                                        QList<DynamicResponseData> dynamicDataList = {});
    void signal_getSquareListFinished(bool bSucced, int nSendReqType = 0,
                                      QList<DynamicResponseData> dynamicDataList = {});
    void signal_getHotTopicsDone(bool bSucced, int nSendReqType = 0, QList<TopicData> dataList = {});
    void signal_getHotStatusDone(bool bSucced, int nSendReqType = 0,
                                 QList<DynamicResponseData> dynamicDataList = {});
    void signal_getLatestStatusIdDone(bool bSucced, int nSendReqType = 0,
                                      DynamicResponseData data = DynamicResponseData());
    // Also replaces the normal result: a page that has sent a post or a comment and listens only
    // for that result would wait without end for a blacklisted user.
    void signal_inblack(int nSendReqType = 0);
    void signal_getForumEssenseStatusFinished(bool bSucceed, QList<DynamicResponseData> dynamicDataList = {});
    void signal_setForumTopFinished(bool bSucceed, int iOperateType, QString strStatusId);
    // The argument order differs from signal_setForumTopFinished: here the status id is second and
    // the operate type third, there it is the other way round.
    void signal_setForumEssenseFinished(bool bSucceed, QString strStatusId, int iEssenseOperateType);
    void signal_addForumBlackListFinished(bool bSucceed);
    void signal_queryForumAdminFinished(bool bSucceed, QStringList topicList = {});

protected:
    Answer readAnswer(const Json::Value& root) override;
    // Is given nothing but the HTTP status. What a refused answer said must therefore already be
    // stored in m_bServiceRefused and m_nServiceCode when this runs.
    void reportFailure(int status) override;

    // Readers of the answers, one per operation that returns more than a code.
    Answer resolveJsonCommentDynamic(const Json::Value& root);
    Answer resolveJsonDeleteDynamic(const Json::Value& root);
    Answer resolveJsonGetCommentContent(const Json::Value& root);
    Answer resolveJsonGetDynamic(const Json::Value& root);
    Answer resolveJsonGetDynamicById(const Json::Value& root);
    Answer resolveJsonGetForumEssenseStatus(const Json::Value& root);
    Answer resolveJsonGetHomeTimeline(const Json::Value& root);
    Answer resolveJsonGetHotStatus(const Json::Value& root);
    Answer resolveJsonGetHotTopics(const Json::Value& root);
    Answer resolveJsonGetLatestStatusId(const Json::Value& root);
    Answer resolveJsonGetLatestTopic(const Json::Value& root);
    Answer resolveJsonGetNoticeContent(const Json::Value& root);
    Answer resolveJsonGetSquareList(const Json::Value& root);
    Answer resolveJsonGetTopicClassifyList(const Json::Value& root);
    Answer resolveJsonGetTopicListById(const Json::Value& root);
    Answer resolveJsonPublishDynamic(const Json::Value& root);
    Answer resolveJsonSearchTopic(const Json::Value& root);
    Answer resolveJsonUpdateDynamic(const Json::Value& root);

private:
    // Besides None there is one value for each public call. A new call needs its own value,
    // because all answers arrive through the one readAnswer, and the JSON root passed to it does
    // not name the operation.
    enum class Operation {
        None, AddForumBlackList, CancelPraise, ClearNotice, CommentDynamic, DeleteComment,
        DeleteDynamic, GetCommentContent, GetDynamic, GetDynamicById, GetForumEssenseStatus,
        GetHomeTimeline, GetHotStatus, GetHotTopics, GetLatestStatusId, GetLatestTopic,
        GetNoticeContent, GetNoticeCount, GetSquareList, GetTopicClassifyList, GetTopicListById,
        PraiseDynamic, PublishDynamic, QueryForumAdmin, SearchTopic, SetForumEssense, SetForumTop,
        UpdateDynamic,
    };

    // Only declared here, which is enough for open to return it by value; code that calls open
    // needs the full definition first.
    struct Envelope;
    // testsBlackList is a choice of each reader, and payload and the two list helpers take the
    // same flag. It decides whether the answer may end as signal_inblack.
    Envelope open(const Json::Value& root, bool testsBlackList);
    // The common start of a reader: false when the answer ends there (*answer says how);
    // else *data is the payload, null when it may be missing and is.
    bool payload(const Json::Value& root, bool testsBlackList, bool dataOptional, const Json::Value** data,
                 Answer* answer);
    Answer codeAnswer(const Json::Value& root);
    // What differs between post lists comes in as arguments, so a change inside this helper
    // reaches every reader that uses it.
    Answer postListAnswer(const Json::Value& root, bool testsBlackList, const char* stickyKey,
                          int stickyColumn, int mainColumn, bool nullDataIsEmpty);
    Answer topicListAnswer(const Json::Value& root, bool testsBlackList, bool nullDataIsEmpty,
                           bool ofOneClass, bool classFromId);
    // The operation goes in together with the URL and the form, since the answer arrives later,
    // when the arguments of the public method are gone.
    void send(Operation operation, const QString& url, const FormFields& body);
    // A call that is given up before sending still owes its caller the one closing signal.
    void failWithoutCall();

    Operation m_operation = Operation::None;
    // The ids of the request are kept because results such as signal_deleteCommentDone return them
    // on failure too, when there is no answer to read them from.
    QString m_strId;
    QString m_strStatusId;
    QString m_strOwnerUid;
    int m_iOperateType = 0;
    // Elements a list call asked for: the count it sent, else the forum's own bound.
    int m_nAsked = OutsideBounds::kForumListElements;
    // Kept for signal_getDynamicDone, the one result that returns the kind of list asked for.
    DynamicRequestData::DynamicReqType m_reqType = DynamicRequestData::UserTimeline;
    DynamicResponseData m_dynamicData;
    // Starts at 0, which is also the circle's tag, so 0 cannot be read as "not set".
    int m_nSendReqType = 0;
    // The service code of a refused answer, for the results that carry it.
    bool m_bServiceRefused = false;
    // Has a meaning only while m_bServiceRefused is true; the flag tells a code that was read from
    // the initial 0.
    int m_nServiceCode = 0;
};
