/*
 * Turns a mark's kind and the current skin into an absolute picture path, then loads and stretches
 * that picture onto a label. The skin is read on each call, so a label keeps its old mark until
 * setCheckIcon is called again.
 */
#include "vote/VoteIcons.h"

#include "common/CommonFun.h"

#include <QCoreApplication>
#include <QDir>
#include <QVariant>
#include <QLabel>
#include <QPixmap>

namespace VoteIcons {

QString programFile(const QString& relative)
{
    // A path that is already absolute comes back as it is.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QDir::fromNativeSeparators(relative));
}

QString checkIcon(Kind kind)
{
    const bool blue = CommonFun::getSysUIData().getPackId() == QLatin1String("ThemeBlue");
    switch (kind) {
    case Hover:
        return programFile(blue ? QStringLiteral("Resources/images/icon/kvim_ic_vote_hover02.png")
                                : QStringLiteral("Resources/images/icon/kvim_ic_vote_hover.png"));
    case Chosen:
        return programFile(blue ? QStringLiteral("Resources/images/icon/kvim_ic_vote_pressed02.png")
                                : QStringLiteral("Resources/images/icon/kvim_ic_vote_pressed.png"));
    case Normal:
        // The normal mark is shared by all skins, so blue plays no part.
        break;
    }
    return programFile(QStringLiteral("Resources/images/icon/kvim_ic_vote_normal.png"));
}

void setCheckIcon(QLabel* label, Kind kind)
{
    const QString path = checkIcon(kind);
    QPixmap icon(path);
    if (!icon.isNull())
        icon = icon.scaled(label->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // A picture that fails to load leaves a null pixmap, which empties the label.
    label->setPixmap(icon);
    // A pixmap does not tell its file, so the path is kept for lookup.
    label->setProperty("checkIcon", path);
}

} // namespace VoteIcons
