#pragma once

#include "ctrls/FramelessDrag.h"
#include "http/HttpFaceDetect.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class BaseMainFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class CircleProgressBar;
class NoticeWidgetWithIcon;
class PushButtonEx;
class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class VcardHeadLabel;

// The child widgets of the face check and enrolment window.
struct Ui_ProgrammerFace
{
    QHBoxLayout* horizontalLayout_12 = nullptr;
    BaseMainFormEx* backWidget = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QWidget* titleWidget = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* lblWidgetTitle = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QWidget* faceDetectPage = nullptr;
    QStackedWidget* stackedWidget_2 = nullptr;

    // 0: password
    QWidget* faceLoginPage = nullptr;
    QWidget* headwidget = nullptr;
    VcardHeadLabel* label_logo_2 = nullptr;
    QLabel* lblfaceLogin = nullptr;
    QLabel* lblfaceLoginFirst = nullptr;
    QWidget* accountWidget = nullptr;
    QLabel* lblaccount = nullptr;
    QLineEdit* accountLineEdit = nullptr;
    QPushButton* btnShowCheckPasswd = nullptr;
    CIconButtonEx* btnFaceLogin2 = nullptr;
    QFrame* line_19 = nullptr;
    QWidget* faceLoginBtnWidget = nullptr;
    PushButtonEx* btnFaceLogin3 = nullptr;
    QWidget* agreementWidget = nullptr;
    QCheckBox* checkBox_agree = nullptr;
    QPushButton* btnAgreementBook = nullptr;

    // 1 to 3: result pages, never selected by the window
    QLabel* lblScanOkIcon = nullptr;
    QLabel* lblScanOk = nullptr;
    QLabel* lblScanOk2 = nullptr;
    QLabel* lblFaceFailIcon = nullptr;
    QLabel* lblFaceFail = nullptr;
    QLabel* lblFaceFail2 = nullptr;
    QLabel* lblNoFaceIcon = nullptr;
    QLabel* lblNoFace = nullptr;
    QLabel* lblNoFace2 = nullptr;

    // 4: capture
    QWidget* faceCollectPage = nullptr;
    QLabel* lblfaceCollect = nullptr;
    CircleProgressBar* faceCollectWidget = nullptr;
    QLabel* lblFaceCollectTip = nullptr;
    QLabel* lblfaceCollect2 = nullptr;

    void setupUi(QWidget* window);
    void retranslateUi(QWidget* window);
};

// Checks the signed-in user's face for the campaign page, enrols it when the service has
// none, uploads the captured picture and reports its identifier. One per process, never
// deleted while the program runs; close() only hides it.
class ProgrammerFace : public QWidget
{
    Q_OBJECT

public:
    enum Page { PasswordPage = 0, CapturePage = 4 };

    static ProgrammerFace* instance();
    ~ProgrammerFace() override;

    // True when the face library's model files lie in the model folder; the argument only
    // reaches the log.
    static bool checkActionModel(bool bLog);
    // The networks the face library reads, relative to the model folder.
    static QStringList modelFiles();
    // Where the model files are looked for: "<program folder>/model" unless set.
    static void setModelFolder(const QString& folder);
    static QString modelFolder();
    // Who answers the failure boxes instead of a modal dialog (tests); empty runs the dialog.
    static void setMessageBoxHook(std::function<void(const QString& content)> hook);

    // The picture last put into the password page's head label.
    QString headPicture() const { return m_strHeadPicture; }
    // True while a run waits for the face thread, the password or the service.
    bool isRunning() const { return m_state != State::Idle; }

signals:
    void signal_faceCompareResult(bool bResult, const QString& strObjectId);
    void signal_cameraOpen(bool isOpen);

public slots:
    void slot_close();
    void slot_faceDetectLogin();
    void slot_compareingroupFinish(bool bIsSuccess, int nErrorCode, QString strMsg, QString strRequestId,
                                   float confidence, float minConfidence);
    void slot_initCameraResult(bool bResult);
    void slot_initModels(int nType, bool bResult);
    void slot_sendCatchImage(int nAngleScore, int nClarityScore, int nBrightScore, QPixmap qImage, int nStatues);
    void slot_checkEyeStation(bool bFinished);
    void slot_checkMouthStation(bool bFinished);
    void slot_compareInGroup(bool Result);
    void slot_faceUpdateFinished(bool bResult, QPixmap qImage);
    void slot_faceUpdateSuccess(bool bSuccess, int nCode, QString strMsg);
    void slot_faceUpdate();
    void slot_compareingroup(QString strUserID, QPixmap qImage);
    void slot_switchFaceLoginFailed();
    void slot_uploadFinished(bool bSuccess, const QString& requestId);
    void slot_checkPassword();
    void slot_checkPasswordFinish(bool bSuccess, QString strErrCode);
    void slot_showCheckPasswordContent();
    void slot_checkPasswordChanged(QString strPassword);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Where a run stands; manager and service answers count only in the states that
    // await them.
    enum class State { Idle, Comparing, PasswordEntry, CheckingPassword, Enrolling, EnrolRequest, Uploading };

    ProgrammerFace();
    void applyStyles();
    void makeConnections();
    bool scanning() const { return m_state == State::Comparing || m_state == State::Enrolling; }
    void startUpload();
    void showPasswordToast(const QString& text);
    void showNotice(const QString& text, const QPoint& at);
    // The box, then the scan stopped and the window closed; the run is over.
    void failWithBox(const QString& content);
    void startCapture();

    HttpFaceDetect m_httpFaceDetect;
    NoticeWidgetWithIcon* m_pNotice = nullptr;
    Ui_ProgrammerFace ui;
    FramelessDrag m_drag;
    bool m_bPasswordVisible = false;
    State m_state = State::Idle;
    bool m_bStoppedMinimised = false; // said when the window returns
    QString m_strHeadPicture;

    static ProgrammerFace* s_instance;
};
