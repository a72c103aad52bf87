#include "notify/SmallMsgBox.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/PushButtonEx.h"
#include "notify/INotifyMainWindow.h"
#include "notify/NotifyLog.h"
#include "notify/NotifyShared.h"
#include "notify/PopupForm.h"
#include "notify/RequestListDelegate.h"
#include "notify/SystemTrayManager.h"
#include "records/ServiceNumData.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const int kHideMs = 1000;
const int kRefreshMs = 200;
const int kServiceInGroupType = 39;

// The overflow copy keeps everything a restored row needs, the service flag included.
const int kCopiedRoles[] = {SmallMsgBox::RoleJid,       SmallMsgBox::RoleTypeMark, SmallMsgBox::RoleTime,
                            SmallMsgBox::RoleSortKey,   SmallMsgBox::RoleCountText, SmallMsgBox::RoleIsGroup,
                            SmallMsgBox::RoleHeadPath,  SmallMsgBox::RoleShowName,  SmallMsgBox::RoleIsService};

QString personName(const FriendData& card)
{
    QString name = card.showName();
    const QString code = card.card.employeeCode;
    if (!code.isEmpty())
        name += QLatin1Char('(') + code + QLatin1Char(')');
    return name;
}

} // namespace

SmallMsgBox* SmallMsgBox::s_instance = nullptr;

SmallMsgBox* SmallMsgBox::getInstance()
{
    if (!s_instance)
        s_instance = new SmallMsgBox();
    return s_instance;
}

