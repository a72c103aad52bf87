#include "emoticon/CloudEmoticonManagerListView.h"

#include "appcore/MainEventProcess.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "ctrls/BaseDialogEx.h"
#include "emoticon/CloudEmoticonManagerListViewDelegate.h"
#include "emoticon/EmoticonModal.h"

#include <QMouseEvent>
#include <QStandardItemModel>

namespace {

const int kRowHeight = 76;
const int kMaxHeight = 550;

} // namespace

QString CloudEmoticonManagerListView::defaultCoverPath()
{
    return QStringLiteral("Resources/images/icon/promotiondefault.png");
}

CloudEmoticonManagerListView::CloudEmoticonManagerListView(QWidget* parent)
    : QListView(parent)
{
    model = new QStandardItemModel(this);
    setModel(model);
    setItemDelegateForColumn(0, new CloudEmoticonManagerListViewDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QListView::Adjust);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setMovement(QListView::Static);
    setStyleSheet(QStringLiteral("QListView{border:0px; background-color:transparent;}"));
    if (PictureCache* cache = PictureCache::instance())
        connect(cache, &PictureCache::pictureReady, viewport(), QOverload<>::of(&QWidget::update));
}

CloudEmoticonManagerListView::~CloudEmoticonManagerListView() = default;

void CloudEmoticonManagerListView::setRemoveMode(bool mode)
{
    removeMode = mode;
}

int CloudEmoticonManagerListView::initialState(const EmojiPacketDetail& packet) const
{
    using Delegate = CloudEmoticonManagerListViewDelegate;
    const bool failed = packet.downloadStatus == 2;
    if (packet.status != 1)
        return failed ? Delegate::STATE_RETRY : Delegate::STATE_ADD;
    if (removeMode)
        return Delegate::STATE_ADDED;
    return failed ? Delegate::STATE_RETRY : Delegate::STATE_ADDED;
}

void CloudEmoticonManagerListView::setPacketList(const QList<EmojiPacketDetail>& packets)
{
    model->clear();
    itemMap.clear();
    const int rowHeight = DpiScale::scaleValue(kRowHeight);
    for (const EmojiPacketDetail& packet : packets) {
        auto* item = new QStandardItem;
        item->setData(packet.packetId, ROLE_ID);
        item->setData(packet.packetName, ROLE_NAME);
        item->setData(packet.introduction, ROLE_INTRODUCTION);
        item->setData(initialState(packet), ROLE_STATE);
        item->setData(defaultCoverPath(), ROLE_COVER);
        item->setData(bool(removeMode), ROLE_REMOVE_MODE);
        item->setSizeHint(QSize(width(), rowHeight));
        model->appendRow(item);
        itemMap.insert(packet.packetId, item);
    }
    viewport()->update();
    fitHeight();
}

void CloudEmoticonManagerListView::removePacket(const QString& id)
{
    QStandardItem* item = itemMap.value(id);
    if (!item)
        return;
    itemMap.remove(id);
    model->removeRow(item->row());
    fitHeight();
}

void CloudEmoticonManagerListView::setPacketCover(const QString& id, const QString& path)
{
    if (QStandardItem* item = itemMap.value(id))
        item->setData(path, ROLE_COVER);
}

void CloudEmoticonManagerListView::setPacketState(const QString& id, int state, double progress)
{
    QStandardItem* item = itemMap.value(id);
    if (!item)
        return;
    item->setData(state, ROLE_STATE);
    if (state == CloudEmoticonManagerListViewDelegate::STATE_DOWNLOADING)
        item->setData(progress, ROLE_PROGRESS);
}

int CloudEmoticonManagerListView::rowCount() const
{
    return model->rowCount();
}

void CloudEmoticonManagerListView::fitHeight()
{
    setFixedHeight(qMin(DpiScale::scaleValue(kMaxHeight), itemMap.size() * DpiScale::scaleValue(kRowHeight)));
}

void CloudEmoticonManagerListView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        event->accept();
        return;
    }
    if (!MainEventProcess::isOnline()) {
        auto* dialog = new BaseDialogEx(this, QObject::tr("tip"), QObject::tr("notexecuteoperation"),
                                        BaseDialogEx::DIALOG_PROMPT, BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK, 0);
        EmoticonModal::exec(dialog);
        delete dialog;
        return;
    }
    const QString id = index.data(ROLE_ID).toString();
    const bool onButton = CloudEmoticonManagerListViewDelegate::isClickTarget(index.data(ROLE_STATE).toInt(), removeMode)
        && CloudEmoticonManagerListViewDelegate::buttonRect(visualRect(index)).contains(event->pos());
    if (onButton) {
        if (removeMode)
            emit signal_removeEmotionPacket(id);
        else
            emit signal_addEmoticonPacket(id);
    } else {
        emit signal_detailEmotionPacket(id, index.data(ROLE_NAME).toString());
    }
    QListView::mouseReleaseEvent(event);
}
