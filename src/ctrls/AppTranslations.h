#pragma once

#include <QList>
#include <QString>

class QObject;

// The program's translations, from <program folder>/Resources/Language/.
namespace AppTranslations {

// Creates, loads and installs the translators "qt_", "widgets_" and "IM_" + language, in
// that order, so the program's own texts are searched first. A missing file leaves an
// empty translator installed. Returns them for shut-down to delete.
QList<QObject*> install(const QString& programFolder, const QString& language);

// Removes and schedules for deletion what install returned.
void remove(const QList<QObject*>& translators);

} // namespace AppTranslations
