#pragma once

#include <QString>

// One emoticon of a built-in set, an own group, the cloud or a packet.
struct GIFEMOTICON
{
    int nType = 0;              // index within an added emoji packet, else 0
    QString strExplain;
    QString strShortCut;
    QString strImagePath;       // absolute path of the picture
    QString strShowImagePath;   // absolute path of the preview, may be empty
    QString strTime;            // cloud emoticons only
    QString strRequestId;       // cloud and promotion emoticons only
};

// One cloud emoticon as the cloud service reports it.
struct CloudEmotionData
{
    QString strLocalPath;
    QString strPicId;
    QString strRequestId;
    QString strTime;
};
