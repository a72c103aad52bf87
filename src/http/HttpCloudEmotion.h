#pragma once

#include "http/CHttpRequest.h"
#include "records/EmoticonData.h"

#include <QList>
#include <QString>
#include <QStringList>

// The user's cloud emoticons and the promotion emoticons on the service. One object per
// call; it reports once through the signal of its operation (or signal_UserOverdue) and
// then releases itself. Pictures named by the service are placed only inside the user's
// cloud and promotion folders.
class HttpCloudEmotion : public CHttpRequest
{
    Q_OBJECT

public:
    static constexpr int TIMEOUT_MS = 20000;

    explicit HttpCloudEmotion(QObject* parent = nullptr);

    void addCloudEmotion(QList<CloudEmotionData> dataList);
    void deleteCloudEmotion(const QStringList& requestIds);
    void moveCloudEmotion(const QStringList& requestIds);
    void getCloudEmotionList(const QString& version);
    void getCloudPromotionEmotionList(const QString& version);
    void getCloudPromotionEnable();

    QString cloudDir() const { return m_strCloudDir; }
    QString promotionDir() const { return m_strPromotionDir; }

signals:
    void signal_getCloudEmotionListFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                            const QString& strVersion);
    void signal_addCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                        const QString& strVersion);
    void signal_deleteCloudEmotionFinished(bool bSucced, int nCode, const QString& strVersion);
    void signal_moveCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                         const QString& strVersion);
    void signal_getCloudPromotionEmotionListFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                                     const QString& strVersion);
    void signal_getCloudPromotionEnableFinished(bool bSucced, int nCode, bool bIsEnable, const QString& strIconId,
                                                const QString& strFileName);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;

private:
    enum Kind { List = 0, Add = 1, Delete = 2, Move = 3, PromotionList = 4, PromotionEnable = 5 };

    void send(Kind kind, const QString& url, const FormFields& body);
    FormFields versionBody(const QString& version) const;
    FormFields idsBody(const QStringList& requestIds) const;
    Answer readList(const Json::Value& root, int code);
    Answer readDelete(const Json::Value& root, int code);
    Answer readPromotionEnable(const Json::Value& root, int code);
    QString localPathOf(const Json::Value& element) const;

    int m_nRequestType = List;
    QString m_strCloudDir;
    QString m_strPromotionDir;
    int m_nAnswerCode = 0;      // the service code of a read answer
};
