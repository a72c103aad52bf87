#pragma once

#include "records/EmojiPacketData.h"

#include <QList>
#include <QListView>
#include <QMap>
#include <QString>

class QStandardItem;
class QStandardItemModel;

// A list of emoji packets, one row each, in the order of the list it was given: the list
// of all packets, or (remove mode) the user's added packets. A click on a row's button asks
// to add, retry or remove its packet; a click elsewhere on the row asks for its detail.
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
    void setPacketList(const QList<EmojiPacketDetail>& packets);
    void removePacket(const QString& id);
    void setPacketCover(const QString& id, const QString& path);
    void setPacketState(const QString& id, int state, double progress = 0.0);
    int rowCount() const;

signals:
    void signal_addEmoticonPacket(QString strPackId);
    void signal_removeEmotionPacket(QString strPackId);
    void signal_detailEmotionPacket(QString strPackId, QString strPackName);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int initialState(const EmojiPacketDetail& packet) const;
    void fitHeight();

    QStandardItemModel* model = nullptr;
    QMap<QString, QStandardItem*> itemMap;
    int removeMode = false;
};
