/*
 * Builds one frameless dialog that serves as message box, tip window or text input, depending on a
 * type, a set of button flags and a few texts. The constructors create the widget tree once, then
 * initDialog applies size, styles, buttons and content from the member values; open() runs
 * initDialog again, so values changed in between take effect. The content lives on one of four
 * stacked pages, chosen by the type. The button slots turn a click into a signal and a result
 * code, and closeOnOk decides whether the dialog deletes itself afterwards.
 */
#include "ctrls/BaseDialogEx.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CtrlFonts.h"
#include "ctrls/CtrlsShared.h"
#include "ctrls/DialogKeys.h"
#include "ctrls/FormSizing.h"
#include "ctrls/PushButtonEx.h"
#include "platform/system/SystemProbe.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QChar kGlyphMin(0xE62A);

// The multi-line page edits a plain text: what is pasted or dropped there comes in as plain
// text, so no markup from outside is laid out in it.
class PlainPasteEdit : public QTextEdit
{
public:
    using QTextEdit::QTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override { InertText::pastePlain(this, source); }
};

// The address of a link that is not opened: slot_linkActivated compares a clicked link with this
// text and copies copyText instead. A content text that offers copying must use exactly this
// address.
const char* const kCopyLink = "http://copy";

// The selectors are object names, so they must match the setObjectName calls in setupForm. The
// pixel sizes are design pixels; resetStyleSheet scales them. A font size given here wins over the
// one set with setFont, which is why the labels are polished before their text is measured.
const char* const kBaseDialogSheet =
    "QLabel#titleLabel{font-size: 14px;color: #000000;}"
    "QLabel#m_labContent{font-size: 12px;color: #585858;}"
    "QLabel#m_labEditName{font-size: 14px;color: #000000;}"
    "QLabel#setNameLabel{font-size: 14px;color: #000000;}"
    "QTextEdit#m_textBrowserTipString{font-size: 14px;color: #000000;background: transparent;"
    "border-width: 0px;}"
    "QWidget#widget{background:transparent;}";
// Set on the title label itself, where it takes precedence over the rule for the same label in the
// dialog's sheet.
const char* const kTipTitleSheet =
    "QLabel#titleLabel{font: bold; font-size: 14px;font-family:'微软雅黑';color: #333333;}";
const char* const kTipTextSheet =
    "QTextBrowser#m_textBrowserTipString{font-size: 12px;font-family:'微软雅黑';color: #333333;}";
const char* const kLogoSheet = "QLabel{image: url(Resources/images/icon/g_ic_logo_graphic.png);}";
const char* const kBottomSheet = "font: 12px \"微软雅黑\";";

// Pictures of the style types 1..5.
const char* const kStylePictures[] = {
    "QLabel{image: url(Resources/images/commonctrls/kvim_dialog_icon_fail.png);}",
    "QLabel{image: url(Resources/images/commonctrls/kvim_dialog_icon_info.png);}",
    "QLabel{image: url(Resources/images/commonctrls/kvim_dialog_icon_question.png);}",
    "QLabel{image: url(Resources/images/commonctrls/kvim_dialog_icon_success.png);}",
    "QLabel{image: url(Resources/images/commonctrls/kvim_dialog_icon_warning.png);}",
};

QFont pageFont()
{
    return CtrlFonts::textFont(QStringLiteral("微软雅黑"), 12);
}

// Keeps the family and other settings of the page font; setPointSize replaces its size, whichever
// unit that was in.
QFont pointFont(int points)
{
    QFont font = pageFont();
    font.setPointSize(points);
    return font;
}

} // namespace

using FormSizing::setFixed;
using FormSizing::setFixedHeightOnly;

// Type, flags and texts are stored before initDialog runs, because it picks the size, the page and
// the visible buttons from them. The widgets must exist by then too, so setupForm comes first.
BaseDialogEx::BaseDialogEx(QWidget* parent, const QString& titleText, const QString& contentText,
                           int type, int flags, int style)
    : QDialog(parent)
    , title(titleText)
    , content(contentText)
    , styleType(style)
    , dialogType(type)
    , buttonFlags(flags)
{
    lineCount = 1;
    closeOnOk = false;
    setupForm();
    setWindowIcon(QIcon(QString::fromLatin1(kWindowIcon)));
    setWindowTitle(title);
    initDialog();
    makeConnections();
}

// Goes through the same steps without a type, flags or texts from the caller. What is set
// afterwards is picked up by open(), which repeats initDialog.
BaseDialogEx::BaseDialogEx(QWidget* parent)
    : QDialog(parent)
{
    setupForm();
    initDialog();
    makeConnections();
}

BaseDialogEx::~BaseDialogEx() = default;

