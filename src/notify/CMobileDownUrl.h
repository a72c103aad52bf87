#pragma once

#include "notify/FramedDialog.h"

#include "records/SysUIData.h"

class CIconButtonEx;
class CMacMinMaxButton;
class QLabel;

// Invites the user to install the mobile client: a QR code and the download site. At most
// one exists; closing deletes it and the next getInstance makes a new one.
class CMobileDownUrl : public FramedDialog
{
    Q_OBJECT

public:
    static CMobileDownUrl* getInstance();

public slots:
    void slot_SkinChange(const SysUIData& skin);
    void slot_close();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit CMobileDownUrl(QWidget* parent = nullptr);
    ~CMobileDownUrl() override;

    void setupForm();
    void applyThemeColour(const QString& colour);

    static CMobileDownUrl* s_instance;

    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* lblTip = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QLabel* lblPicture = nullptr;
    QLabel* lblDownTip = nullptr;
    QLabel* lblDownUrl = nullptr;
    QLabel* lblInstall = nullptr;
};
