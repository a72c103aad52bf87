/*
 * Lists, searches, registers and deletes a group's shared files. Each public call stores its
 * operation type and the ids its signals will repeat, then send checks the address and posts the
 * form. readAnswer and reportFailure later switch on the stored type to pick the signal, so a
 * second operation started on the same object would overwrite what the first still needs.
 */
#include "http/HttpShareFile.h"

#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

namespace {

const QString LIST_KEY = QStringLiteral("/sharefiledown/theurl");
const QString UPLOAD_KEY = QStringLiteral("/sharefileup/theurl");
const QString DELETE_KEY = QStringLiteral("/sharefiledele/theurl");

} // namespace

HttpShareFile::HttpShareFile(QObject* parent)
    : CHttpRequest(QStringLiteral("groupShare"), QStringLiteral("groupShareFile"), parent)
{
}

QString HttpShareFile::businessErrorCode(int) const
{
    // Gives no code for any status; the code of a refused answer is handed over with setResultCode
    // in readAnswer instead.
    return QString();
}

void HttpShareFile::getPageFileInfo(const QString& strRoomJid, const QString& strIndex, const QString& strPage)
{
    // A plain page is the same request as a search, with an empty "value" field; the flag only
    // decides which signals report it.
    list(strRoomJid, strIndex, strPage, QString(), false);
}

void HttpShareFile::searchFileInfo(const QString& strRoomJid, const QString& strIndex, const QString& strPage,
                                   const QString& strValue)
{
    list(strRoomJid, strIndex, strPage, strValue, true);
}

void HttpShareFile::list(const QString& strRoomJid, const QString& strIndex, const QString& strPage,
                         const QString& strValue, bool bSearch)
{
    // The state is stored before send, because a rejected address is reported from it as well.
    m_type = List;
    m_bSearch = bSearch;
    m_strRoomJid = strRoomJid;
    send(LIST_KEY, FormFields{{QStringLiteral("groupid"), strRoomJid},
                              {QStringLiteral("index"), strIndex},
                              {QStringLiteral("page"), strPage},
                              {QStringLiteral("value"), strValue}});
}

void HttpShareFile::uploadShareFile(const QString& strFileDownId, const QString& strFileName,
                                   const QString& strRoomJid, const QString& strFileSize)
{
    m_type = Upload;
    m_strRoomJid = strRoomJid;
    m_strFileDownId = strFileDownId;
    send(UPLOAD_KEY, FormFields{{QStringLiteral("filedownid"), strFileDownId},
                                {QStringLiteral("filename"), strFileName},
                                {QStringLiteral("filesize"), strFileSize},
                                {QStringLiteral("groupid"), strRoomJid}});
}

void HttpShareFile::deleteShareFile(const QString& strRoomJid, const QString& fileid)
{
    m_type = Delete;
    m_strRoomJid = strRoomJid;
    m_strFileId = fileid;
    send(DELETE_KEY, FormFields{{QStringLiteral("fileid"), fileid}});
}

void HttpShareFile::send(const QString& key, const FormFields& body)
{
    const QUrl url(CUrlConfig::shareFileUrl(key), QUrl::TolerantMode);
    if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        CLogManger::instance()->writeLog(5, QStringLiteral("HttpShareFile"),
                                         QStringLiteral("no https address for ") + key);
        // Reported from the event loop, as an answer would be.
        QMetaObject::invokeMethod(this, [this] {
            // Nothing is posted, so no reply will end this call; the lambda therefore emits the
            // failure signal and releases the object itself. Having this object as its context,
            // the queued call is dropped if the object is destroyed first.
            reportFailure(0);
            deleteLater();
        }, Qt::QueuedConnection);
        return;
    }
    postForm(url, body);
}

CHttpRequest::Answer HttpShareFile::readAnswer(const Json::Value& root)
{
    qint64 code = 0;
    if (!ServiceJson::serviceCode(root, &code) || code != 0) {
        // The text is taken from the answer itself, because the number may not have been readable.
        const QString codeText = ServiceJson::text(root, "code");
        setResultCode(codeText);
        CLogManger::instance()->writeLog(5, QStringLiteral("HttpShareFile"),
                                         QStringLiteral("was error,errorCode=%1 result=%2").arg(codeText, HttpMonitorRecord::loggedAnswer(replyText())));
        return Answer::Failure;
    }
    switch (m_type) {
    case Upload:
        // The second argument is the id the service gave the shared entry, the third the stored
        // file's id that the caller passed in. A later deleteShareFile needs the former.
        emit signal_mucShareFileUploadSuccess(m_strRoomJid, ServiceJson::text(root, "fileid"), m_strFileDownId);
        return Answer::Success;
    case Delete:
        emit signal_deleteSuccess(m_strRoomJid, m_strFileId);
        return Answer::Success;
    // List falls through to here, so a new operation type needs its own case or its answer is read
    // as a file list.
    default:
        return readList(root);
    }
}

CHttpRequest::Answer HttpShareFile::readList(const Json::Value& root)
{
    const QString pageCounts = QString::number(ServiceJson::toInt(root, "pagecounts"));
    const QString totalSize = ServiceJson::text(root, "totalsize");
    // Each pair is the service's member name and then the key in the result: "size" is read from
    // the answer and stored as "filesize".
    static const char* const kMembers[][2] = {
        {"fileid", "fileid"},     {"filedownid", "filedownid"}, {"size", "filesize"},
        {"sender", "filesender"}, {"nickname", "nick"},         {"createtime", "createtime"},
        {"filename", "filename"},
    };
    AnswerCut cut("HttpShareFile::list");
    QList<QMap<QString, QVariant>> files;
    for (const Json::Value& item : cut.first(ServiceJson::array(root, "data"), OutsideBounds::kServiceListElements)) {
        QMap<QString, QVariant> file;
        for (const auto& member : kMembers)
            file.insert(QLatin1String(member[1]), ServiceJson::text(item, member[0]));
        // An entry without an id is dropped, as it could not be deleted through deleteShareFile;
        // the page may thus hold fewer files than the answer listed.
        if (file.value(QStringLiteral("fileid")).toString().isEmpty())
            continue;
        // The page count and total size belong to the whole answer but are repeated in each file:
        // with "pagecounts" 3 and two files, both maps hold "3".
        file.insert(QStringLiteral("pagecounts"), pageCounts);
        file.insert(QStringLiteral("totalfile"), totalSize);
        files << file;
    }
    ShareFileList list;
    // The room is entered only when it has files, so receivers can test the map itself for
    // emptiness. An empty page is still a success.
    if (!files.isEmpty())
        list.insert(m_strRoomJid, files);
    if (m_bSearch)
        emit signal_searchFileInfoRecved(m_strRoomJid, list);
    else
        emit signal_mucpageFileInfoRecved(m_strRoomJid, list);
    return Answer::Success;
}

void HttpShareFile::reportFailure(int)
{
    switch (m_type) {
    case Upload:
        emit signal_mucShareFileUploadFailed(m_strRoomJid, m_strFileDownId);
        break;
    case Delete:
        emit signal_deleteFailed(m_strRoomJid, m_strFileId);
        break;
    case List:
        // Page and search failures have separate signals, chosen by the flag that list stored.
        if (m_bSearch)
            emit signal_searchfileInfosFailed(m_strRoomJid);
        else
            emit signal_downPagefileInfosFailed(m_strRoomJid);
        break;
    default:
        break;
    }
}
