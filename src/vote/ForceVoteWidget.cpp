/*
 * Builds the modal form for launching a vote, checks the entries, sends them through HttpVote and
 * reports the new vote by a signal. The constructor creates the controls, fills in the defaults,
 * connects the slots and scales the result, in that order. The option rows live in their own
 * layout, and m_nOptionCount has to change together with it. Changes to the title or the rows
 * recompute whether the launch button is enabled, while the end time and the right to speak are
 * checked at launch. The data sent are kept until the answer; success emits them and closes the
 * form, which then deletes itself.
 */
#include "vote/ForceVoteWidget.h"

#include "appcore/MainEventProcess.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/StyleConstants.h"
#include "ctrls/BaseMainFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CPushButtonIconEx.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/ErrorMessage.h"
#include "ctrls/PushButtonEx.h"
#include "http/HttpVote.h"
#include "records/MucData.h"
#include "vote/VoteImgUpLoad.h"
#include "vote/VoteWindowParts.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Shared by all forms of the process; while it is null, now() uses the system time.
ForceVoteWidget::Clock s_clock = nullptr;

// Attached to the combo box items. The code here reads selections by text and sets them by index,
// so this value is not used to tell items apart.
const int kItemValue = 273;

// A member named by jid or by bare user id.
bool isUser(const QString& member, const QString& userId)
{
    // With userId "u1", both "u1" and "u1@host" match. The test for an empty userId comes first
    // because an empty member would otherwise equal it.
    return !userId.isEmpty() && (member == userId || member.section(QLatin1Char('@'), 0, 0) == userId);
}

bool listHolds(const QStringList& members, const QString& userId)
{
    for (const QString& member : members) {
        if (isUser(member, userId))
            return true;
    }
    return false;
}

// The skin's ten check-box and radio-button style texts, in their order.
QString skinChoiceStyles(const SysUIData& skin)
{
    return skin.getCheckBoxStyle() + skin.getCheckBoxUncheckedHoverStyle() + skin.getCheckBoxCheckedStyle()
        + skin.getCheckBoxCheckedHoverStyle() + skin.getCheckBoxDisabledStyle() + skin.getRadioButtonStyle()
        + skin.getRadioButtonUncheckedHoverStyle() + skin.getRadioButtonCheckedStyle()
        + skin.getRadioButtonCheckedHoverStyle() + skin.getRadioButtonDisabledStyle();
}

QLabel* newLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QRadioButton* newRadio(QWidget* parent, const char* name)
{
    auto* radio = new QRadioButton(parent);
    radio->setObjectName(QLatin1String(name));
    radio->setCursor(Qt::PointingHandCursor);
    // The pairs are kept exclusive by slot_radioClicked instead. With this off, a click on a
    // ticked button unticks it, and the slot ticks it again.
    radio->setAutoExclusive(false);
    return radio;
}

// A group box holding two radio buttons side by side.
QGroupBox* radioPair(QWidget* parent, const char* name, QRadioButton*& first, const char* firstName,
                     QRadioButton*& second, const char* secondName, int spacing)
{
    // The two buttons are returned through the reference parameters, which in setupUi are the
    // form's members; the box is their parent and owns them.
    auto* box = new QGroupBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setFlat(true);
    box->setStyleSheet(QStringLiteral("QGroupBox{border:none;}"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    first = newRadio(box, firstName);
    second = newRadio(box, secondName);
    layout->addWidget(first);
    layout->addWidget(second);
    return box;
}

// Overwrites the caller's layout pointer, so setupUi can use one variable for row after row.
// Whatever is added through it after the call lands in the new row.
QWidget* newRow(QWidget* parent, QHBoxLayout*& layout, const char* name)
{
    auto* row = new QWidget(parent);
    // Named, so the DPI pass reaches the row and what it holds.
    row->setObjectName(QLatin1String(name));
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    return row;
}

QLabel* line(QWidget* parent, const char* name)
{
    QLabel* rule = newLabel(parent, name);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("QLabel{background:#d6dede;}"));
    return rule;
}

} // namespace

// Passing null brings back the system time. The change affects open forms too, at their next end
// time check.
void ForceVoteWidget::setClock(Clock clock)
{
    s_clock = clock;
}

QDateTime ForceVoteWidget::now()
{
    return s_clock ? s_clock() : QDateTime::currentDateTime();
}

