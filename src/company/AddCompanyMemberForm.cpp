/*
 * Builds the widgets of the add-member form, a fixed 300 by 400 frame around a stack of eleven
 * pages, and sets their texts. setupUi takes the frame and its stack first, then makes the pages
 * with one column layout each, then fills the pages from top to bottom through the small helpers
 * below. The widgets are kept in the form's member pointers, and retranslateUi writes through
 * those pointers, so it can run only after they are all set. Nothing here connects signals or
 * reads input, and the only page chosen is the first one shown.
 */
#include "company/AddCompanyMemberForm.h"

#include "company/CompanyFormFrame.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CPushButtonIconEx.h"
#include "qcef/CaptchaPlatformWidget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Object names of the pages by index: setupUi gives entry i to pages[i], while the page sections
// pick their page by constants such as VerifyPhoneNumPage. The order must therefore follow those
// constants, or a page would carry another page's name, and the number of entries must match the
// 11 of the loop in setupUi.
const char* const kAddMemberPageNames[] = {"verifyPhoneNumPage", "verifyImagePage", "setPasswordPage", "fillCompanyPage",
                                           "addMember1Page", "addMember2Page", "addSuccessPage", "toAuditPage",
                                           "enterCompanyCodePage", "auditStatusPage", "joinSuccessPage"};

// Appends a label to the layout. A height of 0 fixes nothing and lets the layout size the label
// from its text, which label_17 needs because its wrapped text can take more than one line. The
// parent is given apart from the layout because a layout such as stepTexts is filled before it is
// attached to a page.
QLabel* addLabel(QWidget* parent, QLayout* layout, const char* name, int height = 0, bool wrap = false)
{
    auto* l = named<QLabel>(parent, name);
    if (height > 0)
        l->setFixedHeight(height);
    l->setWordWrap(wrap);
    layout->addWidget(l);
    return l;
}

