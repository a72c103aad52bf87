#pragma once

#include "ctrls/FramelessDrag.h"
#include "records/SysUIData.h"

#include <QDialog>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QSpacerItem;
class QTimer;
class QVBoxLayout;

// The child widgets of the export progress dialog.
struct Ui_ImageExportDialog
{
    QVBoxLayout* verticalLayout_4 = nullptr;
    CBaseFormEx* backWidget = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QWidget* titleWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget11 = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QLabel* label = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QWidget* widgete = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QWidget* progessWidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* label_2 = nullptr;
    QProgressBar* progressBar = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// Stays on screen while an emoticon group is exported. The bar advances on a timer (it
// knows nothing of the export) and holds at 99; the export's end closes and deletes it.
class ImageExportDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ImageExportDialog(QWidget* parent = nullptr);
    ~ImageExportDialog() override;

public slots:
    void slot_SkinChange(SysUIData skin);
    void slot_timeOut();
    void slot_imageExportFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    Ui_ImageExportDialog ui;
    FramelessDrag m_drag;
    QTimer* m_pTimer = nullptr;
    int m_nProgress = 0;
};
