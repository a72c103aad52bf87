#include "ctrls/HotLabel.h"

#include <QMouseEvent>

HotLabel::HotLabel(QWidget* parent)
    : QLabel(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("HotLabel"));
    resize(400, 300);
}

void HotLabel::enterEvent(QEvent* event)
{
    setText(QStringLiteral("<a href=\"#\">") + tr("modifyhotkey") + QStringLiteral("</a>"));
    QLabel::enterEvent(event);
}

void HotLabel::leaveEvent(QEvent* event)
{
    setText(tr("modifyhotkey"));
    QLabel::leaveEvent(event);
}

void HotLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // The link is only a look: QLabel's own link opening stays off, nothing is opened.
    if (QLabel::openExternalLinks())
        setOpenExternalLinks(false);
    if (event->button() == Qt::LeftButton)
        emit signal_clickNameLabel(text());
    QLabel::mouseReleaseEvent(event);
}
