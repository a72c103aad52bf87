#pragma once

#include <QString>
#include <QStringList>

// Rules for the names of the user's own emoticon groups, wherever a name is typed.
namespace EmoticonGroupName {

// The typed name without the characters a group name cannot hold: "," (the list file's
// separator) and "/" and "\" (a name must not read as a path).
QString clean(const QString& typed);

// The name is one of entries (case-sensitive), "default" or any other fixed group name
// (built-in sets, cloud, promotion), translated: it would resolve to another list file.
bool isTaken(const QString& name, const QStringList& entries);

// Asks for a name (at most 10 characters) until a free one is typed or the dialog is
// cancelled; refusals are told in a tip. preset starts the edit, all selected. Empty when
// cancelled.
QString ask(const QString& title, const QString& preset, const QStringList& entries);

} // namespace EmoticonGroupName
