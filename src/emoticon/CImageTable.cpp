/*
 * Shows the pictures of one emoticon group as a grid of square cells, plays the animated file
 * under the mouse, and reports clicks by signal. Records become model items in createItem; an item
 * map finds them again by request id in the cloud and promotion groups and by file path elsewhere.
 * The group name therefore has to be set before items are created, and the column count too, since
 * each item takes its size from the cell side at creation. Painting takes an animation frame from
 * the item if there is one and otherwise a still from the shared picture cache. Menu commands go
 * to the emoticon manager, and for local groups the row involved is held as pending until the
 * outcome is reported back.
 */
#include "emoticon/CImageTable.h"

#include "common/CLogManger.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "constants/StyleConstants.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/CellAnimation.h"
#include "emoticon/EmoticonModal.h"
#include "emoticon/EmoticonSets.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

// Translation keys, not names: a group is recognised by comparing its name with the translated
// text, so the name passed in has to come from the same translations.
const char* const kBuiltInSets[] = {"pellowemotion", "classicemotion", "smalltarnemotion", "dragonballemotion",
                                    "mowtremotion", "tarnarriveemotion", "tvemojiemotion"};
// Request id reserved for the add tile. It doubles as the tile's key in the item map, which is how
// tile() finds it.
const QString kTileId = QStringLiteral("0");

QString programFile(const char* relative)
{
    return QCoreApplication::applicationDirPath() + QLatin1String(relative);
}

// Decides by the file name alone, taking the text after the last dot: "a.b.gif" counts as
// animated. The comparison is case-sensitive.
bool isAnimatedFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix == QLatin1String("gif") || suffix == QLatin1String("webp");
}

// A still from the cache; a double-size twin on a scaled screen.
QPixmap cachedStill(const QString& path, const QSize& target, qreal ratio, bool* twin, bool* refused)
{
    // pictureFile may answer with another file than the one asked for; a changed path is the sign
    // that the double-size picture is in use, and the caller must then halve its size.
    const QString file = DpiScale::pictureFile(path);
    *twin = file != path;
    *refused = false;
    PictureCache* cache = PictureCache::instance();
    return cache ? cache->picture(file, target, ratio, PictureFile::Inside, refused) : QPixmap();
}

// The area a cell's picture is drawn in.
QRect cellTarget(const QRect& cell)
{
    const int inset = DpiScale::scaleValue(4);
    return cell.adjusted(inset, inset, -inset, -inset);
}

// The decimal text plus one; a text that is no number counts as 0.
QString nextKey(const QString& key)
{
    return QString::number(key.toLongLong() + 1);
}

} // namespace

// ---- delegate ----

ImageTableDelegate::ImageTableDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

