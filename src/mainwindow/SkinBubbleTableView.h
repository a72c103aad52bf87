#pragma once

#include "mainwindow/SkinGridView.h"
#include "records/BubblePackData.h"

#include <QList>

// The grid of chat-bubble packs; picks count only while the user's bubble mode is on.
class SkinBubbleTableView : public SkinGridView
{
    Q_OBJECT

public:
    explicit SkinBubbleTableView(QWidget* parent = nullptr);

    void initData();

protected:
    bool picksAllowed() const override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QList<BubblePackData> m_listBubble;
};
