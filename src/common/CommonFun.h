#pragma once

#include <QObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class CGlobalData;

// Static helpers shared by the shell and its plugins. Most of them read the
// published context and answer a fixed default while none is published.
class CommonFun : public QObject
{
public:
    // ---- context ----

    // ---- identity ----

    // ---- feature switches ----

    // ---- records support ----

};