ForceVoteWidget::ForceVoteWidget(QWidget* parent)
    : QWidget(parent)
{
    // Has to come first: initForm and the connections below use the controls it creates.
    setupUi();
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    // close() also deletes the form, so it has to be created with new, and a pointer to it must
    // not be used after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    setWindowModality(Qt::ApplicationModal);
    // Runs before the connections, so filling in the defaults does not trigger the form's slots
    // for these controls.
    initForm();

    connect(lineEdit, &CLineEditEx::textChanged, this, &ForceVoteWidget::slot_setVoteBtnEnable);
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &ForceVoteWidget::slot_close);
    connect(btnCancel, &PushButtonEx::clicked, this, &ForceVoteWidget::slot_close);
    connect(btnClose, &CIconButtonEx::clicked, this, &ForceVoteWidget::slot_close);
    connect(addChoiceBtn, &CPushButtonIconEx::clicked, this, &ForceVoteWidget::slot_addChoice);
    // clicked reports user clicks but not setChecked, so the slot can tick and untick the pair
    // without calling itself again.
    for (QRadioButton* radio : {singleSelectRadio, multiSelectRadio, votePeopleSeeRadio, everySeeRadio,
                                anonymousRadio, makePublicRadio, permitShareRadio, denyShareRadio})
        connect(radio, &QRadioButton::clicked, this, &ForceVoteWidget::slot_radioClicked);
    connect(lineEdit_4, &CLineEditEx::signal_click, this, &ForceVoteWidget::slot_showDateChoice);
    connect(forceVoteBtn, &PushButtonEx::clicked, this, &ForceVoteWidget::slot_forceVote);
    connect(dateEditnext_2, &QDateEdit::dateChanged, this, &ForceVoteWidget::slot_datechange);
    connect(hourCombo, qOverload<int>(&ComboboxEx::currentIndexChanged), this, &ForceVoteWidget::slot_timeChange);
    connect(minuteCombo, qOverload<int>(&ComboboxEx::currentIndexChanged), this, &ForceVoteWidget::slot_timeChange);
    scrollArea->installEventFilter(this);

    // Comes after initForm, so the first two option rows are scaled with the rest. Rows added
    // later are scaled by slot_addChoice.
    DpiScale::scaleWidget(this);
    // The scroll area's viewport is passed over by the pass above.
    DpiScale::scaleWidget(scrollAreaWidgetContents);
    setStyleSheet(DpiScale::scaleStyleSheet(
        QStringLiteral("QCheckBox,QRadioButton{font: 12px '微软雅黑';color:%1;}").arg(QStringLiteral("#333333"))
        + skinChoiceStyles(CommonFun::getSysUIData())));
    // Measured last, because the captions' widths depend on the scaled font and the style sheet
    // set just above.
    fitCaptions();
}

ForceVoteWidget::~ForceVoteWidget() = default;

// The title and option captions form one column, so the title field and the option fields
// start on one edge: as wide as the scaled minimum, or the longer caption when a translation is.
void ForceVoteWidget::fitCaptions()
{
    int width = DpiScale::scaleValue(80);
    for (QLabel* caption : {titleLabel_2, label}) {
        // Applies the style sheet's font to the caption before it is measured; otherwise the width
        // could belong to another font.
        caption->ensurePolished();
        // If the minimum is 80 and the captions need 70 and 96, both get 96.
        width = qMax(width, caption->fontMetrics().horizontalAdvance(caption->text()));
    }
    // A second loop, since the width is final only after both captions are measured. The fixed
    // width replaces the limits from setupUi, so a caption longer than 110 still gets its room.
    for (QLabel* caption : {titleLabel_2, label})
        caption->setFixedWidth(width);
}

