#pragma once

#include <QString>

class QLabel;

// Check marks of the option items, by the current skin.
namespace VoteIcons {

enum Kind { Normal, Hover, Chosen };

// A file below the program folder, absolute.
QString programFile(const QString& relative);
// The check mark of kind for the current skin ("ThemeBlue" has its own).
QString checkIcon(Kind kind);
// Shows the icon scaled to the label's current size.
void setCheckIcon(QLabel* label, Kind kind);

} // namespace VoteIcons
