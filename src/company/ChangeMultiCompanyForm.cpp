/*
 * Builds the widget tree of the company switch form: the title frame from CompanyFormFrame::build
 * over a stack of seven pages. setupUi first makes the pages and their columns in one loop, then
 * fills them from top to bottom through small helpers that create a named widget, size it and
 * append it to the page's column. The public fields keep plain pointers to what was built, while
 * Qt's parent tree owns the widgets. No signal is connected and no text is set here.
 */
#include "company/ChangeMultiCompanyForm.h"

#include "company/MultiCompanyListView.h"
#include "company/CompanyFormFrame.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CPushButtonIconEx.h"
#include "ctrls/CircleProgressBar.h"
#include "ctrls/InputBox.h"
#include "ctrls/VcardHeadLabel.h"
#include "qcef/CaptchaPlatformWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Indexed by Page, so the order must follow the enum: entry 3, "faceDetectPage", becomes the
// object name of pages[FaceDetectPage]. A new page needs an entry here, an enum value, and a
// higher 7 in the header's array and in setupUi.
const char* const kChangePageNames[] = {"companyListPage", "companyPasswdPage", "faceLoginPage", "faceDetectPage",
                                        "facePasswdPage",  "verifyPhoneNumPage", "verifyImagePage"};

// A new named widget centred in a row of its own.
template<typename T>
T* addCentred(QWidget* page, QVBoxLayout* column, const char* name)
{
    auto* item = named<T>(page, name);
    ::centred(column, item);
    return item;
}

// A height of 0 leaves the label free to take the height its text needs; a positive one fixes it.
QLabel* addAlignedLabel(QWidget* page, QVBoxLayout* column, const char* name, int height, Qt::Alignment alignment)
{
    auto* l = named<QLabel>(page, name);
    if (height > 0)
        l->setFixedHeight(height);
    l->setAlignment(alignment);
    column->addWidget(l);
    return l;
}

// leftMargin stands in for the column's margin on a page whose column has none: FaceLoginPage
// passes 20, which the other pages with a back button get from their columns.
CPushButtonIconEx* backButton(QWidget* page, QVBoxLayout* column, const char* name, int width, int leftMargin = 0)
{
    auto* button = named<CPushButtonIconEx>(page, name);
    button->setFixedSize(width, 16);
    button->setFlat(true);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(leftMargin, 0, 0, 0);
    row->addWidget(button);
    // Takes the rest of the row, so the button stays at the left edge.
    row->addStretch();
    column->addLayout(row);
    return button;
}

QPushButton* wideButton(QWidget* page, QVBoxLayout* column, const char* name)
{
    auto* button = addCentred<QPushButton>(page, column, name);
    button->setFixedSize(260, 36);
    return button;
}

InputBox* inputBoxRow(QWidget* page, QVBoxLayout* column, const char* name)
{
    auto* row = named<InputBox>(page, name);
    // Only the height is fixed; the width is left to the column.
    row->setFixedHeight(40);
    column->addWidget(row);
    return row;
}

VcardHeadLabel* head(QWidget* page, QVBoxLayout* column, const char* name)
{
    auto* photo = addCentred<VcardHeadLabel>(page, column, name);
    photo->setFixedSize(70, 70);
    return photo;
}

} // namespace

