#pragma once

#include <QWidget>

class QLabel;

// The placeholder of a deleted vote: an icon over "该投票已删除", centred in its host.
class DeleteStatusWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DeleteStatusWidget(QWidget* parent = nullptr);

    void initStyle();

private:
    void setupUi();

    QLabel* deleteIconLabel = nullptr;
    QLabel* deleteTextLabel = nullptr;
};
