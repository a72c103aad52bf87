#pragma once

// A stand-in for a program the main window starts: a shell script that writes its arguments,
// one a line, into a file of $HOME (renamed into place, so a reader never sees half of it).

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtTest>

#include "TestWait.h"

namespace StandIn {

inline bool install(const QString& script, const QByteArray& recordName)
{
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Each start also adds one line to <record>.starts.
    file.write("#!/bin/sh\necho started >> \"$HOME/" + recordName + ".starts\"\nprintf '%s\\n' \"$@\" > \"$HOME/"
               + recordName + ".tmp\"\nmv \"$HOME/" + recordName + ".tmp\" \"$HOME/" + recordName + "\"\n");
    file.close();
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// The arguments the stand-in was started with, once it has run.
inline QStringList startedWith(const QString& record)
{
    if (!QTest::qWaitFor([&record] { return QFile::exists(record); }, TestWait::bound(3000)))
        return {QStringLiteral("<not started>")};
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// How many times the stand-in has started so far.
inline int starts(const QString& record)
{
    QFile file(record + QStringLiteral(".starts"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().count('\n');
}

} // namespace StandIn