// Creates the widget tree in design pixels: a frame with the title bar on top, the stacked pages
// in the middle and the button row below. It must run once and before anything else, since the
// other methods use the widgets without checking them for null. Sizes are given unscaled here
// because initDialog scales the whole tree afterwards.
void BaseDialogEx::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BaseDialogEx"));
    resize(478, 331);

    BaseDialogLayout = new QVBoxLayout(this);
    BaseDialogLayout->setObjectName(QStringLiteral("BaseDialogLayout"));
    BaseDialogLayout->setSpacing(0);
    BaseDialogLayout->setContentsMargins(0, 0, 0, 0);

    backWidget = new CBaseFormEx(this);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    backWidget->setMinimumSize(288, 158);
    backWidgetLayout = new QVBoxLayout(backWidget);
    backWidgetLayout->setObjectName(QStringLiteral("backWidgetLayout"));
    backWidgetLayout->setSpacing(0);
    backWidgetLayout->setContentsMargins(3, 3, 3, 3);

    // Title bar.
    titleWidget = new QWidget(backWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeightOnly(titleWidget, 35);
    verticalLayout_6 = new QVBoxLayout(titleWidget);
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    verticalLayout_6->setSpacing(0);
    verticalLayout_6->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    {
        const QMargins standard = horizontalLayout_4->contentsMargins();
        horizontalLayout_4->setContentsMargins(0, 0, 5, standard.bottom());
    }

    // This block and widget1 on the right are both 48 pixels wide, so the title between the two
    // expanding spacers stays centred whichever buttons are visible. Changing one width means
    // changing the other.
    widget = new QWidget(titleWidget);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumWidth(48);
    widget->setMaximumWidth(48);
    verticalLayout_7 = new QVBoxLayout(widget);
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    verticalLayout_7->setSpacing(0);
    verticalLayout_7->setContentsMargins(0, 0, 0, 0);
    macMinMaxWidget = new CMacMinMaxButton(widget);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setMinimumWidth(48);
    macMinMaxWidget->setMaximumWidth(48);
    verticalLayout_7->addWidget(macMinMaxWidget);
    horizontalLayout_4->addWidget(widget);
    // No width of their own: they centre the title, never squeeze it.
    horizontalLayout_4->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    titleLabel = new QLabel(titleWidget);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setMinimumWidth(50);
    titleLabel->setFont(pointFont(10));
    horizontalLayout_4->addWidget(titleLabel);
    horizontalLayout_4->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    widget1 = new QWidget(titleWidget);
    widget1->setObjectName(QStringLiteral("widget1"));
    widget1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    widget1->setMinimumWidth(48);
    widget1->setMaximumWidth(48);
    verticalLayout_5 = new QVBoxLayout(widget1);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setSpacing(0);
    verticalLayout_5->setContentsMargins(0, 0, 0, 0);
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    {
        const QMargins standard = horizontalLayout->contentsMargins();
        horizontalLayout->setContentsMargins(standard.left(), standard.top(), 0, standard.bottom());
    }
    horizontalLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnMin = new CIconButtonEx(widget1);
    btnMin->setObjectName(QStringLiteral("btnMin"));
    setFixed(btnMin, 24, 24);
    btnMin->setFocusPolicy(Qt::NoFocus);
    btnMin->setFlat(false);
    horizontalLayout->addWidget(btnMin);
    btnClose = new CIconButtonEx(widget1);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    setFixed(btnClose, 24, 24);
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setFlat(false);
    btnClose->setDefault(false);
    horizontalLayout->addWidget(btnClose);
    verticalLayout_5->addLayout(horizontalLayout);
    horizontalLayout_4->addWidget(widget1);
    verticalLayout_6->addLayout(horizontalLayout_4);
    backWidgetLayout->addWidget(titleWidget);

    // Content pages.
    middleWidget = new QWidget(backWidget);
    middleWidget->setObjectName(QStringLiteral("middleWidget"));
    verticalLayout_4 = new QVBoxLayout(middleWidget);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(0);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    // The pages are addressed by number in fillContent, and the number follows from the order of
    // the addWidget calls: 0 prompt, 1 line edit, 2 multi-line edit, 3 tip. Inserting a page
    // anywhere but at the end shifts these numbers.
    bodyPages = new QStackedWidget(middleWidget);
    bodyPages->setObjectName(QStringLiteral("bodyPages"));
    bodyPages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    PromptPage = new QWidget();
    PromptPage->setObjectName(QStringLiteral("PromptPage"));
    m_labContent = new QLabel(PromptPage);
    m_labContent->setObjectName(QStringLiteral("m_labContent"));
    // The prompt page has no layout, so the label is placed by hand, and fillPrompt later moves it
    // to x 20. With its width of 260 it then ends at 280, inside the 282 pixels that the frame's
    // 3-pixel margins leave of a 288-pixel dialog.
    m_labContent->move(80, 20);
    setFixed(m_labContent, 260, 60);
    m_labContent->setFont(pageFont());
    m_labContent->setMouseTracking(true);
    m_labContent->setContextMenuPolicy(Qt::NoContextMenu);
    m_labContent->setFrameShadow(QFrame::Plain);
    m_labContent->setWordWrap(true);
    bodyPages->addWidget(PromptPage);

    ModifyPage = new QWidget();
    ModifyPage->setObjectName(QStringLiteral("ModifyPage"));
    verticalLayout_2 = new QVBoxLayout(ModifyPage);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(20, 0, 20, 2);
    labEditLayout = new QHBoxLayout();
    labEditLayout->setObjectName(QStringLiteral("labEditLayout"));
    labEditLayout->setSpacing(2);
    m_labEditName = new QLabel(ModifyPage);
    m_labEditName->setObjectName(QStringLiteral("m_labEditName"));
    m_labEditName->setFont(pageFont());
    labEditLayout->addWidget(m_labEditName);
    m_lineEdit = new CLineEditEx(ModifyPage);
    m_lineEdit->setObjectName(QStringLiteral("m_lineEdit"));
    setFixedHeightOnly(m_lineEdit, 30);
    labEditLayout->addWidget(m_lineEdit);
    verticalLayout_2->addLayout(labEditLayout);
    m_laberror = new QLabel(ModifyPage);
    m_laberror->setObjectName(QStringLiteral("m_laberror"));
    // The fixed height keeps the line for the error text free even while that text is empty, so
    // the edit above does not jump when an error appears.
    setFixedHeightOnly(m_laberror, 20);
    m_laberror->setFont(pageFont());
    m_laberror->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    verticalLayout_2->addWidget(m_laberror);
    bodyPages->addWidget(ModifyPage);

    SetPage = new QWidget();
    SetPage->setObjectName(QStringLiteral("SetPage"));
    verticalLayout_3 = new QVBoxLayout(SetPage);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(2);
    verticalLayout_3->setContentsMargins(10, 0, 10, 0);
    setNameLabel = new QLabel(SetPage);
    setNameLabel->setObjectName(QStringLiteral("setNameLabel"));
    setNameLabel->setFont(pageFont());
    verticalLayout_3->addWidget(setNameLabel);
    setContentEdit = new PlainPasteEdit(SetPage);
    InertText::makeInert(setContentEdit);
    setContentEdit->setObjectName(QStringLiteral("setContentEdit"));
    setContentEdit->setFont(pageFont());
    setContentEdit->setStyleSheet(QStringLiteral(
        "border-radius:8px;\nbackground-color: rgb(255, 255, 255);\nborder:2px solid rgb(255,255,255);"));
    verticalLayout_3->addWidget(setContentEdit);
    bodyPages->addWidget(SetPage);

    UpDataPage = new QWidget();
    UpDataPage->setObjectName(QStringLiteral("UpDataPage"));
    UpDataPage->setMouseTracking(true);
    horizontalLayout_3 = new QHBoxLayout(UpDataPage);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(50);
    horizontalLayout_3->setContentsMargins(50, 10, 10, 10);
    m_labtipIcon = new QLabel(UpDataPage);
    m_labtipIcon->setObjectName(QStringLiteral("m_labtipIcon"));
    setFixed(m_labtipIcon, 90, 90);
    m_labtipIcon->setMouseTracking(true);
    horizontalLayout_3->addWidget(m_labtipIcon);
    m_textBrowserTipString = new QTextBrowser(UpDataPage);
    m_textBrowserTipString->setObjectName(QStringLiteral("m_textBrowserTipString"));
    m_textBrowserTipString->setMouseTracking(true);
    m_textBrowserTipString->setFocusPolicy(Qt::NoFocus);
    m_textBrowserTipString->setContextMenuPolicy(Qt::NoContextMenu);
    m_textBrowserTipString->setAutoFillBackground(false);
    m_textBrowserTipString->setFrameShape(QFrame::NoFrame);
    m_textBrowserTipString->setFrameShadow(QFrame::Sunken);
    m_textBrowserTipString->setTabChangesFocus(false);
    m_textBrowserTipString->setReadOnly(true);
    // Must come after setReadOnly, which sets the interaction flags itself and would overwrite
    // these. With only the link flags left, links can be followed but text cannot be selected.
    m_textBrowserTipString->setTextInteractionFlags(Qt::LinksAccessibleByMouse
                                                    | Qt::LinksAccessibleByKeyboard);
    m_textBrowserTipString->setFont(pointFont(13));
    horizontalLayout_3->addWidget(m_textBrowserTipString);
    bodyPages->addWidget(UpDataPage);

    verticalLayout_4->addWidget(bodyPages);
    backWidgetLayout->addWidget(middleWidget);

    // Button row.
    bottomWidget = new QWidget(backWidget);
    bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
    bottomWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeightOnly(bottomWidget, 50);
    verticalLayout = new QVBoxLayout(bottomWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(10);
    {
        const QMargins standard = horizontalLayout_2->contentsMargins();
        horizontalLayout_2->setContentsMargins(10, standard.top(), 10, 0);
    }
    m_checkBox = new QCheckBox(bottomWidget);
    m_checkBox->setObjectName(QStringLiteral("m_checkBox"));
    m_checkBox->setMinimumSize(70, 16);
    m_checkBox->setMaximumHeight(16);
    m_checkBox->setFocusPolicy(Qt::NoFocus);
    m_checkBox->setStyleSheet(QString::fromUtf8(kBottomSheet));
    horizontalLayout_2->addWidget(m_checkBox);
    horizontalLayout_2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Each button joins the row as it is created, so the order of the three calls below is the
    // order on screen from left to right. The spacer added before them pushes them to the right
    // edge, away from the check box.
    const auto makeButton = [this](const char* name) {
        auto* button = new PushButtonEx(bottomWidget);
        button->setObjectName(QLatin1String(name));
        setFixed(button, 70, 30);
        button->setFocusPolicy(Qt::NoFocus);
        button->setStyleSheet(QString::fromUtf8(kBottomSheet));
        horizontalLayout_2->addWidget(button);
        return button;
    };
    m_btnIgnore = makeButton("m_btnIgnore");
    m_btnOk = makeButton("m_btnOk");
    m_btnCancle = makeButton("m_btnCancle");
    verticalLayout->addLayout(horizontalLayout_2);
    backWidgetLayout->addWidget(bottomWidget);

    BaseDialogLayout->addWidget(backWidget);

    // Puts the standing texts in place first; fillContent later writes the caller's content over
    // some of them.
    retranslateForm();
    bodyPages->setCurrentIndex(2);
}

// Sets the default texts. Called again later, it would put them back over texts given through
// setButtonText or setCheckBoxText and over the content labels, so the caller would have to apply
// those once more.
void BaseDialogEx::retranslateForm()
{
    m_labContent->setText(tr("提示信息"));
    m_labEditName->setText(tr("备注名："));
    setNameLabel->setText(tr("回复内容(100字以内)："));
    m_textBrowserTipString->setHtml(QString());
    m_checkBox->setText(tr("不再提醒"));
    m_btnIgnore->setText(tr("忽略"));
    m_btnOk->setText(tr("确定"));
    m_btnCancle->setText(tr("取消"));
}

// Called once per dialog, from the constructor, and not from initDialog: open() repeats
// initDialog, and connecting again there would run each slot twice per click. Both sets of
// title-bar buttons lead to the same slots, so closing and minimizing behave alike for either set.
void BaseDialogEx::makeConnections()
{
    connect(btnClose, &CIconButtonEx::clicked, this, &BaseDialogEx::slot_Close);
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &BaseDialogEx::slot_Close);
    connect(btnMin, &CIconButtonEx::clicked, this, &BaseDialogEx::slot_Min);
    connect(macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &BaseDialogEx::slot_Min);
    connect(m_btnOk, &PushButtonEx::clicked, this, &BaseDialogEx::slot_Ok);
    connect(m_btnCancle, &PushButtonEx::clicked, this, &BaseDialogEx::slot_Cancle);
    connect(m_btnIgnore, &PushButtonEx::clicked, this, &BaseDialogEx::slot_Ignore);
    connect(m_labContent, &QLabel::linkActivated, this, &BaseDialogEx::slot_linkActivated);

    // Without this QDialog may pick an auto-default button as the default by itself. Here the
    // default is set explicitly, and Enter is handled in keyPressEvent.
    m_btnIgnore->setAutoDefault(false);
    m_btnOk->setAutoDefault(false);
    m_btnCancle->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    btnMin->setAutoDefault(false);
}

