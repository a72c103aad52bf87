/*
 * Loads a fixed set of Qt translation files into the application and takes them out again; the
 * list that install returns is what remove needs, since the translators have no parent to delete
 * them.
 */
#include "ctrls/AppTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace AppTranslations {

QList<QObject*> install(const QString& programFolder, const QString& language)
{
    const QString folder = programFolder + QStringLiteral("/Resources/Language/");
    QList<QObject*> translators;
    for (const char* prefix : {"qt_", "widgets_", "IM_"}) {
        auto* translator = new QTranslator;
        // A file that is not there is not an error: the texts stay as written.
        translator->load(folder + QLatin1String(prefix) + language + QStringLiteral(".qm"));
        translators.append(translator);
    }
    for (QObject* translator : translators)
        QCoreApplication::installTranslator(static_cast<QTranslator*>(translator));
    return translators;
}

void remove(const QList<QObject*>& translators)
{
    for (QObject* object : translators) {
        // qobject_cast gives null for a null entry and for an object that is no translator, so
        // such entries are passed over.
        if (auto* translator = qobject_cast<QTranslator*>(object)) {
            QCoreApplication::removeTranslator(translator);
            translator->deleteLater();
        }
    }
}

} // namespace AppTranslations
