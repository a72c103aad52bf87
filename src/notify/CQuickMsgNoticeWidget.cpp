/*
 * Puts up a frameless pop-up and moves it in and out of view by animating its geometry, not by
 * showing and hiding it. The constructor lays out the form, parks it past the right edge of the
 * desktop and shows it there. A caller fills it through setNotice() and then calls
 * slot_showWindow(), which slides it in and starts the stay timer; the timeout or the reply button
 * sends it back out. m_bShow tells whether the notice is in view, and m_rectStart and m_rectEnd
 * keep the ends of the latest slide-in for the way back.
 */
#include "notify/CQuickMsgNoticeWidget.h"

#include "appcore/MainEventProcess.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/PushButtonEx.h"
#include "ctrls/VcardHeadLabel.h"
#include "notify/INotifyMainWindow.h"
#include "notify/NotifyShared.h"
#include "notify/PopupForm.h"
#include "notify/PopupText.h"
#include "records/MucData.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>
#include <QStyle>

namespace {

const int kTop = 100;
// Counted from the start of the slide-in, so the notice rests in place for about 4.5 s of these 5.
const int kStayMs = 5000;
const int kSlideInMs = 500;
const int kJumpMs = 10;

// Width of the whole virtual desktop, not of one screen: two 1920 px screens side by side give
// 3840.
int desktopWidth()
{
    return QGuiApplication::primaryScreen()->virtualGeometry().width();
}

} // namespace

QuickMsgNotice QuickMsgNotice::gather(const QString& jid, const MessageData& msg)
{
    QuickMsgNotice notice;
    notice.jid = jid;
    notice.msg = msg;
    if (msg.chatType == kGroupChat) {
        notice.senderName = MainEventProcess::queryGroup(jid).roomName;
    } else {
        notice.senderName = msg.senderNick;
        notice.headPath = MainEventProcess::getFriendData(jid).card.photoPath;
    }
    notice.content = msg.content;
    return notice;
}

// The count text takes the sender's line. The content and head path stay empty until the manager
// fills them in, when the summary's turn comes.
QuickMsgNotice QuickMsgNotice::summary(const QString& jid, const MessageData& msg, int count)
{
    QuickMsgNotice notice;
    notice.jid = jid;
    notice.msg = msg;
    notice.merged = count;
    notice.senderName = CQuickMsgNoticeWidget::tr("newMessagesCount").arg(count);
    return notice;
}

CQuickMsgNoticeWidget::CQuickMsgNoticeWidget(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setParent(this);
    setupForm();
    m_backWidget->setNoBgImage(true);
    m_backWidget->setTitleHeight(height());
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_btnReply, SIGNAL(clicked()), this, SLOT(slot_replay()));
    m_pAnimation = new QPropertyAnimation(this, "geometry");
    connect(&m_timer, SIGNAL(timeout()), this, SLOT(slot_hideWindow()));
    DpiScale::scaleWidget(this);
    // Taken after the DPI scaling, because outside() uses the current width and height. Start and
    // end are equal, so this first run just places the window out of view before show().
    m_rectStart = outside(1);
    m_rectEnd = m_rectStart;
    animate(kJumpMs, m_rectStart, m_rectEnd);
    show();
}

CQuickMsgNoticeWidget::~CQuickMsgNoticeWidget()
{
    // Also a child of this widget; deleting it here takes it off the child list, so QObject does
    // not delete it again.
    delete m_pAnimation;
}