// Runs in three steps: pick the frame or the still, work out its size in logical pixels, then
// centre it in the cell. A picture that is not available yet leaves the cell blank for now; the
// cache's pictureReady signal repaints the viewport later.
void ImageTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const QStandardItemModel*>(index.model());
    const QStandardItem* item = model ? model->itemFromIndex(index) : nullptr;
    if (!item)
        return;
    const QRect cell = option.rect;
    const QRect target = cellTarget(cell);
    if (target.width() <= 0 || target.height() <= 0)
        return;
    // The decoration is the frame of a running animation, already at the cell's size; the
    // still comes from the cache, decoded elsewhere at the size drawn here.
    QPixmap pixmap = item->data(Qt::DecorationRole).value<QPixmap>();
    // Remembered now because pixmap is overwritten below, while the scaling further down applies
    // to stills and not to frames.
    const bool still = pixmap.isNull();
    bool twin = false;
    if (still) {
        const qreal ratio = painter->device()->devicePixelRatioF();
        bool refused = false;
        pixmap = CImageTable::stillOf(index, target.size(), ratio, &twin, &refused);
        // Missing or refused: marked, never an empty cell that looks like nothing is wrong.
        if (refused)
            pixmap = cachedStill(CImageTable::failedMarkPath(), target.size(), ratio, &twin, &refused);
    }
    if (pixmap.isNull())
        return;
    // Pixel size becomes logical size: a 96 x 96 double-size still with a device ratio of 1 gives
    // 96, then 48 after the halving, the same as its normal-size counterpart.
    QSizeF logical = QSizeF(pixmap.size()) / pixmap.devicePixelRatioF();
    if (twin)
        logical /= 2;
    QSize shown = logical.toSize();
    // A still's pixels are design pixels, like the cell's: on a scaled screen it grows too.
    if (still)
        shown = DpiScale::scaleSize(shown);
    QRect drawn;
    // The test uses the whole cell, not the inset area. In a 60-pixel cell with an inset of 4, a
    // 56 x 40 picture keeps its size and starts 2 pixels in and 10 down.
    if (shown.width() <= cell.width() && shown.height() <= cell.height()) {
        drawn = QRect(QPoint(cell.x() + (cell.width() - shown.width()) / 2,
                             cell.y() + (cell.height() - shown.height()) / 2),
                      shown);
    } else {
        // Too large in at least one direction, so it is shrunk into the inset area with its
        // proportions kept. With a 52-pixel target, 100 x 50 becomes 52 x 26 and starts 13 pixels
        // below the target's top.
        const QSize fitted = shown.scaled(target.size(), Qt::KeepAspectRatio);
        drawn = QRect(QPoint(target.x() + (target.width() - fitted.width()) / 2,
                             target.y() + (target.height() - fitted.height()) / 2),
                      fitted);
    }
    // A double-size picture is drawn pixel for pixel only at 2x; at other factors it is
    // resampled, and smoothly, since it has the detail for that.
    const bool smooth = twin && !painter->testRenderHint(QPainter::SmoothPixmapTransform);
    // The hint is switched on, and off again after drawing, only when it was not already set, so
    // the painter goes on to the next cell in its earlier state.
    if (smooth)
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(drawn, pixmap);
    if (smooth)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// ---- grid ----

CImageTable::CImageTable(QWidget* parent)
    : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Needed for the hover animation: without tracking, move events arrive only while a button is
    // held down.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setMovement(QListView::Static);
    setSelectionRectVisible(false);
    setDragEnabled(false);
    setResizeMode(QListView::Adjust);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    installEventFilter(this);

    imageModel = new QStandardItemModel(this);
    setModel(imageModel);
    imageDelegate = new ImageTableDelegate(this);
    setItemDelegate(imageDelegate);
    cellSide = DpiScale::scaleValue(DpiScale::scaleValue(40));
    // Stills are decoded elsewhere, so a cell may have been painted before its picture existed;
    // each finished picture triggers a repaint that picks it up.
    if (PictureCache* cache = PictureCache::instance())
        connect(cache, &PictureCache::pictureReady, viewport(), QOverload<>::of(&QWidget::update));

    menu = new CMenuEx(this);
    menu->setMenuStyle(2);
    moveFirstAction = menu->addAction(tr("movefirst"));
    moveMenu = new CMenuEx(tr("moveemoto"), menu);
    moveMenu->setMenuStyle(2);
    menu->addMenu(moveMenu);
    deleteAction = menu->addAction(tr("expressDel"));
    deleteAllAction = menu->addAction(tr("expressDelAll"));

    connect(menu, &QMenu::triggered, this, &CImageTable::slot_triggerAction);
    // An action of the submenu also reaches the parent menu's triggered signal. There
    // slot_triggerAction matches it against its own three actions, finds none and does no more
    // than stop the animation.
    connect(moveMenu, &QMenu::triggered, this, &CImageTable::slot_moveToGroup);
    connect(this, &QAbstractItemView::clicked, this, &CImageTable::slot_itemClicked);
    connect(CEmoticonManager::instance(), &CEmoticonManager::signal_moveToOtherSuccess, this,
            &CImageTable::slot_moveToOtherSuccess);
}

