/*
 * Shows emoticon packets as rows of fixed height and turns clicks on them into add, remove or
 * detail signals. setPacketList keeps the packets and builds the first batch of rows; scrolling
 * near the end, or removing a row there, builds the next batch, with built marking how far into
 * packets that has come. State, progress and covers arrive by packet id at any time: setRowData
 * writes them to the built row and holds them in laterData for a row still to be built. Covers not
 * yet on disk are queued, and scrolling moves those of the visible rows to the front.
 */
#include "emoticon/CloudEmoticonManagerListView.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "constants/OutsideBounds.h"
#include "ctrls/BaseDialogEx.h"
#include "emoticon/CloudEmoticonManagerListViewDelegate.h"
#include "emoticon/EmojiPacketDownloader.h"
#include "emoticon/EmoticonModal.h"
#include "http/ViewDownloads.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QScrollBar>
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
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &CloudEmoticonManagerListView::buildWhenNearTheEnd);
}

CloudEmoticonManagerListView::~CloudEmoticonManagerListView() = default;

// Rows already built keep the state and ROLE_REMOVE_MODE they were given, while clicks follow the
// new mode at once, so set the mode before setPacketList.
void CloudEmoticonManagerListView::setRemoveMode(bool mode)
{
    removeMode = mode;
}

// Must be on before setPacketList: rows built without it keep the default cover, even when their
// cover file is already on disk, and turning it on later does not revisit them.
void CloudEmoticonManagerListView::setFetchesCovers(bool fetches)
{
    if (fetches && !covers) {
        covers = new ViewDownloads(OutsideBounds::kViewDownloadsAtOnce, this);
    } else if (!fetches && covers) {
        delete covers;
        covers = nullptr;
    }
}

// A failed download (downloadStatus 2) offers a retry, except for a packet with status 1 in remove
// mode, which stays STATE_ADDED so that it can still be shown as removable. For example, status 1
// with downloadStatus 2 gives STATE_ADDED in remove mode and STATE_RETRY otherwise.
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

void CloudEmoticonManagerListView::setPacketList(const QList<EmojiPacketDetail>& list)
{
    model->clear();
    itemMap.clear();
    laterData.clear();
    coverKeys.clear();
    if (covers)
        covers->clear();
    if (list.size() > OutsideBounds::kEmojiPacketRows)
        IMLOG_WARN << "emoji packet list of " << list.size() << " packets: the first "
                   << OutsideBounds::kEmojiPacketRows << " kept" << "\n";
    packets = list.mid(0, OutsideBounds::kEmojiPacketRows);
    built = 0;
    findLastPositions();
    buildTurn();
    viewport()->update();
}

// A packet id may occur more than once in the list; the insert overwrites, so the highest position
// wins. A position at or past built means that a row for this id is still to come.
void CloudEmoticonManagerListView::findLastPositions()
{
    lastPosition.clear();
    for (int i = 0; i < packets.size(); ++i)
        lastPosition.insert(packets.at(i).packetId, i);
}

void CloudEmoticonManagerListView::buildWhenNearTheEnd()
{
    raiseShownCovers();
    if (built >= packets.size())
        return;
    const QScrollBar* bar = verticalScrollBar();
    // Within one viewport height of the end counts as near. The empty model is tested separately,
    // because packets can still be waiting after every built row was removed.
    if (model->rowCount() == 0 || bar->value() >= bar->maximum() - viewport()->height())
        buildTurn();
}

void CloudEmoticonManagerListView::buildTurn()
{
    const int rowHeight = DpiScale::scaleValue(kRowHeight);
    const int end = qMin(packets.size(), built + OutsideBounds::kEmojiPacketRowsPerTurn);
    for (; built < end; ++built) {
        const EmojiPacketDetail& packet = packets.at(built);
        auto* item = new QStandardItem;
        item->setData(packet.packetId, ROLE_ID);
        item->setData(packet.packetName, ROLE_NAME);
        item->setData(packet.introduction, ROLE_INTRODUCTION);
        item->setData(initialState(packet), ROLE_STATE);
        item->setData(defaultCoverPath(), ROLE_COVER);
        item->setData(bool(removeMode), ROLE_REMOVE_MODE);
        item->setSizeHint(QSize(width(), rowHeight));
        const QHash<int, QVariant> later = laterData.value(packet.packetId);
        // Values that came in before the row existed replace the initial ones set above.
        for (auto it = later.cbegin(); it != later.cend(); ++it)
            item->setData(it.value(), it.key());
        model->appendRow(item);
        // Must come before fetchCover, which finds the row through itemMap when the cover is
        // already on disk. With a repeated id the map then points to the newest row.
        itemMap.insert(packet.packetId, item);
        fetchCover(packet);
        // Kept until the last row of this id is built, so that repeated ids all receive the held
        // values. It comes after fetchCover, which may add a cover to laterData while built still
        // stands at this row.
        if (lastPosition.value(packet.packetId) == built)
            laterData.remove(packet.packetId);
    }
    fitHeight();
}