// Brings the existing widgets in line with the member values; it may run more than once, but
// before the dialog is shown, because setWindowFlags hides a visible window. The order matters:
// the size and the style sheet are set before fillTitle and fillContent, which measure text
// against the width, the height and the styled fonts.
void BaseDialogEx::initDialog()
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);

    m_lineEdit->setMaxByteLength(editMaxLength);

    backWidget->setTranslucent(false);
    backWidget->setNoBottomRadius(false);

    btnClose->setIconText(QString(kGlyphClose), 12, 3);
    btnClose->setToolTip(tr("close"));
    btnMin->setIconText(QString(kGlyphMin), 12, 2);
    btnMin->setToolTip(tr("min"));
    macMinMaxWidget->hide();

    // Scaling twice would multiply the sizes again, so open() sets scaled sizes itself.
    if (!formScaled) {
        DpiScale::scaleWidget(this);
        formScaled = true;
    }
    // Both values start out invalid, so a type without a case below keeps the size and title
    // height it has. The numbers are design pixels.
    QSize fixedSize;
    int titleHeight = -1;
    switch (dialogType) {
    case DIALOG_PROMPT:
        // Each line beyond the first adds 20 pixels to both values, so the part below the title
        // height stays at 58. One line gives a height of 158 and a title height of 100; three
        // lines give 198 and 140.
        fixedSize = QSize(288, 158 + 20 * (lineCount - 1));
        titleHeight = 20 * (lineCount + 4);
        break;
    case DIALOG_TIP:
        fixedSize = QSize(288, 192);
        titleHeight = 36;
        titleLabel->setStyleSheet(DpiScale::scaleStyleSheet(QString::fromUtf8(kTipTitleSheet)));
        break;
    case DIALOG_EDIT:
        fixedSize = QSize(288, 158);
        titleHeight = 100;
        break;
    case DIALOG_WIDE_TIP:
        fixedSize = QSize(548, 308);
        titleHeight = 250;
        break;
    case DIALOG_MULTI_EDIT:
        // As wide as the frame's own minimum, so the buttons stay inside the window.
        fixedSize = QSize(288, 328);
        titleHeight = 185;
        break;
    default:
        break;
    }
    if (fixedSize.isValid())
        setFixedSize(DpiScale::scaleSize(fixedSize));
    if (titleHeight >= 0)
        backWidget->setTitleHeight(titleHeight);

    // Comes before the texts are filled in, since this sheet decides the font sizes they are
    // measured with.
    resetStyleSheet();
    applyStyleType();
    setButtonFlags(buttonFlags);
    fillTitle();
    fillContent();
}

