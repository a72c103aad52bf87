#pragma once

#include <QString>

class QLabel;
class QTextEdit;

// Text from outside (the service, a peer, a file, the clipboard) in Qt's rich-text widgets.
// A label, tool tip or text edit that takes such text for markup loads every picture the
// markup names (<img src>, a background, a style sheet link) from the disk while it shows
// it, on the GUI thread, by any format Qt knows: a FIFO blocks the program for ever, a
// compressed SVG named .png inflates without end. Every such widget goes through here.
namespace InertText {

// A tool tip that shows the text as written (tool tips take markup for markup).
QString toolTip(const QString& text);

// True when html, taken for markup, would load anything outside the program's own resources
// (a picture, a background, a style sheet), or is nested too deep to be parsed.
bool namesOutside(const QString& html);

// For labels whose markup is part of what they show: markup that names nothing outside the
// program shows as markup, any other text as written.
void setLabelText(QLabel* label, const QString& text);

// A label that shows its text as written, whatever it looks like.
void plain(QLabel* label);

// A text edit (or browser) whose document, and whatever is pasted into it, loads only the
// program's own resources.
void makeInert(QTextEdit* edit);

} // namespace InertText