// Disconnecting comes before stopping so that no frame signal can call into the grid while it is
// being torn down. The movie itself is a child object and is deleted with the grid.
CImageTable::~CImageTable()
{
    if (movie) {
        movie->disconnect(this);
        movie->stop();
    }
}

QString CImageTable::placeholderPath()
{
    return programFile("/Resources/images/SearchFriend/kvim_Loading.gif");
}

// Shared by paint and by the click handler, so both get the same answer about whether a cell's
// picture was refused.
QPixmap CImageTable::stillOf(const QModelIndex& index, const QSize& target, qreal ratio, bool* twin, bool* refused)
{
    return cachedStill(index.data(PreviewPathRole).toString(), target, ratio, twin, refused);
}

QString CImageTable::failedMarkPath()
{
    return programFile("/Resources/images/icon/failed.png");
}

QString CImageTable::addTilePath()
{
    return programFile("/Resources/images/icon/addImage.png");
}

bool CImageTable::isCloudGroup() const
{
    return groupName == QObject::tr("cloudImg");
}

bool CImageTable::isCloudOrPromotion() const
{
    return isCloudGroup() || groupName == QObject::tr("prompImg");
}

bool CImageTable::isBuiltInOrPromotion() const
{
    if (groupName == QObject::tr("prompImg"))
        return true;
    for (const char* key : kBuiltInSets) {
        if (groupName == QObject::tr(key))
            return true;
    }
    return false;
}

// Has to run before items are created: the group decides whether they are keyed by request id or
// by path, and whether they carry a time key. Cloud and promotion groups sort by that time key.
void CImageTable::setGroupName(const QString& name)
{
    groupName = name;
    if (isCloudOrPromotion())
        imageModel->setSortRole(TimeKeyRole);
}

void CImageTable::setColumnCount(int count)
{
    columnCount = count;
    // A negative count would give a negative side; it is taken as no count.
    if (count > 0)
        cellSide = (width() - DpiScale::scaleValue(5)) / count - DpiScale::scaleValue(1);
    if (groupName != QObject::tr("pellowemotion") && groupName != QObject::tr("classicemotion"))
        cellSide -= 1;
    // A very narrow widget or a high count could bring the side to zero or below; size hints and
    // the animation box rely on at least 1.
    cellSide = qMax(cellSide, 1);
}

int CImageTable::cellWidth() const
{
    return cellSide;
}

// Builds the item, puts it at one end of the model and registers it in itemMap. The model owns the
// returned item. A picture that is not on disk is only queued here; requestPendingPictures sends
// the queue.
QStandardItem* CImageTable::createItem(const GIFEMOTICON& emoticon, bool atEnd)
{
    QString imagePath = emoticon.strImagePath;
    // Taken before imagePath is replaced by the animated file, so that the fallback preview is
    // still the small still.
    const QString previewPath = emoticon.strShowImagePath.isEmpty() ? imagePath : emoticon.strShowImagePath;
    auto* item = new QStandardItem;
    item->setData(previewPath, PreviewPathRole);
    // The small still is shown; its animated file is played and sent.
    imagePath = EmoticonSets::playedFile(imagePath);
    item->setData(imagePath, ImagePathRole);
    item->setData(emoticon.strShortCut, ShortcutRole);
    item->setSizeHint(QSize(cellSide, cellSide));
    item->setData(emoticon.strRequestId, RequestIdRole);
    const bool keyedById = isCloudOrPromotion();
    if (keyedById) {
        item->setData(emoticon.strTime, TimeKeyRole);
        // Keeps the real path, because ImagePathRole may hold the placeholder or the failure mark
        // later on. A retry after a failed download reads the path from here.
        item->setData(imagePath, SourcePathRole);
        // The add tile is a picture of the program, never a download.
        if (emoticon.strRequestId != kTileId && !QFileInfo::exists(imagePath)) {
            item->setData(placeholderPath(), PreviewPathRole);
            item->setData(placeholderPath(), ImagePathRole);
            pendingDownloads.insert(emoticon.strTime, emoticon);
        }
    }
    if (!emoticon.strShortCut.isEmpty())
        item->setToolTip(QStringLiteral("<b style=\"background:white;\">%1</b>")
                             .arg((emoticon.strExplain + QLatin1Char(' ') + emoticon.strShortCut).toHtmlEscaped()));
    if (atEnd)
        imageModel->appendRow(item);
    else
        imageModel->insertRow(0, item);
    // The key chosen here must agree with keyOf, which forget and startAnimation use to find the
    // entry again.
    itemMap.insert(keyedById ? emoticon.strRequestId : imagePath, item);
    return item;
}

