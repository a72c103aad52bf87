/*
 * Gets a usable group name from the user through a modal edit dialog. Each OK sends the typed text
 * through clean and then isTaken; a refusal shows a tip and runs the same dialog again, so ask
 * returns only a cleaned, free name or an empty string.
 */
#include "emoticon/EmoticonGroupName.h"

#include "ctrls/BaseDialogEx.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/EmoticonModal.h"

#include <QCoreApplication>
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
    // Compares the name as given, so ask cleans it first: with "ab" in entries, a typed "a/b"
    // becomes "ab" and is refused.
    return entries.contains(name) || name == QObject::tr("default") || CEmoticonManager::isFixedGroupName(name);
}

namespace {

void showNameTip(const QString& text)
{
    BaseDialogEx tip(nullptr, QCoreApplication::translate("EmoticonGroupName", "tip"), text, BaseDialogEx::DIALOG_PROMPT,
                     BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK, 0);
    EmoticonModal::exec(&tip);
}

} // namespace

QString ask(const QString& title, const QString& preset, const QStringList& entries)
{
    BaseDialogEx input(nullptr, title, QCoreApplication::translate("EmoticonGroupName", "groupNameColon"), BaseDialogEx::DIALOG_EDIT,
                       BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK | BaseDialogEx::BUTTON_CANCEL, 0);
    input.setEditMaxLength(10, false);
    if (!preset.isEmpty())
        input.setEditText(preset);
    while (EmoticonModal::exec(&input) == 1) {
        const QString name = clean(input.editText);
        // Tested after cleaning: a typed "/," is left empty and gets the tip for a missing name.
        if (name.isEmpty())
            showNameTip(QCoreApplication::translate("EmoticonGroupName", "groupNameNoNull"));
        else if (isTaken(name, entries))
            showNameTip(QCoreApplication::translate("EmoticonGroupName", "groupNameExisted"));
        else
            return name;
    }
    return QString();
}

} // namespace EmoticonGroupName