void CloudEmoticonManagerListView::fetchCover(const EmojiPacketDetail& packet)
{
    if (!covers || packet.packetId.isEmpty() || packet.coverId.isEmpty())
        return;
    const QString path = CommonFun::getEmojiPacketCoverDir(packet.packetId, packet.coverName);
    if (path.isEmpty())
        return;
    const QString id = packet.packetId;
    if (QFileInfo::exists(path)) {
        setRowData(id, ROLE_COVER, path);
        return;
    }
    const QString name = packet.coverName;
    const QString objectId = packet.coverId;
    coverKeys.insert(id, path);
    covers->add(path, [this, id, path, name, objectId]() -> QObject* {
        // The file may have appeared while the job waited in the queue, so it is checked again;
        // nullptr means no download was started.
        if (QFileInfo::exists(path)) {
            setPacketCover(id, path);
            return nullptr;
        }
        return EmojiPacketDownloader::fetchFile(path, name, objectId, this, [this, id, path](Error_Code code) {
            if (code == Error_Success)
                setPacketCover(id, path);
        });
    });
}

void CloudEmoticonManagerListView::raiseShownCovers()
{
    if (!covers || covers->waitingCount() == 0)
        return;
    const QModelIndex first = indexAt(QPoint(1, 1));
    const QModelIndex last = indexAt(QPoint(1, viewport()->height() - 1));
    if (!first.isValid())
        return;
    const int end = last.isValid() ? last.row() : model->rowCount() - 1;
    // From the last up: each raise goes in front of the one before.
    for (int row = end; row >= first.row(); --row)
        covers->raise(coverKeys.value(model->index(row, 0).data(ROLE_ID).toString()));
}

// Both steps can apply to one id, when one row is built and a repeat is to come. An unknown id
// gives position -1, which is below any built, so a late answer for a packet no longer listed is
// dropped.
void CloudEmoticonManagerListView::setRowData(const QString& id, int role, const QVariant& value)
{
    if (QStandardItem* item = itemMap.value(id))
        item->setData(value, role);
    if (lastPosition.value(id, -1) >= built)
        laterData[id].insert(role, value);
}

void CloudEmoticonManagerListView::removePacket(const QString& id)
{
    QStandardItem* item = itemMap.value(id);
    const bool toCome = lastPosition.value(id, -1) >= built;
    if (!item && !toCome)
        return;
    if (item) {
        itemMap.remove(id);
        model->removeRow(item->row());
    }
    if (toCome) {
        // Runs downwards and stops at built, so the entries of built rows stay in place and built
        // remains correct. Take A B C A with built at 2: removing A drops its row and the entry at
        // 3, leaving three entries, and rowCount gives 1 + 3 - 2 = 2 for B and C.
        for (int i = packets.size(); i-- > built;) {
            if (packets.at(i).packetId == id)
                packets.removeAt(i);
        }
        laterData.remove(id);
        findLastPositions();
    }
    fitHeight();
    // A removal need not move the scroll bar, so the next batch is asked for here as well.
    buildWhenNearTheEnd();
}

void CloudEmoticonManagerListView::setPacketCover(const QString& id, const QString& path)
{
    setRowData(id, ROLE_COVER, path);
}

void CloudEmoticonManagerListView::setPacketState(const QString& id, int state, double progress)
{
    setRowData(id, ROLE_STATE, state);
    if (state == CloudEmoticonManagerListViewDelegate::STATE_DOWNLOADING)
        setRowData(id, ROLE_PROGRESS, progress);
}

int CloudEmoticonManagerListView::rowCount() const
{
    return model->rowCount() + int(packets.size()) - built;
}

int CloudEmoticonManagerListView::builtRowCount() const
{
    return model->rowCount();
}

void CloudEmoticonManagerListView::fitHeight()
{
    // Unscaled, seven packets take 7 * 76 = 532, while eight would take 608 and are held at 550,
    // from where the list scrolls.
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
    // Copied before any signal goes out, since a slot may remove the row and leave the index
    // stale.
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
