/*
 * Builds one frameless dialog whose stacked pages serve as message box, confirmation, hot-key
 * notice and three kinds of text input. The constructor creates the widget tree once and scales
 * it; a later call picks a page, sets captions and the default button, and then runs or shows the
 * box. Buttons and links end in close(), and the user's choice travels through the accepted flag,
 * not through the result of exec(). Text changes drive the shared accept button or trim the reply,
 * while an event filter steers the default button and pasting. Page setup has to come before the
 * box is shown, because showEvent chooses the focus from the current page and the default button.
 */
#include "ctrls/ErrorMessage.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CTextEditEx.h"
#include "ctrls/CtrlFonts.h"
#include "ctrls/CtrlsShared.h"
#include "ctrls/DialogKeys.h"
#include "ctrls/FormSizing.h"
#include "ctrls/HotLabel.h"
#include "ctrls/PushButtonEx.h"
#include "platform/system/SystemProbe.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QIcon>
#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Display units of the tag field and of the reply.
const int kTagMaxUnits = 14;
// 200 units are 100 ideographs at two units each, the limit that the label above the reply field
// names.
const int kReplyMaxUnits = 200;

// Indexes into stackedWidget, so the values must follow the order in which setupForm adds the
// pages.
enum Page { PAGE_MSG = 0, PAGE_TEXT_EDIT = 1, PAGE_LINE_EDIT = 2, PAGE_ADD_TAG = 3, PAGE_HOT_KEY = 4 };

// The #name selectors match object names given in setupForm; renaming a widget there silently
// drops its rule. Pixel sizes are unscaled here, and resetStyleSheet scales them.
const char* const kErrorMessageSheet =
    "QLabel{font-family:'微软雅黑';}"
    "QLabel{font-size:12px;color:#585858;}"
    "QLabel#titlelabel{font-size:14px;color:#000000;}"
    "QLabel#msgLabel{font-size:12px;color:#585858;}"
    "QLabel#autoReplyLabel{font-size:12px;color:#585858;}"
    "QLabel#label_11{font-size:12px;color:#2AB0FF;}"
    "QLabel#label_11:hover{font-size:12px;color:#0066FF;text-decoration:underline;}"
    "a:link{font-size:12px;color:#2AB0FF;}"
    "a:hover{font-size:12px;color:#2AB0FF;text - decoration: underline;}";
// Set on a label directly, so its font wins over the one in the dialog's sheet, while the colour
// still comes from that sheet.
const char* const kTitleSheet = "font: 12px \"微软雅黑\";";

QFont textFont()
{
    return CtrlFonts::textFont(QStringLiteral("微软雅黑"), 12);
}

// Weighs one UTF-16 unit: an ideograph in the range counts 2, anything else 1, so a surrogate pair
// comes to 2. The weights have to agree with CommonFun::getDisplayLength, because slot_textChanged
// subtracts them from its total.
int displayUnits(QChar ch)
{
    return ch.unicode() >= 0x4E00 && ch.unicode() <= 0x9FA5 ? 2 : 1;
}

// Finds the real button inside the composite one by object name. The constructor and showEvent use
// the result without a null check, so PushButtonEx has to keep a child called btnEx.
QPushButton* innerButton(PushButtonEx* button)
{
    return button->findChild<QPushButton*>(QStringLiteral("btnEx"));
}

} // namespace

using FormSizing::setFixed;
using FormSizing::setFixedHeightOnly;

