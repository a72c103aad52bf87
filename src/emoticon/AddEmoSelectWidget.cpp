/*
 * Shows a small frameless dialog with a box of group names and hands the waiting pictures to
 * CEmoticonManager as an add job. setEmoticonFiles comes first: it stores the files and rebuilds
 * the names, the default group followed by the user's groups. Confirming passes group and files to
 * the manager and starts the job there. Asking for a new group registers it with the manager and
 * selects it in the box. The dialog works on its own copy of the group lists, refreshed by
 * setEmoticonFiles and extended by slot_AddGroup.
 */
#include "emoticon/AddEmoSelectWidget.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/CtrlFonts.h"
#include "ctrls/PushButtonEx.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/EmoticonGroupName.h"
#include "emoticon/EmoticonModal.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// arg() fills the lowest numbered marker that is left, so the colour goes in first and the pixel
// size second, though %2 stands before %1 in the text. arg(colour).arg(12) gives "font: 12px".
const QString kFlatButtonStyle =
    QStringLiteral("background:transparent;text-align: center;font: %2px;color: %1;");

QPushButton* flatButton(QWidget* parent, const char* name, const QSize& size)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(size);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

PushButtonEx* captionButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new PushButtonEx(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(70, 30);
    button->setText(text);
    return button;
}

} // namespace

AddEmoSelectWidget::AddEmoSelectWidget(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);
    setMouseTracking(false);
    setWindowTitle(QStringLiteral("添加表情"));
    // Comes after setupForm so that the scaling meets the finished child widgets; the connects
    // below need the pointers set there as well.
    DpiScale::scaleWidget(this);

    connect(title.macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &AddEmoSelectWidget::slot_Close);
    connect(title.btnClose, &CIconButtonEx::clicked, this, &AddEmoSelectWidget::slot_Close);
    connect(pbtnConfirm, &PushButtonEx::clicked, this, &AddEmoSelectWidget::slot_addEmoToGroup);
    connect(pbtnCancel, &PushButtonEx::clicked, this, &AddEmoSelectWidget::slot_cancel);
    // Icon and caption are two separate buttons that act as one link, so both lead to the same
    // slot.
    connect(pbtnAddGroup, &QPushButton::clicked, this, &AddEmoSelectWidget::slot_AddGroup);
    connect(pbtnIcon, &QPushButton::clicked, this, &AddEmoSelectWidget::slot_AddGroup);
}

AddEmoSelectWidget::~AddEmoSelectWidget() = default;