void ForceVoteWidget::setupUi()
{
    setObjectName(QStringLiteral("ForceVoteWidget"));
    setFixedSize(580, 572);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    verticalWidget = new BaseMainFormEx(this);
    verticalWidget->setObjectName(QStringLiteral("verticalWidget"));
    // The window's own size: one pixel more would hang below it.
    verticalWidget->setFixedSize(580, 572);
    outer->addWidget(verticalWidget);
    auto* body = new QVBoxLayout(verticalWidget);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    titleWidget = new QWidget(verticalWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(36);
    titleWidget->setAttribute(Qt::WA_StyledBackground);
    titleWidget->setStyleSheet(QStringLiteral(
        "QWidget#titleWidget{font: 14px '微软雅黑';background:#f4f4f4;border-bottom:1px solid #e0e0e0;}"));
    auto* titleLayout = new QHBoxLayout(titleWidget);
    titleLayout->setContentsMargins(6, 0, 6, 0);
    macMinMaxWidget = new CMacMinMaxButton(titleWidget);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setFixedSize(24, 24);
    // Hidden as in the other vote windows; its room keeps the title centred.
    QSizePolicy keepRoom = macMinMaxWidget->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    macMinMaxWidget->setSizePolicy(keepRoom);
    macMinMaxWidget->hide();
    titleLayout->addWidget(macMinMaxWidget);
    titleLayout->addStretch();
    titleLabel = newLabel(titleWidget, "titleLabel");
    titleLayout->addWidget(titleLabel);
    titleLayout->addStretch();
    btnClose = new CIconButtonEx(titleWidget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(24, 24);
    btnClose->setCursor(Qt::PointingHandCursor);
    btnClose->setFocusPolicy(Qt::NoFocus);
    titleLayout->addWidget(btnClose);
    body->addWidget(titleWidget);

    scrollArea = new QScrollArea(verticalWidget);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // As wide as the body: a narrower area left a strip of the frame's white at its right.
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea->setWidgetResizable(true);
    scrollArea->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;border:0px;}"));
    // Has no parent until setWidget at the end of the form hands it to the scroll area, which then
    // owns it.
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    // No minimum width: the contents follow the view, so a shown scroll bar narrows the
    // fields instead of cutting off their right edge.
    auto* form = new QVBoxLayout(scrollAreaWidgetContents);
    // No right margin: caption, spacing and the 465-pixel fields take the whole width.
    form->setContentsMargins(20, 10, 0, 10);
    form->setSpacing(0);
    QWidget* content = scrollAreaWidgetContents;
    QHBoxLayout* row = nullptr;

    form->addWidget(newRow(content, row, "titleRow"));
    // Created as a child of content, but adding it to the row's layout moves it to the row widget.
    // The other controls given to a row follow the same pattern.
    titleLabel_2 = newLabel(content, "titleLabel_2");
    titleLabel_2->setFixedHeight(30);
    row->addWidget(titleLabel_2);
    lineEdit = new CLineEditEx(content);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    // 465 wide, narrower only while the scroll bar takes its room, as the options are.
    lineEdit->setMaximumWidth(465);
    lineEdit->setFixedHeight(30);
    row->addWidget(lineEdit, 1);
    row->addStretch();
    form->addWidget(line(content, "label_12"));

    form->addWidget(newRow(content, row, "optionRow"));
    label = newLabel(content, "label");
    label->setMinimumWidth(80);
    // One line of at most 110: a wrapped caption would not fit its 30-pixel row.
    label->setMaximumSize(110, 30);
    row->addWidget(label, 0, Qt::AlignTop);
    auto* optionColumn = new QVBoxLayout;
    optionColumn->setSpacing(0);
    // Holds nothing but the option rows. optionRows() reads it from top to bottom, so its order is
    // the order in which the options are sent.
    verticalLayout_8 = new QVBoxLayout;
    verticalLayout_8->setObjectName(QStringLiteral("verticalLayout_8"));
    verticalLayout_8->setSpacing(0);
    optionColumn->addLayout(verticalLayout_8);
    auto* widget_2 = new QWidget(content);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setMinimumHeight(30);
    // Ends with the option fields above it.
    widget_2->setMaximumWidth(465);
    widget_2->setAttribute(Qt::WA_StyledBackground);
    widget_2->setStyleSheet(QStringLiteral("QWidget#widget_2{background:#e7eaea;}"));
    auto* addLayout = new QHBoxLayout(widget_2);
    addLayout->setContentsMargins(0, 0, 10, 0);
    addChoiceBtn = new CPushButtonIconEx(widget_2);
    addChoiceBtn->setObjectName(QStringLiteral("addChoiceBtn"));
    addChoiceBtn->setMinimumHeight(30);
    addChoiceBtn->setCursor(Qt::PointingHandCursor);
    addLayout->addWidget(addChoiceBtn);
    addLayout->addStretch();
    labChoiceCount = newLabel(widget_2, "labChoiceCount");
    labChoiceCount->setAlignment(Qt::AlignCenter);
    labChoiceCount->setStyleSheet(QStringLiteral("QLabel{color:#7f7f7f;}"));
    addLayout->addWidget(labChoiceCount);
    optionColumn->addWidget(widget_2);
    row->addLayout(optionColumn);
    form->addSpacing(8);
    form->addWidget(line(content, "label_11"));
    form->addSpacing(8);

    form->addWidget(newRow(content, row, "modeRow"));
    voteModelLabel = newLabel(content, "voteModelLabel");
    row->addWidget(voteModelLabel);
    // The box returned is kept as a member here, and its two buttons arrive through the reference
    // arguments.
    groupBox = radioPair(content, "groupBox", singleSelectRadio, "singleSelectRadio", multiSelectRadio,
                         "multiSelectRadio", 20);
    singleSelectRadio->setMinimumHeight(25);
    multiSelectRadio->setMinimumHeight(25);
    row->addWidget(groupBox);
    maxNumberDescriptionLabel = newLabel(content, "maxNumberDescriptionLabel");
    row->addWidget(maxNumberDescriptionLabel);
    maxNumberWidget = new QWidget(content);
    maxNumberWidget->setObjectName(QStringLiteral("maxNumberWidget"));
    maxNumberWidget->setFixedSize(45, 30);
    auto* maxLayout = new QHBoxLayout(maxNumberWidget);
    maxLayout->setContentsMargins(0, 0, 0, 0);
    selectNumCombo = new ComboboxEx(maxNumberWidget);
    selectNumCombo->setObjectName(QStringLiteral("selectNumCombo"));
    selectNumCombo->setFixedSize(45, 30);
    maxLayout->addWidget(selectNumCombo);
    row->addWidget(maxNumberWidget);
    itemDescriptionLabel = newLabel(content, "itemDescriptionLabel");
    row->addWidget(itemDescriptionLabel);
    row->addStretch();

    form->addWidget(newRow(content, row, "endTimeRow"));
    label_5 = newLabel(content, "label_5");
    row->addWidget(label_5);
    auto* widget_5 = new QWidget(content);
    widget_5->setObjectName(QStringLiteral("widget_5"));
    widget_5->setFixedSize(120, 30);
    auto* dateLayout = new QHBoxLayout(widget_5);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->setSpacing(0);
    // Shows the chosen date as text and is made read-only by initForm. checkEndTime reads the date
    // from this text, not from the date control beside it.
    lineEdit_4 = new CLineEditEx(widget_5);
    lineEdit_4->setObjectName(QStringLiteral("lineEdit_4"));
    lineEdit_4->setFixedSize(90, 30);
    dateLayout->addWidget(lineEdit_4);
    auto* calendarBox = new QWidget(widget_5);
    calendarBox->setObjectName(QStringLiteral("calendarBox"));
    calendarBox->setFixedSize(30, 30);
    auto* calendarLayout = new QHBoxLayout(calendarBox);
    calendarLayout->setContentsMargins(6, 6, 6, 6);
    // Shrunk to 18 by 18, so just its drop-down arrow shows and serves as the calendar button. The
    // date picked there reaches the visible field through slot_datechange.
    dateEditnext_2 = new QDateEdit(calendarBox);
    dateEditnext_2->setObjectName(QStringLiteral("dateEditnext_2"));
    dateEditnext_2->setFixedSize(18, 18);
    dateEditnext_2->setCalendarPopup(true);
    dateEditnext_2->setCursor(Qt::PointingHandCursor);
    calendarLayout->addWidget(dateEditnext_2);
    dateLayout->addWidget(calendarBox);
    row->addWidget(widget_5);
    hourCombo = new ComboboxEx(content);
    hourCombo->setObjectName(QStringLiteral("hourCombo"));
    hourCombo->setFixedSize(45, 30);
    row->addWidget(hourCombo);
    labHour = newLabel(content, "labHour");
    row->addWidget(labHour);
    minuteCombo = new ComboboxEx(content);
    minuteCombo->setObjectName(QStringLiteral("minuteCombo"));
    minuteCombo->setFixedSize(45, 30);
    row->addWidget(minuteCombo);
    labMinute = newLabel(content, "labMinute");
    row->addWidget(labMinute);
    row->addStretch();

    // The row for the end time error. checkEndTime shows and hides it as a whole, so it takes no
    // space while the time is valid.
    widget_9 = newRow(content, row, "widget_9");
    form->addWidget(widget_9);
    QLabel* label_2 = newLabel(widget_9, "label_2");
    label_2->setFixedWidth(50);
    row->addWidget(label_2);
    label_14 = newLabel(widget_9, "label_14");
    label_14->setFixedSize(160, 30);
    label_14->setAlignment(Qt::AlignCenter);
    label_14->setStyleSheet(QStringLiteral("QLabel{color:#fa5746;font: 12px 'Microsoft Yahei';}"));
    row->addWidget(label_14);
    row->addStretch();

    form->addWidget(newRow(content, row, "resultRow"));
    label_6 = newLabel(content, "label_6");
    row->addWidget(label_6);
    row->addWidget(radioPair(content, "groupBox_2", votePeopleSeeRadio, "votePeopleSeeRadio", everySeeRadio,
                             "everySeeRadio", 20));
    row->addStretch();

    widget_7 = newRow(content, row, "widget_7");
    form->addWidget(widget_7);
    labPrivate = newLabel(widget_7, "labPrivate");
    row->addWidget(labPrivate);
    row->addWidget(radioPair(widget_7, "groupBox_4", anonymousRadio, "anonymousRadio", makePublicRadio,
                             "makePublicRadio", 17));
    row->addStretch();

    shareModeWidget = newRow(content, row, "shareModeWidget");
    form->addWidget(shareModeWidget);
    label_7 = newLabel(shareModeWidget, "label_7");
    row->addWidget(label_7);
    row->addWidget(radioPair(shareModeWidget, "groupBox_3", permitShareRadio, "permitShareRadio", denyShareRadio,
                             "denyShareRadio", 17));
    row->addStretch();
    form->addStretch();
    scrollArea->setWidget(scrollAreaWidgetContents);
    body->addWidget(scrollArea);

    auto* lineRow = new QHBoxLayout;
    lineRow->setContentsMargins(20, 0, 20, 0);
    lineRow->addWidget(line(verticalWidget, "label_10"));
    body->addLayout(lineRow);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(20, 0, 20, 6);
    QLabel* label_9 = newLabel(verticalWidget, "label_9");
    label_9->setFixedSize(200, 55);
    bottom->addWidget(label_9);
    bottom->addStretch();
    auto* widget_13 = new QWidget(verticalWidget);
    widget_13->setObjectName(QStringLiteral("widget_13"));
    auto* buttonColumn = new QVBoxLayout(widget_13);
    buttonColumn->setContentsMargins(0, 8, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    forceVoteBtn = new PushButtonEx(widget_13);
    forceVoteBtn->setObjectName(QStringLiteral("forceVoteBtn"));
    btnCancel = new PushButtonEx(widget_13);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (PushButtonEx* button : {forceVoteBtn, btnCancel}) {
        button->setMinimumWidth(70);
        button->setMaximumWidth(100);
        button->setFixedHeight(28);
        button->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(button);
    }
    buttonColumn->addLayout(buttons);
    // The failure text under the buttons. initForm hides it, and slot_createVoteFinished shows it
    // when a launch fails.
    label_13 = newLabel(widget_13, "label_13");
    label_13->setFixedWidth(160);
    label_13->setAlignment(Qt::AlignCenter);
    label_13->setStyleSheet(QStringLiteral("QLabel{color:#fa5746;font: 12px 'Microsoft Yahei';}"));
    buttonColumn->addWidget(label_13, 0, Qt::AlignRight);
    bottom->addWidget(widget_13);
    body->addLayout(bottom);
    // Has to stay at the end, since it sets the texts of controls from the whole form.
    retranslateUi();
}

// Sets texts only, not entries or visibility, so it can run again on a language change while the
// user is filling in the form.
void ForceVoteWidget::retranslateUi()
{
    const QString colon = QStringLiteral("：");
    setWindowTitle(tr("launch") + tr("vote"));
    titleLabel->setText(tr("launch") + tr("vote"));
    titleLabel_2->setText(tr("vote") + tr("forceVoteTitle") + colon);
    lineEdit->setPlaceholderText(tr("forceVoteResTitle"));
    label->setText(tr("vote") + tr("forceVoteChoice") + colon);
    addChoiceBtn->setIconAndText(QString(QChar(0xE609)), tr("add") + tr("forceVoteChoice"), 0);
    labChoiceCount->setText(tr("voteChoiceRes"));
    voteModelLabel->setText(tr("vote") + tr("forceVoteModel") + colon);
    singleSelectRadio->setText(tr("singleChoice"));
    multiSelectRadio->setText(tr("multiChoice"));
    maxNumberDescriptionLabel->setText(tr("forceVoteMax"));
    itemDescriptionLabel->setText(tr("forceVoteItem"));
    label_5->setText(tr("endTime") + colon);
    labHour->setText(tr("voteHour"));
    labMinute->setText(tr("minute"));
    label_6->setText(tr("vote") + tr("forceVoteResult") + colon);
    votePeopleSeeRadio->setText(tr("forceVotePeopleSee"));
    everySeeRadio->setText(tr("forceVoteEveryOneSee"));
    labPrivate->setText(tr("vote") + tr("votePrivace") + colon);
    anonymousRadio->setText(tr("voteAnoynmous"));
    makePublicRadio->setText(tr("votePublic"));
    label_7->setText(tr("shareTopic") + tr("forceVoteModel") + colon);
    permitShareRadio->setText(tr("forceVotePermit") + tr("shareTopic"));
    denyShareRadio->setText(tr("forceVotedeny") + tr("shareTopic"));
    forceVoteBtn->setText(tr("launch") + tr("vote"));
    btnCancel->setText(tr("cancel"));
    label_13->setText(tr("vote") + tr("postfail"));
    btnClose->setToolTip(tr("close"));
}

void ForceVoteWidget::initForm()
{
    m_nOptionCount = 1;
    lineEdit->clear();
    lineEdit->setMaxLength(30);
    shareModeWidget->hide();
    label_13->hide();
    verticalWidget->setTitleHeight(35);
    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    dateEditnext_2->setStyleSheet(QStringLiteral(
        "QDateEdit::down-arrow{border-image:url(Resources/images/icon/ic_btn_votecalendar.png);width:18px;height:18px;}"
        "QDateEdit::drop-down{border:none;width:18px;height:18px;}QDateEdit{border:none;width:18px;height:18px;}"));

    // Ticks one button of each pair; the anonymous one follows at the end. Nothing else makes the
    // starting state exclusive, so the partners are left unticked.
    singleSelectRadio->setChecked(true);
    votePeopleSeeRadio->setChecked(true);
    permitShareRadio->setChecked(true);
    selectNumCombo->setEnabled(false);
    // Stays off until slot_setVoteBtnEnable finds a title and ready option rows.
    forceVoteBtn->setEnabled(false);

    initCombos();

    // The clock is read once for the date, hour and minute, so the three cannot disagree when
    // midnight or a new minute falls in between. On the 28th of a 31-day month at 14:05 the
    // default end is the 4th at 14:05.
    const QDateTime current = now();
    const QDate end = current.date().addDays(7);
    lineEdit_4->setText(end.toString(QStringLiteral("yyyy-MM-dd")));
    lineEdit_4->setReadOnly(true);
    {
        // Keeps dateChanged quiet while the hour and minute are not set yet, so no check can run
        // on a half-filled end time.
        const QSignalBlocker quiet(dateEditnext_2);
        // Days before today cannot be picked in the calendar. An earlier time today still can,
        // which is why checkEndTime compares with the clock.
        dateEditnext_2->setMinimumDateTime(current);
        dateEditnext_2->setDate(end);
    }
    {
        const QSignalBlocker quietHour(hourCombo);
        const QSignalBlocker quietMinute(minuteCombo);
        // The items run from 00 upwards without gaps, so the hour and the minute are also the
        // index of their item.
        hourCombo->setCurrentIndex(current.time().hour());
        minuteCombo->setCurrentIndex(current.time().minute());
    }

    // takeAt gives up the layout's ownership of the item, and deleting the item does not delete
    // its widget, so both are deleted here.
    while (QLayoutItem* item = verticalLayout_8->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int n = 1; n <= 2; ++n)
        verticalLayout_8->addWidget(createRow(n));
    // Must equal the number of rows just added: the add and delete slots count on from here.
    m_nOptionCount = 2;
    orderOptionFocus();

    anonymousRadio->setChecked(true);
    widget_9->hide();
    forceVoteBtn->setButtonType(0);
    initCalendarLocale();
    if (QCalendarWidget* calendar = dateEditnext_2->calendarWidget())
        calendar->setFixedSize(220, 243);
}

void ForceVoteWidget::initCombos()
{
    const auto fill = [](ComboboxEx* combo, int count) {
        combo->clear();
        combo->setListMode(0);
        combo->setListScrollEnabled(true);
        // The box can be typed into as well, so its text need not be one of the items;
        // checkEndTime turns down text that does not form a valid time.
        combo->setEditable(true);
        for (int n = 0; n < count; ++n)
            combo->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), kItemValue);
        combo->setListHeight(210);
    };
    fill(hourCombo, 24);
    fill(minuteCombo, 60);
    maxNumberDescriptionLabel->hide();
    maxNumberWidget->hide();
    itemDescriptionLabel->hide();
    selectNumCombo->clear();
    selectNumCombo->setListMode(0);
    // The one possible maximum while the form has two options; refillMaxChoices rebuilds the list
    // when the number changes.
    selectNumCombo->addItem(QStringLiteral("2"), kItemValue);
    selectNumCombo->setCurrentIndex(0);
}

