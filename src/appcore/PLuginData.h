#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

// Process-wide store where plugins leave lists of strings for each other, under a
// registered plugin name and an integer key. Static only; GUI thread only.
class PLuginData : public QObject
{
    Q_OBJECT

public:
    explicit PLuginData(QObject* parent = nullptr);

    // Adds the name once; names are never removed.
    static void registerName(const QString& name);
    static bool isRegistered(const QString& name);

    // False for an unregistered name; otherwise stores the value once and answers true.
    static bool addValue(const QString& name, int key, const QString& value);
    // False for an unregistered name; otherwise removes the value if present and answers true.
    static bool removeValue(const QString& name, int key, const QString& value);
    // A copy of the stored list; empty when nothing is stored.
    static QStringList getValues(const QString& name, int key);

private:
    static QStringList& registeredNames();
    static QMap<QString, QMap<int, QStringList>>& valueTable();
};