// Shortens a plain title until it fits the title bar. A title that looks like rich text is passed
// on whole, because eliding it could cut through a tag. For the others a roughly cut text is set
// first, the layouts are run to learn the width the label really gets, and the full title is then
// elided to that width.
void BaseDialogEx::fillTitle()
{
    if (Qt::mightBeRichText(title)) {
        InertText::setLabelText(titleLabel, title);
        return;
    }
    // The room is what the bar's layout gives a title wider than the dialog (a bounded cut).
    titleLabel->ensurePolished();
    InertText::setLabelText(titleLabel, InertText::cut(title, InertText::charsFor(width())));
    // Hidden widgets take their geometry only from their own layout's activation, outside in.
    for (QLayout* layout : {static_cast<QLayout*>(BaseDialogLayout), static_cast<QLayout*>(backWidgetLayout), titleWidget->layout()})
        layout->activate();
    // For a dialog 288 pixels wide at factor 1 this is at most 181: 288 less 6 for the frame
    // margins, 5 for the bar's right margin and twice 48 for the button blocks.
    const int room = titleLabel->contentsRect().width();
    QString shown = InertText::elided(title, titleLabel->fontMetrics(), qMax(1, room));
    // A cut title keeps a few pixels the eliding's measure and the drawing's may differ by.
    if (shown != title)
        shown = InertText::elided(title, titleLabel->fontMetrics(), qMax(1, room - DpiScale::scaleValue(2)));
    InertText::setLabelText(titleLabel, shown);
}

