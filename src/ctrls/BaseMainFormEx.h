#pragma once

#include <QWidget>

#include "records/SysUIData.h"

// Background of main-window style forms: a skin-coloured rounded body with a faint outline.
class BaseMainFormEx : public QWidget
{
    Q_OBJECT

public:
    explicit BaseMainFormEx(QWidget* parent = nullptr);
    ~BaseMainFormEx() override;

    // Keeps a copy of the skin and repaints at once.
    void setSkin(const SysUIData& skin);
    void setTitleHeight(int height);
    void setNoPaint(bool noPaint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int titleHeight = 0;
    bool noPaint = false;
    SysUIData skin;
};