void ForceVoteWidget::initCalendarLocale()
{
    const QString language = CommonFun::getConfigValue(CommonFun::getIMInfoIniPath(),
                                                        QStringLiteral("/languageSetting/language"), QString())
                                 .toString();
    // Used for every other language code and when the setting is missing. Both Chinese codes share
    // one locale.
    QLocale locale(QLocale::English);
    if (language == QLatin1String("zh_CN") || language == QLatin1String("zh_TW"))
        locale = QLocale(QLocale::Chinese);
    else if (language == QLatin1String("ja"))
        locale = QLocale(QLocale::Japanese);
    if (QCalendarWidget* calendar = dateEditnext_2->calendarWidget())
        calendar->setLocale(locale);
    dateEditnext_2->setLocale(locale);
}

// Connects the row but neither adds it to the layout nor counts it; the callers do both and must
// keep m_nOptionCount in step.
VoteImgUpLoad* ForceVoteWidget::createRow(int nIndex)
{
    auto* row = new VoteImgUpLoad(scrollAreaWidgetContents);
    connect(row, &VoteImgUpLoad::signal_delete, this, &ForceVoteWidget::slot_deleteVoteChoice);
    connect(row, &VoteImgUpLoad::signal_textChange, this, &ForceVoteWidget::slot_setVoteBtnEnable);
    // The start of a picture upload switches the launch button off; it stays off until a later
    // signal leads to slot_setVoteBtnEnable, which looks at the rows again.
    connect(row, &VoteImgUpLoad::signal_imgBeginUpLoad, this, &ForceVoteWidget::slot_setVoteBtnDisable);
    row->setIndex(nIndex);
    return row;
}

