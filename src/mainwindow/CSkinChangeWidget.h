#pragma once

#include "mainwindow/FrameParts.h"
#include "records/SysUIData.h"

#include <QString>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class QLabel;
class QPushButton;
class QStackedWidget;
class SkinBubbleTableView;
class SkinSelectTableView;

// The appearance window: a theme tab and a bubble tab, each a grid of pictures; a pick
// takes effect at once. One instance while open; closing deletes it.
class CSkinChangeWidget : public DraggableWindow<QWidget>
{
    Q_OBJECT

public:
    // The open window, created without a parent when there is none.
    static CSkinChangeWidget* instance();
    ~CSkinChangeWidget() override;

public slots:
    void slot_close();
    void slot_MinWidget();
    void slot_ThemeWidgetShow();
    void slot_BubbleWidgetShow();
    void slot_skinChange(SysUIData skin);

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The title bar and the tab strip.
    QRect dragArea() const override;

private:
    CSkinChangeWidget();

    void setupForm();
    void retranslate();
    void applyTabStyle(const SysUIData& skin);

    CBaseFormEx* backWidget = nullptr;
    QWidget* titleWidget = nullptr;
    QWidget* tabWidget = nullptr;
    QLabel* labelTitle = nullptr;
    CIconButtonEx* btnMin = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QPushButton* btnTheme = nullptr;
    QPushButton* btnBubble = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    SkinSelectTableView* themeView = nullptr;
    SkinBubbleTableView* bubbleView = nullptr;
    QLabel* labelBubbleTip = nullptr;

    QString m_tabStyle;
};
