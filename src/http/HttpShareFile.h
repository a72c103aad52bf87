#pragma once

#include "http/CHttpRequest.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// One page of a group's shared files: room JID -> the files, each a map of texts
// ("fileid", "filedownid", "filesize", "filesender", "nick", "createtime", "filename",
// "pagecounts", "totalfile"). Empty when the page lists no file.
using ShareFileList = QMap<QString, QList<QMap<QString, QVariant>>>;

// The shared files of a group chat: list a page, search, register a stored file as shared,
// delete. One operation per object. The three addresses come from allurl.ini beside the
// program ("/sharefiledown/theurl", "/sharefileup/theurl", "/sharefiledele/theurl") and
// must be https; without one the operation fails at once.
class HttpShareFile : public CHttpRequest
{
    Q_OBJECT

public:
    explicit HttpShareFile(QObject* parent = nullptr);

    void getPageFileInfo(const QString& strRoomJid, const QString& strIndex, const QString& strPage);
    void searchFileInfo(const QString& strRoomJid, const QString& strIndex, const QString& strPage,
                        const QString& strValue);
    void uploadShareFile(const QString& strFileDownId, const QString& strFileName, const QString& strRoomJid,
                         const QString& strFileSize);
    void deleteShareFile(const QString& strRoomJid, const QString& fileid);

signals:
    void signal_deleteSuccess(QString strRoomJid, QString fileid);
    void signal_deleteFailed(QString strRoomJid, QString fileid);
    void signal_searchFileInfoRecved(QString strRoomJid, ShareFileList list);
    void signal_searchfileInfosFailed(QString roomjid);
    void signal_mucpageFileInfoRecved(QString, ShareFileList);
    void signal_downPagefileInfosFailed(QString);
    void signal_mucShareFileUploadSuccess(QString roomjid, QString deleid, QString fileid);
    void signal_mucShareFileUploadFailed(QString roomjid, QString fileid);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;
    QString businessErrorCode(int status) const override;

private:
    enum Type { None = 0, Upload = 1, List = 2, Delete = 3 };

    void list(const QString& strRoomJid, const QString& strIndex, const QString& strPage, const QString& strValue,
              bool bSearch);
    void send(const QString& key, const FormFields& body);
    Answer readList(const Json::Value& root);

    QString m_strRoomJid;
    QString m_strFileId;
    QString m_strFileDownId;
    int m_type = None;
    bool m_bSearch = false;
};

Q_DECLARE_METATYPE(ShareFileList)
