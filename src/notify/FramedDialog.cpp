#include "notify/FramedDialog.h"

#include "ctrls/CBaseFormEx.h"

#include <QMouseEvent>
#include <QVBoxLayout>

FramedDialog::FramedDialog(QWidget* parent)
    : QWidget(parent)
{
}

FramedDialog::~FramedDialog() = default;

QVBoxLayout* FramedDialog::buildFrame(const QMargins& margins)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    backWidget = new CBaseFormEx(this);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    outer->addWidget(backWidget);
    auto* column = new QVBoxLayout(backWidget);
    column->setContentsMargins(margins);
    column->setSpacing(0);
    return column;
}

void FramedDialog::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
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