SmallMsgBox::SmallMsgBox(QWidget* parent)
    : QWidget(parent)
    , m_pShowTimer(new QTimer(this))
    , m_pModel(new QStandardItemModel(this))
    , m_pUpdateTimer(new QTimer(this))
{
    setupForm();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    m_pModel->setSortRole(RoleSortKey);
    m_strListStyle = QStringLiteral("QListView{border-radius:2px;border: 0px solid rgba(%1, %2);font-size:12px;"
                                    "font-family:Microsoft YaHei;background:transparent; }");
    m_msgList->setStyleSheet(m_strListStyle.arg(QStringLiteral("88,88,88")).arg(255));

    connect(m_pUpdateTimer, SIGNAL(timeout()), this, SLOT(slot_updateSmallMessageBox()));
    connect(m_macMinMax, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    connect(m_btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(m_pShowTimer, SIGNAL(timeout()), this, SLOT(slot_showTimeout()));
    connect(m_abortShakeBtn, SIGNAL(clicked()), this, SLOT(slot_btnAbortShake()));
    connect(m_reviewAllBtn, SIGNAL(clicked()), this, SLOT(slot_openAllMsgsDialogs()));
    connect(m_msgList, SIGNAL(clicked(const QModelIndex&)), this, SLOT(slot_openMsgDialogByJid(const QModelIndex&)));
    MainSignalSender* relay = MainSignalSender::getInstance();
    connect(relay, SIGNAL(signal_StrToBlock(QString)), this, SLOT(slot_handleDataAfterOpenDialog(QString)));
    connect(relay, SIGNAL(signal_friendInfo(QMap<QString, FriendData>)), this,
            SLOT(slot_updatevcard(QMap<QString, FriendData>)));
    connect(relay, SIGNAL(signal_UpdateFrdHead(QString, QString)), this, SLOT(slot_updateImg(QString, QString)));
    connect(relay, SIGNAL(signal_skinChange(SysUIData)), this, SLOT(slot_skinChange(SysUIData)));
    m_bMouseIn = false;
    DpiScale::scaleWidget(this);
}

SmallMsgBox::~SmallMsgBox()
{
    qDeleteAll(m_mapHideItems);
    delete m_pUpdateTimer;
    if (s_instance == this)
        s_instance = nullptr;
}

void SmallMsgBox::setupForm()
{
    setObjectName(QStringLiteral("SmallMsgBox"));
    resize(274, 160);
    setMinimumSize(274, 160);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backWidget = new CBaseFormEx(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    m_backWidget->setMinimumSize(274, 160);
    m_backWidget->setMaximumSize(274, 100000);
    m_backWidget->setTitleHeight(35);
    m_backWidget->setTranslucent(true);
    outer->addWidget(m_backWidget);
    auto* column = new QVBoxLayout(m_backWidget);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(0);
    column->setContentsMargins(3, 3, 3, 3);

    auto* title = new QWidget(m_backWidget);
    title->setObjectName(QStringLiteral("widget_t"));
    title->setMinimumSize(244, 35);
    title->setMaximumSize(100000, 35);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    titleRow->setSpacing(0);
    titleRow->setContentsMargins(5, 0, 5, 0);
    auto* macColumn = new QWidget(title);
    macColumn->setObjectName(QStringLiteral("widget_2"));
    macColumn->setFixedWidth(24);
    auto* macLayout = new QVBoxLayout(macColumn);
    macLayout->setContentsMargins(0, 0, 0, 0);
    m_macMinMax = new CMacMinMaxButton(macColumn);
    m_macMinMax->setObjectName(QStringLiteral("macMinMaxWidget"));
    m_macMinMax->hide();
    macLayout->addWidget(m_macMinMax);
    titleRow->addWidget(macColumn);
    titleRow->addStretch(1);
    auto* titleHolder = new QWidget(title);
    titleHolder->setObjectName(QStringLiteral("widget"));
    auto* titleLayout = new QVBoxLayout(titleHolder);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    m_showTotal = new QLabel(titleHolder);
    m_showTotal->setObjectName(QStringLiteral("ShowTotal"));
    m_showTotal->setFixedHeight(15);
    m_showTotal->setStyleSheet(QStringLiteral("QLabel#ShowTotal{font: 14px '微软雅黑';}"));
    m_showTotal->installEventFilter(this);
    titleLayout->addWidget(m_showTotal);
    titleRow->addWidget(titleHolder);
    titleRow->addStretch(1);
    auto* closeColumn = new QWidget(title);
    closeColumn->setObjectName(QStringLiteral("btnwidget"));
    closeColumn->setFixedWidth(24);
    auto* closeLayout = new QVBoxLayout(closeColumn);
    closeLayout->setContentsMargins(0, 0, 0, 0);
    m_btnClose = new CIconButtonEx(closeColumn);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setFixedSize(24, 24);
    m_btnClose->setFocusPolicy(Qt::NoFocus);
    m_btnClose->setMouseTracking(true);
    m_btnClose->setIconSize(QSize(18, 18));
    m_btnClose->setFlat(true);
    m_btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    m_btnClose->setToolTip(tr("close"));
    closeLayout->addWidget(m_btnClose);
    titleRow->addWidget(closeColumn);
    column->addWidget(title);

    auto* middle = new QWidget(m_backWidget);
    middle->setObjectName(QStringLiteral("widget_m"));
    middle->setMinimumSize(244, 42);
    middle->setMaximumSize(10000, 10000);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setSpacing(0);
    middleLayout->setContentsMargins(5, 5, 5, 5);
    m_msgList = new QListView(middle);
    m_msgList->setObjectName(QStringLiteral("MsgList"));
    m_msgList->setMinimumHeight(34);
    m_msgList->setMaximumSize(16777215, 1000000);
    m_msgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_msgList->setMouseTracking(true);
    m_msgList->setModel(m_pModel);
    m_msgList->setItemDelegate(new RequestListDelegate(m_msgList));
    middleLayout->addWidget(m_msgList);
    column->addWidget(middle);

    auto* bottom = new QWidget(m_backWidget);
    bottom->setObjectName(QStringLiteral("widget_b"));
    bottom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bottom->setMinimumSize(244, 40);
    bottom->setMaximumSize(10000, 40);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 0, 10, 5);
    buttons->addStretch(1);
    m_abortShakeBtn = addRowButton(buttons, bottom, "AbortShake_btn");
    m_reviewAllBtn = addRowButton(buttons, bottom, "ReviewAll_btn");
    column->addWidget(bottom);
    retranslateForm();
}

void SmallMsgBox::retranslateForm()
{
    m_showTotal->setText(tr("消息盒子"));
    m_abortShakeBtn->setText(tr("取消闪烁"));
    m_reviewAllBtn->setText(tr("查看全部"));
}

QString SmallMsgBox::countText(int count)
{
    if (count >= 1000)
        return QStringLiteral("(999+)");
    return QLatin1Char('(') + QString::number(count) + QLatin1Char(')');
}

QString SmallMsgBox::teamJid()
{
    return CommonFun::getConfigValue(CommonFun::getIMInfoIniPath(), QStringLiteral("notify/teamJid"),
                                     QStringLiteral("team@vembro.local"))
        .toString();
}

QStandardItem* SmallMsgBox::newRow(const QString& frdjid, const MessageData& msg)
{
    auto* item = new QStandardItem();
    QString name;
    QString head;
    bool isGroup = false;
    bool isService = false;
    if (CommonFun::isRoomJid(frdjid)) {
        isGroup = true;
        const QString room = MainEventProcess::queryGroup(frdjid).roomName;
        name = tr("muc") + QStringLiteral("：") + (room.isEmpty() ? tr("muc") : room);
        if (msg.messageType == kServiceInGroupType && msg.serviceMsg.srvType == 1) {
            const CServiceNumData service =
                CommonFun::getServiceNumberMapByKeys({msg.memberJid}).value(msg.memberJid);
            head = MainEventProcess::getHeadImagePath(frdjid, service.iconPath, 2, QString());
        } else {
            head = MainEventProcess::getHeadImagePath(frdjid, QString(), 1, QString());
        }
    } else if (CommonFun::startsWithKfChannel(frdjid)) {
        const CSChannelData channel = MainEventProcess::queryChannel(frdjid);
        QString channelName = channel.channelName;
        channelName.remove(QLatin1Char('\n'));
        name = tr("customer") + QStringLiteral("：") + (channelName.isEmpty() ? tr("customer") : channelName);
        const QString icon = channel.photoName.isEmpty() ? QString() : customerIconPath(channel.photoName);
        head = MainEventProcess::getHeadImagePath(frdjid, icon, 4, QString());
    } else if (frdjid == teamJid()) {
        name = QStringLiteral("Vembro团队");
        head = MainEventProcess::getFriendData(frdjid).card.photoPath;
    } else {
        const FriendData card = MainEventProcess::getFriendData(frdjid);
        if (msg.messageType == kServiceType) {
            isService = true;
            const QString chatName = msg.spareText8;
            name = tr("service") + QLatin1Char(':') + (chatName.isEmpty() ? tr("service") : chatName);
            head = MainEventProcess::getHeadImagePath(frdjid, card.card.photoPath, 3, QString());
        } else {
            name = personName(card);
            head = MainEventProcess::getHeadImagePath(frdjid, card.card.photoPath, 0, QString());
            if (!card.isMyFriend)
                MainEventProcess::requestVcards({frdjid}, {QString::number(card.card.version)}, true);
        }
    }
    item->setData(name, RoleShowName);
    item->setData(head, RoleHeadPath);
    item->setData(isGroup, RoleIsGroup);
    item->setData(isService, RoleIsService);
    item->setData(frdjid, RoleJid);
    item->setData(msg.time, RoleTime);
    const int type = msg.messageType;
    item->setData(type == 6 || type == 7 ? type : 0, RoleTypeMark);
    const int count = MainEventProcess::removeUnreadById(frdjid);
    if (count > 0)
        item->setData(QStringLiteral("1") + msg.time, RoleSortKey);
    item->setSizeHint(DpiScale::scaleSize(QSize(30, 30)));
    item->setData(countText(count), RoleCountText);
    return item;
}

void SmallMsgBox::updateRow(QStandardItem* item, const QString& frdjid, const MessageData& msg)
{
    const int count = MainEventProcess::removeUnreadById(frdjid);
    if (count > 0)
        item->setData(QStringLiteral("1") + msg.time, RoleSortKey);
    const int type = msg.messageType;
    if (type == 6 || type == 7)
        item->setData(type, RoleTypeMark);
    else if (type == 12)
        item->setData(0, RoleTypeMark);
    item->setData(countText(count), RoleCountText);
}

void SmallMsgBox::evictTopRow()
{
    QStandardItem* top = m_pModel->item(0);
    if (!top)
        return;
    const QString jid = top->data(RoleJid).toString();
    auto* copy = new QStandardItem();
    for (int role : kCopiedRoles)
        copy->setData(top->data(role), role);
    copy->setSizeHint(top->sizeHint());
    m_listHideJids.prepend(jid);
    delete m_mapHideItems.take(jid);
    m_mapHideItems.insert(jid, copy);
    m_mapItems.remove(jid);
    m_pModel->removeRow(0);
}

void SmallMsgBox::setdata(const QString& frdjid, const MessageData& msg)
{
    NOTIFY_FUN_SCOPE(2, "SmallMsgBox::setdata");
    if (m_mapItems.isEmpty())
        m_pModel->clear();
    // A sender waiting in the overflow is counted there; a second row would show it twice.
    if (m_listHideJids.contains(frdjid)) {
        QStandardItem* hidden = m_mapHideItems.value(frdjid);
        if (!hidden)
            return;
        updateRow(hidden, frdjid, msg);
    } else if (QStandardItem* shown = m_mapItems.value(frdjid)) {
        updateRow(shown, frdjid, msg);
    } else {
        QStandardItem* item = newRow(frdjid, msg);
        if (m_mapItems.size() >= kMaxRows)
            evictTopRow();
        m_mapItems.insert(frdjid, item);
        m_pModel->appendRow(item);
    }
    m_pUpdateTimer->start(kRefreshMs);
}

void SmallMsgBox::fitHeights()
{
    const int listHeight = m_pModel->rowCount() * DpiScale::scaleValue(30) + DpiScale::scaleValue(10);
    m_msgList->setFixedHeight(listHeight);
    setFixedHeight(listHeight + DpiScale::scaleValue(125));
}

void SmallMsgBox::sortRows()
{
    // Oldest first, newest last; rows that never found an unread count go last.
    QList<QList<QStandardItem*>> rows;
    while (m_pModel->rowCount() > 0)
        rows << m_pModel->takeRow(0);
    std::stable_sort(rows.begin(), rows.end(), [](const QList<QStandardItem*>& a, const QList<QStandardItem*>& b) {
        const QVariant ka = a.first()->data(RoleSortKey);
        const QVariant kb = b.first()->data(RoleSortKey);
        if (ka.isValid() != kb.isValid())
            return ka.isValid();
        return ka.toString() < kb.toString();
    });
    for (const QList<QStandardItem*>& row : rows)
        m_pModel->appendRow(row);
}

QStringList SmallMsgBox::shownJids() const
{
    QStringList jids;
    for (int row = 0; row < m_pModel->rowCount(); ++row)
        jids << m_pModel->item(row)->data(RoleJid).toString();
    return jids;
}

void SmallMsgBox::showSmallMsgBox(int, int)
{
    NOTIFY_FUN_SCOPE(2, "SmallMsgBox::showSmallMsgBox");
    fitHeights();
    sortRows();
    update();
    if (m_pModel->rowCount() == 0)
        return;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    move(area.right() + 1 - DpiScale::scaleValue(274), area.bottom() + 1 - height());
    showNormal();
}

void SmallMsgBox::updateShowSmallMsgBox()
{
    NOTIFY_FUN_SCOPE(2, "SmallMsgBox::updateShowSmallMsgBox");
    m_msgList->setSelectionMode(QAbstractItemView::SingleSelection);
    if (m_pModel->rowCount() == 0) {
        hide();
        IMLOG_DEBUG << "exit fun SmallMsgBox::updateShowSmallMsgBox:: m_pModel->rowCount()=0" << "\n";
        return;
    }
    fitHeights();
    if (isVisible())
        showSmallMsgBox(0, 0);
    sortRows();
    update();
}

void SmallMsgBox::removeAll()
{
    NOTIFY_FUN_SCOPE(2, "SmallMsgBox::removeAll");
    hide();
    m_mapItems.clear();
    m_listHideJids.clear();
    qDeleteAll(m_mapHideItems);
    m_mapHideItems.clear();
    m_pModel->clear();
}

void SmallMsgBox::removeMsgBySequenceAndUpdate(const QString& jid, const QString&)
{
    NOTIFY_FUN_SCOPE(2, "SmallMsgBox::removeMsgBySequenceAndUpdate");
    QStandardItem* item = m_mapItems.value(jid);
    if (!item)
        return;
    const int count = MainEventProcess::removeUnreadById(jid);
    if (count == 0) {
        slot_handleDataAfterOpenDialog(jid);
    } else if (count > 0) {
        item->setData(countText(count), RoleCountText);
        updateShowSmallMsgBox();
    }
}

void SmallMsgBox::slot_handleDataAfterOpenDialog(const QString& strJid)
{
    NOTIFY_FUN_SCOPE(2, "SmallMsgBox::slot_handleDataAfterOpenDialog");
    if (m_mapHideItems.contains(strJid)) {
        delete m_mapHideItems.take(strJid);
        m_listHideJids.removeAll(strJid);
    }
    if (m_mapItems.contains(strJid)) {
        QStandardItem* item = m_mapItems.take(strJid);
        if (!item)
            return;
        m_pModel->removeRow(item->row());
        if (!m_listHideJids.isEmpty() && m_pModel->rowCount() < kMaxRows) {
            const QString jid = m_listHideJids.takeFirst();
            std::unique_ptr<QStandardItem> hidden(m_mapHideItems.take(jid));
            if (hidden) {
                MessageData restored;
                restored.time = hidden->data(RoleTime).toString();
                restored.messageType = hidden->data(RoleTypeMark).toInt();
                const QString restoredJid = hidden->data(RoleJid).toString();
                setdata(restoredJid, restored);
                // A service number stays one: a person row would open the wrong chat.
                if (QStandardItem* row = m_mapItems.value(restoredJid); row && hidden->data(RoleIsService).toBool()) {
                    row->setData(true, RoleIsService);
                    row->setData(hidden->data(RoleShowName), RoleShowName);
                    row->setData(hidden->data(RoleHeadPath), RoleHeadPath);
                }
            }
        }
    }
    updateShowSmallMsgBox();
}

void SmallMsgBox::updateGroupName(const QString& jid, const QString& name)
{
    if (QStandardItem* item = m_mapItems.value(jid))
        item->setData(tr("muc") + QStringLiteral("：") + name, RoleShowName);
}

void SmallMsgBox::updateServiceNumberInfo(QString jid, QString icon, QString name)
{
    QStandardItem* item = m_mapItems.value(jid);
    if (!item)
        return;
    item->setData(name.isEmpty() ? tr("service") + QLatin1Char(':') + tr("service")
                                 : tr("service") + QStringLiteral("：") + name,
                  RoleShowName);
    item->setData(icon, RoleHeadPath);
    item->setData(true, RoleIsService);
}

int SmallMsgBox::visibleCount() const
{
    return m_mapItems.size();
}

void SmallMsgBox::openRowChat(QStandardItem* item)
{
    INotifyMainWindow::gotoChatOrDrop(item->data(RoleJid).toString(), item->data(RoleIsService).toBool(), true);
}

void SmallMsgBox::slot_btnAbortShake()
{
    NOTIFY_FUN_SCOPE(2, "SmallMsgBox::slot_btnAbortShake");
    removeAll();
    SystemTrayManager::getInstance()->abortAllShake();
}

void SmallMsgBox::slot_openAllMsgsDialogs()
{
    NOTIFY_FUN_SCOPE(2, "SmallMsgBox::slot_openAllMsgsDialogs");
    hide();
    const int rows = m_pModel->rowCount();
    if (rows == 0)
        return;
    if (QStandardItem* last = m_pModel->item(rows - 1)) {
        const QString jid = last->data(RoleJid).toString();
        if (!jid.isEmpty() && m_mapItems.contains(jid))
            openRowChat(last);
    }
    slot_btnAbortShake();
}

void SmallMsgBox::slot_openMsgDialogByJid(const QModelIndex& index)
{
    NOTIFY_FUN_SCOPE(2, "SmallMsgBox::slot_openMsgDialogByJid");
    QStandardItem* item = index.isValid() ? m_pModel->itemFromIndex(index) : nullptr;
    if (!item)
        return;
    openRowChat(item);
    slot_btnAbortShake();
    m_msgList->setSelectionMode(QAbstractItemView::NoSelection);
}

void SmallMsgBox::slot_showTimeout()
{
    if (m_pShowTimer->isActive())
        m_pShowTimer->stop();
    hide();
}

void SmallMsgBox::slot_close()
{
    m_pShowTimer->stop();
    close();
}

void SmallMsgBox::slot_updatevcard(const QMap<QString, FriendData>& mapData)
{
    for (auto it = mapData.cbegin(); it != mapData.cend(); ++it) {
        QStandardItem* item = m_mapItems.value(it.key());
        if (!item || item->data(RoleIsService).toBool())
            continue;
        item->setData(personName(it.value()), RoleShowName);
        item->setData(it.value().card.photoPath, RoleHeadPath);
    }
}

void SmallMsgBox::slot_updateImg(const QString& strJid, const QString& strImg)
{
    if (QStandardItem* item = m_mapItems.value(strJid))
        item->setData(strImg, RoleHeadPath);
}

void SmallMsgBox::slot_skinChange(const SysUIData&) {}

void SmallMsgBox::slot_updateSmallMessageBox()
{
    m_pUpdateTimer->stop();
    updateShowSmallMsgBox();
}

void SmallMsgBox::slot_enterEvent()
{
    if (!isVisible())
        return;
    m_bMouseIn = true;
    if (m_pShowTimer->isActive())
        m_pShowTimer->stop();
}

void SmallMsgBox::slot_leaveEvent()
{
    if (!isVisible())
        return;
    m_bMouseIn = false;
    if (!m_pShowTimer->isActive())
        m_pShowTimer->start(kHideMs);
}

void SmallMsgBox::slot_showMsgBoxAbortShake()
{
    NOTIFY_FUN_SCOPE(2, "SmallMsgBox::slot_showMsgBoxAbortShake");
}

bool SmallMsgBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_showTotal && event->type() == QEvent::KeyPress)
        slot_showMsgBoxAbortShake();
    return QWidget::eventFilter(watched, event);
}

void SmallMsgBox::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pShowTimer->isActive())
        m_pShowTimer->stop();
    QWidget::mouseMoveEvent(event);
}

void SmallMsgBox::enterEvent(QEvent* event)
{
    m_bMouseIn = true;
    QWidget::enterEvent(event);
    if (m_pShowTimer->isActive())
        m_pShowTimer->stop();
}

void SmallMsgBox::leaveEvent(QEvent* event)
{
    m_bMouseIn = false;
    QWidget::leaveEvent(event);
    if (!m_pShowTimer->isActive())
        m_pShowTimer->start(kHideMs);
}

void SmallMsgBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    retranslateForm();
    m_showTotal->setText(tr("messageBox"));
    m_abortShakeBtn->setText(tr("cancelFlicker"));
    m_reviewAllBtn->setText(tr("readAll"));
}
