#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

class QEvent;
class QLabel;
class QMouseEvent;
class QScrollArea;
class QWidget;

// What the vote centre and the vote detail window share: notices, the dark cover, the
// scroll bar look, pictures of the program folder, and dragging.
namespace VoteWindowParts {

// A notice for two seconds, centred over `over`.
void showNotice(QWidget* over, const QString& text);
// The notice of a failed action ("delete", "vote"): the overload text for 999.
QString failureText(int nStatusCode, const QString& actionKey);
// Creates the cover once, as a child of frame, and shows it over the whole frame.
void showMask(QWidget*& mask, QWidget* frame, const QString& sheet);
// Hover and idle look of the scroll area's vertical bar.
void styleScrollBar(QScrollArea* area, QEvent* event);
// Shows a picture of the program folder scaled into the label's size.
void showPicture(QLabel* label, const QString& relativePath, Qt::AspectRatioMode aspect,
                 Qt::TransformationMode transform);
// Restore when minimised, else show; then activate.
void showWindow(QWidget* window);

// Drags a frameless window with the left button.
class Drag
{
public:
    void press(QWidget* window, QMouseEvent* event);
    void move(QWidget* window, QMouseEvent* event) const;
    void release(QMouseEvent* event);

private:
    QPoint m_dragPos;
};

} // namespace VoteWindowParts
