/*
 * Paints a window outline as four grey bars, leaving the middle unpainted so the translucent
 * background shows through.
 */
#include "common/MyRubberBand.h"

#include <QPaintEvent>
#include <QPainter>

MyRubberBand::MyRubberBand(QWidget* parent)
    : QRubberBand(QRubberBand::Rectangle, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint);
}

MyRubberBand::~MyRubberBand()
{
    delete m_painter;
}

void MyRubberBand::paintEvent(QPaintEvent* event)
{
    const QRect r = event->rect();
    m_painter = new QPainter(this);
    m_painter->fillRect(QRect(r.topLeft(), QSize(r.width() - 1, 5)), Qt::gray);
    m_painter->fillRect(QRect(r.topLeft(), QSize(5, r.height() - 1)), Qt::gray);
    // QRect's bottom is top + height - 1: at top 0 and height 100 it is 99, so this bar covers
    // rows 94 to 98.
    m_painter->fillRect(QRect(r.bottomLeft().x(), r.bottomRight().y() - 5, r.width() - 1, 5),
                        Qt::gray);
    m_painter->fillRect(QRect(r.topRight().x() - 5, r.topRight().y(), 5, r.height() - 1),
                        Qt::gray);
    m_painter->end();
    delete m_painter;
    // The destructor deletes this pointer too; left dangling, it would be freed twice.
    m_painter = nullptr;
}