QString CImageTable::keyOf(const QStandardItem* item) const
{
    return isCloudOrPromotion() ? item->data(RequestIdRole).toString() : item->data(ImagePathRole).toString();
}

// Drops the item's map entry, but only while it still names this item (a later item of
// the same key replaced it otherwise).
void CImageTable::forget(QStandardItem* item)
{
    // Reads the item's own data, so this works after the item has left the model, as in takeRow,
    // but it has to run before the item is deleted.
    const QString key = keyOf(item);
    if (itemMap.value(key) == item)
        itemMap.remove(key);
    if (item == animatedItem)
        stopAnimation();
}

// Removes and deletes one row; a row out of range is ignored, which lets callers pass a pending
// row of -1. The model gives up ownership on takeRow, hence the delete, and forget runs first so
// that neither itemMap nor animatedItem is left pointing at a deleted item.
void CImageTable::takeRow(int row)
{
    if (row < 0 || row >= imageModel->rowCount())
        return;
    const QList<QStandardItem*> items = imageModel->takeRow(row);
    for (QStandardItem* item : items) {
        forget(item);
        delete item;
    }
}

// The animation stops first because animatedItem points at an item the model is about to delete.
// Resetting pendingRow keeps a late result of an earlier move from taking a row out of the new
// content.
void CImageTable::clear()
{
    stopAnimation();
    imageModel->clear();
    itemMap.clear();
    pendingRow = -1;
}

void CImageTable::setEmoticonList(const QList<GIFEMOTICON>& list)
{
    clear();
    for (const GIFEMOTICON& emoticon : list)
        createItem(emoticon, true);
    // Sent once for the whole list, after the items are in itemMap, where updateImagePath looks
    // them up by key.
    requestPendingPictures();
    if (isCloudGroup())
        updateAddTile();
}

void CImageTable::addEmoticonFile(const QString& path)
{
    GIFEMOTICON emoticon;
    emoticon.strImagePath = path;
    emoticon.strShowImagePath = path;
    createItem(emoticon, true);
}

QStandardItem* CImageTable::tile() const
{
    return itemMap.value(kTileId);
}

// Keeps the tile in front in descending order: with the tile at "1700000000001" and a picture at
// "1700000000500", the tile moves to "1700000000501". Keys are compared as text, which agrees with
// their numeric order when they have the same number of digits.
void CImageTable::raiseTileKey(const QString& above)
{
    QStandardItem* addTile = tile();
    if (addTile && addTile->data(TimeKeyRole).toString() < above)
        addTile->setData(nextKey(above), TimeKeyRole);
}

// Keeps the tile present while the group has room. The map's size includes the tile: with a limit
// of N, N pictures and the tile make N + 1 and the tile goes; with N - 1 pictures and no tile, it
// is added and the size becomes N. At exactly N nothing changes, so the two steps do not undo each
// other.
void CImageTable::updateAddTile()
{
    if (QStandardItem* addTile = tile(); addTile && itemMap.size() > kGroupLimit) {
        itemMap.remove(kTileId);
        const QModelIndex at = imageModel->indexFromItem(addTile);
        if (addTile == animatedItem)
            stopAnimation();
        imageModel->removeRow(at.isValid() ? at.row() : 0);
    }
    if (!tile() && itemMap.size() < kGroupLimit) {
        // Sorting first puts the largest key in row 0, so the key after it places the new tile
        // ahead of the pictures. An empty group has no key to build on and uses the current time.
        sortItems(true);
        GIFEMOTICON addTile;
        addTile.strRequestId = kTileId;
        addTile.strImagePath = addTilePath();
        addTile.strTime = itemMap.isEmpty() ? QString::number(QDateTime::currentMSecsSinceEpoch())
                                            : nextKey(imageModel->item(0)->data(TimeKeyRole).toString());
        createItem(addTile, false);
    }
}

