#include "ctrls/VcardHeadLabel.h"

#include "common/CommonFun.h"
#include "ctrls/HeadPicture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>

namespace {

QString defaultHeadPath()
{
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/Resources/images/frienddetail/defaultHead.png");
}

// Avatars arrive from caches and from pictures the user picked anywhere; a user's own
// file is never deleted.
bool insideProgramFolders(const QString& path)
{
    const QStringList folders{CommonFun::getHeadImageDir(), CommonFun::getDataLocation(),
                              CommonFun::getAppDataDir(), CommonFun::getFilesRootDir()};
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const QString& folder : folders) {
        if (!folder.isEmpty() && CommonFun::isPathInside(absolute, QFileInfo(folder).absoluteFilePath()))
            return true;
    }
    return false;
}

} // namespace

VcardHeadLabel::VcardHeadLabel(QWidget* parent)
    : QLabel(parent)
    , m_head(new HeadPictureSource(defaultHeadPath(), PictureFile::Circle, this))
{
    connect(m_head, &HeadPictureSource::changed, this, [this]() {
        // Asked for now, so the decode starts whether or not the label is painted soon.
        m_head->picture(QSize(width(), width()), devicePixelRatioF());
        update();
    });
}

VcardHeadLabel::~VcardHeadLabel() = default;

void VcardHeadLabel::setHeadImage(const QString& path)
{
    // A missing file shows the default head, as a refused one does.
    m_head->setPath(path, insideProgramFolders(path) ? HeadPictureSource::FixSuffixRemoveOriginal
                                                     : HeadPictureSource::FixSuffix);
    repaint();
}

void VcardHeadLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    const QPixmap avatar = m_head->picture(QSize(width(), width()), devicePixelRatioF());
    if (avatar.isNull())
        return;
    QPainter painter(this);
    // High-quality antialiasing is plain antialiasing in Qt 5.15.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), avatar);
}
