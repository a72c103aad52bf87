#pragma once

#include "mainwindow/SkinGridView.h"
#include "records/SysUIData.h"

#include <QList>

// The grid of themes: colour themes, then personality themes, each under its header.
class SkinSelectTableView : public SkinGridView
{
    Q_OBJECT

public:
    explicit SkinSelectTableView(QWidget* parent = nullptr);

    void initData();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<SysUIData> m_listSkinData;
};