// In the cloud group a new picture may be newer than the tile, so the tile's key is raised before
// the limit is checked. A missing file is queued by createItem and stays queued until
// requestPendingPictures is called.
void CImageTable::addEmoticon(const GIFEMOTICON& emoticon, bool atEnd)
{
    createItem(emoticon, atEnd);
    if (!isCloudGroup())
        return;
    if (emoticon.strRequestId != kTileId)
        raiseTileKey(emoticon.strTime);
    updateAddTile();
}

void CImageTable::removeEmoticons(const QStringList& requestIds)
{
    for (const QString& id : requestIds) {
        QStandardItem* item = itemMap.value(id);
        if (!item)
            continue;
        // Looked up afresh for each id, since every removed row shifts those below it. Unknown ids
        // are skipped.
        const QModelIndex at = imageModel->indexFromItem(item);
        if (at.isValid())
            takeRow(at.row());
        else
            itemMap.remove(id);
    }
    if (isCloudGroup())
        updateAddTile();
}

void CImageTable::removePendingItem()
{
    takeRow(pendingRow);
    menuImagePath.clear();
    pendingRow = -1;
}

// Stops early when the grid is empty and returns the number of rows left: with 3 rows, a count of
// 5 returns 0.
int CImageTable::removeItems(bool fromFront, int count)
{
    for (int n = 0; n < count && imageModel->rowCount() > 0; ++n)
        takeRow(fromFront ? 0 : imageModel->rowCount() - 1);
    return imageModel->rowCount();
}

void CImageTable::updateSortKeys(const QList<GIFEMOTICON>& list)
{
    QString largest = QStringLiteral("0");
    for (const GIFEMOTICON& emoticon : list) {
        QStandardItem* item = itemMap.value(emoticon.strRequestId);
        if (!item)
            continue;
        item->setData(emoticon.strTime, TimeKeyRole);
        if (largest < emoticon.strTime)
            largest = emoticon.strTime;
    }
    // The tile is not expected to be in the list, so its key is lifted above the largest new one
    // before sorting; otherwise it could end up behind the pictures.
    raiseTileKey(largest);
    sortItems(true);
}

void CImageTable::updateImagePath(const QString& key, const QString& path)
{
    QStandardItem* item = itemMap.value(key);
    if (!item)
        return;
    item->setData(path, ImagePathRole);
    item->setData(path, PreviewPathRole);
    // A frame left in the decoration would hide the new picture, because paint prefers the
    // decoration to the still.
    item->setData(QVariant(), Qt::DecorationRole);
}

void CImageTable::requestPendingPictures()
{
    if (pendingDownloads.isEmpty())
        return;
    const QList<GIFEMOTICON> records = pendingDownloads.values();
    // Copied and emptied before the request goes out, so a record queued during the call is kept
    // for the next one.
    pendingDownloads.clear();
    if (isCloudGroup())
        CEmoticonManager::instance()->downloadCloudPictures(records);
    else
        CEmoticonManager::instance()->downloadPromotionPictures(records);
}

