/*
 * Turns method calls from the page into signals and copies a picture the page names to a path the
 * user picks. A call enters at onInvokeMethodNotify, is looked up by name in CefViewPageCalls and
 * leaves as a signal, except for SaveImage, which goes to slot_saveImage. That method compares the
 * picture's resolved path with allowedPictureFolders before it opens a dialog. Scripts travel the
 * other way, through runJsProc.
 */
#include "qcef/QFavorDynamicCefView.h"

#include "browser/CefRuntime.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "qcef/CefViewPageCalls.h"
#include "qcef/QCefProductView.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace {

// The local path a page gives for a picture: percent escapes decoded as UTF-8, file URLs
// reduced to their path.
QString picturePath(const QString& text)
{
    QString path = QUrl::fromPercentEncoding(text.toUtf8());
    path.replace(QStringLiteral("file:///"), QStringLiteral("/"));
    return path;
}

// From the last dot to the end, the dot included; the whole path when it holds no dot.
QString pictureSuffix(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.mid(dot);
}

// Links and ".." are resolved so that the folder can be compared with a canonical picture path. A
// folder that does not exist comes out empty, which allowedPictureFolders then drops.
QString canonicalFolder(const QString& folder)
{
    return folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

// Written beside the target and put in its place only when complete, so a failed copy
// leaves an older target as it was.
bool copyReplacing(const QString& source, const QString& target)
{
    QFile in(source);
    QSaveFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    while (!(block = in.read(1 << 16)).isEmpty()) {
        if (out.write(block) != block.size()) {
            out.cancelWriting();
            return false;
        }
    }
    // An empty block ends the loop on a read error as well as at the end of the file. Without this
    // check, a partly read picture would be committed over the target.
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

} // namespace

VEMBRO_PRODUCT_VIEW_COMMON(QFavorDynamicCefView)

void QFavorDynamicCefView::runJsProc(const QString& script)
{
    QCefProductView::runScript(*this, "FavorCefEvent", QStringLiteral("FavorDynamic"), script);
}

void QFavorDynamicCefView::showHtmlImg(const QString& image, const QString& content)
{
    emit signal_showHtmlImg(image, content);
}

void QFavorDynamicCefView::onInvokeMethodNotify(int, int, const QString& method, const QVariantList& arguments)
{
    const QCefProductView::PageArguments a(arguments);
    const auto s = [&a](int position) { return a.text(position); };

    using C = FavorDynamicCall;
    switch (CefViewPageCalls::instance().favorDynamicCall(method)) {
    // These calls end here without a signal, just as NoSuchCall does.
    case C::InputOnPaste:
    case C::HideMaskWidget:
    case C::ShowTreatMenu:
    case C::GetFocus:
    case C::RefreashPage:
    case C::ShowPersonInfo:
    case C::HidePersonInfo:
    case C::ShowVotePage:
    case C::ShowVoteMenu:
    case C::NoSuchCall:
        return;
    case C::ShowFriendDynamic:
        emit signal_showFriendDynamic(s(0), s(1));
        return;
    case C::ShowVcard:
        emit signal_showVcard(s(0));
        return;
    case C::ShowChatDialog:
        emit signal_showChatDialog(s(0));
        return;
    case C::ShowNoticePage:
        emit signal_showNoticePage();
        return;
    case C::ViewImage:
        emit signal_viewImage(s(0));
        return;
    case C::ShowImageMenu:
        emit signal_showImageMenu(s(0));
        return;
    case C::ShowTextMenu:
        emit signal_showTextMenu(s(0), s(1));
        return;
    case C::SaveImage:
        // The one call handled inside the view; the others are passed on to whoever listens.
        slot_saveImage(s(0));
        return;
    case C::ShowShareTopic:
        emit signal_showShareTopic(s(0));
        return;
    case C::ShowShareService:
        emit signal_showShareService(s(0));
        return;
    case C::ShowVedio:
        emit signal_showVedio(s(0), s(1), s(2));
        return;
    case C::DownloadVedioPhoto:
        emit signal_downloadVedioPhoto(s(0), s(1));
        return;
    case C::ShowVoteDetail:
        emit signal_showVoteDetail(s(0), s(1), s(2));
        return;
    case C::ShowShareLink:
        emit signal_showShareLink(s(0));
        return;
    }
}

QStringList QFavorDynamicCefView::allowedPictureFolders() const
{
    QStringList folders;
    // Without a user configuration, only the page's own folder can count.
    if (const CUserConfigCache* user = CommonFun::getUserConfigCache())
        folders << canonicalFolder(user->m_strUserDataDir);
    const QUrl page(url());
    // A page loaded from disk may offer pictures from its own folder and below; a remote page adds
    // no folder.
    if (page.isLocalFile())
        folders << canonicalFolder(QFileInfo(page.toLocalFile()).absolutePath());
    folders.removeAll(QString());
    return folders;
}

void QFavorDynamicCefView::slot_saveImage(const QString& picture)
{
    const QString source = picturePath(picture);
    const QFileInfo sourceInfo(source);
    // Both the folder check and the copy use the resolved path. A link in an allowed folder that
    // points to /etc/hosts is thus judged as /etc/hosts, not by where the link lies.
    const QString canonical = sourceInfo.canonicalFilePath();
    if (!sourceInfo.isFile() || canonical.isEmpty())
        return;
    const QStringList folders = allowedPictureFolders();
    // With no allowed folder at all, none_of is true and nothing is saved.
    if (std::none_of(folders.begin(), folders.end(),
                     [&canonical](const QString& folder) { return CommonFun::isPathInside(canonical, folder); }))
        return;

    // Taken from the name the page gave, not from the resolved one, so a link called a.png still
    // suggests ".png".
    const QString suffix = pictureSuffix(source);
    CefRuntimeDialog dialog;
    dialog.kind = CefRuntimeDialog::SaveFile;
    dialog.title = QObject::tr("saveas");
    // The time down to the millisecond keeps the suggested names of successive saves apart.
    dialog.defaultValue = QObject::tr("pellowPhoto")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + suffix;
    const QString filter = CommonFun::getImageFileFilter(suffix);
    if (!filter.isEmpty())
        dialog.filters << filter;
    const CefRuntimeDialogAnswer answer = CefRuntime::runDialog(dialog);
    if (!answer.accepted || answer.paths.isEmpty() || answer.paths.first().isEmpty())
        return;
    copyReplacing(canonical, answer.paths.first());
}
