#pragma once

#include "notify/FramedDialog.h"

class CIconButtonEx;
class CMacMinMaxButton;
class QLabel;
class QPushButton;

// Tells the user that face login needs the face enrolled on the mobile client first.
// Each of its buttons only closes or minimises it; closing deletes it.
class FaceUnregTips : public FramedDialog
{
    Q_OBJECT

public:
    explicit FaceUnregTips(QWidget* parent = nullptr);
    ~FaceUnregTips() override;

public slots:
    void slot_min();

private:
    void setupForm();

    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* label_5 = nullptr;
    CIconButtonEx* btnMin = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_4 = nullptr;
    QPushButton* btnOk = nullptr;
};
