#pragma once

#include "records/ContactData.h"
#include "records/MessageData.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class PushButtonEx;
class QLabel;
class QListView;
class QModelIndex;
class QStandardItem;
class QStandardItemModel;
class QTimer;
class SysUIData;

// The lower-right box of senders whose messages wait unread: ten rows at most, further
// senders wait in an overflow and move up when a shown one goes.
class SmallMsgBox : public QWidget
{
    Q_OBJECT

public:
    enum Role : int {
        RoleShowName = Qt::UserRole + 1,
        RoleHeadPath = Qt::UserRole + 2,
        RoleCountText = Qt::UserRole + 5,
        RoleSortKey = Qt::UserRole + 6,
        RoleJid = Qt::UserRole + 8,
        RoleTime = Qt::UserRole + 34,
        RoleIsGroup = Qt::UserRole + 49,
        RoleTypeMark = Qt::UserRole + 56,
        RoleIsService = Qt::UserRole + 93,
    };
    static constexpr int kMaxRows = 10;

    static SmallMsgBox* getInstance();

    void setdata(const QString& frdjid, const MessageData& msg);
    void showSmallMsgBox(int x, int y);
    void removeAll();
    void removeMsgBySequenceAndUpdate(const QString& jid, const QString& sequence);
    void updateShowSmallMsgBox();
    void updateGroupName(const QString& jid, const QString& name);
    void updateServiceNumberInfo(QString jid, QString icon, QString name);
    int visibleCount() const;

    QTimer* showTimer() const { return m_pShowTimer; }
    bool isMouseIn() const { return m_bMouseIn; }
    // Shown rows by sender, top to bottom, and the overflow, most recently evicted first.
    QStringList shownJids() const;
    QStringList hiddenJids() const { return m_listHideJids; }
    QStandardItem* shownItem(const QString& jid) const { return m_mapItems.value(jid); }
    QStandardItem* hiddenItem(const QString& jid) const { return m_mapHideItems.value(jid); }

    static QString countText(int count);

public slots:
    void slot_handleDataAfterOpenDialog(const QString& strJid);
    void slot_btnAbortShake();
    void slot_openAllMsgsDialogs();
    void slot_openMsgDialogByJid(const QModelIndex& index);
    void slot_showTimeout();
    void slot_close();
    void slot_updatevcard(const QMap<QString, FriendData>& mapData);
    void slot_updateImg(const QString& strJid, const QString& strImg);
    void slot_skinChange(const SysUIData& skin);
    void slot_updateSmallMessageBox();
    void slot_enterEvent();
    void slot_leaveEvent();
    void slot_showMsgBoxAbortShake();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit SmallMsgBox(QWidget* parent = nullptr);
    ~SmallMsgBox() override;

    void setupForm();
    void retranslateForm();
    QStandardItem* newRow(const QString& frdjid, const MessageData& msg);
    void updateRow(QStandardItem* item, const QString& frdjid, const MessageData& msg);
    void evictTopRow();
    void fitHeights();
    void sortRows();
    void openRowChat(QStandardItem* item);
    static QString teamJid();

    static SmallMsgBox* s_instance;

    QTimer* m_pShowTimer = nullptr;
    bool m_bMouseIn = false;

    CBaseFormEx* m_backWidget = nullptr;
    CMacMinMaxButton* m_macMinMax = nullptr;
    QLabel* m_showTotal = nullptr;
    CIconButtonEx* m_btnClose = nullptr;
    QListView* m_msgList = nullptr;
    PushButtonEx* m_abortShakeBtn = nullptr;
    PushButtonEx* m_reviewAllBtn = nullptr;

    QStandardItemModel* m_pModel = nullptr;
    QMap<QString, QStandardItem*> m_mapItems;
    QMap<QString, QStandardItem*> m_mapHideItems;
    QStringList m_listHideJids;
    QTimer* m_pUpdateTimer = nullptr;
    QString m_strListStyle;
};