// Only makes the line; the caller must put it into a layout, as inputRow does below its edit.
QFrame* hLine(QWidget* parent, const char* name)
{
    auto* line = named<QFrame>(parent, name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFixedHeight(1);
    return line;
}

// The width of 260 is what the usual page margins leave of the form: 300 - 20 - 20. A change of
// the form's width or of the side margins has to be followed here.
QPushButton* nextButton(QWidget* parent, QLayout* layout, const char* name)
{
    auto* button = named<QPushButton>(parent, name);
    button->setFixedSize(260, 36);
    layout->addWidget(button);
    return button;
}

// Appends a spacer that takes up spare height; the layout owns it. The 10 is only a preferred
// height: an Expanding spacer may also shrink to nothing when the rows need the room.
void stretch(QVBoxLayout* layout)
{
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// The page's Next button, between stretches below its rows.
QPushButton* bottomButton(QWidget* page, QVBoxLayout* column, const char* name)
{
    // Each of these calls appends to the column, so the page's rows must already be in it; a row
    // added after bottomButton would land below the button.
    stretch(column);
    QPushButton* button = nextButton(page, column, name);
    stretch(column);
    return button;
}

// An input row: 40 high, an icon label (unless iconName is null) and the edit, a line under.
QLineEdit* inputRow(QWidget* page, QVBoxLayout* column, const char* iconName, QLabel** icon, const char* editName,
                    int maxLength, const char* lineName, QFrame** line)
{
    auto* row = new QWidget(page);
    // Named, so that the form's scaling reaches the row and its edit.
    row->setObjectName(QLatin1String(editName) + QStringLiteral("Row"));
    row->setFixedHeight(40);
    auto* rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(0, 6, 0, 0);
    rowColumn->setSpacing(6);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(6);
    // With a null iconName the icon pointer is never written, so it may be null too, as for the
    // enterprise code. With a name it must point to a member that receives the label. The line
    // pointer is written in both cases and can't be null.
    if (iconName) {
        *icon = named<QLabel>(row, iconName);
        (*icon)->setFixedSize(14, 28);
        fields->addWidget(*icon);
    }
    auto* edit = named<QLineEdit>(row, editName);
    edit->setFixedHeight(28);
    // A maxLength of 0 keeps QLineEdit's own default limit instead of setting one.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    fields->addWidget(edit);
    // The fields layout must stay the first item of the row's column: setupUi finds it again with
    // itemAt(0) to put the show-password button beside the edit.
    rowColumn->addLayout(fields);
    *line = hLine(row, lineName);
    rowColumn->addWidget(*line);
    column->addWidget(row);
    return edit;
}

} // namespace

// The order of the steps matters: the frame supplies the stack, the loop supplies the pages and
// columns, the page sections need both, and retranslateUi comes last because it dereferences
// widgets from nearly every section.
void AddCompanyMemberForm::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("AddCompanyMemberWidget"));
    form->resize(300, 400);
    // The parts of the frame are copied into members because later code works through them: the
    // page loop fills stackedWidget, and retranslateUi sets the window's heading on label_10.
    const CompanyFormFrame frame = CompanyFormFrame::build(form, 0, 0, "widget_3", "label_10", "widget_4");
    backWidget = frame.backWidget;
    backWidget->setFixedSize(300, 400);
    titleWidget = frame.titleWidget;
    widget_3 = frame.leftCell;
    macMinMaxWidget = frame.macMinMaxWidget;
    label_10 = frame.title;
    widget_4 = frame.rightCell;
    btnClose = frame.btnClose;
    stackedWidget = frame.stackedWidget;
    // Needed only while building; each layout belongs to the page it is made on, so nothing is
    // freed here.
    QVBoxLayout* columns[11];
    for (int i = 0; i < 11; ++i) {
        // The page starts without a parent and becomes the stack's child at addWidget below. Pages
        // are appended in index order, so a page constant is also the page's index in the stack as
        // long as the stack held no pages before; setCurrentIndex at the end relies on that.
        pages[i] = named<QWidget>(nullptr, kAddMemberPageNames[i]);
        columns[i] = new QVBoxLayout(pages[i]);
        columns[i]->setSpacing(0);
        columns[i]->setContentsMargins(20, 54, 20, 0);
        stackedWidget->addWidget(pages[i]);
    }
    // No margins, so the captcha widget can fill the page to its edges.
    columns[VerifyImagePage]->setContentsMargins(0, 0, 0, 0);
    // This page opens with the 16 high back row, so its heading starts at 10 + 16 = 26 instead of
    // at 54 as on most pages.
    columns[FillCompanyPage]->setContentsMargins(20, 10, 20, 0);
    columns[AddSuccessPage]->setContentsMargins(20, 48, 20, 0);

    // Enter the SMS code.
    QWidget* p = pages[VerifyPhoneNumPage];
    // p and c are pointed at the next page at the start of each section and must change together;
    // otherwise widgets would be created for one page and laid out on another.
    QVBoxLayout* c = columns[VerifyPhoneNumPage];
    label_15 = addLabel(p, c, "label_15", 22);
    label_16 = addLabel(p, c, "label_16", 34, true);
    // The limit of 6 matches the six-digit code that label_16's text asks for.
    verifyPhoneNumLineEdit = inputRow(p, c, "label_18", &label_18, "verifyPhoneNumLineEdit", 6, "line_4", &line_4);
    auto* regain = new QHBoxLayout;
    lblRegainTime = named<QLabel>(p, "lblRegainTime");
    lblRegainTime->setFixedHeight(16);
    regain->addWidget(lblRegainTime);
    btnRegainVerifyCode = named<QPushButton>(p, "btnRegainVerifyCode");
    btnRegainVerifyCode->setFixedSize(84, 16);
    btnRegainVerifyCode->setFlat(true);
    regain->addWidget(btnRegainVerifyCode);
    // The stretch at the end takes the spare width, which keeps the countdown and the button next
    // to each other on the left.
    regain->addStretch();
    c->addLayout(regain);
    btnVerifyPhoneNumNext = bottomButton(p, c, "btnVerifyPhoneNumNext");

    // The image captcha.
    captchaPlatformWidget = new CaptchaPlatformWidget(pages[VerifyImagePage]);
    captchaPlatformWidget->setObjectName(QStringLiteral("captchaPlatformWidget"));
    // Inside the page it is no window of its own and lives as long as the page.
    captchaPlatformWidget->setWindowFlags(Qt::Widget);
    // With this attribute set, a close() on the widget would delete it and leave
    // captchaPlatformWidget pointing to freed memory.
    captchaPlatformWidget->setAttribute(Qt::WA_DeleteOnClose, false);
    columns[VerifyImagePage]->addWidget(captchaPlatformWidget);

    // Set the password.
    p = pages[SetPasswordPage];
    c = columns[SetPasswordPage];
    label_11 = addLabel(p, c, "label_11", 22);
    lblSetPasswordPhoneNum = addLabel(p, c, "lblSetPasswordPhoneNum", 16);
    // The 20 is the upper bound stated in label_14's text, so the two should change together.
    setPasswordLineEdit = inputRow(p, c, "label_13", &label_13, "setPasswordLineEdit", 20, "line_3", &line_3);
    // The edit's parent is the row widget made by inputRow, so the button becomes a child of that
    // row and not of the page.
    btnShowPassword = named<QPushButton>(setPasswordLineEdit->parentWidget(), "btnShowPassword");
    btnShowPassword->setFixedSize(24, 24);
    btnShowPassword->setFlat(true);
    // Walks from the row to its column layout, then to the column's first item, the horizontal
    // fields layout, and appends the button after the edit. The cast is unchecked: if inputRow put
    // a widget first, layout() would give null here.
    static_cast<QHBoxLayout*>(setPasswordLineEdit->parentWidget()->layout()->itemAt(0)->layout())
        ->addWidget(btnShowPassword);
    label_14 = addLabel(p, c, "label_14", 32, true);
    btnSetPasswordNext = bottomButton(p, c, "btnSetPasswordNext");

    // Name the company.
    p = pages[FillCompanyPage];
    c = columns[FillCompanyPage];
    btnFillCompanyBack = named<CPushButtonIconEx>(p, "btnFillCompanyBack");
    btnFillCompanyBack->setFixedSize(54, 16);
    btnFillCompanyBack->setFlat(true);
    auto* back = new QHBoxLayout;
    back->addWidget(btnFillCompanyBack);
    back->addStretch();
    c->addLayout(back);
    label_21 = addLabel(p, c, "label_21", 22);
    label_22 = addLabel(p, c, "label_22", 51, true);
    companyNameLineEdit = inputRow(p, c, "label_23", &label_23, "companyNameLineEdit", 50, "line_6", &line_6);
    btnFillCompanyNext = bottomButton(p, c, "btnFillCompanyNext");

    // Invitation to add members.
    p = pages[AddMember1Page];
    c = columns[AddMember1Page];
    label = addLabel(p, c, "label", 22);
    label_2 = addLabel(p, c, "label_2", 17);
    label_3 = named<QLabel>(p, "label_3");
    label_3->setFixedSize(190, 170);
    centred(c, label_3);
    // The stretches are placed by hand on this page because two buttons go between them, where
    // bottomButton handles just one.
    stretch(c);
    btnAddMember1 = named<QPushButton>(p, "btnAddMember1");
    // A minimum and not a fixed size, so a longer translated text can widen the button.
    btnAddMember1->setMinimumSize(260, 36);
    centred(c, btnAddMember1);
    btnLaterOnAdd = named<QPushButton>(p, "btnLaterOnAdd");
    btnLaterOnAdd->setFixedSize(70, 16);
    btnLaterOnAdd->setFlat(true);
    centred(c, btnLaterOnAdd);
    stretch(c);

    // A member's number and name.
    p = pages[AddMember2Page];
    c = columns[AddMember2Page];
    label_4 = addLabel(p, c, "label_4", 22);
    memberPhoneNumLineEdit = inputRow(p, c, "label_5", &label_5, "memberPhoneNumLineEdit", 11, "line", &line);
    memberNameLineEdit = inputRow(p, c, "label_6", &label_6, "memberNameLineEdit", 20, "line_2", &line_2);
    btnAddMember2 = bottomButton(p, c, "btnAddMember2");

    // A member was added.
    p = pages[AddSuccessPage];
    c = columns[AddSuccessPage];
    label_7 = named<QLabel>(p, "label_7");
    label_7->setFixedSize(64, 64);
    centred(c, label_7);
    label_8 = named<QLabel>(p, "label_8");
    label_8->setFixedHeight(22);
    centred(c, label_8);
    label_9 = named<QLabel>(p, "label_9");
    centred(c, label_9);
    stretch(c);
    auto* finish = new QHBoxLayout;
    btnFinishAdding = named<QPushButton>(p, "btnFinishAdding");
    // Two buttons of 120 use 240 of the 260 between the margins, which leaves 20 for the gap.
    btnFinishAdding->setFixedSize(120, 36);
    btnContinueToAdd = named<QPushButton>(p, "btnContinueToAdd");
    btnContinueToAdd->setFixedSize(120, 36);
    finish->addWidget(btnFinishAdding);
    finish->addWidget(btnContinueToAdd);
    c->addLayout(finish);
    stretch(c);

    // The pending application.
    p = pages[ToAuditPage];
    c = columns[ToAuditPage];
    label_12 = addLabel(p, c, "label_12", 22);
    label_17 = addLabel(p, c, "label_17", 0, true);
    widget_11 = named<QWidget>(p, "widget_11");
    auto* box = new QHBoxLayout(widget_11);
    // The name column gets what the other parts leave of the 260 wide page: 260 - 10 (left margin)
    // - 20 (spacing) - 45 (badge) = 185.
    box->setContentsMargins(10, 10, 0, 25);
    box->setSpacing(20);
    auto* names = new QVBoxLayout;
    // retranslateUi sets no text for label_24 and label_25, so both are empty after setupUi.
    label_24 = named<QLabel>(widget_11, "label_24");
    label_24->setMinimumHeight(16);
    names->addWidget(label_24);
    label_25 = named<QLabel>(widget_11, "label_25");
    label_25->setFixedHeight(16);
    label_25->setWordWrap(true);
    names->addWidget(label_25);
    box->addLayout(names);
    auto* badge = new QWidget(widget_11);
    badge->setObjectName(QStringLiteral("badgeColumn"));
    badge->setFixedWidth(45);
    auto* badgeColumn = new QVBoxLayout(badge);
    badgeColumn->setContentsMargins(0, 0, 0, 0);
    label_26 = named<QLabel>(badge, "label_26");
    label_26->setFixedSize(45, 16);
    label_26->setAlignment(Qt::AlignCenter);
    badgeColumn->addWidget(label_26);
    box->addWidget(badge);
    c->addWidget(widget_11);
    btnToAuditNext = bottomButton(p, c, "btnToAuditNext");

    // The enterprise code.
    p = pages[EnterCompanyCodePage];
    c = columns[EnterCompanyCodePage];
    label_27 = addLabel(p, c, "label_27", 22);
    label_28 = addLabel(p, c, "label_28", 34, true);
    enterCompanyCodeLineEdit = inputRow(p, c, nullptr, nullptr, "enterCompanyCodeLineEdit", 0, "line_7", &line_7);
    btnEnterCompanyCodeNext = bottomButton(p, c, "btnEnterCompanyCodeNext");

    // The application waits for approval.
    p = pages[AuditStatusPage];
    c = columns[AuditStatusPage];
    auto* steps = new QHBoxLayout;
    widget_12 = named<QWidget>(p, "widget_12");
    // The rail's parts take 15 + 74 + 6 = 95 of the 135, and the stretch at its end fills the
    // other 40, which keeps the markers and the line packed at the top.
    widget_12->setFixedSize(15, 135);
    auto* rail = new QVBoxLayout(widget_12);
    rail->setContentsMargins(0, 0, 0, 0);
    rail->setSpacing(0);
    label_29 = named<QLabel>(widget_12, "label_29");
    label_29->setFixedSize(15, 15);
    rail->addWidget(label_29);
    // Built by hand because hLine makes only horizontal lines.
    line_8 = named<QFrame>(widget_12, "line_8");
    line_8->setFrameShape(QFrame::VLine);
    line_8->setFrameShadow(QFrame::Sunken);
    line_8->setFixedSize(1, 74);
    rail->addWidget(line_8, 0, Qt::AlignHCenter);
    label_30 = named<QLabel>(widget_12, "label_30");
    label_30->setFixedSize(6, 6);
    rail->addWidget(label_30, 0, Qt::AlignHCenter);
    rail->addStretch();
    steps->addWidget(widget_12);
    auto* stepTexts = new QVBoxLayout;
    label_31 = addLabel(p, stepTexts, "label_31", 22);
    label_32 = addLabel(p, stepTexts, "label_32", 17);
    stepTexts->addSpacing(20);
    label_33 = addLabel(p, stepTexts, "label_33", 22);
    // Room for two lines of 17, the height label_32 has for one: retranslateUi puts a line break
    // into this text, so the label needs no word wrap.
    label_34 = addLabel(p, stepTexts, "label_34", 34);
    stepTexts->addStretch();
    steps->addLayout(stepTexts);
    c->addLayout(steps);
    btnAuditStatusNext = bottomButton(p, c, "btnAuditStatusNext");

    // Joined.
    p = pages[JoinSuccessPage];
    c = columns[JoinSuccessPage];
    label_35 = named<QLabel>(p, "label_35");
    label_35->setFixedSize(58, 58);
    centred(c, label_35);
    // The loop goes over the addresses of the members, so that each new label is stored in the
    // member itself, and the same address selects the object name. The members hold no label
    // before this, which is why their own settings follow after the loop.
    for (QLabel** l : {&label_36, &label_37, &label_38}) {
        *l = named<QLabel>(p, l == &label_36 ? "label_36" : l == &label_37 ? "label_37" : "label_38");
        (*l)->setAlignment(Qt::AlignCenter);
        c->addWidget(*l);
    }
    label_36->setFixedHeight(22);
    // The text has a %1 for the company, and companyNameLineEdit allows names of up to 50
    // characters, so this label wraps and has no fixed height, unlike the two around it.
    label_37->setWordWrap(true);
    label_38->setFixedHeight(17);
    btnJoinSuccessNext = bottomButton(p, c, "btnJoinSuccessNext");

    stackedWidget->setCurrentIndex(VerifyPhoneNumPage);
    // Comes after the last page is built, since the texts are written through the pointers set
    // above.
    retranslateUi(form);
}

