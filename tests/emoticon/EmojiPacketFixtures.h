#pragma once

// The emoji packet tests' service: the IM-centre double answers a picture request by
// sending the client to a storage double, which serves "picture <object id>". Object ids
// can be made to fail or to be held back; packets and their files are built here too.

#include "../http/ServiceDouble.h"
#include "TestFiles.h"

#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "records/EmojiPacketData.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QTemporaryDir>

namespace EmojiPacketFixtures {

const QString DOWNLOAD = QStringLiteral("/center/im/downloadObject.do");
const QString LIST = QStringLiteral("/center/emojiPacket/getEmojiPacketList.do");
const QString INFO = QStringLiteral("/center/emojiPacket/getEmojiPacketInfo.do");
const QString ADD = QStringLiteral("/center/emojiPacket/addEmojiPacket.do");
const QString REMOVE = QStringLiteral("/center/emojiPacket/removeEmojiPacket.do");

inline QByteArray pictureOf(const QString& objectId)
{
    return "picture " + objectId.toUtf8();
}

// A packet "<id>" with a cover, a background, a diagram and `emojis` emojis "<id>e<n>".
inline EmojiPacketDetail packet(const QString& id, int emojis = 2)
{
    EmojiPacketDetail p;
    p.packetId = id;
    p.packetName = QStringLiteral("name ") + id;
    p.introduction = QStringLiteral("intro ") + id;
    p.description = QStringLiteral("desc ") + id;
    p.coverId = id + QStringLiteral("C");
    p.coverName = id + QStringLiteral("c.png");
    p.backgroundId = id + QStringLiteral("B");
    p.backgroundName = id + QStringLiteral("b.png");
    p.diagramId = id + QStringLiteral("D");
    p.diagramName = id + QStringLiteral("d.png");
    for (int n = 0; n < emojis; ++n) {
        EmojiDetail e;
        e.emojiIndex = n;
        e.packetId = id;
        e.emojiId = QStringLiteral("%1e%2").arg(id).arg(n);
        e.emojiName = e.emojiId + QStringLiteral(".gif");
        e.thumbnailId = QStringLiteral("%1t%2").arg(id).arg(n);
        e.thumbnailName = e.thumbnailId + QStringLiteral(".png");
        p.emojis << e;
    }
    return p;
}

// The packet as the service's packet object gives it.
inline QByteArray packetJson(const EmojiPacketDetail& p)
{
    QByteArray emojis;
    for (const EmojiDetail& e : p.emojis) {
        if (!emojis.isEmpty())
            emojis += ',';
        emojis += "{\"emojiId\":\"" + e.emojiId.toUtf8() + "\",\"emojiName\":\"" + e.emojiName.toUtf8()
            + "\",\"thumbnailId\":\"" + e.thumbnailId.toUtf8() + "\",\"thumbnailName\":\""
            + e.thumbnailName.toUtf8() + "\"}";
    }
    const auto field = [](const char* key, const QString& value) {
        return QByteArray("\"") + key + "\":\"" + value.toUtf8() + "\",";
    };
    return "{" + field("emojiPacketId", p.packetId) + field("name", p.packetName)
        + field("introduction", p.introduction) + field("description", p.description)
        + field("coverId", p.coverId) + field("coverName", p.coverName)
        + field("backgroundId", p.backgroundId) + field("backgroundName", p.backgroundName)
        + field("diagramId", p.diagramId) + field("diagramName", p.diagramName)
        + "\"emojies\":[" + emojis + "]}";
}

inline QByteArray listAnswer(const QStringList& ids, const QByteArray& version)
{
    QByteArray list;
    for (const QString& id : ids) {
        if (!list.isEmpty())
            list += ',';
        list += "{\"emojiPacketId\":\"" + id.toUtf8() + "\",\"name\":\"n\"}";
    }
    return "{\"code\":0,\"data\":{\"version\":" + version + ",\"list\":[" + list + "]}}";
}

inline QByteArray infoAnswer(const EmojiPacketDetail& p)
{
    return "{\"code\":0,\"data\":" + packetJson(p) + "}";
}

inline QString packetFolder(const QString& id)
{
    return CommonFun::getDataLocation() + QStringLiteral("/designEmotion/") + QString::fromLatin1(ServiceDouble::USER_ID)
        + QLatin1Char('/') + id + QLatin1Char('/');
}

// Every file of the packet: cover, background, diagram, then each emoji's thumbnail and picture.
inline QStringList packetFiles(const EmojiPacketDetail& p)
{
    const QString folder = packetFolder(p.packetId);
    QStringList files{folder + QStringLiteral("cover/") + p.coverName,
                      folder + QStringLiteral("background/") + p.backgroundName,
                      folder + QStringLiteral("diagram/") + p.diagramName};
    for (const EmojiDetail& e : p.emojis)
        files << folder + e.thumbnailName << folder + e.emojiName;
    return files;
}

inline bool writeFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !TestFiles::writeFile(path, "present"))
            return false;
    return true;
}