// The type is one higher than the index, so type 4 takes entry 3, the success picture. A value
// outside 1 to 5 would read past the array, hence the check; it hides the picture label instead.
void BaseDialogEx::applyStyleType()
{
    if (styleType >= 1 && styleType <= 5) {
        m_labtipIcon->setStyleSheet(QString::fromLatin1(kStylePictures[styleType - 1]));
        m_labtipIcon->show();
    } else {
        m_labtipIcon->hide();
    }
}

// Selects the page for the type and fills it from the members. It runs on each open() as well, so
// what the user typed is replaced by editText; since slot_Ok stores the accepted text there, a
// reopened dialog starts with it.
void BaseDialogEx::fillContent()
{
    switch (dialogType) {
    case DIALOG_PROMPT: {
        bodyPages->setCurrentIndex(0);
        // The label's size comes from the dialog's sheet: measure with the polished font.
        m_labContent->ensurePolished();
        // The lines between the label's place and the buttons show; the last ends in "…" when cut.
        const int room = height() - titleWidget->height() - bottomWidget->height() - DpiScale::scaleValue(15);
        // At factor 1 and one line the room is 158 - 35 - 50 - 15 = 58 pixels, which holds three
        // lines of a font 16 pixels high. The inner qMax avoids a division by zero, and the outer
        // one keeps the result from reaching 0, which fillPrompt takes as no limit.
        fillPrompt(qMax(1, room / qMax(1, QFontMetrics(m_labContent->font()).height())));
        break;
    }
    case DIALOG_EDIT:
        bodyPages->setCurrentIndex(1);
        InertText::setLabelText(m_labEditName, content);
        m_lineEdit->setText(editText);
        m_lineEdit->selectAll();
        m_laberror->setText(errorText);
        m_lineEdit->setFocus();
        break;
    case DIALOG_MULTI_EDIT:
        bodyPages->setCurrentIndex(2);
        InertText::setLabelText(setNameLabel, content);
        setContentEdit->setPlainText(editText);
        setContentEdit->setFocus();
        break;
    case DIALOG_TIP:
    case DIALOG_WIDE_TIP:
        bodyPages->setCurrentIndex(3);
        m_textBrowserTipString->setPlainText(InertText::shown(content));
        m_textBrowserTipString->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
        m_textBrowserTipString->setStyleSheet(QStringLiteral("background:transparent;"));
        // Replaces the sheet set just above instead of adding to it. The background stays
        // transparent through the dialog's sheet, whose QTextEdit selector matches a QTextBrowser
        // too.
        if (dialogType == DIALOG_TIP)
            m_textBrowserTipString->setStyleSheet(DpiScale::scaleStyleSheet(QString::fromUtf8(kTipTextSheet)));
        m_labtipIcon->setStyleSheet(QString::fromLatin1(kLogoSheet));
        break;
    default:
        break;
    }
}

