/*
 * Creates small labels on top of buttons and switches them between hidden, a number and a glyph.
 * showCount() resizes the label each time, so the size given to create() holds only until the
 * first positive count.
 */
#include "mainwindow/NavigationIndicator.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"

#include <QFont>
#include <QLabel>

namespace NavigationIndicator {

QLabel* create(QWidget* button, const QSize& size, int radius, const QString& badgeStyle, const QPoint& pos)
{
    auto* label = new QLabel(button);
    label->setFixedSize(DpiScale::scaleSize(size));
    // The radius fills the one placeholder left; scaling follows, so that it covers the inserted
    // number as well.
    label->setStyleSheet(DpiScale::scaleStyleSheet(badgeStyle.arg(radius)));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->move(pos);
    return label;
}

void showCount(QLabel* badge, int count)
{
    if (count < 1) {
        badge->setText(QString());
        badge->hide();
        return;
    }
    if (count < 100) {
        // The glyph font of a count above 99 must not stay for the digits.
        QFont font = badge->font();
        font.setFamily(QStringLiteral("Microsoft Yahei"));
        badge->setFont(font);
        // 9 gives a width of 20, while 10 gives 24 to fit two digits.
        badge->setFixedSize(DpiScale::scaleSize(QSize(count < 10 ? 20 : 24, 16)));
        badge->setText(QString::number(count));
    } else {
        badge->setFixedSize(DpiScale::scaleSize(QSize(20, 16)));
        QFont font = CommonFun::getIconFont();
        font.setPixelSize(DpiScale::scaleValue(20));
        badge->setFont(font);
        badge->setText(QString(QChar(0xE729)));
    }
    badge->show();
    // Keeps the badge above sibling widgets added to the button later.
    badge->raise();
}

} // namespace NavigationIndicator