ErrorMessage::ErrorMessage(const QString& acceptText, const QString& closeText, QWidget* parent)
    : QDialog(parent)
{
    // Comes first because the rest of the constructor uses the widgets. It also puts a default
    // caption on closeBtn, which closeText replaces further down.
    setupForm();
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // On Windows a translucent background takes effect only with the frameless flag set above.
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setWindowIcon(QIcon(QString::fromLatin1(kWindowIcon)));
    accepted = false;
    backWidget->setTitleHeight(35);
    backWidget->setNoBottomRadius(false);
    resetStyleSheet();

    // The accept button has a slot of its own; the close button and both corner controls share
    // one, so each of these three counts as a refusal.
    connect(acceptBtn, &PushButtonEx::clicked, this, &ErrorMessage::slot_clickedAccptBtn);
    connect(closeBtn, &PushButtonEx::clicked, this, &ErrorMessage::slot_clickedCloseBtn);
    connect(btnClose, &CIconButtonEx::clicked, this, &ErrorMessage::slot_clickedCloseBtn);
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &ErrorMessage::slot_clickedCloseBtn);
    // The reply editor's signal carries no text, so it goes to the overload that limits the
    // length. The tag field's signal goes to the one that enables the accept button.
    connect(AutoReplytextEdit, &QTextEdit::textChanged, this,
            QOverload<>::of(&ErrorMessage::slot_textChanged));
    connect(AddLineEdit, &CLineEditEx::textChanged, this,
            QOverload<QString>::of(&ErrorMessage::slot_textChanged));
    connect(label_11, &QLabel::linkActivated, this, &ErrorMessage::slot_linkActivated);
    // Presses and keys land on the inner widgets of the composite controls.
    for (QObject* watched : {static_cast<QObject*>(acceptBtn), static_cast<QObject*>(innerButton(acceptBtn)),
                             static_cast<QObject*>(closeBtn), static_cast<QObject*>(innerButton(closeBtn)),
                             static_cast<QObject*>(AddLineEdit),
                             static_cast<QObject*>(AddLineEdit->getLineEdit())})
        watched->installEventFilter(this);

    // An auto-default button becomes the default as soon as it gets the focus, which would
    // override the choice made by setDefaultButton.
    btnClose->setAutoDefault(false);
    acceptBtn->setAutoDefault(false);
    acceptBtn->setText(acceptText);
    acceptBtn->setButtonType(0);
    closeBtn->setAutoDefault(false);
    closeBtn->setText(closeText);

    // setupForm pins most sizes in unscaled pixels, so scaling has to wait until the tree is
    // complete. Later code, such as fitMessage, reads minimum sizes and margins back as already
    // scaled values.
    DpiScale::scaleWidget(this);
    // The scaling pass stops at the scroll area's viewport.
    DpiScale::scaleWidget(msgContents);
    // Accept starts disabled. The confirmation, line and reply pages enable it themselves; the tag
    // page leaves that to slot_textChanged once something is typed.
    acceptBtn->setEnabled(false);
    btnClose->setIconText(QString(kGlyphClose), 12, 3);
    btnClose->setToolTip(tr("close"));
    // Only the control is hidden. Its 24-pixel holder stays and balances the one around btnClose,
    // which keeps the title centred.
    macMinMaxWidget->hide();
}

ErrorMessage::~ErrorMessage() = default;

