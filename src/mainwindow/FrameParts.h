#pragma once

#include "ctrls/FramelessDrag.h"

#include <QRect>

class CBaseFormEx;
class CIconButtonEx;
class QMouseEvent;
class QVBoxLayout;
class QWidget;

// Pieces the main window's small frameless windows are built from.
namespace FrameParts {

// The painted frame over the whole window; `column` receives the rows (10-pixel margins).
CBaseFormEx* addBackWidget(QWidget* window, QVBoxLayout** column);
// A flat 24 x 24 title-bar button showing an icon-font glyph.
CIconButtonEx* titleButton(QWidget* parent, const char* name, ushort glyph);
// Centres a window on the primary screen's available area.
void centreOnDesktop(QWidget* window);

} // namespace FrameParts

// A frameless window dragged with the left button from its drag area.
template <class Base>
class DraggableWindow : public Base
{
public:
    using Base::Base;

protected:
    // Where a press starts a drag, in window coordinates; a null rectangle: anywhere.
    virtual QRect dragArea() const { return QRect(); }

    void mousePressEvent(QMouseEvent* event) override
    {
        Base::mousePressEvent(event);
        const QRect area = dragArea();
        if (area.isNull())
            m_drag.press(this, event);
        else
            m_drag.press(this, event, area);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        Base::mouseMoveEvent(event);
        m_drag.move(this, event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_drag.release(event);
        Base::mouseReleaseEvent(event);
    }

private:
    FramelessDrag m_drag;
};
