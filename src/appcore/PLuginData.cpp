/*
 * Stores distinct strings under a name and an integer key, in two static tables that the methods
 * share. A name has to pass through registerName before addValue or removeValue accept it; reading
 * needs no registration.
 */
#include "appcore/PLuginData.h"

PLuginData::PLuginData(QObject* parent)
    : QObject(parent)
{
}

QStringList& PLuginData::registeredNames()
{
    static QStringList names;
    return names;
}

QMap<QString, QMap<int, QStringList>>& PLuginData::valueTable()
{
    static QMap<QString, QMap<int, QStringList>> table;
    return table;
}

void PLuginData::registerName(const QString& name)
{
    QStringList& names = registeredNames();
    if (!names.contains(name))
        names.append(name);
}

bool PLuginData::isRegistered(const QString& name)
{
    return registeredNames().contains(name);
}

bool PLuginData::addValue(const QString& name, int key, const QString& value)
{
    if (!isRegistered(name))
        return false;
    // Creates the missing map and list, hence the name check beforehand: a refused call leaves no
    // empty entries.
    QStringList& list = valueTable()[name][key];
    if (!list.contains(value))
        list.append(value);
    return true;
}

bool PLuginData::removeValue(const QString& name, int key, const QString& value)
{
    if (!isRegistered(name))
        return false;
    // Looked up with find, since operator[] would insert empty entries just to remove nothing.
    auto byName = valueTable().find(name);
    if (byName != valueTable().end()) {
        auto byKey = byName->find(key);
        if (byKey != byName->end())
            byKey->removeOne(value);
    }
    return true;
}

QStringList PLuginData::getValues(const QString& name, int key)
{
    const auto& table = valueTable();
    const auto byName = table.constFind(name);
    if (byName == table.constEnd())
        return QStringList();
    return byName->value(key);
}