// Builds the tree from top to bottom: title bar, pages, button row. Widgets belong to their Qt
// parents, and the pages, created without one, are taken over by stackedWidget when they are
// added.
void ErrorMessage::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ErrorMessage"));
    resize(288, 158);

    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    backWidget = new CBaseFormEx(this);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    // These pinned limits double as the record of the box's size: setTitle and fitMessage read the
    // width from minimumWidth(), and fitMessage pins a new height.
    setFixed(backWidget, 288, 158);
    backWidgetLayout = new QVBoxLayout(backWidget);
    backWidgetLayout->setObjectName(QStringLiteral("backWidgetLayout"));
    backWidgetLayout->setSpacing(0);
    backWidgetLayout->setContentsMargins(3, 3, 3, 3);

    // Title bar.
    titleWidget = new QWidget(backWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    setFixedHeightOnly(titleWidget, 35);
    horizontalLayout = new QHBoxLayout(titleWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(5, 0, 5, 0);
    widget_2 = new QWidget(titleWidget);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    setFixed(widget_2, 24, 24);
    verticalLayout_5 = new QVBoxLayout(widget_2);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setSpacing(0);
    verticalLayout_5->setContentsMargins(0, 0, 0, 0);
    macMinMaxWidget = new CMacMinMaxButton(widget_2);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    verticalLayout_5->addWidget(macMinMaxWidget);
    horizontalLayout->addWidget(widget_2);
    horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    titlelabel = new QLabel(titleWidget);
    titlelabel->setObjectName(QStringLiteral("titlelabel"));
    titlelabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    titlelabel->setMinimumWidth(60);
    {
        QFont font = textFont();
        font.setWeight(QFont::Normal);
        titlelabel->setFont(font);
    }
    titlelabel->setStyleSheet(QString::fromUtf8(kTitleSheet));
    titlelabel->setAlignment(Qt::AlignCenter);
    horizontalLayout->addWidget(titlelabel);
    horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    widget = new QWidget(titleWidget);
    widget->setObjectName(QStringLiteral("widget"));
    setFixed(widget, 24, 24);
    verticalLayout_4 = new QVBoxLayout(widget);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(0);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    btnClose = new CIconButtonEx(widget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    setFixed(btnClose, 24, 24);
    // Keeps Tab and clicks from moving the focus to the corner button, so Enter stays with the
    // input or the button row.
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setFlat(false);
    verticalLayout_4->addWidget(btnClose);
    horizontalLayout->addWidget(widget);
    backWidgetLayout->addWidget(titleWidget);

    // Pages.
    stackedWidget = new QStackedWidget(backWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

    MsgShow = new QWidget();
    MsgShow->setObjectName(QStringLiteral("MsgShow"));
    horizontalLayout_3 = new QHBoxLayout(MsgShow);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(20, 5, 20, 0);
    // A message longer than the screen scrolls instead of running under the buttons.
    msgScroll = new QScrollArea(MsgShow);
    msgScroll->setObjectName(QStringLiteral("msgScroll"));
    msgScroll->setFrameShape(QFrame::NoFrame);
    msgScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Makes the contents follow the viewport's width, so the label wraps. Without it a long line
    // would run out of sight, as the horizontal scroll bar is off.
    msgScroll->setWidgetResizable(true);
    msgScroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    msgScroll->viewport()->setAutoFillBackground(false);
    msgContents = new QWidget();
    msgContents->setObjectName(QStringLiteral("msgContents"));
    auto* msgLayout = new QVBoxLayout(msgContents);
    msgLayout->setContentsMargins(0, 0, 0, 0);
    msgLabel = new QLabel(msgContents);
    msgLabel->setObjectName(QStringLiteral("msgLabel"));
    msgLabel->setFont(titlelabel->font());
    msgLabel->setStyleSheet(QString::fromUtf8(kTitleSheet));
    msgLabel->setFrameShape(QFrame::NoFrame);
    msgLabel->setAlignment(Qt::AlignCenter);
    msgLabel->setWordWrap(true);
    // Links go through the scheme check, never straight to the desktop.
    msgLabel->setOpenExternalLinks(false);
    connect(msgLabel, &QLabel::linkActivated, this,
            [](const QString& link) { SystemProbe::openLink(QUrl(link.trimmed())); });
    msgLayout->addWidget(msgLabel);
    msgScroll->setWidget(msgContents);
    // Has to follow setWidget(), which turns the background fill on for the widget it is given.
    msgContents->setAutoFillBackground(false);
    horizontalLayout_3->addWidget(msgScroll);
    stackedWidget->addWidget(MsgShow);

    TextEdit = new QWidget();
    TextEdit->setObjectName(QStringLiteral("TextEdit"));
    verticalLayout_2 = new QVBoxLayout(TextEdit);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(20, 0, 20, 10);
    autoReplyLabel = new QLabel(TextEdit);
    autoReplyLabel->setObjectName(QStringLiteral("autoReplyLabel"));
    autoReplyLabel->setFont(textFont());
    verticalLayout_2->addWidget(autoReplyLabel);
    AutoReplytextEdit = new CTextEditEx(TextEdit);
    AutoReplytextEdit->setObjectName(QStringLiteral("AutoReplytextEdit"));
    setFixedHeightOnly(AutoReplytextEdit, 45);
    verticalLayout_2->addWidget(AutoReplytextEdit);
    stackedWidget->addWidget(TextEdit);

    LineEdit = new QWidget();
    LineEdit->setObjectName(QStringLiteral("LineEdit"));
    horizontalLayout_5 = new QHBoxLayout(LineEdit);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(2);
    horizontalLayout_5->setContentsMargins(15, 10, 15, 25);
    label_group = new QLabel(LineEdit);
    label_group->setObjectName(QStringLiteral("label_group"));
    setFixedHeightOnly(label_group, 30);
    horizontalLayout_5->addWidget(label_group);
    lineEdit = new CLineEditEx(LineEdit);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    setFixedHeightOnly(lineEdit, 30);
    horizontalLayout_5->addWidget(lineEdit);
    stackedWidget->addWidget(LineEdit);

    // No layout on this page: the positions are scaled here, the sizes with the whole tree.
    AddLabel = new QWidget();
    AddLabel->setObjectName(QStringLiteral("AddLabel"));
    AddLineEdit = new CLineEditEx(AddLabel);
    AddLineEdit->setObjectName(QStringLiteral("AddLineEdit"));
    // Unscaled, the field covers y 20 to 50, so the error label placed at y 51 starts right below
    // it.
    AddLineEdit->move(DpiScale::scalePoint(30, 20));
    setFixed(AddLineEdit, 236, 30);
    lblerror = new QLabel(AddLabel);
    lblerror->setObjectName(QStringLiteral("lblerror"));
    // Under the field, in line with it: above it the message would cover the field's border.
    lblerror->setGeometry(QRect(DpiScale::scalePoint(30, 51), DpiScale::scaleSize(QSize(191, 16))));
    stackedWidget->addWidget(AddLabel);

    page_MsgAndScreen = new QWidget();
    page_MsgAndScreen->setObjectName(QStringLiteral("page_MsgAndScreen"));
    verticalLayout_3 = new QVBoxLayout(page_MsgAndScreen);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(5, 10, 5, 10);
    verticalLayout_8 = new QVBoxLayout();
    verticalLayout_8->setObjectName(QStringLiteral("verticalLayout_8"));
    verticalLayout_8->setSpacing(0);
    label_8 = new QLabel(page_MsgAndScreen);
    label_8->setObjectName(QStringLiteral("label_8"));
    verticalLayout_8->addWidget(label_8);
    horizontalLayout_7 = new QHBoxLayout();
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(0);
    label_9 = new QLabel(page_MsgAndScreen);
    label_9->setObjectName(QStringLiteral("label_9"));
    label_11 = new HotLabel(page_MsgAndScreen);
    label_11->setObjectName(QStringLiteral("label_11"));
    label_10 = new QLabel(page_MsgAndScreen);
    label_10->setObjectName(QStringLiteral("label_10"));
    // The cast gives the braced list a single element type; with a HotLabel pointer among QLabel
    // pointers it would not compile.
    for (QLabel* label : {label_9, static_cast<QLabel*>(label_11), label_10}) {
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        label->setLineWidth(0);
        horizontalLayout_7->addWidget(label);
    }
    horizontalLayout_7->addItem(new QSpacerItem(80, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_8->addLayout(horizontalLayout_7);
    verticalLayout_3->addLayout(verticalLayout_8);
    stackedWidget->addWidget(page_MsgAndScreen);

    backWidgetLayout->addWidget(stackedWidget);

    // Button row.
    bottomWidget = new QWidget(backWidget);
    bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
    setFixedHeightOnly(bottomWidget, 50);
    horizontalLayout_2 = new QHBoxLayout(bottomWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(10);
    horizontalLayout_2->setContentsMargins(0, 0, 10, 0);
    horizontalLayout_2->addItem(new QSpacerItem(166, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Buttons join the row in the order of the calls, so accept stands left of close. NoFocus
    // stops Tab and clicks from focusing the composite, but code can still hand the focus over, as
    // showEvent does.
    const auto makeButton = [this](const char* name) {
        auto* button = new PushButtonEx(bottomWidget);
        button->setObjectName(QLatin1String(name));
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixed(button, 70, 30);
        button->setFont(textFont());
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        button->setFlat(false);
        horizontalLayout_2->addWidget(button);
        return button;
    };
    acceptBtn = makeButton("acceptBtn");
    closeBtn = makeButton("closeBtn");
    backWidgetLayout->addWidget(bottomWidget);

    verticalLayout->addWidget(backWidget);

    retranslateForm();
    // Connected before the constructor's slot_clickedCloseBtn, so it runs first. exec() returns
    // only after both have finished, so the caller still sees accepted as false.
    connect(closeBtn, &PushButtonEx::clicked, this, &QWidget::close);
    stackedWidget->setCurrentIndex(PAGE_LINE_EDIT);
}

// Runs at the end of setupForm and again on a language change. It rewrites the caption of closeBtn
// but leaves acceptBtn alone, so a caller's own close caption has to be set after it.
void ErrorMessage::retranslateForm()
{
    setWindowTitle(tr("提示"));
    btnClose->setToolTip(tr("关闭"));
    autoReplyLabel->setText(tr("回复内容(100字以内)："));
    label_group->setText(tr("组名："));
    lblerror->setText(QString());
    closeBtn->setText(tr("确定"));
}

// The default case returns before anything is touched. changeEvent relies on this: with hotKeyType
// still at -1 the current page and title stay as they are.
bool ErrorMessage::applyHotKeyTexts(int type)
{
    switch (type) {
    case 0:
        label_8->setText(tr("yourPickMsgHotKeyUsedAndRevise"));
        label_9->setText(tr("makeSureFunction"));
        break;
    case 1:
        label_8->setText(tr("yourScreenCutHotKeyUsedAndRevise"));
        label_9->setText(tr("makeSureFunction"));
        break;
    case 2:
        label_8->setText(tr("yourHotKeyUsedAndRevise"));
        label_9->setText(tr("makeSureCanBeUsed"));
        break;
    default:
        return false;
    }
    // The second row reads as one sentence: the text in label_9, the link in label_11, then the
    // full stop in label_10.
    label_11->setText(tr("modifyhotkey"));
    label_10->setText(tr("period"));
    stackedWidget->setCurrentIndex(PAGE_HOT_KEY);
    return true;
}

// Blocks until the box is closed. With accept hidden there is no answer to read afterwards.
void ErrorMessage::setErrorMsg(const QString& title, const QString& message)
{
    fillErrorMsg(title, message);
    exec();
}

// Replaces the close caption given to the constructor, so a caller who wants another one calls
// setBtnText after this and before showing the box.
void ErrorMessage::fillErrorMsg(const QString& title, const QString& message)
{
    acceptBtn->hide();
    stackedWidget->setCurrentIndex(PAGE_MSG);
    closeBtn->setText(tr("sure"));
    setTitle(title);
    InertText::setLabelText(msgLabel, message);
    msgLabel->show();
    fitMessage();
    setDefaultButton(false);
}

// Both buttons end in close(), which makes exec() return Rejected either way; only accepted tells
// the answers apart.
void ErrorMessage::setConfirmMsg(const QString& title, const QString& message)
{
    fillConfirmMsg(title, message);
    exec();
}

void ErrorMessage::fillConfirmMsg(const QString& title, const QString& message)
{
    stackedWidget->setCurrentIndex(PAGE_MSG);
    acceptBtn->show();
    // Needed because the constructor leaves the button disabled and this page has no input that
    // would enable it.
    acceptBtn->setEnabled(true);
    setTitle(title);
    InertText::setLabelText(msgLabel, message);
    msgLabel->show();
    // The wording of the message picks the caption: a text containing this translated phrase turns
    // accept into the read-record button, replacing any caption set earlier. Other messages keep
    // the caption the button already has.
    if (message.contains(tr("lookupHistoryMsg"), Qt::CaseSensitive))
        acceptBtn->setText(tr("readrecord"));
    fitMessage();
    setDefaultButton(true);
}

void ErrorMessage::setTitle(const QString& title)
{
    // Markup is not shortened, since a cut could fall inside a tag.
    if (Qt::mightBeRichText(title)) {
        InertText::setLabelText(titlelabel, title);
        return;
    }
    // Between the corner buttons, their margins and the spacers, less a few pixels the
    // eliding's measure and the drawing's may differ by; a longer title ends in "…".
    titlelabel->ensurePolished();
    const QMargins outer = backWidgetLayout->contentsMargins();
    // At scale 1 this gives 288 - 3 - 3 - 82 = 200 pixels, where 82 is twice the margin, corner
    // button and spacer (39) plus 4 spare.
    const int room = backWidget->minimumWidth() - outer.left() - outer.right() - DpiScale::scaleValue(2 * (5 + 24 + 10) + 4);
    InertText::setLabelText(titlelabel, InertText::elided(title, titlelabel->fontMetrics(), room));
}

// Works out the height from the text already in msgLabel, so callers set the text first. The width
// stays as it is; only the height changes, between the base height and the cap.
void ErrorMessage::fitMessage()
{
    // Applies the style sheet's font now. Before the first show the label could otherwise be
    // measured with another font and give a wrong height.
    msgLabel->ensurePolished();
    const int width = backWidget->minimumWidth();
    const QMargins outer = backWidgetLayout->contentsMargins();
    const QMargins page = horizontalLayout_3->contentsMargins();
    // The wrapping width the label really gets; at scale 1 it is 288 - 6 - 40 = 242.
    const int labelWidth = width - outer.left() - outer.right() - page.left() - page.right();
    // Everything above and below the text; at scale 1 it is 6 + 5 + 35 + 50 = 96.
    const int frame = outer.top() + outer.bottom() + page.top() + page.bottom() + titleWidget->minimumHeight()
                      + bottomWidget->minimumHeight();
    const int baseHeight = DpiScale::scaleValue(158);
    // At scale 1 a text 40 pixels high needs 140 and keeps the base of 158, one of 100 pixels
    // gives 200, and beyond 420 pixels the cap of 520 takes over and the text scrolls.
    const int needed = frame + msgLabel->heightForWidth(labelWidth) + DpiScale::scaleValue(4);
    int height = qMax(baseHeight, needed);
    // A longer text scrolls: the cap sits above the program's own longest messages.
    const int most = qMin(DpiScale::scaleValue(kMostHeight), FormSizing::availableScreenSize(this).height());
    // The inner qMax keeps the cap from dropping below the base height, so on a very low screen
    // the base height wins.
    height = qMin(height, qMax(baseHeight, most));
    setFixed(backWidget, width, height);
    resize(width, height);
}

// Call it after a fill function, which may set captions itself. The set forms run the box at once
// and leave no room for it.
void ErrorMessage::setBtnText(const QString& acceptText, const QString& closeText)
{
    acceptBtn->setText(acceptText);
    closeBtn->setText(closeText);
}

// Returns at once, as show() does not block; a click on the link is reported through
// signal_OpenSysSetUi. Type and title are kept so that changeEvent can rebuild the notice in a new
// language. The type has to be 0 to 2, since the result of applyHotKeyTexts is not checked here.
void ErrorMessage::showHotKeyConflict(const QString& title, int type)
{
    hotKeyType = type;
    hotKeyTitle = title;
    acceptBtn->hide();
    applyHotKeyTexts(type);
    closeBtn->setText(tr("sure"));
    setTitle(title);
    setDefaultButton(false);
    show();
}

// Returns the field's text whichever button closed the box, so the caller has to look at accepted
// before using it.
QString ErrorMessage::showLineEdit(const QString& title)
{
    stackedWidget->setCurrentIndex(PAGE_LINE_EDIT);
    lineEdit->show();
    lineEdit->clear();
    lineEdit->setFocus();
    // The unique connection keeps a second call on the same box from attaching the slot twice.
    connect(lineEdit, &CLineEditEx::textChanged, this, QOverload<QString>::of(&ErrorMessage::slot_textChanged),
            Qt::UniqueConnection);
    acceptBtn->show();
    // Stands after clear(), because on a reused box that change can reach slot_textChanged and
    // disable the button.
    acceptBtn->setEnabled(true);
    setDefaultButton(true);
    setTitle(title);
    exec();
    return lineEdit->text();
}

// Does not enable accept: on a new box it stays disabled until slot_textChanged sees something
// other than spaces. The text comes back untrimmed and whatever the answer was, so the caller
// checks accepted.
QString ErrorMessage::showAddTag(const QString& title)
{
    tagPageActive = true;
    lblerror->hide();
    AddLineEdit->setMaxByteLength(kTagMaxUnits);
    AddLineEdit->setPlaceholderText(tr("tagsevenwords"));
    stackedWidget->setCurrentIndex(PAGE_ADD_TAG);
    acceptBtn->show();
    setDefaultButton(true);
    setTitle(title);
    exec();
    return AddLineEdit->text();
}

// Setting the text fires slot_textChanged, so a preset over the limit is already cut when the box
// opens. The result is trimmed and is returned even after a refusal.
QString ErrorMessage::showTextEdit(const QString& title, const QString& text)
{
    stackedWidget->setCurrentIndex(PAGE_TEXT_EDIT);
    acceptBtn->show();
    acceptBtn->setEnabled(true);
    setDefaultButton(true);
    setTitle(title);
    // A reply is plain text: markup in it stays visible as typed.
    AutoReplytextEdit->setPlainText(text);
    exec();
    return AutoReplytextEdit->toPlainText().trimmed();
}

int ErrorMessage::showInputKeywordTip()
{
    stackedWidget->setCurrentIndex(PAGE_MSG);
    acceptBtn->hide();
    AutoReplytextEdit->hide();
    closeBtn->setText(tr("sure"));
    titlelabel->setText(tr("tip"));
    msgLabel->setText(tr("inputkeyword"));
    fitMessage();
    setDefaultButton(false);
    return exec();
}

// A dialog has one default button, so making one the default takes the role from the other and no
// setDefault(false) is needed. showEvent later reads the choice back to place the focus.
void ErrorMessage::setDefaultButton(bool acceptDefault)
{
    if (acceptDefault)
        acceptBtn->setDefault(true);
    else
        closeBtn->setDefault(true);
}

void ErrorMessage::setSkin(const SysUIData& skin)
{
    backWidget->setSkin(skin);
}

// Starts from the unscaled constant each time, so repeated calls do not add up their scaling.
void ErrorMessage::resetStyleSheet()
{
    setStyleSheet(DpiScale::scaleStyleSheet(QString::fromUtf8(kErrorMessageSheet)));
}

void ErrorMessage::slot_clickedAccptBtn()
{
    accepted = true;
    // A tag made only of spaces counts as empty: the box stays open and shows the reason. The
    // other pages close without a check.
    if (stackedWidget->currentIndex() == PAGE_ADD_TAG && AddLineEdit->text().trimmed().isEmpty()) {
        lblerror->setText(tr("tagcannotspace"));
        lblerror->setStyleSheet(QStringLiteral("color:red;"));
        lblerror->show();
        return;
    }
    close();
}

void ErrorMessage::slot_clickedCloseBtn()
{
    accepted = false;
    close();
}

// Serves both the line field and the tag field, which share the accept button. Text is judged
// after trimming, so a few spaces disable the button just as an empty field does.
void ErrorMessage::slot_textChanged(QString text)
{
    if (text.trimmed().isEmpty()) {
        acceptBtn->setEnabled(false);
        lblerror->hide();
    } else {
        acceptBtn->setEnabled(true);
    }
}

// Keeps the reply within its limit by removing characters in front of the cursor, where typing and
// pasting put them. For example, with 100 ideographs present (200 units), pasting 3 more in the
// middle gives 206, and the loop takes out just those 3.
void ErrorMessage::slot_textChanged()
{
    const QString text = AutoReplytextEdit->toPlainText();
    int units = CommonFun::getDisplayLength(text);
    if (units <= kReplyMaxUnits)
        return;

    // Removes what was just typed or pasted: the characters before the cursor.
    QString shortened = text;
    // The cursor counts UTF-16 units and a paragraph break as one, like the "\n" in the plain
    // text, so it can index the string directly.
    int position = qBound(0, AutoReplytextEdit->textCursor().position(), shortened.size());
    while (units > kReplyMaxUnits && position > 0) {
        int start = position - 1;
        // Steps back over both halves of a surrogate pair, as removing one would leave a broken
        // character.
        if (start > 0 && shortened.at(start).isLowSurrogate() && shortened.at(start - 1).isHighSurrogate())
            --start;
        for (int i = start; i < position; ++i)
            units -= displayUnits(shortened.at(i));
        shortened.remove(start, position - start);
        position = start;
    }
    // With the cursor at the start (a text set by code) the end goes instead.
    if (units > kReplyMaxUnits) {
        // For example, 120 ideographs set by code leave the cursor at 0, so the loop removes
        // nothing and the last 20 go here.
        shortened = CommonFun::truncateByDisplayLength(shortened, kReplyMaxUnits);
        position = shortened.size();
    }

    // Fires this slot again; the nested call finds the text within the limit and returns at once.
    // Replacing the text also clears the editor's undo history.
    AutoReplytextEdit->setPlainText(shortened);
    // setPlainText() moves the cursor to the start, so it is put back where the removal ended and
    // typing can go on there.
    QTextCursor cursor = AutoReplytextEdit->textCursor();
    cursor.setPosition(qMin(position, shortened.size()));
    AutoReplytextEdit->setTextCursor(cursor);
}

void ErrorMessage::slot_linkActivated(QString link)
{
    Q_UNUSED(link)
    accepted = false;
    // Emitted before close(), so directly connected receivers run while the box is still open.
    emit signal_OpenSysSetUi();
    close();
}

void ErrorMessage::slot_paste()
{
    if (tagPageActive)
        pasteTag();
}

// Replaces the whole field instead of inserting at the cursor. A clipboard without text leaves the
// field unchanged.
void ErrorMessage::pasteTag()
{
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    // 14 units hold 7 ideographs or 14 Latin letters, so of 10 pasted ideographs the first 7 stay.
    AddLineEdit->setText(CommonFun::truncateByDisplayLength(clip, kTagMaxUnits));
}

// Watches the two buttons and the tag field, each with its inner widget. The line field and the
// reply editor are not watched and keep their own paste handling.
bool ErrorMessage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const bool onAccept = watched == acceptBtn || watched == innerButton(acceptBtn);
    const bool onClose = watched == closeBtn || watched == innerButton(closeBtn);
    const bool onTag = watched == AddLineEdit || watched == AddLineEdit->getLineEdit();
    if (!onAccept && !onClose && !onTag)
        return QDialog::eventFilter(watched, event);

    // The press only moves the default to the button under the mouse and is passed on, so the
    // click still happens.
    if (event->type() == QEvent::MouseButtonPress) {
        if (onAccept)
            setDefaultButton(true);
        else if (onClose)
            setDefaultButton(false);
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_V && (key->modifiers() & Qt::ControlModifier)) {
            if (tagPageActive)
                pasteTag();
            // Swallows Ctrl+V so that the field's own paste does not follow and insert the
            // clipboard a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ErrorMessage::keyPressEvent(QKeyEvent* event)
{
    // A focused button takes Enter; elsewhere QDialog presses the default button.
    if (DialogKeys::isEnter(event)) {
        // Needed because auto-default is off: without this, Enter on a focused button that is not
        // the default would press the other one.
        if (QAbstractButton* focused = DialogKeys::focusedButton(this)) {
            focused->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Places the focus on each show, after the base class has done its own part: input pages give it
// to their field, the others to the default button.
void ErrorMessage::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    switch (stackedWidget->currentIndex()) {
    case PAGE_LINE_EDIT:
        lineEdit->setFocus();
        return;
    case PAGE_ADD_TAG:
        AddLineEdit->setFocus();
        return;
    case PAGE_TEXT_EDIT:
        AutoReplytextEdit->setFocus(Qt::OtherFocusReason);
        return;
    default:
        break;
    }
    // A hidden accept button never gets the focus, even if it is still marked as default.
    // isVisibleTo(this) asks about the button's own hidden state, whether or not the dialog is on
    // screen yet.
    const bool acceptFirst = acceptBtn->isVisibleTo(this) && innerButton(acceptBtn)->isDefault();
    DialogKeys::focusButton(acceptFirst ? acceptBtn : closeBtn);
}

// The order matters: retranslateForm resets the general texts first, then a hot-key notice gets
// its own texts and stored title back.
void ErrorMessage::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateForm();
        if (applyHotKeyTexts(hotKeyType))
            titlelabel->setText(hotKeyTitle);
    }
    QDialog::changeEvent(event);
}

// A frameless window has no system title bar to drag, so the three mouse handlers pass their
// events to drag, which moves the box.
void ErrorMessage::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    drag.press(this, event);
}

// Mouse tracking is on, so moves also arrive with no button held, and drag.move is called for
// those too.
void ErrorMessage::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    drag.move(this, event);
}

void ErrorMessage::mouseReleaseEvent(QMouseEvent* event)
{
    drag.release(event);
    QDialog::mouseReleaseEvent(event);
}