// Sets the texts again on each call, so it also serves for a change of language. It puts back the
// templates that contain %1 as well: a phone number, countdown or company name filled in earlier
// is lost and must be filled in again. The context string and the Chinese source text together are
// the key of a translation, so editing either one loses the existing translation and shows the
// source text.
void AddCompanyMemberForm::retranslateUi(QWidget* form)
{
    form->setWindowTitle(QCoreApplication::translate("AddCompanyMemberWidget", "AddCompanyMemberWidget"));
    label_10->setText(QCoreApplication::translate("AddCompanyMemberWidget", "添加企业成员"));
    label_15->setText(QCoreApplication::translate("AddCompanyMemberWidget", "验证手机号"));
    // The %1 stays in the label as it is until a caller replaces it; the same holds for
    // lblRegainTime, lblSetPasswordPhoneNum, label_17 and label_37.
    label_16->setText(QCoreApplication::translate("AddCompanyMemberWidget", "请输入发送至%1的6位验证码，5分钟有效，如未收到，请尝试重新获取验证码。"));
    verifyPhoneNumLineEdit->setPlaceholderText(QCoreApplication::translate("AddCompanyMemberWidget", "请输入验证码"));
    lblRegainTime->setText(QCoreApplication::translate("AddCompanyMemberWidget", "%1秒后可重新获取验证码。"));
    btnRegainVerifyCode->setText(QCoreApplication::translate("AddCompanyMemberWidget", "重新获取验证码"));
    btnVerifyPhoneNumNext->setText(QCoreApplication::translate("AddCompanyMemberWidget", "下一步"));
    label_11->setText(QCoreApplication::translate("AddCompanyMemberWidget", "请设置密码"));
    lblSetPasswordPhoneNum->setText(QCoreApplication::translate("AddCompanyMemberWidget", "请设置%1的Pellow账号密码。"));
    setPasswordLineEdit->setPlaceholderText(QCoreApplication::translate("AddCompanyMemberWidget", "请输入密码"));
    label_14->setText(QCoreApplication::translate("AddCompanyMemberWidget", "6-20个字符，由大小写字母、数字和符号三种及以上组合。"));
    btnSetPasswordNext->setText(QCoreApplication::translate("AddCompanyMemberWidget", "下一步"));
    btnFillCompanyBack->setText(QCoreApplication::translate("AddCompanyMemberWidget", "返回"));
    label_21->setText(QCoreApplication::translate("AddCompanyMemberWidget", "填写企业名称"));
    label_22->setText(QCoreApplication::translate("AddCompanyMemberWidget", "企业可以是公司，也可以是项目组或其他协作组织。请务必填写真实的名称，方便大家快速找到企业。"));
    companyNameLineEdit->setPlaceholderText(QCoreApplication::translate("AddCompanyMemberWidget", "请填写企业名称"));
    btnFillCompanyNext->setText(QCoreApplication::translate("AddCompanyMemberWidget", "下一步"));
    label->setText(QCoreApplication::translate("AddCompanyMemberWidget", "添加企业成员"));
    label_2->setText(QCoreApplication::translate("AddCompanyMemberWidget", "快把企业小伙伴都召集来Pellow吧"));
    btnAddMember1->setText(QCoreApplication::translate("AddCompanyMemberWidget", "添加成员"));
    btnLaterOnAdd->setText(QCoreApplication::translate("AddCompanyMemberWidget", "稍后添加"));
    label_4->setText(QCoreApplication::translate("AddCompanyMemberWidget", "添加企业成员"));
    memberPhoneNumLineEdit->setPlaceholderText(QCoreApplication::translate("AddCompanyMemberWidget", "请输入成员手机号"));
    memberNameLineEdit->setPlaceholderText(QCoreApplication::translate("AddCompanyMemberWidget", "请输入成员姓名"));
    btnAddMember2->setText(QCoreApplication::translate("AddCompanyMemberWidget", "添加成员"));
    label_8->setText(QCoreApplication::translate("AddCompanyMemberWidget", "添加成功"));
    label_9->setText(QCoreApplication::translate("AddCompanyMemberWidget", "可通过短信中的链接下载KorvelPellow使用"));
    btnFinishAdding->setText(QCoreApplication::translate("AddCompanyMemberWidget", "完成"));
    btnContinueToAdd->setText(QCoreApplication::translate("AddCompanyMemberWidget", "继续添加"));
    label_12->setText(QCoreApplication::translate("AddCompanyMemberWidget", "你的企业"));
    label_17->setText(QCoreApplication::translate("AddCompanyMemberWidget", "以下为%1已加入的企业，可直接进入。"));
    label_26->setText(QCoreApplication::translate("AddCompanyMemberWidget", "待审核"));
    btnToAuditNext->setText(QCoreApplication::translate("AddCompanyMemberWidget", "好的"));
    label_27->setText(QCoreApplication::translate("AddCompanyMemberWidget", "输入企业码"));
    label_28->setText(QCoreApplication::translate("AddCompanyMemberWidget", "企业码是一个由字母组成的4~11位编码，可通过企业管理员获取。"));
    enterCompanyCodeLineEdit->setPlaceholderText(QCoreApplication::translate("AddCompanyMemberWidget", "请输入企业码"));
    btnEnterCompanyCodeNext->setText(QCoreApplication::translate("AddCompanyMemberWidget", "下一步"));
    label_30->setText(QCoreApplication::translate("AddCompanyMemberWidget", "TextLabel"));
    label_31->setText(QCoreApplication::translate("AddCompanyMemberWidget", "申请已提交"));
    label_32->setText(QCoreApplication::translate("AddCompanyMemberWidget", "管理员已经收到你的申请，正在审核！"));
    label_33->setText(QCoreApplication::translate("AddCompanyMemberWidget", "等候通知"));
    // The two halves are looked up as separate translations and joined by the line break, so each
    // half has to make sense as its own line.
    label_34->setText(QCoreApplication::translate("AddCompanyMemberWidget", "审核通过后，你将收到短信通知，") +
                      QLatin1Char('\n') + QCoreApplication::translate("AddCompanyMemberWidget", "请耐心等待。"));
    btnAuditStatusNext->setText(QCoreApplication::translate("AddCompanyMemberWidget", "好的"));
    label_36->setText(QCoreApplication::translate("AddCompanyMemberWidget", "加入成功"));
    label_37->setText(QCoreApplication::translate("AddCompanyMemberWidget", "你已加入%1"));
    label_38->setText(QCoreApplication::translate("AddCompanyMemberWidget", "快来和小伙伴们打个招呼吧！"));
    btnJoinSuccessNext->setText(QCoreApplication::translate("AddCompanyMemberWidget", "好的"));
}