void CQuickMsgNoticeWidget::setupForm()
{
    setObjectName(QStringLiteral("QuickMsgNoticeWidget"));
    resize(320, 60);
    setMinimumSize(320, 60);
    setMaximumSize(320, 69);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backWidget = new CBaseFormEx(this);
    m_backWidget->setObjectName(QStringLiteral("widget_bak"));
    m_backWidget->setFixedHeight(60);
    outer->addWidget(m_backWidget);
    auto* column = new QVBoxLayout(m_backWidget);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(0);
    column->setContentsMargins(10, 0, 0, 0);

    auto* base = new QWidget(m_backWidget);
    base->setObjectName(QStringLiteral("widget_base"));
    auto* row = new QHBoxLayout(base);
    row->setObjectName(QStringLiteral("horizontalLayout_2"));
    row->setContentsMargins(4, 5, base->style()->pixelMetric(QStyle::PM_LayoutRightMargin), 5);
    m_labelIcon = new VcardHeadLabel(base);
    m_labelIcon->setObjectName(QStringLiteral("label_icon"));
    m_labelIcon->setFixedSize(28, 28);
    row->addWidget(m_labelIcon);

    auto* content = new QWidget(base);
    content->setObjectName(QStringLiteral("widget_content"));
    content->setFixedHeight(50);
    auto* texts = new QVBoxLayout(content);
    texts->setObjectName(QStringLiteral("verticalLayout_5"));
    texts->setSpacing(5);
    texts->setContentsMargins(10, 0, 2, 0);
    // The texts take the row's room (188 wide at the design size), whatever the style's margins.
    content->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_labelSender = new QLabel(content);
    m_labelSender->setObjectName(QStringLiteral("label_sender"));
    m_labelSender->setFixedHeight(22);
    // Ignored keeps a long name from widening the row: the layout sets the width and setNotice()
    // cuts the text to it.
    m_labelSender->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_labelContent = new QLabel(content);
    m_labelContent->setObjectName(QStringLiteral("label_content"));
    m_labelContent->setFixedHeight(22);
    m_labelContent->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Names and texts come from other users.
    m_labelSender->setTextFormat(Qt::PlainText);
    m_labelContent->setTextFormat(Qt::PlainText);
    texts->addWidget(m_labelSender);
    texts->addWidget(m_labelContent);
    row->addWidget(content);

    m_btnReply = addRowButton(row, base, "btnReply", 60, 30);
    m_btnReply->setFocusPolicy(Qt::NoFocus);
    m_btnReply->setText(QCoreApplication::translate("QuickMsgNoticeWidget", "回复"));
    column->addWidget(base);
}

void CQuickMsgNoticeWidget::setMsgData(QString jid, const MessageData& msg)
{
    setNotice(QuickMsgNotice::gather(jid, msg));
}

void CQuickMsgNoticeWidget::setNotice(const QuickMsgNotice& notice)
{
    m_strJid = notice.jid;
    m_msgData = notice.msg;
    m_labelIcon->setHeadImage(notice.headPath);
    // Measured in the width and the font each line is drawn with.
    if (layout())
        layout()->activate();
    for (QLabel* label : {m_labelSender, m_labelContent}) {
        const QString& text = label == m_labelSender ? notice.senderName : notice.content;
        // A style sheet may change the font, and the measurement needs the final one.
        label->ensurePolished();
        const QString shown = InertText::elided(text, QFontMetrics(label->font()), label->contentsRect().width());
        label->setText(shown);
        label->setToolTip(shown == text ? QString() : InertText::toolTip(text));
    }
    // The content keeps its tool tip, as it always had one.
    m_labelContent->setToolTip(InertText::toolTip(notice.content));
}

QRect CQuickMsgNoticeWidget::outside(int top) const
{
    return QRect(desktopWidth(), top, width(), height());
}

void CQuickMsgNoticeWidget::animate(int durationMs, const QRect& from, const QRect& to)
{
    // start() does nothing on a running animation, so a slide still under way has to be stopped
    // before the new one can begin.
    m_pAnimation->stop();
    m_pAnimation->setDuration(durationMs);
    m_pAnimation->setStartValue(from);
    m_pAnimation->setEndValue(to);
    m_pAnimation->start();
}

void CQuickMsgNoticeWidget::slot_showWindow()
{
    m_rectStart = outside(kTop);
    // On a 1920 px desktop an unscaled, 320 px wide notice slides from x = 1920 to 1550 and leaves
    // a 50 px gap at the right.
    m_rectEnd = QRect(desktopWidth() - width() - 50, kTop, width(), height());
    animate(kSlideInMs, m_rectStart, m_rectEnd);
    m_bShow = true;
    // start() on a running timer restarts it, so a notice shown over another gets its full stay.
    m_timer.start(kStayMs);
}

void CQuickMsgNoticeWidget::slot_hideWindow()
{
    // After a reply the notice is already out while the timer may still run; without this check
    // the timeout would play the way out again.
    if (!m_bShow)
        return;
    m_bShow = false;
    m_timer.stop();
    animate(kJumpMs, m_rectEnd, outside(kTop));
}

void CQuickMsgNoticeWidget::slot_replay()
{
    INotifyMainWindow::gotoChatOrDrop(m_strJid, m_msgData.hasServiceContent(), true);
    m_bShow = false;
    animate(kJumpMs, m_rectEnd, m_rectStart);
}

void CQuickMsgNoticeWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_btnReply->setText(QCoreApplication::translate("QuickMsgNoticeWidget", "回复"));
        m_btnReply->setText(tr("response"));
    }
}
