#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One pending approval item.
struct MyUpcomingItem
{
    QString time;
    QString title;
    QString pcUrl;
    QString processId;
    QString id;
    // Summary lines, each [label, value].
    QList<QStringList> contentList;
};

// One page of pending approval items.
struct MyUpcomingData
{
    int pageCount = 0;
    int pageNumber = 0;
    bool isLastPage = false;
    QList<MyUpcomingItem> dataList;
};