void AddEmoSelectWidget::setupForm()
{
    setObjectName(QStringLiteral("AddEmoSelectWidget"));
    // The width is fixed at 246, while the height may grow from 180 to 196.
    resize(246, 180);
    setMinimumSize(246, 180);
    setMaximumSize(246, 196);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    backWidget = new CBaseFormEx(this);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    backWidget->setTitleHeight(38);
    auto* backLayout = new QVBoxLayout(backWidget);
    backLayout->setSpacing(0);
    backLayout->setContentsMargins(3, 3, 3, 3);
    outer->addWidget(backWidget);

    title.build(backWidget, backLayout, 38, "titleLbl");
    title.layout->setContentsMargins(5, 5, 5, 0);
    title.label->setText(QStringLiteral("添加表情"));
    // Sized like the other captions, so the DPI scaling reaches them.
    title.label->setStyleSheet(QStringLiteral("font-size: 14px;"));
    title.btnClose->setToolTip(tr("close"));

    middleWidget = new QWidget(backWidget);
    middleWidget->setObjectName(QStringLiteral("middleWidget"));
    auto* middleLayout = new QVBoxLayout(middleWidget);
    middleLayout->setSpacing(4);
    middleLayout->setContentsMargins(20, 18, 20, 0);
    auto* groupRow = new QHBoxLayout;
    groupRow->setSpacing(6);
    label_2 = new QLabel(QStringLiteral("分组："), middleWidget);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setStyleSheet(QStringLiteral("font-size: 12px;"));
    groupRow->addWidget(label_2);
    comboBox = new ComboboxEx(middleWidget);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    comboBox->setFixedSize(158, 30);
    groupRow->addWidget(comboBox);
    groupRow->addStretch();
    middleLayout->addLayout(groupRow);

    const QString colour = CommonFun::getSysUIData().getAccentTextColor();
    auto* newGroupRow = new QHBoxLayout;
    newGroupRow->setSpacing(0);
    newGroupRow->addStretch();
    pbtnIcon = flatButton(middleWidget, "pbtnIcon", QSize(26, 26));
    pbtnIcon->setFont(CommonFun::getIconFont());
    pbtnIcon->setText(QString(QChar(0xE609)));
    pbtnIcon->setStyleSheet(kFlatButtonStyle.arg(colour).arg(12));
    newGroupRow->addWidget(pbtnIcon);
    pbtnAddGroup = flatButton(middleWidget, "pbtnAddGroup", QSize(60, 26));
    pbtnAddGroup->setFont(CtrlFonts::textFont(QStringLiteral("Microsoft Yahei"), 14));
    pbtnAddGroup->setText(tr("newgroup"));
    pbtnAddGroup->setStyleSheet(kFlatButtonStyle.arg(colour).arg(14));
    newGroupRow->addWidget(pbtnAddGroup);
    middleLayout->addLayout(newGroupRow);
    backLayout->addWidget(middleWidget);

    bottomWidget = new QWidget(backWidget);
    bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
    bottomWidget->setFixedHeight(50);
    auto* bottomLayout = new QHBoxLayout(bottomWidget);
    bottomLayout->setSpacing(6);
    bottomLayout->setContentsMargins(0, 0, 14, 20);
    // The expanding spacer takes up the free width and keeps both buttons at the right edge.
    bottomLayout->addSpacerItem(new QSpacerItem(108, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pbtnConfirm = captionButton(bottomWidget, "pbtnConfirm", QStringLiteral("确定"));
    pbtnConfirm->setButtonType(0);
    bottomLayout->addWidget(pbtnConfirm);
    pbtnCancel = captionButton(bottomWidget, "pbtnCancel", QStringLiteral("取消"));
    bottomLayout->addWidget(pbtnCancel);
    backLayout->addWidget(bottomWidget);
}

// Rebuilding the box loses the selection, so a caller sets the current row afterwards.
void AddEmoSelectWidget::fillGroupBox()
{
    comboBox->clear();
    comboBox->addItems(m_groupNames);
}

void AddEmoSelectWidget::setEmoticonFiles(QStringList files)
{
    m_fileList = files;
    m_defaultNames = QStringList{QObject::tr("default")};
    // Asked for again on each call, so groups made or renamed since the last showing appear. Row 0
    // is the default group and the user's groups follow in their stored order.
    m_userGroups = CEmoticonManager::instance()->userGroups();
    m_groupNames = m_defaultNames + m_userGroups;
    fillGroupBox();
    comboBox->setCurrentIndex(0);
}

void AddEmoSelectWidget::slot_SkinChange(SysUIData skin)
{
    backWidget->setSkin(skin);
    update();
}

void AddEmoSelectWidget::slot_Close()
{
    close();
}

void AddEmoSelectWidget::slot_cancel()
{
    close();
}

void AddEmoSelectWidget::slot_addEmoToGroup()
{
    // A missing picture is reported here when it is the sole one. A longer list goes to the job as
    // it is.
    if (m_fileList.size() == 1 && !QFileInfo::exists(m_fileList.first())) {
        // The window is application-modal, so it is closed before the signal lets a receiver show
        // something of its own.
        close();
        emit signal_picNotexist();
        return;
    }
    const QString group = comboBox->currentText();
    CEmoticonManager* store = CEmoticonManager::instance();
    if (store->getEmoticonByGroup(group).size() < CEmoticonManager::kCloudLimit) {
        // startJob copies the group and the files out of the manager, so both must be set before
        // it is called.
        store->setJobGroup(group);
        store->setAddFiles(m_fileList);
        store->startJob(0);
        close();
        return;
    }
    // The dialog stays open when the group is full, so the user can pick another group or make
    // one.
    CEmoticonManager::showTipMessage(tr("tip"), tr("emoGrpMaxSize"));
}

QString AddEmoSelectWidget::askGroupName()
{
    return EmoticonGroupName::ask(tr("newgroup"), QString(), m_groupNames);
}

void AddEmoSelectWidget::slot_AddGroup()
{
    const QString name = askGroupName();
    // Brings this window back after the name dialog. It stands before the test for an empty name,
    // so a cancel returns here too.
    activateWindow();
    show();
    if (name.isEmpty())
        return;
    m_userGroups.append(name);
    m_groupNames = m_defaultNames + m_userGroups;
    CEmoticonManager* store = CEmoticonManager::instance();
    // addGroup comes before setGroupOrder: it gives the new name its folder and its map entries,
    // while setGroupOrder replaces just the ordered list of names.
    store->addGroup(name);
    store->setGroupOrder(m_userGroups);
    fillGroupBox();
    // The new group was appended last, so the last row is the one to select.
    comboBox->setCurrentIndex(comboBox->count() - 1);
}

void AddEmoSelectWidget::mousePressEvent(QMouseEvent* event)
{
    // The drag area is as high as backWidget, not just the title row, so the window can be moved
    // by free space anywhere on the form.
    m_drag.press(this, event, QRect(0, 0, width(), backWidget->height()));
    QWidget::mousePressEvent(event);
}

void AddEmoSelectWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void AddEmoSelectWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}
