#pragma once

#include <QString>

// A picture of a message's HTML, as the favourites views fetch it again. Every text
// comes from the received HTML or the store: join them to folders only through
// CommonFun::safeChildPath.
struct HtmlPictureInfo
{
    QString fileId;
    QString sequence;
    QString trueHeight;
    QString trueWidth;
    QString subDir;
};
