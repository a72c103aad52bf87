/*
 * Draws a horizontal bar as two filled rectangles split at the ratio. The setters store the ratio,
 * the colour names and the border flag, and paintEvent works out the geometry from them and the
 * current size. Nothing clamps the ratio, so callers pass 0 to 1.
 */
#include "vote/ProWidget.h"

#include "common/CommonFun.h"

#include <QPainter>
#include <QPen>

namespace {

const char* const kGreyTrack = "#f4f4f4";
const char* const kGreyFill = "#dddddd";
const char* const kGreenTrack = "#ecfaeb";
const char* const kGreenFill = "#a5e6ae";

} // namespace

ProWidget::ProWidget(QWidget* parent)
    : QWidget(parent)
    , m_strTrackColor(QLatin1String(kGreyTrack))
    , m_strFillColor(QLatin1String(kGreyFill))
{
    update();
}

void ProWidget::setProgress(int nState, float fRatio)
{
    m_fRatio = fRatio;
    const bool green = nState == 1 || nState == 4;
    m_strTrackColor = QLatin1String(green ? kGreenTrack : kGreyTrack);
    m_strFillColor = QLatin1String(green ? kGreenFill : kGreyFill);
    update();
}

void ProWidget::setRatio(float fRatio)
{
    m_fRatio = fRatio;
}

void ProWidget::setShowBorder(bool bShow)
{
    m_bShowBorder = bShow;
    update();
}

void ProWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const float r = m_fRatio;
    const QColor fill(m_strFillColor);
    const QColor track(m_strTrackColor);
    if (m_bShowBorder) {
        QPen pen(QColor(CommonFun::getSysUIData().getAccentColor()), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(0, 0, w - 2, h - 1));
        painter.setPen(Qt::NoPen);
        // The outline takes columns 0 and w - 2, so fill and track share the w - 3 columns
        // between. With w 103 and ratio 0.5, the fill covers 1 to 50 and the track 51 to 100.
        const float filled = float(w - 3) * r;
        painter.fillRect(QRect(1, 1, int(filled), h - 2), fill);
        painter.fillRect(QRect(int(filled + 1.0f), 1, int(float(w) - filled - 3.0f), h - 2), track);
        return;
    }
    painter.setPen(Qt::NoPen);
    // With w 200 and ratio 0.25, the fill covers 0 to 49 and the track 50 to 199.
    const float filled = float(w) * r;
    painter.fillRect(QRect(0, 0, int(filled), h), fill);
    painter.fillRect(QRect(int(filled), 0, int(float(w) - filled), h), track);
}
