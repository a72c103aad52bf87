/*
 * A small frameless notice telling the user that no nickname is set, kept as one instance behind
 * getInstance(). The constructor builds the form at unscaled sizes, scales it once and only then
 * places it in the lower right, so later steps rely on the earlier ones. Its button sends an
 * application event asking for the profile settings and closes the notice. Mouse events go to a
 * drag helper, since a frameless window has no title bar to move it by, and a language change sets
 * the captions again.
 */
#include "notify/NicknameMsg.h"

#include "appcore/EventManager.h"
#include "common/BaseEvent.h"
#include "common/DpiScale.h"
#include "common/ModuleIds.h"
#include "ctrls/PushButtonEx.h"
#include "notify/NotifyLog.h"
#include "notify/PopupForm.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const int kShowProfileSetting = 4282; // EVT_SHOW_PROFILE_SETTING

QLabel* centredLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(20);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("font: 9pt \"微软雅黑\";"));
    return label;
}

// A named container of the form. A height of 0 sets no fixed height and leaves the size to the
// layout, as for the body and the middle band.
QWidget* band(QWidget* parent, const char* name, int height)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    if (height > 0)
        widget->setFixedHeight(height);
    return widget;
}

} // namespace

NicknameMsg* NicknameMsg::s_instance = nullptr;

NicknameMsg* NicknameMsg::getInstance()
{
    if (!s_instance)
        s_instance = new NicknameMsg();
    return s_instance;
}

NicknameMsg::NicknameMsg(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QWidget#widget{border-image:url(Resources/images/CommonCtrls/kvim_noti_bg.png);}")
                  + QStringLiteral("QWidget#titlewidget{font-family:\"微软雅黑\";font-size:14px;}"));
    // Scaling comes before the move because width() and height() must already be final when the
    // corner is worked out. At scale 1, a free area of 1920 x 1040 gives 1920 - 280 = 1640 and
    // 1040 - 178 = 862.
    DpiScale::scaleWidget(this);
    // Measured from the screen's origin, not from the free area's.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    move(area.width() - width(), area.height() - height());
    connect(setBtn, &PushButtonEx::clicked, this, &NicknameMsg::slot_showProfileSetting);
}

NicknameMsg::~NicknameMsg()
{
    // Clearing the pointer lets the next getInstance() build a new notice instead of returning a
    // deleted one.
    if (s_instance == this)
        s_instance = nullptr;
}

void NicknameMsg::setupForm()
{
    setObjectName(QStringLiteral("NicknameMsg"));
    setFixedSize(280, 178);
    auto* outer = new QVBoxLayout(this);
    // The margins leave 266 x 164 of the 280 x 178 window to the body. The title takes 34 and the
    // button row 40, so the stretched middle band gets the remaining 90.
    outer->setContentsMargins(7, 7, 7, 7);
    outer->setSpacing(0);
    QWidget* body = band(this, "widget", 0);
    outer->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QWidget* title = band(body, "titlewidget", 34);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(title);
    icon->setObjectName(QStringLiteral("title_icon"));
    icon->setFixedSize(29, 24);
    label3 = new QLabel(title);
    label3->setObjectName(QStringLiteral("label3"));
    label3->setFont(QFont(QStringLiteral("微软雅黑"), 10));
    label3->setStyleSheet(QStringLiteral("font: 75 10pt \"微软雅黑\";"));
    titleRow->addWidget(icon);
    titleRow->addWidget(label3, 1);
    column->addWidget(title);

    QWidget* mid = band(body, "midwidget", 0);
    auto* midColumn = new QVBoxLayout(mid);
    midColumn->addStretch(1);
    nameLabel = centredLabel(mid, "nameLabel");
    label_4 = centredLabel(mid, "label_4");
    midColumn->addWidget(nameLabel);
    midColumn->addWidget(label_4);
    midColumn->addStretch(1);
    column->addWidget(mid, 1);

    QWidget* bottom = band(body, "bottomwidget", 40);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->addSpacerItem(new QSpacerItem(151, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setBtn = addRowButton(bottomRow, bottom, "setBtn", 80);
    setBtn->setFlat(true);
    column->addWidget(bottom);
    // The captions come last because retranslateForm() writes to all three labels and the button,
    // which must exist by then.
    retranslateForm();
}

void NicknameMsg::retranslateForm()
{
    label3->setText(tr("提示"));
    nameLabel->setText(tr("您还没有设置昵称！"));
    label_4->setText(tr("（设置昵称有助于更好的沟通！）"));
    setBtn->setText(tr("立即设置"));
}

void NicknameMsg::slot_showProfileSetting()
{
    // The scope object logs the exit when the function ends, so that line follows the close()
    // below.
    NOTIFY_FUN_SCOPE(2, "NicknameMsg::slot_showProfileSetting()");
    EventManager::instance()->sendEvent(new BaseEvent(kShowProfileSetting, QByteArray(),
                                                      QLatin1String(PLUGIN_ID_HARRELVIEW),
                                                      QLatin1String(PLUGIN_ID_MAIN), {}, true, true));
    close();
}

void NicknameMsg::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    m_drag.press(this, event, rect());
}

void NicknameMsg::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}

void NicknameMsg::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

// Texts set with setText() do not follow a new translator by themselves, so they are set again on
// LanguageChange.
void NicknameMsg::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateForm();
        label3->setText(tr("tip"));
        nameLabel->setText(tr("youHaveNotSetNickname"));
        label_4->setText(tr("setNicknameHelpCmmunication"));
        setBtn->setText(tr("setImmediately"));
    }
}