// Rows are made after the rest of the form, so by creation order Tab would reach them last.
void ForceVoteWidget::orderOptionFocus()
{
    // The chain starts at the inner edit field of the title, runs through the rows from top to
    // bottom and ends at the add button. It is rebuilt from the start, so it can be called after
    // each added row.
    QWidget* previous = lineEdit->getLineEdit();
    for (VoteImgUpLoad* row : optionRows()) {
        for (QWidget* field : row->findChildren<QWidget*>()) {
            // Widgets that Tab cannot reach, such as plain labels, are left out of the chain.
            if (!(field->focusPolicy() & Qt::TabFocus))
                continue;
            QWidget::setTabOrder(previous, field);
            previous = field;
        }
    }
    QWidget::setTabOrder(previous, addChoiceBtn);
}

QList<VoteImgUpLoad*> ForceVoteWidget::optionRows() const
{
    QList<VoteImgUpLoad*> rows;
    for (int i = 0; i < verticalLayout_8->count(); ++i) {
        // The cast skips layout items that are not option rows, and callers get the rows in
        // display order.
        if (auto* row = qobject_cast<VoteImgUpLoad*>(verticalLayout_8->itemAt(i)->widget()))
            rows << row;
    }
    return rows;
}

void ForceVoteWidget::setFixedSharing(bool bSharing)
{
    // Takes effect while the sharing choice is hidden; once it is shown, slot_forceVote reads the
    // radio buttons instead.
    m_bFixedSharing = bSharing;
}

