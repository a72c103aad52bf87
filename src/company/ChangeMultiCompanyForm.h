/*
 * Declares the widgets of the company switch form as public pointers, grouped in the order of its
 * pages. They are null until setupUi fills them and are not owned here: the form passed to setupUi
 * owns the widgets through Qt's parent tree, so the pointers dangle once it is destroyed. Forward
 * declarations are enough because the widgets are held by pointer.
 */
#pragma once

class CaptchaPlatformWidget;
class CBaseFormEx;
class CircleProgressBar;
class CIconButtonEx;
class CMacMinMaxButton;
class CPushButtonIconEx;
class InputBox;
class MultiCompanyListView;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;
class VcardHeadLabel;

// The page tree of the company switch dialog; the dialog applies look, texts and behaviour.
class ChangeMultiCompanyForm
{
public:
    // The values index pages and, since setupUi adds the pages in this order, are also their
    // indexes in stackedWidget.
    enum Page {
        CompanyListPage,
        CompanyPasswdPage,
        FaceLoginPage,
        FaceDetectPage,
        FacePasswdPage,
        VerifyPhoneNumPage,
        VerifyImagePage
    };

    void setupUi(QWidget* form);

    CBaseFormEx* backWidget = nullptr;
    QWidget* titleWidget = nullptr;
    QWidget* widget_2 = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* lblTitle = nullptr;
    QWidget* widget = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    // The size has to match the number of Page values and the loop in setupUi.
    QWidget* pages[7] = {};

    QLabel* label = nullptr;
    MultiCompanyListView* listView = nullptr;

    CPushButtonIconEx* btnCompanyPasswdBack = nullptr;
    VcardHeadLabel* lblCompanyIcon = nullptr;
    QLabel* lblCompanyCode = nullptr;
    QLabel* lblCompanyName = nullptr;
    InputBox* companyPasswdWidget = nullptr;
    QLabel* label_5 = nullptr;
    QPushButton* btnCompanyPasswdNext = nullptr;

    CPushButtonIconEx* btnFaceDetectBack = nullptr;
    VcardHeadLabel* lblFacePhone = nullptr;
    QLabel* lblAccount = nullptr;
    QPushButton* btnFaceDetect = nullptr;
    QCheckBox* checkBox = nullptr;
    QPushButton* btnFaceAgreement = nullptr;

    QLabel* lblFaceStatus = nullptr;
    CircleProgressBar* faceCollectWidget = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label_8 = nullptr;

    CPushButtonIconEx* btnFaceLoginBack = nullptr;
    VcardHeadLabel* lblFacePhone2 = nullptr;
    QLabel* lblAccount2 = nullptr;
    QLabel* lblFaceTip = nullptr;
    InputBox* facePasswdWidget = nullptr;
    QPushButton* btnFaceLogin = nullptr;

    CPushButtonIconEx* btnVerifyPhoneNumBack = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* lblCompanyName_2 = nullptr;
    QLabel* lblverifyPhoneNum = nullptr;
    InputBox* verifyPhoneNumWidget = nullptr;
    QLabel* lblRegainTime = nullptr;
    QPushButton* btnRegainVerifyCode = nullptr;
    QPushButton* btnVerifyPhoneNumNext = nullptr;

    // Fills VerifyImagePage alone. Closing it does not delete it, so the pointer holds as long as
    // the page.
    CaptchaPlatformWidget* captchaPlatformWidget = nullptr;
};
