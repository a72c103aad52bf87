#pragma once

#include "notify/FramedDialog.h"

class CIconButtonEx;
class CMacMinMaxButton;
class PushButtonEx;
class QLabel;

// A one-button tip after a failed company registration: 0 the network cannot be used,
// 1 the company name is taken, 2 the short name is taken. Deletes itself on close.
class UserTipWidget : public FramedDialog
{
    Q_OBJECT

public:
    explicit UserTipWidget(QWidget* parent = nullptr);
    ~UserTipWidget() override;

    // Any other type leaves the texts as they are.
    void setTipType(int type);

public slots:
    void slot_btnAffirmClicked();
    void slot_btnCloseClicked();

private:
    void setupForm();

    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* lblTitle = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QLabel* lblTip = nullptr;
    PushButtonEx* btnAffirm = nullptr;
};
