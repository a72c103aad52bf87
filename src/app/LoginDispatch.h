#pragma once

#include <QString>
#include <QStringList>

// Turns the program's command line into the one login request for the login plugin.
namespace LoginDispatch {

// Removes the first argument holding "/SysEnvironment:" and returns the environment it
// names (0 production, 1 SIT, 2 PRE; 0 for anything else or when absent).
int takeEnvironment(QStringList& arguments);

// Where a restarting instance leaves a password for the next one: <app-data>/restart.
QString restartFolder();

// Reads and deletes a password file handed over as "/passwordFile:<path>". Only a regular
// file directly inside restartDir is read; it is deleted even when it cannot be read.
// Any other path is left alone and gives an empty password.
QString takePasswordFile(const QString& argument, const QString& restartDir);

// Sends at most one login request for the arguments left after takeEnvironment.
// Passwords never come from the command line itself, only from password files.
void dispatch(const QStringList& arguments, const QString& restartDir);

} // namespace LoginDispatch
