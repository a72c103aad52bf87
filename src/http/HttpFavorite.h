#pragma once

#include "http/CHttpRequest.h"
#include "records/FavoriteData.h"

#include <QList>
#include <QString>

// The user's favorites on the service: add one, remove one, or fetch a page of the list.
// One object per call; it reports once and then releases itself.
class HttpFavorite : public CHttpRequest
{
    Q_OBJECT

public:
    static constexpr int LIST_TIMEOUT_MS = 20000;
    static constexpr const char* LIST_VERSION = "20160930";

    explicit HttpFavorite(QObject* parent = nullptr);

    void addFavorite(const FavoriteData& favorite);
    void deleteFavorite(qint64 favoriteCode);
    void getFavoriteList(int pageNumber, int pageSize, const QString& searchText);

signals:
    void signal_getFavoriteListFinished(bool bSucced, int nPageNumber, int nPageSize, int nTotalCount,
                                        const QList<FavoriteData>& favoriteDataList, int nStatusCode);
    void signal_addFavoriteFinished(bool bSucced, int nStatusCode);
    void signal_deleteFavoriteFinished(bool bSucced, qint64 strFavoriteCode, int nCode);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;

private:
    enum class Call { None, Add, Remove, List };

    Answer resolveGetFavoriteListJson(const Json::Value& root);

    Call m_call = Call::None;
    int m_nPageNumber = 0;
    int m_nPageSize = 0;
    QString m_strSearchText;
    qint64 m_nFavoriteCode = 0;
};
