#pragma once

#include "http/CHttpRequest.h"
#include "records/ContactData.h"
#include "records/HttpRequestData.h"
#include "records/HttpResponseData.h"
#include "records/ProfileResultData.h"

#include <QMap>
#include <QString>

// A person's profile card and what hangs on it: reading and changing the card, the labels
// colleagues give a person, e-mail addresses, the login report, the origin of a
// customer-service user and the default head image. One object per call; a call that
// gets no usable answer is sent up to four times in all, then its failure is reported.
class HttpProfileFun : public CHttpRequest
{
    Q_OBJECT

public:
    enum RequestType {
        REQUEST_NONE = -1,
        REQUEST_GET_VCARD = 0,
        REQUEST_UPDATE_VCARD = 1,
        REQUEST_GET_USER_LABELS = 2,
        REQUEST_ADD_USER_LABELS = 3,
        REQUEST_DELETE_LABEL = 4,
        REQUEST_CONFIRM_LABEL = 5,
        REQUEST_GET_EMAILS = 7,
        REQUEST_RECORD_LOGIN = 8,
        REQUEST_USER_RESOURCE = 9,
        REQUEST_DEFAULT_HEAD_IMAGE = 10
    };

    explicit HttpProfileFun(QObject* parent = nullptr);

    void getVcard(QString userId, int fullVersion);
    void updateVcard(QString vCardJson);
    void getUserLabels(QString userId, QString confirm);
    // labelFlag "0": a label for a friend; "1": a label to confirm; others send no fields.
    void addUserLabels(QString labelFlag, QString label, QString userId, QString friendOrLabelFrom);
    void deleteLabel(QString labelId, QString userId);
    void confirmLabel(QString labelId, QString userId);
    // ids: a room id when bGroup, else user ids.
    void getEmails(QString ids, bool bGroup);
    // An empty client type reports "pc".
    void recordUserLoginInfo(QString clientType);
    void getUserResource(QString agentSessionId);
    void createDefaultHeadImage();
    // Fetches a head image through the object storage; the transfer's one result comes
    // back with signal_downloadAvatarFinished, tag included, and this object is released.
    void downloadAvatar(QString objectId, QString localPath, QString fileName, int tag);
    // The transfer record of a head-image download; a name whose last element has no dot
    // gets ".jpg", a thumbnail asks for "<name>.120x120_100.<ext>".
    static HttpRequestData avatarDownloadRequest(const QString& objectId, const QString& localPath,
                                                 const QString& fileName, int tag, bool thumbnail = false);

    // "Basic " and the Base64 of "<user>:<md5 hex of the password>".
    static QString makeBasicAuthorization(const QString& password, const QString& userName);

    int requestType() const { return m_nRequestType; }

signals:
    void signal_getVcardInfoSuccess(QString username);
    void signal_getVcardInfo(VcardInfo info);
    void signal_getVcardInfoFail(QString username);
    void signal_updateVcard();
    void signal_updateVcardFail(QString strCode);
    void signal_getConfirmLabels(QString jid, QMap<QString, QString> labels);
    void signal_getUserLabelsFail();
    void signal_addUserLabels(LabelData label);
    void signal_addUserLabelsFail();
    void signal_deleteLabel();
    void signal_deleteLabelFail();
    void signal_confirmLabel();
    void signal_confirmLabelFail();
    void signal_getEmailResult(QString strEmail, QString strJId);
    void signal_recordUserLoginInfoFinished(bool bResult);
    void signal_UserResourceData(UserResourceData resourceData);
    // The HTTP status of the answer; 0 when none came.
    void signal_createDefaultHeadImage(int nCode);
    void signal_downloadAvatarFinished(const HttpResponseData& data);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;
    bool isRepeatable(int status) const override;
    QString businessErrorCode(int status) const override;

private:
    void send(RequestType type, const QString& url, const FormFields& body);
    void sendLabel(RequestType type, const QString& url, const QString& labelId, const QString& userId);
    bool readCard(const Json::Value& data);

    int m_nRequestType = REQUEST_NONE;
    QString m_strUserId;
    QString m_strConfirm;
    QString m_strIds;
    QString m_strAgentSessionId;
    // The service code of a refused answer, "" until one is read.
    QString m_strRefusalCode;
    QString m_strRefusalError;
};
