/*
 * Builds the context menu of the favorites list, enables its entries by the kind of record and the
 * connection state, and carries out the chosen entry. initMenu has to run first; on a right click
 * contextMenuEvent finds the row, lets enableMenuFor set the entries and waits in exec, during
 * which menuClick runs. menuClick goes by the view's current row, while deleting and forwarding a
 * chat message go by m_nPressedCode. The full records come from m_mapFavorite, keyed by favorite
 * code; the model's roles carry just enough to choose the action.
 */
#include "favorite/FavoriteListView.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "favorite/FavoriteChatDataMgr.h"
#include "http/HttpFavorite.h"
#include "platform/system/SystemProbe.h"
#include "records/CircleData.h"
#include "records/MessageData.h"
#include "records/ServiceMsgData.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileInfo>
#include <QStandardItemModel>
#include <QUrl>

#include <exception>

namespace {

constexpr int kFeatureWeiboTopic = 0;
constexpr int kFeatureBbs = 13;

// Both ends count: 1 and 4 are text, 0 and 5 are not.
bool isTextSubType(int subType)
{
    return subType >= 1 && subType <= 4;
}

// The range has a gap: 24 is neither file nor text, so slot_forwardFavorite forwards nothing for
// it.
bool isFileSubType(int subType)
{
    return subType == 21 || subType == 22 || subType == 23 || subType == 25;
}

} // namespace

// Must run before the first context menu event, since enableMenuFor uses the open, transmit and
// delete actions without a null check. The features are asked once here, so one switched on later
// does not add its entry to a menu already built.
void FavoriteListView::initMenu()
{
    m_pContextMenu = new CMenuEx(this);
    m_pContextMenu->setMenuStyle(2);
    // The menu owns its entries, so they go with the view.
    m_pOpenUrlAction = new QAction(tr("favorite_openurl"), m_pContextMenu);
    m_pTransmitAction = new QAction(tr("transmit"), m_pContextMenu);
    m_pDeleteAction = new QAction(tr("delete"), m_pContextMenu);
    m_pContextMenu->addAction(m_pOpenUrlAction);
    m_pContextMenu->addAction(m_pTransmitAction);
    if (MainEventProcess::isFeatureEnabled(kFeatureWeiboTopic)) {
        m_pShareAction = new QAction(tr("shareToFriends"), m_pContextMenu);
        // With both features on, m_pShareAction ends up pointing at the second entry; the list
        // keeps both, and enabling and click handling go through the list.
        m_shareActions << m_pShareAction;
        m_pContextMenu->addAction(m_pShareAction);
    }
    if (MainEventProcess::isFeatureEnabled(kFeatureBbs)) {
        m_pShareAction = new QAction(QStringLiteral("分享到论坛"), m_pContextMenu);
        m_shareActions << m_pShareAction;
        m_pContextMenu->addAction(m_pShareAction);
    }
    m_pContextMenu->addAction(m_pDeleteAction);
    // One connection serves the whole menu; menuClick tells the entries apart by their pointers.
    connect(m_pContextMenu, &QMenu::triggered, this, &FavoriteListView::menuClick);
}

// Works out four flags and applies them together at the end. Offline they stay false, so the whole
// menu is greyed. Online, a serviceMessage with NoForwardRole set gives open and delete but
// neither transmit nor share; a chatMessage gives transmit and delete; a dynamicMessage or
// invalidMessage gives delete alone.
void FavoriteListView::enableMenuFor(const QModelIndex& index)
{
    bool open = false;
    bool forward = false;
    bool share = false;
    bool remove = false;
    if (MainEventProcess::isOnline()) {
        const QString kind = index.data(FavoriteKindRole).toString();
        // A row without this role yields an invalid QVariant, which reads as false: the message
        // may be forwarded.
        const bool noForward = index.data(NoForwardRole).toBool();
        remove = true;
        if (kind == QLatin1String("serviceMessage")) {
            open = true;
            forward = share = !noForward;
        } else if (kind == QLatin1String("webMessage")) {
            open = forward = share = true;
        } else if (kind == QLatin1String("chatMessage")) {
            forward = true;
        } else if (kind != QLatin1String("dynamicMessage") && kind != QLatin1String("invalidMessage")) {
            // Other kinds keep what the last opening set.
            return;
        }
    }
    m_pOpenUrlAction->setEnabled(open);
    m_pTransmitAction->setEnabled(forward);
    m_pDeleteAction->setEnabled(remove);
    // qAsConst keeps the range loop from detaching the shared list.
    for (QAction* action : qAsConst(m_shareActions))
        action->setEnabled(share);
}

