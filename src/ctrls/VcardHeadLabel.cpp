#include "ctrls/VcardHeadLabel.h"

#include "common/CommonFun.h"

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
{
}

VcardHeadLabel::~VcardHeadLabel() = default;

void VcardHeadLabel::setHeadImage(const QString& path)
{
    const QString shown = CommonFun::getImageRealSuffix(path, defaultHeadPath(), insideProgramFolders(path));
    avatar = CommonFun::getRoundPixmap(shown, width());
    repaint();
}

void VcardHeadLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    // High-quality antialiasing is plain antialiasing in Qt 5.15.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), avatar);
}
