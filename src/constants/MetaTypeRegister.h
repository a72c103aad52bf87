#pragma once

#include <QStringList>

// Makes the shared record types, their containers and one enumeration known to Qt's type
// registry under the names that signal signatures spell, so queued connections (the
// plugins' among them) can copy them. This file's static initialiser does it before main;
// main calls registerAll() as well, which also keeps the file in the link of a program
// built from the static library. Registering again changes nothing.
class MetaTypeRegister
{
public:
    static void registerAll();
    // The names as written at registration.
    static QStringList registeredNames();

private:
    MetaTypeRegister() = delete;
};