void ForceVoteWidget::setShareChoiceVisible(bool bVisible)
{
    m_bShareChoiceVisible = bVisible;
    shareModeWidget->setVisible(bVisible);
    // Showing the choice puts it back to permitted, even if it was already visible with the other
    // answer. Hiding leaves the buttons alone, because they are then not read.
    if (bVisible) {
        permitShareRadio->setChecked(true);
        denyShareRadio->setChecked(false);
    }
}

void ForceVoteWidget::slot_close()
{
    close();
}

void ForceVoteWidget::slot_radioClicked()
{
    // sender() tells which button was clicked, so the slot works through a signal; called directly
    // it finds no pair and changes nothing.
    auto* clicked = qobject_cast<QRadioButton*>(sender());
    const QList<QPair<QRadioButton*, QRadioButton*>> pairs = {
        {singleSelectRadio, multiSelectRadio}, {votePeopleSeeRadio, everySeeRadio},
        {permitShareRadio, denyShareRadio}, {makePublicRadio, anonymousRadio}};
    for (const auto& pair : pairs) {
        if (clicked != pair.first && clicked != pair.second)
            continue;
        QRadioButton* partner = clicked == pair.first ? pair.second : pair.first;
        // A click on the button already chosen has just unticked it. Ticking it again leaves
        // exactly one button of the pair on.
        clicked->setChecked(true);
        partner->setChecked(false);
    }
    // The controls for the maximum number belong to multiple choice. For a single choice they are
    // hidden and slot_forceVote sends 1 without reading them.
    if (clicked == multiSelectRadio || clicked == singleSelectRadio) {
        const bool multiple = clicked == multiSelectRadio;
        selectNumCombo->setEnabled(multiple);
        maxNumberDescriptionLabel->setVisible(multiple);
        maxNumberWidget->setVisible(multiple);
        itemDescriptionLabel->setVisible(multiple);
    }
}

