#pragma once

#include "records/EmojiPacketData.h"

#include <QHash>
#include <QList>
#include <QListView>
#include <QMap>
#include <QString>
#include <QVariant>

class QStandardItem;
class QStandardItemModel;
class ViewDownloads;

// A list of emoji packets, one row each, in the order of the list it was given: the list
// of all packets, or (remove mode) the user's added packets. A click on a row's button asks
// to add, retry or remove its packet; a click elsewhere on the row asks for its detail.
// It keeps at most OutsideBounds::kEmojiPacketRows packets and builds their rows a turn of
// OutsideBounds::kEmojiPacketRowsPerTurn at a time, the next as the end scrolls into view.
class CloudEmoticonManagerListView : public QListView
{
    Q_OBJECT

public:
    // Item data roles of a packet row.
    enum Role {
        ROLE_ID = 1,
        ROLE_NAME = 2,
        ROLE_INTRODUCTION = 3,
        ROLE_STATE = 4,
        ROLE_PROGRESS = 6,
        ROLE_COVER = Qt::UserRole + 2,
        ROLE_REMOVE_MODE = Qt::UserRole + 24
    };

    static QString defaultCoverPath();

    explicit CloudEmoticonManagerListView(QWidget* parent = nullptr);
    ~CloudEmoticonManagerListView() override;

    void setRemoveMode(bool removeMode);
    // The list fetches the covers of the rows it has built, a few at a time, through a
    // download set of its own that goes with it.
    void setFetchesCovers(bool fetches);
    void setPacketList(const QList<EmojiPacketDetail>& list);
    void removePacket(const QString& id);
    void setPacketCover(const QString& id, const QString& path);
    void setPacketState(const QString& id, int state, double progress = 0.0);
    // Packets of the list: rows built and those still to come.
    int rowCount() const;
    int builtRowCount() const;

signals:
    void signal_addEmoticonPacket(QString strPackId);
    void signal_removeEmotionPacket(QString strPackId);
    void signal_detailEmotionPacket(QString strPackId, QString strPackName);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int initialState(const EmojiPacketDetail& packet) const;
    void fitHeight();
    void findLastPositions();
    // Builds the next turn of rows when the end of what is built is in view (or nothing is).
    void buildWhenNearTheEnd();
    void buildTurn();
    void fetchCover(const EmojiPacketDetail& packet);
    // Covers of the rows in view go first.
    void raiseShownCovers();
    // Data for a row not built yet, or the row's own.
    void setRowData(const QString& id, int role, const QVariant& value);

    QStandardItemModel* model = nullptr;
    QMap<QString, QStandardItem*> itemMap;
    int removeMode = false;
    // The packets kept, and how many of them have rows.
    QList<EmojiPacketDetail> packets;
    int built = 0;
    // The last position of each id among the packets kept: a row still to come has one.
    QHash<QString, int> lastPosition;
    // What came for rows not built yet: applied when they are.
    QHash<QString, QHash<int, QVariant>> laterData;
    ViewDownloads* covers = nullptr;
    // The download key (the cover's path) of each row's cover still to come.
    QHash<QString, QString> coverKeys;
};
