/*
 * Shows the campaign picture in a frameless tool window and turns a click on it into a signal with
 * the title and the address. offset, the distance from the parent's top-left corner to this
 * window's, links the two ways it moves: a drag stores it, and followParent() turns it back into a
 * screen position. followParent() has to be called when the parent moves or changes size.
 */
#include "facelogin/ProgrammersDay.h"

#include "common/DpiScale.h"
#include "ctrls/PictureLabelBinder.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

ProgrammersDay::ProgrammersDay(QString strTitle, QString strUrl, QString strPicture, QWidget* parent)
    : QWidget(parent)
    , strTitle(std::move(strTitle))
    , strUrl(std::move(strUrl))
    , strPicture(std::move(strPicture))
{
    // The label must exist before the binder uses it, and the fixed sizes must be set before
    // DpiScale scales them.
    setupUi();
    offset = frameGeometry().topLeft() - parent->frameGeometry().topLeft();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    parentRect = parent->rect();
    DpiScale::scaleWidget(this);
    // The campaign's icon comes from the service: decoded off the GUI thread at the label's size.
    PictureLabelBinder::of(label)->show(this->strPicture, QString(), PictureFile::Inside);
}

ProgrammersDay::~ProgrammersDay() = default;

void ProgrammersDay::setupUi()
{
    setObjectName(QStringLiteral("ProgrammersDay"));
    setWindowTitle(QStringLiteral("ProgrammersDay"));
    setFixedSize(100, 112);
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(100, 112);
    label->setCursor(Qt::PointingHandCursor);
    horizontalLayout->addWidget(label);
}

// followParent() starts from offset, so a position set by other code than a drag or followParent()
// counts after this has run.
void ProgrammersDay::updateOffset()
{
    if (QWidget* parent = parentOf())
        offset = frameGeometry().topLeft() - parent->frameGeometry().topLeft();
}

void ProgrammersDay::followParent(QWidget* parent)
{
    if (!parent)
        return;
    const QRect newRect = parent->rect();
    const QRect oldRect = parentRect;
    const QPoint parentTopLeft = parent->frameGeometry().topLeft();
    int x = 0;
    // The smaller gap decides which edge is kept. With an old width of 1000, a widget 100 wide and
    // offset 850, the gaps are 850 and 50, so a parent grown to 1200 gives 1200 + (850 - 1000) =
    // 1050, still 50 from the right.
    if (offset.x() <= oldRect.width() - offset.x() - width())
        x = parentTopLeft.x() + offset.x();
    else
        x = parentTopLeft.x() + newRect.width() + (offset.x() - oldRect.width());
    int y = 0;
    if (offset.y() <= oldRect.height() - offset.y())
        y = parentTopLeft.y() + offset.y();
    else
        y = parentTopLeft.y() + newRect.height() + (offset.y() - oldRect.height());
    move(x, y);
    parentRect = newRect;
    offset = QPoint(x, y) - parentTopLeft;
}

void ProgrammersDay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->pos())) {
        // A non-null pressOffset tells mouseMoveEvent() that a drag is under way.
        pressOffset = event->globalPos() - frameGeometry().topLeft();
        pressPosition = event->globalPos();
        moved = false;
    }
    QWidget::mousePressEvent(event);
}

void ProgrammersDay::mouseMoveEvent(QMouseEvent* event)
{
    QWidget* parent = parentOf();
    if (!pressOffset.isNull() && parent) {
        QPoint target = event->globalPos() - pressOffset;
        if (!target.isNull()) {
            // With the parent at x 200 and 1000 wide, a 100-wide widget dragged to 1150 is held at
            // 1100.
            if (parent->x() >= target.x())
                target.setX(parent->x());
            if (target.x() + width() >= parent->x() + parent->width())
                target.setX(parent->x() + parent->width() - width());
            if (parent->y() >= target.y())
                target.setY(parent->y());
            if (target.y() + height() >= parent->y() + parent->height())
                target.setY(parent->y() + parent->height() - height());
            move(target);
            offset = target - parent->frameGeometry().topLeft();
            moved = event->globalPos() != pressPosition;
        }
    }
    QWidget::mouseMoveEvent(event);
}

void ProgrammersDay::mouseReleaseEvent(QMouseEvent* event)
{
    // moved compares the pointer with the press point, so a drag that ends exactly there still
    // counts as a click.
    if (!moved) {
        emit signal_clickActivityWidget(strTitle, strUrl);
    } else if (event->button() == Qt::LeftButton) {
        pressOffset = QPoint();
        moved = false;
    }
    QWidget::mouseReleaseEvent(event);
}
