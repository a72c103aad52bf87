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
// "selected/total(percent%)"; the percentage as percentShown() gives it.
QString countText(int selected, int total, const QString& percent);
// The service's percentage text as a row shows it: cut to OutsideBounds::kVotePercentChars
// before anything measures it, and "0" for a negative number.
QString percentShown(const QString& percent);
// The share of a bar the percentage fills: 0 to 1, and 0 for a negative or unreadable one.
float percentRatio(const QString& percent);
// Escape alone closes a vote window, as its close button does.
bool isCloseKey(const QKeyEvent* event);
// Space or Enter alone chooses the option that has the focus, as a click does.
bool isChoiceKey(const QKeyEvent* event);

} // namespace VoteWindowParts
