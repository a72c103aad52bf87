#pragma once

#include "http/CHttpRequest.h"
#include "records/AppointData.h"
#include "records/ContactData.h"

#include <QList>
#include <QString>

// The live-broadcast appointment ("pre-live") endpoints. One object per call; it reports
// once through the signal of its operation (or signal_UserOverdue) and then releases
// itself. A failed call carries the code -1: no HTTP 200, or an answer that is not a JSON
// object with an integer "code".
class HttpLiveAppoint : public CHttpRequest
{
    Q_OBJECT

public:
    static constexpr int CODE_FAILED = -1;
    // Local date-time texts of AppointData.
    static const QString DATE_FORMAT;

    explicit HttpLiveAppoint(QObject* parent = nullptr);

    void cancelPreLive(QString roomId);
    void createPreLive(AppointData appointment);
    void getLinkInfo(QString shareId);
    void getLiveRoomInviteMember(QString roomId, int pageNum, int pageSize);
    void getPreLiveInfo(QString roomId, int nType);
    void getShareLink(QString roomId, int nType);
    void getShareQrCode(QString roomId);
    void updatePreLive(AppointData appointment);

signals:
    void signal_getPreLiveInfo(int code, QString errorMessage, AppointData appointData, int nType);
    void signal_getShareQrCodeFinish(int code, QString strErrMsg, QString imageUrl);
    void signal_getShareLinkFinish(int code, QString strLinkUrl, AppointData appointData, int nType);
    // strErrMsg carries the room number.
    void signal_createPreLiveFinish(int code, QString strAppointID, QString strRoomId, QString strErrMsg);
    void signal_updatePreLiveFinish(int code, QString strErrMsg);
    void signal_cancelPreLiveFinish(int code, QString strErrMsg);
    void signal_getLiveRoomInviteMemberFinish(int nCode, QList<VcardInfo> listVcardInfo);
    void signal_getLinkInfoFinish(int code, QString strRoomId, int nStatus, int nMeetingType, int iMeetingRoomType,
                                  int iMode);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;

private:
    enum class Call { None, Cancel, Create, LinkInfo, InviteMember, PreLiveInfo, ShareLink, ShareQrCode, Update };

    void send(Call call, const QString& key, const FormFields& body);
    // Emits the result of the call with code; data is read only where the call reads it.
    void emitResult(int code, const QString& message, const Json::Value& data);

    Call m_call = Call::None;
    int m_nType = 0;
    // Members a page of invitees asked for.
    int m_nPageSize = 0;
    // A refused answer, reported through reportFailure with the service's code.
    bool m_bAnswerRead = false;
    int m_nServiceCode = CODE_FAILED;
    QString m_strMessage;
    Json::Value m_data;
};