void CImageTable::sortItems(bool descending)
{
    imageModel->sort(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CImageTable::setMenuEnabled(bool enabled)
{
    menu->setEnabled(enabled);
    menuEnabled = enabled;
}

void CImageTable::resetPreview()
{
    stopAnimation();
    viewport()->update();
}

// ---- animation ----

QStandardItem* CImageTable::animationItem(const QString& path) const
{
    // The movie knows only its file name. When that is not the item's key, in groups keyed by id
    // or when the double-size file plays, animationIds translates it; otherwise the path itself is
    // the key.
    const QString id = animationIds.value(path);
    return itemMap.value(id.isEmpty() ? path : id);
}

// Does nothing for a still picture. The caller stops the previous animation first, as
// mouseMoveEvent does, because the old item's frame is not cleared here.
void CImageTable::startAnimation(QStandardItem* item)
{
    const QString path = item->data(ImagePathRole).toString();
    if (!isAnimatedFile(path))
        return;
    // The file is read on a worker; frames come at the size the cell shows them, a
    // double-size animation's at the size its still is drawn.
    const QString file = DpiScale::pictureFile(path);
    if (!movie) {
        movie = new CellAnimation(this);
        connect(movie, &CellAnimation::frameChanged, this, &CImageTable::slot_frameChanged);
    }
    const int inset = DpiScale::scaleValue(4);
    // The same inset area that paint uses: a cell side of 48 with an inset of 4 gives a box of 40
    // x 40. The lower bound keeps tiny cells from producing an empty box.
    const QSize box(qMax(1, cellSide - 2 * inset), qMax(1, cellSide - 2 * inset));
    movie->start(file, box, devicePixelRatioF(), file != path);
    if (isCloudOrPromotion() || file != path)
        animationIds.insert(file, keyOf(item));
    animatedItem = item;
}

// The movie may be the sender of the signal being handled: it goes once that has returned.
void CImageTable::discardMovie()
{
    if (!movie)
        return;
    movie->disconnect(this);
    movie->stop();
    movie->deleteLater();
    movie = nullptr;
}

// May be called at any time, also with no movie running. The file name has to be read and the item
// looked up before the movie and the id entry go, since both are needed to find the cell whose
// frame must be cleared.
void CImageTable::stopAnimation()
{
    if (movie && !movie->fileName().isEmpty()) {
        const QString path = movie->fileName();
        if (QStandardItem* item = animationItem(path))
            item->setData(QVariant(), Qt::DecorationRole);
        animationIds.remove(path);
    }
    discardMovie();
    animatedItem = nullptr;
}

// Stores each frame in the item's decoration, which makes the view repaint that cell. Frame
// numbers below the cap are shown; at the cap the animation ends, and with animatedItem cleared
// the next mouse move over the cell starts it again.
void CImageTable::slot_frameChanged(int nFrame)
{
    if (!movie || !movie->isValid())
        return;
    const QString path = movie->fileName();
    QStandardItem* item = animationItem(path);
    // A long animation stops at the cap and shows its still.
    if (item && nFrame < PictureFile::kMaxFrames) {
        QPixmap frame = movie->currentPixmap();
        // Lets paint work out the logical size: a frame 80 pixels wide at a ratio of 2 counts as
        // 40.
        frame.setDevicePixelRatio(devicePixelRatioF());
        item->setData(frame, Qt::DecorationRole);
        return;
    }
    if (item) {
        stopAnimation();
        return;
    }
    // The item has gone from the map, so there is no decoration to clear and just the movie's own
    // state is dropped.
    animationIds.remove(path);
    discardMovie();
    animatedItem = nullptr;
}

void CImageTable::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    QStandardItem* item = index.isValid() ? imageModel->itemFromIndex(index) : nullptr;
    if (!item) {
        // Moving within the cell that is already playing falls through both branches, so the
        // animation does not restart with every mouse move.
        stopAnimation();
    } else if (item != animatedItem) {
        stopAnimation();
        startAnimation(item);
    }
    QListView::mouseMoveEvent(event);
}

void CImageTable::leaveEvent(QEvent* event)
{
    stopAnimation();
    QListView::leaveEvent(event);
}

void CImageTable::showEvent(QShowEvent* event)
{
    viewport()->update();
    QListView::showEvent(event);
}

// The base class is not called, so a double click produces no doubleClicked signal.
void CImageTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    Q_UNUSED(event);
}

