#include "notify/SysMessage.h"

#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/PictureLabelBinder.h"
#include "ctrls/PushButtonEx.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

SysMessage::SysMessage(QWidget* parent)
    : QWidget(parent)
    , m_strBackgroundStyle(
          QStringLiteral("QWidget#widget{border-image:url(Resources/images/CommonCtrls/kvim_noti_bg.png);}"))
    , m_strTitleStyle(QStringLiteral("QWidget#titlewidget{font-family:\"微软雅黑\";font-size:14px;}"))
{
    setupForm();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(m_strBackgroundStyle + m_strTitleStyle);
    DpiScale::scaleWidget(this);
    connect(m_closeButton, SIGNAL(clicked()), this, SLOT(slot_close()));
}

SysMessage::~SysMessage() = default;

void SysMessage::setupForm()
{
    setObjectName(QStringLiteral("SysMessage"));
    setFixedSize(280, 178);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(7, 7, 7, 7);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("widget"));
    body->setStyleSheet(QStringLiteral(
        "QWidget#SysMsg\n{\t\n\tborder-image: url(:/MessageRecord/Resources/images/MessageRecord/import.png);\n}"));
    outer->addWidget(body);
    auto* column = new QVBoxLayout(body);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(2);
    column->setContentsMargins(4, 4, 4, 7);

    auto* titleWidget = new QWidget(body);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(34);
    auto* titleRow = new QHBoxLayout(titleWidget);
    titleRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    titleRow->setSpacing(8);
    titleRow->setContentsMargins(8, 0, 0, 0);
    auto* icon = new QLabel(titleWidget);
    icon->setObjectName(QStringLiteral("title_icon"));
    icon->setFixedSize(28, 28);
    // The program's own picture in the title's icon place, never an empty square.
    PictureLabelBinder::of(icon)->show(QFileInfo(QStringLiteral("Resources/images/SysTrayIcon/MiniToTaskBar.png"))
                                           .absoluteFilePath(),
                                       QString(), PictureFile::Inside);
    m_titleLabel = new QLabel(titleWidget);
    m_titleLabel->setObjectName(QStringLiteral("label"));
    m_titleLabel->setMaximumHeight(21);
    QFont titleFont(QStringLiteral("微软雅黑"));
    titleFont.setPointSize(10);
    m_titleLabel->setFont(titleFont);
    titleRow->addWidget(icon);
    titleRow->addWidget(m_titleLabel);
    titleRow->addStretch(1);
    column->addWidget(titleWidget);

    auto* textRow = new QHBoxLayout();
    textRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    textRow->setSpacing(6);
    textRow->setContentsMargins(10, 0, 0, 0);
    m_textEdit = new QTextEdit(body);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    m_textEdit->setFont(QFont(QStringLiteral("微软雅黑")));
    m_textEdit->setStyleSheet(QStringLiteral("background-color:transparent;"));
    m_textEdit->setFrameShape(QFrame::NoFrame);
    m_textEdit->setReadOnly(true);
    textRow->addWidget(m_textEdit);
    column->addLayout(textRow);

    auto* bottomWidget = new QWidget(body);
    bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
    bottomWidget->setFixedHeight(32);
    auto* bottomRow = new QHBoxLayout(bottomWidget);
    bottomRow->setObjectName(QStringLiteral("horizontalLayout"));
    bottomRow->setSpacing(0);
    bottomRow->setContentsMargins(0, 0, 10, 0);
    bottomRow->addStretch(1);
    m_closeButton = new PushButtonEx(bottomWidget);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    m_closeButton->setFixedSize(70, 30);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(:/MessageRecord/Resources/images/MessageRecord/import_Normal.png);}"
        "QPushButton:hover{border-image:url(:/MessageRecord/Resources/images/MessageRecord/import_Down.png);}"
        "QPushButton:hover:!pressed{border-image:url(:/MessageRecord/Resources/images/MessageRecord/import_hover.png);}"
        "QPushButton:pressed{border-image:url(:/MessageRecord/Resources/images/MessageRecord/import_Down.png);}"));
    bottomRow->addWidget(m_closeButton);
    column->addWidget(bottomWidget);
    retranslateForm();
}

void SysMessage::retranslateForm()
{
    setWindowTitle(QCoreApplication::translate("SysMessage", "通知"));
    m_titleLabel->setText(QCoreApplication::translate("SysMessage", "通知"));
    m_closeButton->setText(QCoreApplication::translate("SysMessage", "关闭"));
}

void SysMessage::slot_showMessage(const MessageData& data)
{
    // The whole desktop, task bar included.
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    move(desktop.right() + 1 - width() - DpiScale::scaleValue(15), desktop.bottom() + 1 - height() - DpiScale::scaleValue(40));
    // The server's text shows as written, never as markup, and only what the view shows
    // and a view's worth more to scroll to, measured in the view's laid-out size.
    if (layout())
        layout()->activate();
    const QSize room = m_textEdit->viewport()->size();
    const int lines = 2 * qMax(1, room.height() / qMax(1, QFontMetrics(m_textEdit->font()).lineSpacing()));
    m_textEdit->setPlainText(InertText::cut(data.content, InertText::charsFor(room.width(), lines)));
    show();
}

void SysMessage::slot_close()
{
    close();
}

void SysMessage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateForm();
        m_titleLabel->setText(tr("notify"));
        m_closeButton->setText(tr("close"));
    }
}

void SysMessage::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    m_pointDrag.press(this, event, rect());
}

void SysMessage::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    m_pointDrag.move(this, event);
}

void SysMessage::mouseReleaseEvent(QMouseEvent* event)
{
    m_pointDrag.release(event);
    QWidget::mouseReleaseEvent(event);
}