void ForceVoteWidget::refillMaxChoices()
{
    selectNumCombo->clear();
    selectNumCombo->setListMode(0);
    // The maximum runs from 2 to the number of options, so it cannot exceed what can be chosen. A
    // maximum picked before is dropped with the old items.
    for (int n = 2; n <= m_nOptionCount; ++n)
        selectNumCombo->addItem(QString::number(n), kItemValue);
    // There is one item fewer than there are options, at 30 pixels each: three options give 60 and
    // five give 120. From six on the height stays at 150, room for five items.
    selectNumCombo->setListHeight(m_nOptionCount < 6 ? (m_nOptionCount - 1) * 30 : 150);
}

void ForceVoteWidget::slot_addChoice()
{
    ++m_nOptionCount;
    VoteImgUpLoad* row = createRow(m_nOptionCount);
    // The scaling pass of the constructor has already run, so the new row needs its own.
    DpiScale::scaleWidget(row);
    verticalLayout_8->addWidget(row);
    orderOptionFocus();
    // True once the count reaches kMaxOptions; the delete slot switches the button on again below
    // that.
    if (m_nOptionCount > kMaxOptions - 1)
        addChoiceBtn->setEnabled(false);
    if (m_nOptionCount > 2) {
        // With more than two options the delete buttons appear on all rows, the first two
        // included.
        for (VoteImgUpLoad* each : optionRows())
            each->setDeleteBtnVisible(true);
    }
    refillMaxChoices();
    // The new row takes part in the readiness test at once, so the button state has to be worked
    // out again.
    slot_setVoteBtnEnable();
}

void ForceVoteWidget::slot_deleteVoteChoice()
{
    auto* asking = qobject_cast<VoteImgUpLoad*>(sender());
    int position = 0;
    for (VoteImgUpLoad* row : optionRows()) {
        if (row == asking) {
            // Taken out of the layout first, so later calls of optionRows() no longer find it.
            verticalLayout_8->removeWidget(row);
            row->hide();
            // Deleted later because this slot runs inside a signal of that very row; deleting it
            // now would destroy the sender while it is still at work.
            row->deleteLater();
            continue;
        }
        // Counts the remaining rows. After deleting the second of four, the former third is at 2
        // and the former fourth at 3. Just the rows without text get the new index; filled ones
        // keep theirs.
        ++position;
        if (row->isEmptyText())
            row->setIndex(position);
    }
    // Without a sending row nothing was removed, so the count must not change.
    if (!asking)
        return;
    --m_nOptionCount;
    // At two options the delete buttons disappear again, which keeps the user from going below
    // two.
    if (m_nOptionCount <= 2) {
        for (VoteImgUpLoad* row : optionRows())
            row->setDeleteBtnVisible(false);
    }
    if (m_nOptionCount < kMaxOptions)
        addChoiceBtn->setEnabled(true);
    refillMaxChoices();
    // Back to the first item, "2", which is valid for whatever number of options is left.
    selectNumCombo->setCurrentIndex(0);
    slot_setVoteBtnEnable();
}

void ForceVoteWidget::slot_showDateChoice()
{
}

void ForceVoteWidget::slot_datechange(QDate date)
{
    // The visible text has to change before the check, since checkEndTime reads the date from it.
    lineEdit_4->setText(date.toString(QStringLiteral("yyyy-MM-dd")));
    checkEndTime(nullptr);
}

void ForceVoteWidget::slot_timeChange()
{
    checkEndTime(nullptr);
}

// Updates the error row and returns whether the end time can be used. The change slots pass null
// because they need just the display; the launch passes a place for the time.
bool ForceVoteWidget::checkEndTime(qint64* pEndTime)
{
    // The seconds are fixed at 00. At 14:05:30 a choice of 14:05 on the same day means 14:05:00,
    // which is already past, so the current minute is normally turned down.
    const QString text = lineEdit_4->text() + QLatin1Char(' ') + hourCombo->currentText() + QLatin1Char(':')
        + minuteCombo->currentText() + QStringLiteral(":00");
    const QDateTime end = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const bool valid = end.isValid() && end.toMSecsSinceEpoch() >= now().toMSecsSinceEpoch();
    if (valid) {
        widget_9->hide();
        label_14->clear();
        label_14->hide();
    } else {
        widget_9->show();
        label_14->setText(tr("voteEndTimeInvalid"));
        label_14->show();
    }
    // Also filled in for a time that has passed; 0 stands for text that is not a date and time.
    // Callers have to go by the return value, not by the number.
    if (pEndTime)
        *pEndTime = end.isValid() ? end.toMSecsSinceEpoch() : 0;
    return valid;
}

void ForceVoteWidget::slot_setVoteBtnEnable()
{
    // Covers the title and the rows but not the end time. A wrong end time leaves the button on
    // and is caught in slot_forceVote.
    bool ready = !lineEdit->text().isEmpty();
    for (VoteImgUpLoad* row : optionRows())
        ready = ready && row->isReady();
    forceVoteBtn->setEnabled(ready);
}

void ForceVoteWidget::slot_setVoteBtnDisable()
{
    forceVoteBtn->setEnabled(false);
}

