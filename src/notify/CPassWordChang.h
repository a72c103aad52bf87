#pragma once

#include "ctrls/FramelessDrag.h"
#include "http/HttpMonitorRecord.h"

#include <QString>
#include <QWidget>

class CBaseFormEx;
class CHttpSession;
class CIconButtonEx;
class CLineEditEx;
class CMacMinMaxButton;
class PushButtonEx;
class QLabel;
class QNetworkReply;

// The signed-in user's password change: current, new and confirmed password, hints under
// the fields, and one request to the account centre. A success hands the new password to
// the login plugin and hides the dialog; closing only hides it, with the fields emptied.
// One dialog per process.
class CPassWordChang : public QWidget
{
    Q_OBJECT

public:
    static CPassWordChang* getInstance();
    ~CPassWordChang() override;

    // Empty fields, no tips, OK disabled, focus on the confirmation: as constructed.
    void resetInput();

public slots:
    void slot_OKBtnclicked();
    void slot_CancelBtnclicked();
    void slot_close();
    void slot_curPassWordChanged(const QString& text);
    void slot_curPassWordFoucsOut();
    void slot_newPassWordChanged(const QString& text);
    void slot_newPassWordFoucsOut();
    void slot_configPassWordChanged(const QString& text);
    void slot_configPassWordFoucsOut();
    void slot_httpRequestResult(QNetworkReply* reply);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Enter presses the focused button, else OK when it is enabled; Escape closes.
    void keyPressEvent(QKeyEvent* event) override;

private:
    CPassWordChang();

    void setupForm();
    void retranslateForm();
    void retranslateTexts();
    bool checkPasswords();
    void sendChangeRequest();
    // Empty fields, no tips, OK disabled.
    void clearInput();
    // 1 current, 2 new, 3 confirmation: that tip alone; any other value hides all three.
    void showTipLabel(int which);
    void typed();
    void checkFieldOnFocusOut(CLineEditEx* field, QLabel* tip, int which, const QString& emptyText);
    void showMessage(const QString& content);

    // form
    CBaseFormEx* widget = nullptr;
    QWidget* titleWidget = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* label_4 = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QLabel* label = nullptr;
    CLineEditEx* LineEditCurPassWord = nullptr;
    QLabel* lblCurTips = nullptr;
    QLabel* label_2 = nullptr;
    CLineEditEx* LineEditNewPassWord = nullptr;
    QLabel* lblNewTips = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_3 = nullptr;
    CLineEditEx* LineEditConfigPassWord = nullptr;
    QLabel* lblConfigTips = nullptr;
    PushButtonEx* btnOK = nullptr;
    PushButtonEx* btnCancel = nullptr;

    FramelessDrag m_drag;
    CHttpSession* m_httpSession = nullptr;
    QString m_labelStyle;
    QString m_hintStyle;
    HttpMonitorRecord m_httpRecord;
    qint64 m_requestStartMs = 0;
};
