#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;
class QLabel;
class QWidget;

// Small pieces the vote windows share.
namespace VoteWindowParts {

// A notice for two seconds, centred over `over`.
void showNotice(QWidget* over, const QString& text);
// The notice of a failed action ("delete", "vote"): the overload text for 999.
QString failureText(int nStatusCode, const QString& actionKey);
// Shows a picture of the program folder scaled into the label's size.
void showPicture(QLabel* label, const QString& relativePath, Qt::AspectRatioMode aspect,
                 Qt::TransformationMode transform);
// "selected/total(percent%)"; the percentage is the service's text, kept as sent.
QString countText(int selected, int total, const QString& percent);
// Escape alone closes a vote window, as its close button does.
bool isCloseKey(const QKeyEvent* event);
// Space or Enter alone chooses the option that has the focus, as a click does.
bool isChoiceKey(const QKeyEvent* event);

} // namespace VoteWindowParts
