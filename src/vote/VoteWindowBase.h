#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// A frameless vote window that exists once (the vote centre, the vote detail window): its
// frame and title bar, the dark cover over it, dragging, and the scroll bar look of its
// scroll area.
class VoteWindowBase : public QWidget
{
    Q_OBJECT

public:
    // Restore when minimised, else show; then activate.
    void showWindow();
    // Covers the frame with a dark translucent layer, made on first use.
    void showMask();

public slots:
    void slot_closeMask();
    void slot_close();
    void slot_min();

protected:
    explicit VoteWindowBase(QWidget* parent = nullptr);

    // Frame and title bar; returns the frame's layout, to which the body is added.
    QVBoxLayout* buildFrame(int nTitleBarHeight, int left, int top, int right, int bottom);
    // Glyphs, tool tips and connections of the title bar; watches the scroll area.
    void initFrame(QScrollArea* scrollArea);
    void retranslateFrame(const QString& title);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    CBaseFormEx* backgroundWidget = nullptr;
    QWidget* titleWidget = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* titleLabel = nullptr;
    CIconButtonEx* btnMin = nullptr;
    CIconButtonEx* btnClose = nullptr;

private:
    QScrollArea* m_pScrollArea = nullptr;
    QWidget* m_pMaskWidget = nullptr;
    QPoint m_dragPos;
};