void FavoriteListView::contextMenuEvent(QContextMenuEvent* event)
{
    // Qt does not support exceptions passing through its event dispatch, so they are stopped and
    // logged here and in menuClick.
    try {
        const QModelIndex index = indexAt(event->pos());
        if (!index.isValid() || !m_pFavoriteModel->itemFromIndex(index))
            return;
        // The entries have to be set before exec, which returns only after the menu has closed.
        enableMenuFor(index);
        // exec wants global coordinates, while event->pos() above is relative to the view, as
        // indexAt needs it.
        m_pContextMenu->exec(QCursor::pos());
    } catch (const std::exception&) {
        IMLOG_ERROR << "exception in QTreeView::contextMenuEvent(event )" << "\n";
    }
}

// Runs for a click on any entry. The row is read again from currentIndex() and checked, so a click
// with no current item does nothing beyond the log line of the delete entry.
void FavoriteListView::menuClick(QAction* action)
{
    try {
        const QModelIndex index = currentIndex();
        const bool hasItem = index.isValid() && m_pFavoriteModel->itemFromIndex(index);
        if (action == m_pDeleteAction) {
            IMLOG_DEBUG << tr("点删除菜单") << "\n";
            if (hasItem)
                slot_deleteFavorite();
        } else if (action == m_pTransmitAction) {
            if (hasItem)
                forwardFromMenu(index);
        } else if (action && m_shareActions.contains(action)) {
            if (hasItem)
                shareFromMenu(index);
        } else if (action == m_pOpenUrlAction) {
            // Only web links leave the program; a "file:" or other scheme opens nothing.
            if (hasItem && !SystemProbe::openLink(QUrl::fromUserInput(index.data(UrlRole).toString())))
                IMLOG_WARN << "FavoriteListView::menuClick,link not opened:" << index.data(UrlRole).toString() << "\n";
        }
    } catch (const std::exception&) {
        IMLOG_ERROR << "exception in FavoriteListView::menuClick()" << "\n";
    }
}

// Chooses the way to forward by the kind stored in the row. The chat branch hands over to
// slot_forwardFavorite, which finds its record through m_nPressedCode and not through this index.
void FavoriteListView::forwardFromMenu(const QModelIndex& index)
{
    // Text that is not a number gives 0, and the lookup in the map then decides. The check is
    // needed because value() returns a default record for an unknown code instead of failing.
    const qint64 code = index.data(FavoriteCodeRole).toString().toLongLong();
    if (!m_mapFavorite.contains(code))
        return;
    // A copy, so the record stays valid here even if the map changes during the calls below.
    const FavoriteData favorite = m_mapFavorite.value(code);
    const QString kind = index.data(FavoriteKindRole).toString();
    if (kind == QLatin1String("serviceMessage")) {
        MainEventProcess::forwardFavorite(QString(), ServiceMsgData::fromFavorite(favorite));
    } else if (kind == QLatin1String("chatMessage")) {
        slot_forwardFavorite();
    } else if (kind == QLatin1String("webMessage")) {
        if (const FavoriteWebData* web = favorite.webMessage())
            MainEventProcess::forwardFavoriteText(QString(), *web);
    }
}

