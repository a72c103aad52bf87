/*
 * Draws a dialog's backing in a single paintEvent, from the shadow inwards and then upwards layer
 * by layer. The setters only store values for the next paint and request none themselves, so a
 * change on a visible form needs an update from the caller. titleHeight and leftOffset place both
 * the separator line and the picture, which keeps the two aligned.
 */
#include "ctrls/CBaseFormEx.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"

#include <QBrush>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

const int kDefaultOpacity = 230;

// Forty windows repaint this background; the picture is read from disk once per process.
const QImage& backgroundPicture()
{
    // A file that is missing or unreadable leaves a null image, which is kept too and not tried
    // again; paintEvent then stops before the picture. The application object must exist before
    // the first call, because applicationDirPath depends on it.
    static const QImage picture(QCoreApplication::applicationDirPath()
                                + QStringLiteral("/Resources/images/commonctrls/bg_main.png"));
    return picture;
}

} // namespace

CBaseFormEx::CBaseFormEx(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CBaseFormEx"));
    resize(400, 300);
    fillColor = CommonFun::getSysUIData().getNormalWidgetRightColor();
}

CBaseFormEx::~CBaseFormEx() = default;

void CBaseFormEx::setTitleHeight(int height)
{
    titleHeight = DpiScale::scaleValue(height);
}

// Stores the height as given, for a caller that has already scaled it.
void CBaseFormEx::setRawTitleHeight(int height)
{
    titleHeight = height;
}

void CBaseFormEx::setSkin(const SysUIData& skin)
{
    fillColor = skin.getNormalWidgetRightColor();
}

void CBaseFormEx::setNoBgImage(bool value)
{
    noBgImage = value;
}

void CBaseFormEx::setTranslucent(bool value)
{
    translucent = value;
}

void CBaseFormEx::setNoPaint(bool value)
{
    noPaint = value;
}

void CBaseFormEx::setLeftOffset(int offset)
{
    if (offset > 3)
        leftOffset = offset - 3;
}

void CBaseFormEx::setNoBottomRadius(bool value)
{
    noBottomRadius = value;
}

void CBaseFormEx::paintEvent(QPaintEvent* /*event*/)
{
    if (noPaint)
        return;
    if (translucent)
        opacity = kDefaultOpacity;

    const int w = width();
    const int h = height();
    const int one = DpiScale::scaleValue(1);
    QPainter painter(this);

    // Two shadow rings, outermost faintest; the factor deepens the rings, not the step.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    for (int k = 0; k < 2; ++k) {
        // At a scale of 1 the inner ring gets alpha 50 and the outer one 50 - 30 = 20. The bound
        // keeps the result within QColor's range at large scales.
        const int alpha = qBound(0, int(DpiScale::scaleValue(50) - std::sqrt(double(k)) * 30), 255);
        painter.setPen(QPen(QColor(0, 0, 0, alpha), 1, Qt::SolidLine));
        painter.drawRoundedRect(QRect(QPoint(1 - k, 1 - k), QPoint(w - 3 + k, h - 3 + k)), one, one);
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(QColor(fillColor)));
    // Fills columns 2 to w - 3, just inside the inner ring, whose right edge is stroked on column
    // w - 2.
    painter.drawRoundedRect(QRect(QPoint(2, 2), QPoint(w - 3, h - 3)), 2, 2);
    painter.restore();

    // Keeps the title area's pixels from being fully transparent, so a translucent window
    // still takes mouse presses there.
    const QColor faint(255, 255, 255, 1);
    painter.setPen(faint);
    painter.setBrush(faint);
    // With a title height of 2 or less the cover's height would be zero or negative.
    if (titleHeight > 2)
        painter.drawRoundedRect(2, 2, w - 5, titleHeight - 2, 3, 3);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(224, 224, 224), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(leftOffset + 2, titleHeight + 2, w - 2 - one, titleHeight + 2);
    painter.restore();

    if (noBgImage)
        return;
    const QImage& picture = backgroundPicture();
    if (picture.isNull())
        return;
    painter.setOpacity(opacity / 255.0);
    painter.setBrush(QBrush(picture));
    // The tiles start at the widget's corner, not at the picture area's, so title height and left
    // offset crop the pattern instead of shifting it.
    painter.setBrushOrigin(0, 0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawRoundedRect(leftOffset + 2, titleHeight + 3, w - 5 - leftOffset, h - 5 - titleHeight, 3, 3);
}
