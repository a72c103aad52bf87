#include "emoticon/EmoticonGroupName.h"

#include "emoticon/CEmoticonManager.h"

#include <QObject>

namespace EmoticonGroupName {

QString clean(const QString& typed)
{
    QString name = typed;
    name.remove(QLatin1Char(','));
    name.remove(QLatin1Char('/'));
    name.remove(QLatin1Char('\\'));
    return name;
}

bool isTaken(const QString& name, const QStringList& entries)
{
    return entries.contains(name) || name == QObject::tr("default") || CEmoticonManager::isFixedGroupName(name);
}

} // namespace EmoticonGroupName