// Unlike forwardFromMenu, this goes by the type in the record, not by the row's role. Service
// messages and web links have separate calls; other types share nothing.
void FavoriteListView::shareFromMenu(const QModelIndex& index)
{
    const qint64 code = index.data(FavoriteCodeRole).toString().toLongLong();
    if (!m_mapFavorite.contains(code))
        return;
    const FavoriteData favorite = m_mapFavorite.value(code);
    if (favorite.favoriteType == QLatin1String("serviceMessage")) {
        MainEventProcess::shareServiceMsgToForum(serviceShareFromServiceMsg(ServiceMsgData::fromFavorite(favorite)));
    } else if (favorite.favoriteType == QLatin1String("webMessage")) {
        const FavoriteWebTexts texts = favorite.webMessageTexts();
        DynamicLinkContent link;
        link.t = texts.title;
        link.img = texts.picture;
        link.hlk = texts.link;
        MainEventProcess::shareLinkToForum(link);
    }
}

// The request is a child of the view and goes with it at the latest. The signal is connected
// before the request starts, so the result cannot be missed.
void FavoriteListView::requestDelete(qint64 favoriteCode)
{
    auto* request = new HttpFavorite(this);
    connect(request, &HttpFavorite::signal_deleteFavoriteFinished, this, &FavoriteListView::slot_deleteFavoriteResult);
    request->deleteFavorite(favoriteCode);
}

void FavoriteListView::slot_deleteFavorite()
{
    if (MainEventProcess::isOnline())
        requestDelete(m_nPressedCode);
    else
        showOfflineTip("notdelete");
}

// Forwards the record of m_nPressedCode. Text is sent as the original body together with its
// converted content; files are sent by id through transmitFile, which makes its own online check.
// An unknown code gives a default record.
void FavoriteListView::slot_forwardFavorite()
{
    const FavoriteData favorite = m_mapFavorite.value(m_nPressedCode);
    if (favorite.favoriteType == QLatin1String("chatMessage")) {
        const FavoriteChatData* chat = favorite.chatMessage();
        if (!chat)
            return;
        MessageData message;
        FavoriteMessageFields::messageType(message) = chat->subType;
        message.content = chat->body;
        message.fromJid = chat->creater;
        const QString body = chat->body;
        // The file name, id and size read below are not set in this method; they are taken from
        // the message after this conversion, so it has to come first.
        FavoriteChatDataMgr::instance()->convertMessageForForward(message);
        if (isTextSubType(chat->subType)) {
            if (MainEventProcess::isOnline())
                MainEventProcess::forwardFavoriteItem(chat->subType, body, message.content);
            else
                showOfflineTip("notforwardoffline");
        } else if (isFileSubType(chat->subType)) {
            // QFileInfo cuts the path down to its last part: "a/b.txt" is shown as "b.txt".
            transmitFile(QFileInfo(message.fileName).fileName(), message.fileId, message.fileName,
                         message.fileSizeText);
        }
    } else if (favorite.favoriteType == QLatin1String("serviceMessage")) {
        if (MainEventProcess::isOnline())
            MainEventProcess::forwardFavorite(QString(), ServiceMsgData::fromFavorite(favorite));
        else
            showOfflineTip("notforwardoffline");
    }
}

void FavoriteListView::transmitFile(QString fileName, QString fileId, QString path, QString sizeText)
{
    Q_UNUSED(path);
    if (MainEventProcess::isOnline())
        MainEventProcess::forwardFavoriteFile(QString(), fileId, fileName, sizeText, QStringLiteral("favoriteFile"));
    else
        showOfflineTip("cannotTransmitFileForSelfOffLine");
}

void FavoriteListView::showOfflineTip(const char* key)
{
    // The dialog has no parent, so WA_DeleteOnClose is what frees it. show() does not block, so
    // the caller goes on while the tip is open.
    auto* dialog = new BaseDialogEx(nullptr, tr("tip"), tr(key), 180, 6, 0);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setCloseOnOk(true);
    dialog->show();
    dialog->activateWindow();
}
