#pragma once

#include "http/CHttpRequest.h"
#include "records/ContactData.h"
#include "records/MucData.h"
#include "records/OrgSearchData.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The organisation directory of the IM centre: search people, organisations and a group
// chat by text; locate a person or an organisation in the tree; list one organisation;
// ask the presence of several users. One object per call; a call that gets no usable
// answer is sent three times in all, each time as the caller asked it.
class HttpOrgFun : public CHttpRequest
{
    Q_OBJECT

public:
    enum RequestType {
        REQUEST_NONE = -1,
        REQUEST_SEARCH_ORG = 0,
        REQUEST_LOCATE_ORG = 1,
        REQUEST_FUZZY_SEARCH = 2,
        REQUEST_BATCH_PRESENCE = 3
    };

    explicit HttpOrgFun(QObject* parent = nullptr);

    // containOrg 1 asks for organisations as well.
    void fuzzySearchOrg(const QString& strSearchText, const int& containOrg, const int& pageNo,
                        const int& pageSize);
    void locateOrg(const QString& strFrdJid, bool bLocateOrg);
    void searchOrg(const QString& orgId, const QString& strCompanyCode);
    void batchGetFriendsPresence(QStringList userIds);

    int requestType() const { return m_nRequestType; }

signals:
    void signal_searchOrgElements(const OrgElementList& orgElementList, const QString& strCompanyCode);
    // nStatusCode: the HTTP status, 200 for a refused answer, 0 when none came.
    void searchOrgFail(QString strSearchOrgElementId, int nStatusCode);
    void signal_locateOrgElements(const OrgElementList& orgElementList, QString strFrdJid);
    void signal_locateOrgFail(QString strFrdJid);
    // The service has nothing to show this user (204, 401 or 403).
    void signal_noLocate(int nStatusCode);
    void signal_searchFinished(const SearchResponseData& searchResData, int iOrgCount,
                               const OrgElementList& orgElementList, const MucData& roomInfo,
                               QString strSearchText = QString());
    void signal_fuzzySearchFail(QString strSearchText);
    // Empty when the call failed.
    void signal_batchReturnFriendPresence(QMap<QString, PresenceData> presenDataMap);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;
    bool isRepeatable(int status) const override;
    QString businessErrorCode(int status) const override;

private:
    void send(RequestType type, const QString& url, const FormFields& body, const QString& module,
              const QString& activityName);
    void readFuzzySearch(const Json::Value& root);
    void readLocation(const Json::Value& root);
    void readOrgList(const Json::Value& root);
    void readBatchPresence(const Json::Value& root);

    int m_nRequestType = REQUEST_NONE;
    // Users (and organisations) a search page, or presences a batch, asked for.
    int m_nAsked = 0;
    QString m_strFrdJid;
    QString m_strSearchText;
    QString m_strSearchOrgElementId;
    bool m_bLocateOrg = false;
    QString m_strCompanyCode;
    // The client-made code of the refusal being reported, "" for none.
    QString m_strRefusalError;
};