// Lays out the prompt text within the given number of lines; 0 means no limit, as adjustToContent
// uses it. It starts from content each time, so a text cut for a small box is whole again when
// more lines are allowed.
void BaseDialogEx::fillPrompt(int lines)
{
    QString fitted;
    // Measured and wrapped only as far as the label can ever show.
    const bool wrapped = CommonFun::getParagraphMargin(InertText::shown(content), m_labContent, &fitted, lines);
    InertText::setLabelText(m_labContent, fitted);
    // A text that fits on one line is centred; a wrapped one is left-aligned.
    m_labContent->setAlignment(wrapped ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignHCenter | Qt::AlignTop);
    m_labContent->move(DpiScale::scaleValue(20), DpiScale::scaleValue(15));
}

void BaseDialogEx::resetStyleSheet()
{
    setStyleSheet(DpiScale::scaleStyleSheet(QString::fromLatin1(kBaseDialogSheet)));
}

// The flags are a bit mask, and widgets whose bit is not set are hidden, so each call replaces the
// whole selection rather than adding to it.
void BaseDialogEx::setButtonFlags(int flags)
{
    // Kept so that open() and isCheckBoxChecked follow the flags last applied.
    buttonFlags = flags;
    const bool close = flags & BUTTON_CLOSE;
    const bool ok = flags & BUTTON_OK;
    const bool cancel = flags & BUTTON_CANCEL;
    const bool ignore = flags & BUTTON_IGNORE;
    btnClose->setVisible(close);
    macMinMaxWidget->setCloseVisible(close);
    btnMin->setVisible(flags & BUTTON_MIN);
    m_btnOk->setVisible(ok);
    m_btnCancle->setVisible(cancel);
    m_btnIgnore->setVisible(ignore);
    m_checkBox->setVisible(flags & BUTTON_CHECKBOX);
    // OK changes its type only when Cancel or Ignore stands beside it; alone it keeps the type it
    // has.
    if (ok && (cancel || ignore))
        m_btnOk->setButtonType(0);
}

// Blocks until the dialog is hidden and returns the last result code: 1 after a plain OK, 0 after
// Cancel or the close button, RESULT_CHECKED_OK for OK with the check box ticked and RESULT_IGNORE
// for Ignore. Unlike open(), it does not run initDialog again.
int BaseDialogEx::execDialog()
{
    return exec();
}

// Applies values changed since construction before the dialog appears.
void BaseDialogEx::open()
{
    initDialog();
    QDialog::open();
}

// Takes the size in design pixels. For the check box only the text is used, and a value that is
// not one of the four buttons changes nothing.
void BaseDialogEx::setButtonText(int button, const QString& text, const QSize& size)
{
    PushButtonEx* target = nullptr;
    switch (button) {
    case BUTTON_OK:
        target = m_btnOk;
        break;
    case BUTTON_CANCEL:
        target = m_btnCancle;
        break;
    case BUTTON_IGNORE:
        target = m_btnIgnore;
        break;
    case BUTTON_CHECKBOX:
        m_checkBox->setText(text);
        return;
    default:
        return;
    }
    target->setText(text);
    target->setFixedSize(DpiScale::scaleSize(size));
    // Giving Cancel a text also makes it the default button. A caller that wants another default
    // must call setDefaultButton afterwards.
    if (button == BUTTON_CANCEL)
        m_btnCancle->setDefault(true);
}

void BaseDialogEx::setCheckBoxText(const QString& text)
{
    m_checkBox->setText(text);
}

// A box that the flags leave out counts as not checked, whatever state the hidden widget holds.
bool BaseDialogEx::isCheckBoxChecked() const
{
    return (buttonFlags & BUTTON_CHECKBOX) && m_checkBox->isChecked();
}

