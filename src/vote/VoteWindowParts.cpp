#include "vote/VoteWindowParts.h"

#include "constants/StyleConstants.h"
#include "ctrls/NoticeWidget.h"
#include "vote/VoteIcons.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QObject>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace VoteWindowParts {

void showNotice(QWidget* over, const QString& text)
{
    auto* notice = new NoticeWidget;
    notice->setNoticeText(text, 2);
    notice->adjustSize();
    const QPoint centre = over->mapToGlobal(over->rect().center());
    notice->move(centre - QPoint(notice->width() / 2, notice->height() / 2));
    notice->show();
}

QString failureText(int nStatusCode, const QString& actionKey)
{
    if (nStatusCode == 999)
        return QObject::tr("serviceUnavailableTryAgainLater");
    if (actionKey == QLatin1String("delete"))
        return QObject::tr("delete") + QObject::tr("fail");
    return QObject::tr("vote") + QObject::tr("fail");
}

void showMask(QWidget*& mask, QWidget* frame, const QString& sheet)
{
    if (!mask) {
        mask = new QWidget(frame);
        mask->setObjectName(QStringLiteral("maskWidget"));
        mask->setStyleSheet(sheet);
        mask->setAttribute(Qt::WA_StyledBackground);
    }
    mask->setGeometry(0, 0, frame->width(), frame->height());
    mask->raise();
    mask->show();
}

void styleScrollBar(QScrollArea* area, QEvent* event)
{
    if (event->type() == QEvent::Enter)
        area->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_HOVER);
    else if (event->type() == QEvent::Leave)
        area->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_IDLE);
}

void showPicture(QLabel* label, const QString& relativePath, Qt::AspectRatioMode aspect,
                 Qt::TransformationMode transform)
{
    const QString path = VoteIcons::programFile(relativePath);
    QPixmap picture(path);
    if (!picture.isNull())
        picture = picture.scaled(label->size(), aspect, transform);
    label->setPixmap(picture);
    label->setProperty("picturePath", path);
}

void showWindow(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->activateWindow();
}

void Drag::press(QWidget* window, QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragPos = event->globalPos() - window->frameGeometry().topLeft();
}

void Drag::move(QWidget* window, QMouseEvent* event) const
{
    if (!m_dragPos.isNull() && (event->buttons() & Qt::LeftButton))
        window->move(event->globalPos() - m_dragPos);
}

void Drag::release(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragPos = QPoint();
}

} // namespace VoteWindowParts