bool CImageTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter)
            verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_HOVER);
        else if (event->type() == QEvent::Leave)
            verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_IDLE);
    }
    return QListView::eventFilter(watched, event);
}

// ---- clicks and menu ----

void CImageTable::slot_itemClicked(QModelIndex index)
{
    stopAnimation();
    const QString imagePath = index.data(ImagePathRole).toString();
    QString shortcut = index.data(ShortcutRole).toString();
    const QString requestId = index.data(RequestIdRole).toString();
    if (isCloudOrPromotion()) {
        shortcut = requestId;
        // The download is still under way, so there is nothing to hand over yet.
        if (imagePath == placeholderPath())
            return;
        // A click on a failed cell is a retry. The cell goes back to the placeholder, which also
        // makes further clicks do nothing until updateImagePath brings a result.
        if (imagePath == failedMarkPath()) {
            GIFEMOTICON retry;
            retry.strRequestId = requestId;
            retry.strImagePath = index.data(SourcePathRole).toString();
            retry.strTime = index.data(TimeKeyRole).toString();
            if (QStandardItem* item = itemMap.value(requestId)) {
                item->setData(placeholderPath(), PreviewPathRole);
                item->setData(placeholderPath(), ImagePathRole);
                item->setData(QVariant(), Qt::DecorationRole);
            }
            if (isCloudGroup())
                CEmoticonManager::instance()->downloadCloudPictures({retry});
            else
                CEmoticonManager::instance()->downloadPromotionPictures({retry});
            return;
        }
    } else if (shortcut.isEmpty()) {
        shortcut = requestId;
    }
    // What is handed over is a file that is there, in a cell that does not show it as
    // missing; the add tile is an action, not a picture.
    const bool addTile = isCloudGroup() && requestId == kTileId;
    if (!addTile) {
        bool twin = false;
        bool refused = false;
        // Called for the refused flag alone; the picture is dropped. Size and ratio match those
        // used in paint, so the answer fits what the cell shows.
        stillOf(index, cellTarget(visualRect(index)).size(), devicePixelRatioF(), &twin, &refused);
        if (refused || !PictureFile::isRegularFile(imagePath))
            return;
    }
    emit signal_selectEmoticon(groupName, shortcut, imagePath);
}

void CImageTable::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // Built-in and promotion groups have no menu, since their pictures cannot be moved or deleted
    // by the user.
    if (!menuEnabled || isBuiltInOrPromotion())
        return;
    QStandardItem* item = imageModel->itemFromIndex(indexAt(event->pos()));
    if (!item) {
        CLogManger::instance()->writeLog(4, QStringLiteral("Emoticon\\ImageTable:331"),
                                         QStringLiteral("CImageTable::mouseReleaseEvent : item is null!"));
        return;
    }
    menuRow = item->row();
    const bool cloud = isCloudGroup();
    if (cloud) {
        const bool isTile = menuRow == 0 && item->data(RequestIdRole).toString() == kTileId;
        if (isTile || item->data(PreviewPathRole).toString() == placeholderPath())
            return;
    }
    const bool tileFirst = cloud && imageModel->rowCount() > 0
                           && imageModel->item(0)->data(RequestIdRole).toString() == kTileId;
    // A picture that is already first cannot move further. In the cloud group with the tile in row
    // 0, the first picture is in row 1, so that row is disabled too.
    moveFirstAction->setEnabled(!(menuRow == 0 || (cloud && menuRow == 1 && tileFirst)));

    // The default group is always in the list, so a size of 1 means there are no user groups and
    // the submenu is disabled. Otherwise it is rebuilt on each right click, without the current
    // group.
    moveTargets = QStringList{QObject::tr("default")} + CEmoticonManager::instance()->userGroups();
    if (moveTargets.size() == 1) {
        moveMenu->setEnabled(false);
    } else {
        moveMenu->setEnabled(true);
        moveMenu->clear();
        for (const QString& target : moveTargets) {
            if (target != groupName)
                moveMenu->addAction(target);
        }
    }
    moveMenu->menuAction()->setVisible(!cloud);

    // Path, id and row are stored because the menu's slots receive just the action and read the
    // clicked picture from these members.
    menuImagePath = item->data(ImagePathRole).toString();
    menuRequestId = item->data(RequestIdRole).toString();
    if (!menuImagePath.isEmpty())
        EmoticonModal::popup(menu, QCursor::pos());
    QListView::mouseReleaseEvent(event);
}

