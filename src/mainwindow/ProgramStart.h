#pragma once

#include <QString>
#include <QStringList>

// Starting the programs the main window hands over to: this program again, the repair tool
// and the updater. Every start is checked, so a caller can stay running when it fails.
namespace ProgramStart {

// "PRD", "SIT" or "PRE" for the current environment.
QString environmentName();

// A regular, executable file.
bool isRunnable(const QString& program);

// Starts the program detached when it is runnable; false when it is not or cannot start.
bool startDetached(const QString& program, const QStringList& arguments);

// Writes the password into a new file readable by the user only, inside folder (made when
// missing), and answers its path; empty when it cannot be written.
QString writePasswordFile(const QString& folder, const QString& password);

} // namespace ProgramStart
