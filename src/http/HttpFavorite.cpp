/*
 * Sends one favorites call as a form post and turns its outcome into the signal of that call. The
 * public methods note the kind of call in m_call, with the values the report must hand back, and
 * then post. readAnswer judges the service's code and emits the success signals; reportFailure
 * emits the failed ones. Both choose by m_call, so a second call started on the same object would
 * overwrite what the first one's report depends on.
 */
#include "http/HttpFavorite.h"

#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "http/HttpShared.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

namespace {

void logFavoriteInfo(const QString& text)
{
    CLogManger::instance()->writeLog(3, QStringLiteral("HttpFavorite.cpp"), text);
}


} // namespace

HttpFavorite::HttpFavorite(QObject* parent)
    : CHttpRequest(QStringLiteral("favorite"), QStringLiteral("Favorites"), parent)
{
}

void HttpFavorite::addFavorite(const FavoriteData& favorite)
{
    // Set before the post, because the answer is matched to its signal by m_call alone.
    m_call = Call::Add;
    FormFields body;
    body.addQueryItem(QStringLiteral("favoriteJson"), favoriteToJson(favorite));
    postForm(QUrl(CUrlConfig::addFavoriteUrl()), body);
}

void HttpFavorite::deleteFavorite(qint64 favoriteCode)
{
    m_call = Call::Remove;
    // Kept for the report: both the success and the failure signal hand back this code, not one
    // read from the answer.
    m_nFavoriteCode = favoriteCode;
    FormFields body;
    body.addQueryItem(QStringLiteral("favoriteCode"), QString::number(favoriteCode));
    postForm(QUrl(CUrlConfig::removeFavoriteUrl()), body);
}

void HttpFavorite::getFavoriteList(int pageNumber, int pageSize, const QString& searchText)
{
    m_call = Call::List;
    // Page number and size return unchanged in the report, so the receiver can tell which page it
    // got. The size also serves as the limit on the items read from the answer.
    m_nPageNumber = pageNumber;
    m_nPageSize = pageSize;
    m_strSearchText = searchText;
    FormFields body;
    body.addQueryItem(QStringLiteral("pageNo"), QString::number(pageNumber));
    body.addQueryItem(QStringLiteral("pageSize"), QString::number(pageSize));
    body.addQueryItem(QStringLiteral("version"), QString::fromLatin1(LIST_VERSION));
    if (!searchText.isEmpty())
        body.addQueryItem(QStringLiteral("searchText"), searchText);
    // A time-out the caller chose stays.
    if (timeout() == DEFAULT_TIMEOUT_MS)
        setTimeout(LIST_TIMEOUT_MS);
    postForm(QUrl(CUrlConfig::getFavoriteListUrl()), body);
}

// Judges the service's own code, which is separate from the HTTP status. A Failure return emits
// nothing here, so the failed signal is left to reportFailure and the call is not reported twice.
CHttpRequest::Answer HttpFavorite::readAnswer(const Json::Value& root)
{
    int code = 0;
    // An answer without a readable integer code fails for every kind of call, before any signal
    // goes out.
    if (!integerCode(root, &code))
        return Answer::Failure;
    // Noted before the code is judged, so it is kept even where the call succeeds: an add answered
    // with 1 emits success and still leaves "1" as the result code.
    if (code != 0)
        setResultCode(QString::number(code));
    switch (m_call) {
    case Call::Add:
        // 1: the item is among the favorites already.
        if (code != 0 && code != 1)
            return Answer::Failure;
        emit signal_addFavoriteFinished(true, STATUS_OK);
        return Answer::Success;
    case Call::Remove:
        if (code != 0)
            return Answer::Failure;
        emit signal_deleteFavoriteFinished(true, m_nFavoriteCode, STATUS_OK);
        return Answer::Success;
    case Call::List:
        if (code != 0)
            return Answer::Failure;
        return resolveGetFavoriteListJson(root);
    case Call::None:
        break;
    }
    // Reached only with Call::None, when no call was started: there is no signal to choose, hence
    // the quiet result.
    return Answer::QuietFailure;
}

// Reads the page and emits it. Items keep the order of the answer.
CHttpRequest::Answer HttpFavorite::resolveGetFavoriteListJson(const Json::Value& root)
{
    const int total = ServiceJson::toInt(root, "totalCount");
    // The page size asked for is the limit given to the cut, so a service that sends more than was
    // requested does not enlarge the list.
    AnswerCut cut("HttpFavorite::getFavoriteList");
    QList<FavoriteData> favorites;
    for (const Json::Value& element : cut.first(ServiceJson::array(root, "favoriteList"), m_nPageSize)) {
        FavoriteData favorite;
        // An item that does not parse, or has no type, is dropped without failing the page. With a
        // page size of 20 and two such items, 18 go out, so a short page does not prove that it is
        // the last one.
        if (favorite.parseJson(element) && !favorite.favoriteType.isEmpty())
            favorites << favorite;
    }
    // The total is the service's count, also when items were skipped.
    emit signal_getFavoriteListFinished(true, m_nPageNumber, m_nPageSize, total, favorites, STATUS_OK);
    return Answer::Success;
}

// Emits the failed signal of the current call, then logs. The status may be STATUS_OK here: the
// HTTP exchange worked, but the answer was unreadable or its code was refused.
void HttpFavorite::reportFailure(int status)
{
    // Made before the emit for the same reason as the flag below; after the signal only locals and
    // the parameter are used.
    const QString number = QString::number(status);
    // Read first: after the signal this object may be gone.
    const bool unreadable = !answerIsObject();
    switch (m_call) {
    case Call::Add:
        emit signal_addFavoriteFinished(false, status);
        // Only other statuses are logged for an add: with STATUS_OK the exchange itself worked,
        // and a degraded service is left out too. Removal follows the same rule.
        if (status != STATUS_OK && status != STATUS_DEGRADED)
            logFavoriteInfo(QStringLiteral("HttpFavorite::slot_addFavoriteFinished ERROR,添加收藏失败，http返回码为") + number);
        break;
    case Call::Remove:
        emit signal_deleteFavoriteFinished(false, m_nFavoriteCode, status);
        if (status != STATUS_OK && status != STATUS_DEGRADED)
            logFavoriteInfo(QStringLiteral("HttpFavorite::slot_deleteFavoriteFinished ERROR,删除收藏失败，http返回码为") + number);
        break;
    case Call::List:
        // The page asked for is handed back with a total of 0 and an empty list, so the receiver
        // can still match the failure to its request.
        emit signal_getFavoriteListFinished(false, m_nPageNumber, m_nPageSize, 0, QList<FavoriteData>(), status);
        if (status == STATUS_DEGRADED)
            logFavoriteInfo(QStringLiteral("HttpFavorite::slot_getFavoriteListFinished ERROR,服务降级,statusCode=") + number);
        else if (status == STATUS_OK && unreadable)
            // A refused list carries its code in the monitor record; only an unreadable one is logged.
            logFavoriteInfo(QStringLiteral("HttpFavorite::resolveGetFavoriteListJson Error,json解析失败,"));
        else
            logFavoriteInfo(QStringLiteral("HttpFavorite::slot_getFavoriteListFinished ERROR,获取收藏列表失败,statusCode=")
                            + number);
        break;
    case Call::None:
        break;
    }
}
