/*
 * Gives windows without a system title bar a painted frame and lets the user drag them. Mouse
 * events that reach the dialog are passed on to m_drag, which keeps the state between press and
 * release.
 */
#include "notify/FramedDialog.h"

#include "ctrls/CBaseFormEx.h"

#include <QMouseEvent>
#include <QVBoxLayout>

FramedDialog::FramedDialog(QWidget* parent)
    : QWidget(parent)
{
}

FramedDialog::~FramedDialog() = default;

// A free function, so that a plain QWidget can have the same frame without the dragging.
CBaseFormEx* layPaintedFrame(QWidget* window, const QMargins& margins, QVBoxLayout** column)
{
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* frame = new CBaseFormEx(window);
    frame->setObjectName(QStringLiteral("backWidget"));
    outer->addWidget(frame);
    *column = new QVBoxLayout(frame);
    (*column)->setContentsMargins(margins);
    (*column)->setSpacing(0);
    return frame;
}

QVBoxLayout* FramedDialog::buildFrame(const QMargins& margins)
{
    QVBoxLayout* column = nullptr;
    backWidget = layPaintedFrame(this, margins, &column);
    return column;
}

void FramedDialog::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // Before buildFrame has run the height is 0, which makes the drag area empty.
    m_drag.press(this, event, QRect(0, 0, width(), backWidget ? backWidget->height() : 0));
}

void FramedDialog::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}

void FramedDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}
