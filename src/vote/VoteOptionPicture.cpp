/*
 * Keeps option thumbnails on disk and fetches the missing ones, with the state of a wait held on
 * the widgets rather than in this code. show() turns an object id into a path and, when nothing is
 * on disk, an id to fetch. fetchFor() marks the widget with that id and queues a download in the
 * nearest ancestor's set. When the answer comes, finish() settles the path and starts the crop on
 * a worker, then tellWaiting() passes the path to the widgets still marked with that id. Widgets
 * can therefore get the path before the crop is saved.
 */
#include "vote/VoteOptionPicture.h"

#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/PictureFile.h"
#include "ctrls/PictureLabelBinder.h"
#include "http/CHttpFunNew.h"
#include "http/CResumableFiles.h"
#include "http/ViewDownloads.h"
#include "constants/OutsideBounds.h"
#include "records/HttpRequestData.h"
#include "records/HttpResponseData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QRunnable>
#include <QSaveFile>
#include <QThreadPool>

namespace VoteOptionPicture {

namespace {

// Goes into both the requested name and the cached name, so changing it makes show() look past the
// pictures already on disk.
const char* const kSizeTag = ".256x256_100";
// The object id a widget waits for, and the name of a view's set of downloads.
const char* const kFetchProperty = "votePictureFetch";
const char* const kDownloadsName = "votePictureDownloads";

// Asks for the file at cachePath(), the same place show() checks, so a later show() of the id can
// do without a download.
HttpRequestData thumbnailRequest(const QString& objectId)
{
    HttpRequestData request;
    request.objectId = objectId;
    request.isThumbnail = true;
    request.fileName = thumbnailName(objectId);
    request.setRequestType(5);
    request.localPath = cachePath(objectId);
    request.resultKey = objectId;
    return request;
}

// Tells every widget under view that waits for objectId where its picture is.
void tellWaiting(QWidget* view, const QString& objectId, const QString& final)
{
    // findChildren() leaves out view itself, which is the waiting widget when fetchFor() fell back
    // to a set of the widget's own.
    QList<QWidget*> widgets = view->findChildren<QWidget*>();
    widgets.prepend(view);
    for (QWidget* widget : qAsConst(widgets)) {
        if (widget->property(kFetchProperty).toString() != objectId)
            continue;
        // Cleared before the slot runs: a slot that calls fetchFor() again sets a new mark, which
        // clearing afterwards would wipe out.
        widget->setProperty(kFetchProperty, QVariant());
        // Called by name, so a waiting widget needs an invokable slot of exactly this name taking
        // one QString.
        QMetaObject::invokeMethod(widget, "slot_pictureFetched", Qt::DirectConnection, Q_ARG(QString, final));
    }
}

} // namespace

QString cacheFolder()
{
    const QString userData = CUserConfigCache::instance()->m_strUserDataDir;
    if (userData.isEmpty())
        return QString();
    return QDir::fromNativeSeparators(userData) + QStringLiteral("/votePic/");
}

QString thumbnailName(const QString& objectId)
{
    // The last dot counts, and the ending is repeated after the tag: "x.y.gif" gives
    // "x.y.gif.256x256_100.gif", which isGif() still recognises.
    const int dot = objectId.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        return objectId + QLatin1String(kSizeTag) + objectId.mid(dot);
    return objectId + QStringLiteral(".jpg") + QLatin1String(kSizeTag) + QStringLiteral(".jpg");
}

QString cachePath(const QString& objectId)
{
    const QString folder = cacheFolder();
    const QString name = thumbnailName(objectId);
    // A name that plainFileName() would alter is refused, not used in its altered form. Without a
    // user data folder there is no path either.
    if (folder.isEmpty() || CommonFun::plainFileName(name) != name)
        return QString();
    const QString path = CommonFun::safeChildPath(folder, name);
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString placeholderPath()
{
    return QFileInfo(QCoreApplication::applicationDirPath()
                     + QStringLiteral("/Resources/images/icon/kvim_ic_vote_background.png"))
        .absoluteFilePath();
}

bool isGif(const QString& path)
{
    return path.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive);
}

// Only picks the path and starts nothing: the caller hands a non-empty fetch to fetchFor(). The
// path is set even while its file does not exist yet.
Shown show(const QString& objectId, const char* className)
{
    IMLOG_DEBUG << "enter fun " << className << "::setVoteItemPic(const QString& strObjectId))" << "\n";
    Shown shown;
    const QString cached = objectId.isEmpty() ? QString() : cachePath(objectId);
    if (cached.isEmpty()) {
        // An empty id is simply an option without a picture and is not worth a warning; an id that
        // yields no path is.
        if (!objectId.isEmpty())
            IMLOG_WARN << className << "::setVoteItemPic refused object id " << objectId << "\n";
        shown.path = placeholderPath();
        shown.placeholder = true;
    } else {
        shown.path = cached;
        if (!QFileInfo::exists(cached)) {
            IMLOG_DEBUG << " " << className << "::setVoteItemPic    picObjectId = " << objectId << "\n";
            shown.fetch = objectId;
        }
    }
    IMLOG_DEBUG << " " << className << "::setVoteItemPic    m_strPicPath = " << shown.path << "\n";
    IMLOG_DEBUG << "exit fun " << className << "::setVoteItemPic(const QString& strObjectId))" << "\n";
    return shown;
}

QString finish(const HttpResponseData& answer, const char* className)
{
    IMLOG_DEBUG << "enter fun " << className << "::slot_downPicDone(const HttpResponseData & repData) " << "\n";
    if (!answer.errorMsg.isEmpty() || answer.filePath.isEmpty()) {
        IMLOG_DEBUG << "exit fun " << className << "::slot_downPicDone(const HttpResponseData & repData)" << "\n";
        return QString();
    }
    // The download names its picture only once it is whole: the name is taken as it is.
    const QString final =
        CResumableFiles::placed(QFileInfo(QDir::fromNativeSeparators(answer.filePath)).absoluteFilePath());
    if (final.isEmpty()) {
        IMLOG_DEBUG << "exit fun " << className << "::slot_downPicDone(const HttpResponseData & repData)" << "\n";
        return QString();
    }
    // A GIF stays as downloaded, since the crop works on a single image and would save one still
    // frame over the animation.
    if (!isGif(final)) {
        // The download is a picture from outside: decoded on a worker, never here.
        const QByteArray name(className);
        // The class name is copied because the job may outlive the caller's pointer. The result is
        // dropped: if the crop fails, the picture stays as downloaded.
        QThreadPool::globalInstance()->start(
            QRunnable::create([final, name]() { resizePic(final, name.constData()); }));
    }
    IMLOG_DEBUG << " " << className << "::slot_downPicDone    m_strPicPath = " << final << "\n";
    IMLOG_DEBUG << "exit fun " << className << "::slot_downPicDone(const HttpResponseData & repData)" << "\n";
    return final;
}

bool resizePic(const QString& filePath, const char* className)
{
    IMLOG_DEBUG << "enter fun " << className << "::resizePic(QString strFilePath)" << "\n";
    const QSize target = DpiScale::scaleSize(QSize(142, 142));
    PictureFile::Refusal refusal = PictureFile::Broken;
    // The centre in the target's shape, decoded no larger than the target; a smaller one is
    // then enlarged to cover it.
    QImage cropped = PictureFile::decode(filePath, target, PictureFile::CropCentre, &refusal);
    bool saved = false;
    if (!cropped.isNull()) {
        IMLOG_DEBUG << className << "::resizePic  pixmap load success !" << "\n";
        // With a target of 142x142, a 100x80 picture arrives as its 80x80 centre and is enlarged
        // here. The shape already matches, so ignoring the aspect ratio does not distort it.
        if (cropped.size() != target)
            cropped = cropped.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // In the format its name gives; a reader of the old file keeps it whole, the new one
        // takes its place complete.
        QByteArray format = QFileInfo(filePath).suffix().toLower().toLatin1();
        // Other endings, or none, get PNG data under the unchanged name: "a.webp" then holds a
        // PNG, so its ending does not tell its format.
        if (format != "jpg" && format != "jpeg" && format != "bmp")
            format = "png";
        QSaveFile file(filePath);
        // commit() is reached only after a complete save; otherwise the temporary file is
        // discarded and the old picture remains.
        saved = file.open(QIODevice::WriteOnly) && cropped.save(&file, format.constData(), 100) && file.commit();
        IMLOG_DEBUG << className << "::resizePic  tmpPic save:" << saved << "   strFilePath:" << filePath << "\n";
    } else {
        IMLOG_WARN << className << "::resizePic refused " << PictureFile::refusalText(refusal) << "\n";
    }
    IMLOG_DEBUG << "exit fun " << className << "::resizePic(QString strFilePath)" << "\n";
    return saved;
}

void showOn(QLabel* label, const QString& path)
{
    // A fresh download shows before its crop is saved over it: cut the same way meanwhile.
    PictureLabelBinder::of(label)->show(path, placeholderPath(), PictureFile::CropCentre);
}

ViewDownloads* downloadsOf(QWidget* view)
{
    // Direct children only, so that the set of a view nested deeper is not taken for this one's.
    auto* set = view->findChild<ViewDownloads*>(QLatin1String(kDownloadsName), Qt::FindDirectChildrenOnly);
    if (!set) {
        set = new ViewDownloads(OutsideBounds::kViewDownloadsAtOnce, view);
        set->setObjectName(QLatin1String(kDownloadsName));
    }
    return set;
}

void fetchFor(QWidget* widget, const QString& objectId)
{
    // The newest call wins: after A then B, A's timer finds B here and gives up, and an answer for
    // A passes the widget by.
    widget->setProperty(kFetchProperty, objectId);
    const QPointer<QWidget> shower(widget);
    QTimer::singleShot(0, widget, [shower, objectId] {
        if (!shower || shower->property(kFetchProperty).toString() != objectId)
            return;
        ViewDownloads* set = nullptr;
        QWidget* view = shower;
        // view moves up only when a set is found; otherwise it stays the widget itself, which then
        // gets the fallback set.
        for (QWidget* at = shower; at && !set; at = at->parentWidget()) {
            set = at->findChild<ViewDownloads*>(QLatin1String(kDownloadsName), Qt::FindDirectChildrenOnly);
            view = set ? at : view;
        }
        // Later searches meet this set first, so call downloadsOf() on the view before the event
        // loop runs this timer, or the widget keeps its own set.
        if (!set) {
            set = new ViewDownloads(1, shower);
            set->setObjectName(QLatin1String(kDownloadsName));
        }
        const QPointer<QWidget> viewGuard(view);
        // Runs when the set calls for it, by which time the view may be gone; null then means that
        // no download was started.
        set->add(objectId, [viewGuard, objectId]() -> QObject* {
            if (!viewGuard)
                return nullptr;
            CommonFun::makePath(cacheFolder());
            auto* download = new CHttpFunNew;
            // Connected before the request starts, so that even an immediate answer is heard. With
            // the view as receiver, the connection ends when the view is destroyed.
            QObject::connect(download, &CHttpFunNew::signal_httpRequestFinished, viewGuard.data(),
                             [viewGuard, objectId](const HttpResponseData& answer) {
                                 // finish() runs once per answer, so widgets sharing a picture
                                 // share one crop. A failed download reaches them too, as an empty
                                 // path.
                                 tellWaiting(viewGuard, objectId, finish(answer, "VoteOptionPicture"));
                             });
            download->startRequest(thumbnailRequest(objectId));
            return download;
        });
    });
}

} // namespace VoteOptionPicture
