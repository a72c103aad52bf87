#include "ctrls/NoticeWidget.h"

#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/FormSizing.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <limits>

NoticeWidget::NoticeWidget(QWidget* /*parent*/)
    : QWidget(nullptr)
{
    setupForm();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    initTimer();
    applyStyle();
    DpiScale::scaleWidget(this);
}

NoticeWidget::~NoticeWidget() = default;

void NoticeWidget::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("NoticeWidget"));
    resize(92, 24);
    setMinimumSize(0, 24);
    setMaximumSize(16777215, 24);

    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    noticeLabel = new QLabel(this);
    noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
    noticeLabel->setAlignment(Qt::AlignCenter);
    // Measured as plain text, and a notice may quote what others wrote.
    InertText::plain(noticeLabel);
    noticeLabel->setText(QCoreApplication::translate("NoticeWidget", "该投票已删除"));
    horizontalLayout->addWidget(noticeLabel);
}

void NoticeWidget::initTimer()
{
    if (timer)
        return;
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &NoticeWidget::slot_showTimeout);
}

void NoticeWidget::applyStyle()
{
    setStyleSheet(QStringLiteral("QWidget{background: transparent;}"));
    noticeLabel->setStyleSheet(QStringLiteral(
        "QLabel{background-color:#e0e0e0;border-radius:12px;color:#000000;font:12px 'Microsoft YaHei';}"));
}

void NoticeWidget::setNoticeText(const QString& text, int seconds)
{
    // The label's font comes from its style sheet, which applies only once it is polished.
    noticeLabel->ensurePolished();
    const int w = QFontMetrics(noticeLabel->font()).horizontalAdvance(text);
    const int pad = DpiScale::scaleValue(25);
    // A text wider than the screen wraps inside a notice as wide as the screen.
    const int cap = qMax(4 * pad, FormSizing::availableScreenSize(this).width());
    const int width = qMin(w + 2 * pad, cap);
    const bool wraps = w + 2 * pad > cap;
    noticeLabel->setWordWrap(wraps);
    noticeLabel->setContentsMargins(wraps ? QMargins(pad, pad / 4, pad, pad / 4) : QMargins());
    noticeLabel->setText(text);
    const int height = wraps ? qMax(DpiScale::scaleValue(24), noticeLabel->heightForWidth(width))
                             : DpiScale::scaleValue(24);
    FormSizing::setFixed(noticeLabel, width, height);
    FormSizing::setFixed(this, width, height);
    // Never negative: a negative interval would never fire and the notice would stay.
    timer->start(qBound(0, seconds, std::numeric_limits<int>::max() / 1000) * 1000);
}

void NoticeWidget::slot_showTimeout()
{
    timer->stop();
    close();
}
