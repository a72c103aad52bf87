#pragma once

#include <QList>
#include <QString>

class InteractiveItem
{
public:
    QString text;
    bool hasEvent = false;
    QString type;
    QString url;
    QString sendText;
};

class InteractivePicture
{
public:
    QString text;
    QString src;
    QString alt;
};

// Text items with click events, hints, linked items and pictures.
class InteractiveMsgData
{
public:
    // Appends the items and pictures of the text to the lists.
    bool parseJson(const QString &text);
    // The texts of the content items, joined without separator.
    QString plainText() const;

    int tp = 0;
    QList<InteractiveItem> content;
    QList<InteractiveItem> hint;
    QList<InteractiveItem> linkedList;
    QList<InteractivePicture> rList;
};
