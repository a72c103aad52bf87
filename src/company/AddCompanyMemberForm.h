/*
 * Holds pointers to the widgets of one multi-page window, so that the window's own class can
 * style, fill and connect them by name. The owner calls setupUi once before touching a pointer,
 * since they start out null. The enum gives the positions of the pages in stackedWidget, and
 * switching pages is done by passing such a value as the index. The class has no destructor of its
 * own and deletes none of the widgets.
 */
#pragma once

class CaptchaPlatformWidget;
class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class CPushButtonIconEx;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

// The page tree of the company member form, with its default texts (context
// "AddCompanyMemberWidget"); the form applies its look and behaviour.
class AddCompanyMemberForm
{
public:
    // Values run from 0 to 10 and are used directly as stackedWidget indexes, so AddSuccessPage
    // means index 6. A new or moved entry needs the same change in the order of the stacked pages
    // and in the size of pages.
    enum Page {
        VerifyPhoneNumPage,
        VerifyImagePage,
        SetPasswordPage,
        FillCompanyPage,
        AddMember1Page,
        AddMember2Page,
        AddSuccessPage,
        ToAuditPage,
        EnterCompanyCodePage,
        AuditStatusPage,
        JoinSuccessPage
    };

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);

    CBaseFormEx* backWidget = nullptr;
    QWidget* titleWidget = nullptr;
    QWidget* widget_3 = nullptr;
    QWidget* widget_4 = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* label_10 = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    // One slot for each Page value; the size has to follow the enum.
    QWidget* pages[11] = {};

    QLabel* label_15 = nullptr;
    QLabel* label_16 = nullptr;
    QLabel* label_18 = nullptr;
    QLineEdit* verifyPhoneNumLineEdit = nullptr;
    QFrame* line_4 = nullptr;
    QLabel* lblRegainTime = nullptr;
    QPushButton* btnRegainVerifyCode = nullptr;
    QPushButton* btnVerifyPhoneNumNext = nullptr;

    // Handed to SmsCodeCountdown together with lblRegainTime and btnRegainVerifyCode, which
    // therefore have to exist before that object is created.
    CaptchaPlatformWidget* captchaPlatformWidget = nullptr;

    QLabel* label_11 = nullptr;
    // Shared by registration and joining by code; the mode decides which text it shows.
    QLabel* lblSetPasswordPhoneNum = nullptr;
    QLabel* label_13 = nullptr;
    QLineEdit* setPasswordLineEdit = nullptr;
    QPushButton* btnShowPassword = nullptr;
    QFrame* line_3 = nullptr;
    QLabel* label_14 = nullptr;
    QPushButton* btnSetPasswordNext = nullptr;

    CPushButtonIconEx* btnFillCompanyBack = nullptr;
    QLabel* label_21 = nullptr;
    QLabel* label_22 = nullptr;
    QLabel* label_23 = nullptr;
    QLineEdit* companyNameLineEdit = nullptr;
    QFrame* line_6 = nullptr;
    QPushButton* btnFillCompanyNext = nullptr;

    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QPushButton* btnAddMember1 = nullptr;
    QPushButton* btnLaterOnAdd = nullptr;

    QLabel* label_4 = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* memberPhoneNumLineEdit = nullptr;
    QFrame* line = nullptr;
    QLabel* label_6 = nullptr;
    QLineEdit* memberNameLineEdit = nullptr;
    QFrame* line_2 = nullptr;
    QPushButton* btnAddMember2 = nullptr;

    QLabel* label_7 = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_9 = nullptr;
    QPushButton* btnFinishAdding = nullptr;
    QPushButton* btnContinueToAdd = nullptr;

    QLabel* label_12 = nullptr;
    QLabel* label_17 = nullptr;
    QWidget* widget_11 = nullptr;
    QLabel* label_24 = nullptr;
    QLabel* label_25 = nullptr;
    QLabel* label_26 = nullptr;
    QPushButton* btnToAuditNext = nullptr;

    QLabel* label_27 = nullptr;
    QLabel* label_28 = nullptr;
    QLineEdit* enterCompanyCodeLineEdit = nullptr;
    QFrame* line_7 = nullptr;
    QPushButton* btnEnterCompanyCodeNext = nullptr;

    QWidget* widget_12 = nullptr;
    QLabel* label_29 = nullptr;
    QFrame* line_8 = nullptr;
    QLabel* label_30 = nullptr;
    QLabel* label_31 = nullptr;
    QLabel* label_32 = nullptr;
    QLabel* label_33 = nullptr;
    QLabel* label_34 = nullptr;
    QPushButton* btnAuditStatusNext = nullptr;

    QLabel* label_35 = nullptr;
    QLabel* label_36 = nullptr;
    // Gets the company name when the invite code is resolved, before the join request is sent.
    QLabel* label_37 = nullptr;
    QLabel* label_38 = nullptr;
    QPushButton* btnJoinSuccessNext = nullptr;
};