class EmojiService
{
public:
    EmojiService() = default;
    EmojiService(const EmojiService&) = delete;
    EmojiService& operator=(const EmojiService&) = delete;

    // The service's picture route reads the sets, the mutex and the storage, all declared
    // after the double: its threads end before any of them goes.
    ~EmojiService()
    {
        m_double.service().stop();
        m_storage.stop();
    }

    bool start()
    {
        if (!m_userData.isValid() || !m_double.start())
            return false;
        m_double.service().route("POST", DOWNLOAD, [this](const LoopbackRequest& request, LoopbackReply& reply) {
            const QString id = request.params.value(QStringLiteral("requestId"));
            QMutexLocker lock(&m_mutex);
            if (m_failing.contains(id)) {
                reply.status = 404;
                return;
            }
            reply.hold = m_holding.contains(id);
            reply.status = 302;
            reply.headers = {{"Location", m_storage.url(QStringLiteral("/obj/") + id).toEncoded()}};
        });
        m_storage.setFallback([](const LoopbackRequest& request, LoopbackReply& reply) {
            reply.contentType = "application/octet-stream";
            reply.body = pictureOf(QString::fromLatin1(request.path.mid(int(qstrlen("/obj/")))));
        });
        return m_storage.start();
    }

    void stop()
    {
        m_storage.stop();
        m_double.stop();
    }

    // Before each test: a fresh user folder (and so a fresh "emojis.db"), nothing failing or held.
    void reset(const QString& testName)
    {
        m_double.reset();
        m_storage.clearRequests();
        {
            QMutexLocker lock(&m_mutex);
            m_failing.clear();
            m_holding.clear();
        }
        const QString folder = m_userData.filePath(testName);
        QDir().mkpath(folder);
        CUserConfigCache::instance()->m_strUserDataDir = folder;
        QDir(CommonFun::getDataLocation() + QStringLiteral("/designEmotion")).removeRecursively();
    }

    bool finish()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_holding.clear();
        }
        m_storage.releaseHeld();
        return m_double.finish();
    }

    void fail(const QString& objectId)
    {
        QMutexLocker lock(&m_mutex);
        m_failing.insert(objectId);
    }

    void hold(const QString& objectId)
    {
        QMutexLocker lock(&m_mutex);
        m_holding.insert(objectId);
    }

    // Lets the held picture requests go; later ones are answered at once.
    void releasePictures()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_holding.clear();
        }
        m_double.service().releaseHeld();
    }

    // The object ids of the picture requests so far, in order.
    QStringList requestedPictures() const
    {
        QStringList ids;
        for (const LoopbackRequest& request : m_double.requestsTo(DOWNLOAD))
            ids << request.params.value(QStringLiteral("requestId"));
        return ids;
    }

    ServiceDouble& service() { return m_double; }

private:
    ServiceDouble m_double;
    LoopbackServer m_storage{LoopbackServer::Http};
    QTemporaryDir m_userData;
    QMutex m_mutex;
    QSet<QString> m_failing;
    QSet<QString> m_holding;
};

} // namespace EmojiPacketFixtures
