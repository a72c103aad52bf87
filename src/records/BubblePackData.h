#pragma once

#include <QString>

// One chat-bubble pack of the bubble chooser.
struct BubblePackData
{
    QString leftBubbleImage;   // "images/Bubbles/<file>"
    QString leftBubbleMargin;  // e.g. "18px 91px 75px 18px"
    QString rightBubbleImage;
    QString rightBubbleMargin;
    QString previewImage;      // "Resources/NewBubbles/<pack id>/<file>"
    QString packName;
    QString packId;
};