// Runs once for a form that has no layout yet: it installs one and creates the widgets. The
// pointer fields are null until then.
void ChangeMultiCompanyForm::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("ChangeMultiCompany"));
    form->resize(304, 404);
    const CompanyFormFrame frame = CompanyFormFrame::build(form, 1, 2, "widget_2", "lblTitle", "widget");
    // The frame is a local struct of pointers, so they are copied to the fields for use after this
    // call. The left cell becomes widget_2 and the right one widget, the object names passed to
    // build.
    backWidget = frame.backWidget;
    titleWidget = frame.titleWidget;
    widget_2 = frame.leftCell;
    macMinMaxWidget = frame.macMinMaxWidget;
    lblTitle = frame.title;
    widget = frame.rightCell;
    btnClose = frame.btnClose;
    stackedWidget = frame.stackedWidget;
    QVBoxLayout* columns[7];
    for (int i = 0; i < 7; ++i) {
        // A page starts without a parent and is taken over by the stack in addWidget below. As i
        // is the index in the array and in the stack alike, a Page value works for both.
        pages[i] = named<QWidget>(nullptr, kChangePageNames[i]);
        columns[i] = new QVBoxLayout(pages[i]);
        columns[i]->setSpacing(0);
        // The common margins; pages that need others override them in their own block.
        columns[i]->setContentsMargins(20, 10, 20, 0);
        stackedWidget->addWidget(pages[i]);
    }

    // The companies.
    QWidget* p = pages[CompanyListPage];
    QVBoxLayout* c = columns[CompanyListPage];
    c->setContentsMargins(20, 10, 0, 25);
    c->setSpacing(12);
    label = addAlignedLabel(p, c, "label", 0, Qt::AlignLeft | Qt::AlignVCenter);
    listView = named<MultiCompanyListView>(p, "listView");
    listView->setFrameShape(QFrame::NoFrame);
    listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The list grows to 300 at most; the stretch below takes what is left, so label and list stay
    // at the top.
    listView->setMaximumHeight(300);
    c->addWidget(listView);
    c->addStretch();

    // The password of the chosen company.
    p = pages[CompanyPasswdPage];
    c = columns[CompanyPasswdPage];
    // Wider than the 54 of the other back buttons. The size is fixed, so the button does not grow
    // with its text.
    btnCompanyPasswdBack = backButton(p, c, "btnCompanyPasswdBack", 180);
    c->addSpacing(20);
    lblCompanyIcon = head(p, c, "lblCompanyIcon");
    c->addSpacing(7);
    lblCompanyCode = addAlignedLabel(p, c, "lblCompanyCode", 20, Qt::AlignCenter);
    lblCompanyName = addAlignedLabel(p, c, "lblCompanyName", 0, Qt::AlignHCenter | Qt::AlignTop);
    // A minimum instead of a fixed height: a long name wraps and pushes the rows below it down.
    lblCompanyName->setMinimumHeight(17);
    lblCompanyName->setWordWrap(true);
    c->addSpacing(5);
    companyPasswdWidget = inputBoxRow(p, c, "companyPasswdWidget");
    label_5 = addAlignedLabel(p, c, "label_5", 0, Qt::AlignLeft | Qt::AlignVCenter);
    c->addSpacing(27);
    btnCompanyPasswdNext = wideButton(p, c, "btnCompanyPasswdNext");
    c->addStretch();

    // Face login offered.
    p = pages[FaceLoginPage];
    c = columns[FaceLoginPage];
    // Without side margins here, the back button and the consent row bring their own left margins,
    // 20 and 21.
    c->setContentsMargins(0, 10, 0, 0);
    c->setSpacing(10);
    btnFaceDetectBack = backButton(p, c, "btnFaceDetectBack", 54, 20);
    // Comes on top of the column's spacing of 10, so the head starts 30 below the back button.
    c->addSpacing(20);
    lblFacePhone = head(p, c, "lblFacePhone");
    lblAccount = addAlignedLabel(p, c, "lblAccount", 19, Qt::AlignCenter);
    c->addSpacing(10);
    btnFaceDetect = wideButton(p, c, "btnFaceDetect");
    // Check box and agreement are separate widgets in one row, so a click on the agreement button
    // does not toggle the box.
    auto* consent = new QHBoxLayout;
    consent->setContentsMargins(21, 0, 0, 0);
    consent->setSpacing(0);
    checkBox = named<QCheckBox>(p, "checkBox");
    checkBox->setFixedHeight(16);
    consent->addWidget(checkBox);
    btnFaceAgreement = named<QPushButton>(p, "btnFaceAgreement");
    btnFaceAgreement->setFixedHeight(16);
    btnFaceAgreement->setFlat(true);
    consent->addWidget(btnFaceAgreement);
    consent->addStretch();
    c->addLayout(consent);
    c->addStretch();

    // The scan.
    p = pages[FaceDetectPage];
    c = columns[FaceDetectPage];
    c->setContentsMargins(0, 19, 0, 0);
    c->setSpacing(20);
    lblFaceStatus = addAlignedLabel(p, c, "lblFaceStatus", 21, Qt::AlignCenter);
    faceCollectWidget = addCentred<CircleProgressBar>(p, c, "faceCollectWidget");
    faceCollectWidget->setFixedSize(200, 197);
    label_9 = addAlignedLabel(p, c, "label_9", 17, Qt::AlignCenter);
    label_8 = addAlignedLabel(p, c, "label_8", 17, Qt::AlignCenter);
    c->addStretch();

    // The password after the scan.
    p = pages[FacePasswdPage];
    c = columns[FacePasswdPage];
    btnFaceLoginBack = backButton(p, c, "btnFaceLoginBack", 54);
    c->addSpacing(20);
    lblFacePhone2 = head(p, c, "lblFacePhone2");
    c->addSpacing(7);
    lblAccount2 = addAlignedLabel(p, c, "lblAccount2", 19, Qt::AlignCenter);
    // Two lines: the first-use tip is longer than the row in English.
    lblFaceTip = addAlignedLabel(p, c, "lblFaceTip", 34, Qt::AlignCenter);
    // Without wrapping the text would stay on one line and the second half of the 34 pixels would
    // be empty.
    lblFaceTip->setWordWrap(true);
    c->addSpacing(5);
    facePasswdWidget = inputBoxRow(p, c, "facePasswdWidget");
    c->addSpacing(27);
    btnFaceLogin = wideButton(p, c, "btnFaceLogin");
    c->addStretch();

    // The SMS code.
    p = pages[VerifyPhoneNumPage];
    c = columns[VerifyPhoneNumPage];
    btnVerifyPhoneNumBack = backButton(p, c, "btnVerifyPhoneNumBack", 54);
    c->addSpacing(16);
    label_3 = addAlignedLabel(p, c, "label_3", 22, Qt::AlignLeft | Qt::AlignVCenter);
    lblCompanyName_2 = addAlignedLabel(p, c, "lblCompanyName_2", 17, Qt::AlignLeft | Qt::AlignVCenter);
    c->addSpacing(6);
    // Three lines: the English text of the code's mobile number takes them.
    lblverifyPhoneNum = addAlignedLabel(p, c, "lblverifyPhoneNum", 52, Qt::AlignLeft | Qt::AlignTop);
    lblverifyPhoneNum->setWordWrap(true);
    c->addSpacing(9);
    verifyPhoneNumWidget = inputBoxRow(p, c, "verifyPhoneNumWidget");
    c->addSpacing(4);
    // The label has no fixed width, so the button follows right after its text, and the stretch
    // keeps both at the left.
    auto* regain = new QHBoxLayout;
    lblRegainTime = named<QLabel>(p, "lblRegainTime");
    lblRegainTime->setFixedHeight(16);
    regain->addWidget(lblRegainTime);
    btnRegainVerifyCode = named<QPushButton>(p, "btnRegainVerifyCode");
    btnRegainVerifyCode->setFixedSize(84, 16);
    btnRegainVerifyCode->setFlat(true);
    regain->addWidget(btnRegainVerifyCode);
    regain->addStretch();
    c->addLayout(regain);
    c->addSpacing(25);
    btnVerifyPhoneNumNext = wideButton(p, c, "btnVerifyPhoneNumNext");
    c->addStretch();

    // The image captcha.
    columns[VerifyImagePage]->setContentsMargins(0, 0, 0, 0);
    captchaPlatformWidget = new CaptchaPlatformWidget(pages[VerifyImagePage]);
    captchaPlatformWidget->setObjectName(QStringLiteral("captchaPlatformWidget"));
    // Inside the page it is no window of its own and lives as long as the page.
    captchaPlatformWidget->setWindowFlags(Qt::Widget);
    // With the attribute set, a close() would delete the widget and leave captchaPlatformWidget
    // dangling.
    captchaPlatformWidget->setAttribute(Qt::WA_DeleteOnClose, false);
    columns[VerifyImagePage]->addWidget(captchaPlatformWidget);

    // The stack is left on its last page, index 6; code that wants the company list first has to
    // select it.
    stackedWidget->setCurrentIndex(VerifyImagePage);
}
