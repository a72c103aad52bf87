#include "notify/HeadLabel.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "ctrls/HeadPicture.h"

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
    , m_head(new HeadPictureSource(QString::fromLatin1(kDefaultHead), PictureFile::Stretch, this))
{
    connect(m_head, &HeadPictureSource::changed, this, &HeadLabel::showHead);
    setStyleSheet(QStringLiteral("border:2px groove gray;border-radius:10px;padding:2px 4px;"));
}

HeadLabel::~HeadLabel() = default;

void HeadLabel::setHeadImage(QString path)
{
    IMLOG_DEBUG << "entry fun HeadLabel::setHeadImage(QString path)" << "\n";
    // Head pictures come from the service and from files a user picks: decoded off the GUI
    // thread at the label's size; the default head until then, and when refused.
    m_head->setPath(path, HeadPictureSource::FixSuffixRemoveOriginal);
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

void HeadLabel::showHead()
{
    setPixmap(m_head->picture(size(), devicePixelRatioF()));
    update();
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
    // The default head is the program's own, kept in memory: a paint never reads a file.
    if (picture.isNull())
        picture = HeadPicture::fallback(QString::fromLatin1(kDefaultHead), size(), devicePixelRatioF(),
                                        PictureFile::Stretch);
    if (!CommonFun::isConnected())
        picture = QIcon(picture).pixmap(picture.size(), QIcon::Disabled);
    QPainter painter(this);
    painter.drawPixmap(event->rect(), picture);
}