void CImageTable::showBusy()
{
    CEmoticonManager::showTipMessage(tr("tip"), tr("dealEmoWait"));
}

// In local groups pendingRow works as a lock: -1 means free, and a delete or a move to the front
// sets it, so a second one meanwhile gets the busy message. Cloud requests go by request id and do
// not use it.
void CImageTable::slot_triggerAction(QAction* pAction)
{
    stopAnimation();
    CEmoticonManager* store = CEmoticonManager::instance();
    const bool cloud = isCloudGroup();
    if (pAction == deleteAction) {
        if (cloud) {
            if (!menuRequestId.isEmpty())
                store->requestDeleteCloudEmoticons({menuRequestId});
        } else if (pendingRow == -1) {
            pendingRow = menuRow;
            store->deleteEmoticon(groupName, menuImagePath);
        } else {
            showBusy();
        }
    } else if (pAction == deleteAllAction) {
        BaseDialogEx dialog(nullptr, tr("tip"), tr("delSelfDefineExpression"), BaseDialogEx::DIALOG_PROMPT, 14, 0);
        dialog.setCloseOnOk(true);
        if (EmoticonModal::exec(&dialog) != 1)
            return;
        if (cloud) {
            store->requestDeleteCloudEmoticons(itemMap.keys());
        } else {
            clear();
            store->deleteAllEmoticon(groupName);
            emit signal_deleteAllEmotion();
        }
    } else if (pAction == moveFirstAction) {
        if (cloud) {
            store->requestMoveCloudEmoticons({menuRequestId});
        } else if (pendingRow == -1) {
            // The row was noted when the menu opened, and the model may have shrunk since; item()
            // then returns null and no operation is started.
            QStandardItem* item = imageModel->item(menuRow);
            if (!item)
                return;
            pendingRow = menuRow;
            store->moveEmoticonToFirst(groupName, item->data(ImagePathRole).toString());
        } else {
            showBusy();
        }
    }
}

void CImageTable::slot_moveToGroup(QAction* pAction)
{
    stopAnimation();
    if (!pAction)
        return;
    if (pendingRow != -1) {
        showBusy();
        return;
    }
    const QString target = pAction->text();
    CEmoticonManager* store = CEmoticonManager::instance();
    // A full target is turned away before pendingRow is set, so the refusal does not leave the
    // grid locked.
    if (store->getEmoticonByGroup(target).size() >= kGroupLimit) {
        CEmoticonManager::showTipMessage(tr("tip"), tr("emoGrpMaxSize"));
        return;
    }
    // Set before the store is called, so that a result arriving during the call already finds the
    // row to remove.
    pendingRow = menuRow;
    for (const QString& entry : moveTargets) {
        if (entry == target)
            store->moveEmoticonToGroup(groupName, target, menuImagePath);
    }
}

void CImageTable::slot_moveToOtherSuccess(bool bSuccess, QString strGroup)
{
    // Only a move this grid started takes a row out: the one it was started on, even when
    // another right click came since.
    if (bSuccess && strGroup == groupName && pendingRow != -1) {
        takeRow(pendingRow);
        emit signal_deleteSigleEmo();
    }
    // A failed move releases the lock as well; its picture stays in the grid and the next
    // operation can start.
    pendingRow = -1;
}
