#pragma once

#include "records/EmoticonData.h"

#include <QListView>
#include <QMap>
#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class CellAnimation;
class CMenuEx;
class QAction;
class QStandardItem;
class QStandardItemModel;

// Paints one emoticon cell: the decoration, or the still of role 273 when it has none;
// centred when it fits, else scaled into the cell inset by 4 scaled pixels. A still that is
// missing or refused shows the failure mark.
class ImageTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ImageTableDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The grid of square cells that shows one emoticon group: stills in every cell, the
// animation of the cell under the pointer, a left click as a choice, a context menu in the
// user's own groups and the cloud group, download placeholders and the cloud add tile.
class CImageTable : public QListView
{
    Q_OBJECT

public:
    enum Role {
        ImagePathRole = Qt::UserRole + 1,
        TimeKeyRole = Qt::UserRole + 6,
        ShortcutRole = Qt::UserRole + 9,
        PreviewPathRole = Qt::UserRole + 17,
        SourcePathRole = Qt::UserRole + 63,
        RequestIdRole = Qt::UserRole + 90
    };
    // A cloud group at or above it loses its add tile; a group that holds it takes no move.
    static constexpr int kGroupLimit = 500;

    explicit CImageTable(QWidget* parent = nullptr);
    ~CImageTable() override;

    void setGroupName(const QString& name);
    void setColumnCount(int count);
    int cellWidth() const;
    void setEmoticonList(const QList<GIFEMOTICON>& list);
    void clear();
    void addEmoticon(const GIFEMOTICON& emoticon, bool atEnd);
    void addEmoticonFile(const QString& path);
    void removeEmoticons(const QStringList& requestIds);
    void removePendingItem();
    int removeItems(bool fromFront, int count);
    void updateSortKeys(const QList<GIFEMOTICON>& list);
    void updateImagePath(const QString& key, const QString& path);
    void requestPendingPictures();
    void sortItems(bool descending);
    void setMenuEnabled(bool enabled);
    void resetPreview();

    // The pictures the grid shows for a missing or failed download and for the add tile.
    static QString placeholderPath();
    // The cell's still from the cache at the size it is drawn in target; *refused when the
    // file is missing or refused, and no picture will come.
    static QPixmap stillOf(const QModelIndex& index, const QSize& target, qreal ratio, bool* twin, bool* refused);
    static QString failedMarkPath();
    static QString addTilePath();

signals:
    void signal_selectEmoticon(QString strGroup, QString strShortCut, QString strImageName);
    void signal_deleteAllEmotion();
    void signal_deleteSigleEmo();

public slots:
    void slot_triggerAction(QAction* pAction);
    void slot_frameChanged(int nFrame);
    void slot_itemClicked(QModelIndex index);
    void slot_moveToGroup(QAction* pAction);
    void slot_moveToOtherSuccess(bool bSuccess, QString strGroup);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isCloudGroup() const;
    bool isCloudOrPromotion() const;
    bool isBuiltInOrPromotion() const;
    QStandardItem* createItem(const GIFEMOTICON& emoticon, bool atEnd);
    QString keyOf(const QStandardItem* item) const;
    void forget(QStandardItem* item);
    void takeRow(int row);
    void updateAddTile();
    void raiseTileKey(const QString& above);
    QStandardItem* tile() const;
    QStandardItem* animationItem(const QString& path) const;
    void startAnimation(QStandardItem* item);
    void stopAnimation();
    void discardMovie();
    void showBusy();

    ImageTableDelegate* imageDelegate = nullptr;
    // Not "model": it would hide QAbstractItemView::model().
    QStandardItemModel* imageModel = nullptr;
    QMap<QString, QStandardItem*> itemMap;
    CellAnimation* movie = nullptr;
    QStandardItem* animatedItem = nullptr;
    QString menuImagePath;
    QString menuRequestId;
    int menuRow = -1;
    CMenuEx* menu = nullptr;
    QAction* deleteAction = nullptr;
    QAction* deleteAllAction = nullptr;
    QAction* moveFirstAction = nullptr;
    CMenuEx* moveMenu = nullptr;
    QString groupName;
    int columnCount = 0;
    int cellSide = 0;
    QStringList moveTargets;
    QMap<QString, QString> animationIds;
    int pendingRow = -1;
    QMap<QString, GIFEMOTICON> pendingDownloads;
    bool menuEnabled = true;
};