// Expects a single button, not a mask: BUTTON_OK | BUTTON_CANCEL matches no case, so no default is
// set and the focus goes to OK.
void BaseDialogEx::setDefaultButton(int button)
{
    // The focus follows the default, so Enter presses what the user sees marked.
    DialogKeys::focusButton(button == BUTTON_CANCEL ? m_btnCancle
                            : button == BUTTON_IGNORE ? m_btnIgnore
                                                      : m_btnOk);
    switch (button) {
    case BUTTON_MIN:
        btnMin->setDefault(true);
        break;
    case BUTTON_CLOSE:
        btnClose->setDefault(true);
        break;
    case BUTTON_OK:
        m_btnOk->setDefault(true);
        break;
    case BUTTON_CANCEL:
        m_btnCancle->setDefault(true);
        break;
    case BUTTON_IGNORE:
        m_btnIgnore->setDefault(true);
        break;
    default:
        break;
    }
}

// With true the dialog deletes itself after OK and whenever it receives a close event. It must
// then be created with new, and the caller must not use its pointer once control has returned to
// the event loop.
void BaseDialogEx::setCloseOnOk(bool value)
{
    closeOnOk = value;
}

// Switches between the two limits of the line edit; the multi-line page is not bound by either.
void BaseDialogEx::setEditMaxLength(int length, bool cjkCountsTwo)
{
    if (cjkCountsTwo)
        m_lineEdit->setMaxByteLength(length);
    else
        m_lineEdit->setMaxLength(length);
    editMaxLength = length;
}

// Stored as well as shown, because fillContent takes the text from editText again. The multi-line
// edit receives it only by that way, on the next open().
void BaseDialogEx::setEditText(const QString& text)
{
    editText = text;
    m_lineEdit->setText(text);
    m_lineEdit->selectAll();
}

// Changes the visible label only. The content member stays as it was, and adjustToContent and
// open() lay out that member again.
void BaseDialogEx::setContentText(const QString& text)
{
    InertText::setLabelText(m_labContent, text);
}

void BaseDialogEx::setCopyText(const QString& text)
{
    copyText = text;
}

// Other types only store the count, as their size does not depend on it.
void BaseDialogEx::setLineCount(int count)
{
    lineCount = count;
    if (dialogType == DIALOG_PROMPT)
        resizePrompt();
}

// Sizes a prompt to its text. The text is first laid out without a line limit, then wrapped to the
// label's width, and the line breaks in the result become lineCount, from which resizePrompt
// derives the height.
void BaseDialogEx::adjustToContent()
{
    if (dialogType != DIALOG_PROMPT)
        return;
    // Built by hand to match the label's 12-pixel rule in the dialog's sheet, scaled the same way;
    // the second family serves systems without the first. The size is kept at 1 or more because Qt
    // does not accept a pixel size of 0.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(qMax(1, DpiScale::scaleValue(12)));
    // The box grows to its whole text.
    fillPrompt(0);
    const QString wrapped =
        CommonFun::wrapTextByWidth(m_labContent->width(), InertText::shown(content), QFontMetrics(font), 0);
    lineCount = int(wrapped.count(QLatin1Char('\n')));
    resizePrompt();
}

void BaseDialogEx::resizePrompt()
{
    // Widget heights are scaled pixels; the size and title height below are scaled again,
    // so they are taken back to design pixels first (no change at factor 1).
    const QFontMetrics metrics(m_labContent->font());
    const int h0 = 20 * lineCount + 80;
    const int textHeight =
        DpiScale::unscaleValue((m_labContent->margin() + metrics.lineSpacing()) * lineCount) + 35;
    const int labelHeight = DpiScale::unscaleValue(m_labContent->height()) + 35;
    const int titleHeight = DpiScale::unscaleValue(titleWidget->height());
    const int bottomHeight = DpiScale::unscaleValue(bottomWidget->height());
    // Example at factor 1 with three lines, a line spacing of 16, no label margin and the label at
    // 60: h0 is 140, the text needs 83 and the label 95, so h1 is 35 + 50 + 95 = 180. The larger
    // value wins, and the dialog becomes 288 by 186 with a title height of 130.
    const int h1 = titleHeight + bottomHeight + qMax(textHeight, labelHeight);
    const int h = qMax(h0, h1);
    // The 6 extra pixels are the frame's margins, 3 at the top and 3 at the bottom.
    setFixedSize(DpiScale::scaleSize(QSize(288, h + 6)));
    backWidget->setTitleHeight(h - bottomHeight);
}

// The signal goes out while the dialog is still open. No result is set here, and exec() starts
// from 0, so closing this way reads like a rejection.
void BaseDialogEx::slot_Close()
{
    emit signal_CloseBtnClicked();
    close();
}

void BaseDialogEx::slot_Min()
{
    showMinimized();
}

