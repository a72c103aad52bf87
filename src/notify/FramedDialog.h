#pragma once

#include "ctrls/FramelessDrag.h"

#include <QMargins>
#include <QWidget>

class CBaseFormEx;
class QVBoxLayout;

// Lays a painted frame named backWidget over the whole of window (no outer margins) and
// returns it; its layout, with these margins, is in *column.
CBaseFormEx* layPaintedFrame(QWidget* window, const QMargins& margins, QVBoxLayout** column);

// A frameless window whose painted frame (backWidget) covers it whole and which the user
// drags by any point of the frame that no child takes.
class FramedDialog : public QWidget
{
    Q_OBJECT

protected:
    explicit FramedDialog(QWidget* parent = nullptr);
    ~FramedDialog() override;

    // Creates backWidget over the whole window; its layout (returned) gets the rows.
    QVBoxLayout* buildFrame(const QMargins& margins);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    CBaseFormEx* backWidget = nullptr;

private:
    FramelessDrag m_drag;
};