// Under a group-wide mute the owner, the sub-owners and the members of groupList2 may launch a
// vote. Otherwise everyone may, except members of groupList1, and the owner and sub-owners may
// even when listed there.
bool ForceVoteWidget::maySpeak() const
{
    const MucData group = MainEventProcess::queryGroup(m_strTargetId);
    const QString userId = CommonFun::getUserId();
    // The manager, when set, takes the owner's place; the owner's jid is then not looked at.
    const QString owner = group.getManagerJid().isEmpty() ? group.getOwnerJid() : group.getManagerJid();
    const bool isOwner = isUser(owner, userId);
    const bool isDeputy = listHolds(group.getSubOwners(), userId);
    // groupList1: members muted one by one; groupList2: members exempt from a group-wide mute.
    if (group.getIsChatDisable())
        return isOwner || isDeputy || listHolds(group.getGroupList2(), userId);
    return !listHolds(group.getGroupList1(), userId) || isOwner || isDeputy;
}

void ForceVoteWidget::slot_forceVote()
{
    // Without a target id there is no group to ask, so the check is skipped. A refusal leaves the
    // form open with its entries.
    if (!m_strTargetId.isEmpty() && !maySpeak()) {
        ErrorMessage message;
        message.setErrorMsg(tr("tip"), tr("disableChatNoVote"));
        return;
    }
    VoteCreateData data;
    data.voteTitle = lineEdit->text();
    // 1 for a single choice; otherwise the number shown in the box, so "3" gives 3.
    data.voteType = singleSelectRadio->isChecked() ? 1 : selectNumCombo->currentText().toInt();
    // checkEndTime has already shown the error row when it returns false, so nothing more is
    // reported here.
    if (!checkEndTime(&data.endTime))
        return;
    data.voteResType = votePeopleSeeRadio->isChecked() ? 0 : 1;
    // The radio buttons count only when the user could see them; otherwise the value from
    // setFixedSharing is used.
    data.sharingMode = m_bShareChoiceVisible ? permitShareRadio->isChecked() : m_bFixedSharing;
    data.voteSubType = 0;
    for (VoteImgUpLoad* row : optionRows()) {
        VoteOptionData option;
        option.title = row->getText();
        option.objectId = row->objectId();
        // One option with a picture is enough to set the value 1 for the whole vote.
        if (!row->isNoPicture())
            data.voteSubType = 1;
        data.options << option;
    }
    data.text1 = m_strTargetId;
    data.anonYmous = anonymousRadio->isChecked();
    // The answer brings just the vote's id, so the data sent are kept here for the signal that
    // announces the vote.
    m_voteData = data;

    // Owned by the form: closing the form deletes the request too, so no answer can reach a
    // deleted form.
    auto* request = new HttpVote(this);
    // Connected before createVote is called, so no answer can be missed.
    connect(request, &HttpVote::signal_createVoteFinished, this, &ForceVoteWidget::slot_createVoteFinished);
    // An expired login is a failed launch too: the form can be used again.
    connect(request, &HttpVote::signal_UserOverdue, this, [this] { slot_createVoteFinished(false, QString(), 480); });
    request->createVote(data);
    // Off while the answer is awaited, so a second click does not launch the vote twice.
    forceVoteBtn->setEnabled(false);
}

void ForceVoteWidget::slot_createVoteFinished(bool isSuccessed, QString strVoteId, int nCode)
{
    if (isSuccessed) {
        // Emitted before close(), while the form and the data passed along still exist.
        emit signal_launchVoteFinished(true, strVoteId, m_voteData);
        close();
        return;
    }
    // The entries are untouched, so the user can try again straight away.
    forceVoteBtn->setEnabled(true);
    // 999 has a text of its own. Other codes, such as the 480 passed for an expired login, get the
    // general failure text.
    label_13->setText(nCode == 999 ? tr("serviceUnavailableTryAgainLater") : tr("vote") + tr("postfail"));
    label_13->show();
}

void ForceVoteWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // The new captions may be wider or narrower, so the common width is worked out after the
        // texts are set.
        fitCaptions();
    }
}

// A close key is used up here; other keys go on to the base class.
void ForceVoteWidget::keyPressEvent(QKeyEvent* event)
{
    if (VoteWindowParts::isCloseKey(event)) {
        slot_close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ForceVoteWidget::eventFilter(QObject* watched, QEvent* event)
{
    // Changes just the look of the vertical scroll bar as the pointer enters or leaves. The event
    // itself is passed on, so the scroll area still handles it.
    if (watched == scrollArea) {
        if (event->type() == QEvent::Enter)
            scrollArea->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_HOVER);
        else if (event->type() == QEvent::Leave)
            scrollArea->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_IDLE);
    }
    return QWidget::eventFilter(watched, event);
}

void ForceVoteWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Kept relative to the window's corner for mouseMoveEvent. The pair 0, 0 stands for no
        // press.
        m_nPressX = event->pos().x();
        m_nPressY = event->pos().y();
    }
    QWidget::mousePressEvent(event);
}

void ForceVoteWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking also delivers moves without a pressed button, so the stored press decides
    // whether to drag. Pressed at 50, 10 and moved to 400, 300 on the screen, the window goes to
    // 350, 290, which keeps the same point under the pointer.
    if (m_nPressX != 0 || m_nPressY != 0)
        move(event->globalPos() - QPoint(m_nPressX, m_nPressY));
    QWidget::mouseMoveEvent(event);
}

void ForceVoteWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing another button does not end the drag.
    if (event->button() == Qt::LeftButton) {
        m_nPressX = 0;
        m_nPressY = 0;
    }
    QWidget::mouseReleaseEvent(event);
}