// Signal first, then the text, then the result: editText holds the new input only after the signal
// has been delivered, so it is to be read once the dialog has finished.
void BaseDialogEx::slot_Ok()
{
    emit signal_OkBtnClicked();
    // The multi-line type is edited in its text edit, not in the line edit.
    editText = dialogType == DIALOG_MULTI_EDIT ? setContentEdit->toPlainText() : m_lineEdit->text();
    // isVisibleTo asks whether the box itself was hidden, regardless of whether the window is on
    // screen. done() sets the code and ends exec(); the close() after it leads to closeEvent,
    // which leaves the code alone and handles closeOnOk.
    if (m_checkBox->isVisibleTo(this) && m_checkBox->isChecked()) {
        done(RESULT_CHECKED_OK);
        close();
        return;
    }
    accept();
    // accept() hides the dialog without a close event, so the deletion is requested here. It is
    // deferred because the code is still running inside the button's click signal.
    if (closeOnOk)
        deleteLater();
}

void BaseDialogEx::slot_Cancle()
{
    emit signal_CancleBtnClicked();
    reject();
}

void BaseDialogEx::slot_Ignore()
{
    // Set before close(), since closeEvent keeps whatever code is there and exec() then returns
    // it.
    setResult(RESULT_IGNORE);
    close();
}

// Handles links in the prompt label. Surrounding blanks and line breaks, which can come from
// wrapping, are removed before the comparison; the copy link returns early and so is not passed to
// the desktop.
void BaseDialogEx::slot_linkActivated(QString strLink)
{
    const QString link = strLink.trimmed().remove(QLatin1Char('\n'));
    if (link == QLatin1String(kCopyLink)) {
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->ownsClipboard())
            clipboard->clear();
        clipboard->setText(copyText);
        // Another program can hold the clipboard, so the text is read back and the label reports
        // what really happened.
        const bool copied = clipboard->text() == copyText;
        m_labContent->setText(copied ? tr("copymailAddressSuccess") : tr("copyMailAddressFail"));
        return;
    }
    // Only web and mail links reach the desktop; anything else is dropped.
    SystemProbe::openLink(QUrl(link));
}

void BaseDialogEx::keyPressEvent(QKeyEvent* event)
{
    if (DialogKeys::isEnter(event)) {
        // Enter is the focused button's, or OK's; QDialog's own handling would press the
        // default button a second time.
        if (QAbstractButton* focused = DialogKeys::focusedButton(this))
            focused->click();
        else
            slot_Ok();
        event->accept();
        return;
    }
    // Other keys keep QDialog's behaviour, such as Escape rejecting the dialog.
    QDialog::keyPressEvent(event);
}

void BaseDialogEx::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    focusFirst();
}

// Picks where the keyboard starts. The input types go to their edit; otherwise a button that
// already has the focus, for example from setDefaultButton, keeps it. After that comes the visible
// default button, then the first visible one in the order OK, Cancel, Ignore, and with no button
// at all the dialog itself, so that keyPressEvent still receives the keys.
void BaseDialogEx::focusFirst()
{
    if (dialogType == DIALOG_EDIT) {
        m_lineEdit->setFocus();
        return;
    }
    if (dialogType == DIALOG_MULTI_EDIT) {
        setContentEdit->setFocus();
        return;
    }
    if (DialogKeys::focusedButton(this))
        return;
    // Otherwise the window would hand its first focus to the first focusable child.
    PushButtonEx* first = nullptr;
    for (PushButtonEx* candidate : {m_btnOk, m_btnCancle, m_btnIgnore}) {
        if (!candidate->isVisibleTo(this))
            continue;
        if (!first)
            first = candidate;
        // The default mark is read from the QPushButton inside the PushButtonEx. With OK and
        // Cancel visible and Cancel marked, OK is noted first and then replaced by Cancel.
        if (auto* real = candidate->findChild<QPushButton*>(); real && real->isDefault()) {
            first = candidate;
            break;
        }
    }
    if (first)
        DialogKeys::focusButton(first);
    else
        setFocus(Qt::OtherFocusReason);
}

void BaseDialogEx::closeEvent(QCloseEvent* event)
{
    // Closing keeps the result code; QDialog's own handler would reject.
    event->accept();
    // Covers the ways out that end in close(), such as the close button and Ignore. A second
    // deleteLater after an earlier one does no harm.
    if (closeOnOk)
        deleteLater();
}

void BaseDialogEx::mousePressEvent(QMouseEvent* event)
{
    QDialog::mousePressEvent(event);
    // The area handed over spans the dialog's width and the frame's full height, so a drag can
    // start on free space anywhere and not just on the title bar.
    drag.press(this, event, QRect(0, 0, width(), backWidget->height()));
}

void BaseDialogEx::mouseMoveEvent(QMouseEvent* event)
{
    QDialog::mouseMoveEvent(event);
    drag.move(this, event);
}

void BaseDialogEx::mouseReleaseEvent(QMouseEvent* event)
{
    drag.release(event);
    QDialog::mouseReleaseEvent(event);
}
