/*
 * Shows a short message beside a glyph in a tool window that is hidden and reused rather than
 * closed. setNoticeText fills the labels and starts the timer, and showNotice then makes the
 * window visible. A non-persistent notice ends either at the timeout or when the window loses an
 * activation it had, which paint and activation events both check. The message label doubles as
 * state: ending a notice clears it, and hasNotice reads that.
 */
#include "ctrls/NoticeWidgetWithIcon.h"

#include "common/CommonFun.h"
#include "common/InertText.h"
#include "ctrls/BaseMainFormEx.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace {

// Keeps seconds * 1000 inside int and never negative (a negative interval never fires).
int durationMs(int seconds)
{
    // The cap is 2147483647 / 1000 = 2147483, so the largest result is 2147483000; 5 gives 5000
    // and -2 gives 0.
    return qBound(0, seconds, std::numeric_limits<int>::max() / 1000) * 1000;
}

} // namespace

NoticeWidgetWithIcon::NoticeWidgetWithIcon(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    setAttribute(Qt::WA_TranslucentBackground);
    // Only close() deletes the widget. The notice's own paths use hide(), which is what lets the
    // owner show it again.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window flag gives it a window of its own although it has a parent; the parent still owns
    // it and deletes it.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    persistent = false;
    activateWindow();
    initTimer();
    applyStyle();
}

NoticeWidgetWithIcon::~NoticeWidgetWithIcon() = default;

void NoticeWidgetWithIcon::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("NoticeWidgetWithIcon"));
    resize(96, 36);
    setWindowTitle(QCoreApplication::translate("NoticeWidgetWithIcon", "NoticeWidgetWithIcon"));

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    backWidget = new BaseMainFormEx(this);
    // The object names set in this method are the ones the selectors in applyStyle use, so
    // renaming one here drops its style.
    backWidget->setObjectName(QStringLiteral("backWidget"));
    verticalLayout->addWidget(backWidget);

    horizontalLayout = new QHBoxLayout(backWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(5, 5, 10, 5);

    IconLabel = new QLabel(backWidget);
    IconLabel->setObjectName(QStringLiteral("IconLabel"));
    IconLabel->setMinimumSize(0, 0);
    IconLabel->setMaximumSize(16777215, 16777215);
    IconLabel->setAlignment(Qt::AlignCenter);
    horizontalLayout->addWidget(IconLabel);

    noticeLabel = new QLabel(backWidget);
    noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    noticeLabel->setWordWrap(true);
    horizontalLayout->addWidget(noticeLabel);
}

void NoticeWidgetWithIcon::initTimer()
{
    if (timer)
        return;
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &NoticeWidgetWithIcon::slot_showTimeout);
}

void NoticeWidgetWithIcon::applyStyle()
{
    backWidget->setStyleSheet(QStringLiteral("QWidget#backWidget{background-color:#F7F7F7;}"));
    IconLabel->setStyleSheet(
        QStringLiteral("QLabel#IconLabel{background-color:#F7F7F7;color:#F15C5D;font-size:12px;}"));
    noticeLabel->setStyleSheet(QStringLiteral(
        "QLabel#noticeLabel{background-color:#F7F7F7;color:#333333;font:12px 'Microsoft YaHei';}"));
}

void NoticeWidgetWithIcon::setNoticeSize(int width, int height)
{
    setFixedSize(width, height);
    backWidget->setFixedSize(width, height);
    // The 10 is the layout's top and bottom margin of 5 each: a notice 36 high leaves 26 for the
    // glyph label.
    IconLabel->setFixedHeight(height - 10);
}

void NoticeWidgetWithIcon::setFontSize(int glyphPixelSize, int textPixelSize)
{
    QFont font = CommonFun::getIconFont();
    font.setPixelSize(qMax(1, glyphPixelSize));
    IconLabel->setFont(font);
    IconLabel->setFixedWidth(glyphPixelSize + 15);
    font.setPixelSize(qMax(1, textPixelSize));
    noticeLabel->setFont(font);
}

void NoticeWidgetWithIcon::setNoticeText(const QString& glyph, const QString& text, int seconds,
                                         bool value)
{
    IconLabel->setText(glyph);
    InertText::setLabelText(noticeLabel, text);
    // Time counts from this call, not from showNotice, and start also restarts a timer that is
    // already running. It runs for persistent notices too; slot_showTimeout then leaves them on
    // screen.
    timer->start(durationMs(seconds));
    persistent = value;
}

void NoticeWidgetWithIcon::showNotice()
{
    if (!persistent)
        activateWindow();
    // The new showing must become active itself before a loss of activation can end it.
    wasActive = false;
    // Outdates a hide that checkActivation queued for the previous showing.
    ++showCount;
    show();
}

void NoticeWidgetWithIcon::hideNotice()
{
    // Clearing the text makes hasNotice false, and isSameNotice no longer matches the old message.
    noticeLabel->clear();
    hide();
}

bool NoticeWidgetWithIcon::hasNotice() const
{
    return !noticeLabel->text().isEmpty();
}

bool NoticeWidgetWithIcon::isSameNotice(const QString& text) const
{
    return noticeLabel->text() == text;
}

void NoticeWidgetWithIcon::slot_showTimeout()
{
    // QTimer repeats by default, so it is stopped on its first timeout, also when the notice is
    // persistent and stays.
    timer->stop();
    if (persistent)
        return;
    noticeLabel->clear();
    hide();
}

bool NoticeWidgetWithIcon::isNoticeActive() const
{
    return isActiveWindow();
}

void NoticeWidgetWithIcon::checkActivation()
{
    // Hiding can itself change the activation, so a hidden notice is left out here.
    if (persistent || !isVisible())
        return;
    if (isNoticeActive()) {
        // A notice that has not been active yet is not hidden for being inactive; it waits for its
        // timer.
        wasActive = true;
    } else if (wasActive) {
        // Not hidden from within a paint: the paint finishes first, and a notice shown
        // again meanwhile stays.
        wasActive = false;
        // If 4 is captured and showNotice runs before the queued call, the count is 5 and the new
        // notice stays. Passing this as context also drops the call if the widget is destroyed
        // first.
        const int shown = showCount;
        QTimer::singleShot(0, this, [this, shown] {
            if (shown == showCount)
                hideNotice();
        });
    }
}

void NoticeWidgetWithIcon::paintEvent(QPaintEvent* /*event*/)
{
    checkActivation();
}

void NoticeWidgetWithIcon::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        checkActivation();
}
