#include "notify/HeadLabel.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/PictureFile.h"

#include <QBitmap>
#include <QIcon>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

const char* const kDefaultHead = "Resources/images/FriendDetail/defaultHead.png";

} // namespace

HeadLabel::HeadLabel(QWidget* parent)
    : QLabel(parent)
{
    setStyleSheet(QStringLiteral("border:2px groove gray;border-radius:10px;padding:2px 4px;"));
}

HeadLabel::~HeadLabel() = default;

void HeadLabel::setHeadImage(QString path)
{
    IMLOG_DEBUG << "entry fun HeadLabel::setHeadImage(QString path)" << "\n";
    const QString fallback = QString::fromLatin1(kDefaultHead);
    // Head pictures come from the service and from files a user picks: decoded at the
    // label's size, the default head when refused.
    QPixmap picture = QPixmap::fromImage(
        PictureFile::decode(CommonFun::getImageRealSuffix(path, fallback, true), size(), PictureFile::Stretch));
    if (picture.isNull())
        picture = QPixmap::fromImage(PictureFile::decode(fallback, size(), PictureFile::Stretch));
    setPixmap(picture);
    update(rect());
    repaint();

    QBitmap mask(size());
    mask.clear();
    QPainter painter(&mask);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawRoundedRect(mask.rect(), 4, 4);
    painter.end();
    setMask(mask);
    IMLOG_DEBUG << "exit fun HeadLabel::setHeadImage(QString path)" << "\n";
}

void HeadLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit signal_clickHeadLabel();
    QLabel::mouseReleaseEvent(event);
}

void HeadLabel::paintEvent(QPaintEvent* event)
{
    QPixmap picture = pixmap(Qt::ReturnByValue);
    if (picture.isNull())
        picture.load(QString::fromLatin1(kDefaultHead));
    if (!CommonFun::isConnected())
        picture = QIcon(picture).pixmap(picture.size(), QIcon::Disabled);
    QPainter painter(this);
    painter.drawPixmap(event->rect(), picture);
}
