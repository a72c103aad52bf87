/*
 * Runs the company registration form, from the input page through the request to the success page.
 * The text slots judge each field while it is typed and swap its tip for an error label; whether
 * that label is hidden is the form's only record of a field's validity, read by
 * updateRegisterButton and slot_enterpriseRegister. Submitting checks the fields, encrypts the
 * password, raises the loading mask and sends the request. An answer, an expired login and a
 * failed encryption all end in slot_registerEnterpriseFinish, which lowers the mask and picks the
 * page or message.
 */
#include "company/EnterpriseRegister.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "company/EnterpriseAgreement.h"
#include "constants/CUrlConfig.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/PushButtonEx.h"
#include "http/CHttpCompanyRegister.h"
#include "notify/LoadingMaskWidget.h"
#include "notify/UserTipWidget.h"
#include "platform/system/SystemProbe.h"

#include <QDomDocument>
#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Relative paths: QFile resolves them against the working directory of the process.
const char* const kProvinceFile = "Resources/BaseConfig/ProvinceWeath.xml";
const char* const kTradesFile = "Resources/BaseConfig/Trades.xml";
// Put in front of a label's text. QLabel recognises the markup by itself as long as its text
// format is left on automatic.
const char* const kRedStar = "<font color='#ff0000'>*</font>";
// The label width and the spacing also give the indent of the note rows, 70 + 10 = 80, so an error
// or tip starts exactly under its field.
const int kLabelWidth = 70;
const int kFieldSpacing = 10;

// The first entry of each list. Index 0 therefore means that nothing was chosen, which
// slot_enterpriseRegister relies on.
QString pleaseChoose()
{
    return EnterpriseRegister::tr("请选择");
}

// The company sizes as the service knows them; the list shows them translated.
const char* const kScales[] = {"少于50人", "50~150人", "150~500人", "500~1000人", "1000~5000人", "5000~10000人",
                               "10000以上"};

// Shown state as the form sets it, also while the window itself is hidden.
bool shown(const QWidget* widget)
{
    // isVisible() would be false for each child of a hidden window. slot_showEnterpriseRegister
    // updates the button before it calls show(), and an error still set would then count as
    // absent.
    return !widget->isHidden();
}

QString rawText(const CLineEditEx* edit)
{
    // QLineEdit::text() returns the typed characters whatever the echo mode, so this also works
    // for the password.
    return edit->getLineEdit()->text();
}

// "Disabled" in the form means the widget and its arrow.
void setComboUsable(ComboboxEx* combo, bool usable)
{
    // setEnabled is not virtual in QWidget. The qualified call reaches the base version, the
    // second one the version ComboboxEx offers under that name.
    combo->QWidget::setEnabled(usable);
    combo->setEnabled(usable);
}

// Returns false both for a file that cannot be opened and for one that is not well-formed XML;
// callers treat the two alike.
bool readDocument(const QString& path, QDomDocument* document)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return document->setContent(&file);
}

// Direct children only; text and comments between them are skipped. A null or childless parent
// gives an empty list.
QList<QDomElement> childElements(const QDomElement& parent)
{
    QList<QDomElement> elements;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        elements.append(child);
    return elements;
}

// A width of 0 fixes only the height, so the label can widen with its text; callers may then set a
// minimum width.
QLabel* makeLabel(QWidget* parent, const char* name, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    if (width > 0)
        label->setFixedSize(width, height);
    else
        label->setFixedHeight(height);
    return label;
}

CLineEditEx* makeEdit(QWidget* parent, const char* name)
{
    auto* edit = new CLineEditEx(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedSize(380, 30);
    edit->getLineEdit()->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

ComboboxEx* makeCombo(QWidget* parent, const char* name, int width)
{
    auto* combo = new ComboboxEx(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setFixedSize(width, 30);
    combo->setFocusPolicy(Qt::ClickFocus);
    return combo;
}

// A row: the field's label, then the given widgets, then a stretch.
QHBoxLayout* fieldRow(QLabel* label, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout();
    // Nested rows are not reached by the form's scaling: screen pixels here.
    row->setSpacing(DpiScale::scaleValue(kFieldSpacing));
    row->addWidget(label);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    // Takes the free width at the right, so the fields stay next to their label, also when a state
    // icon is hidden.
    row->addStretch(1);
    return row;
}

// The line under a field: its error and its tip share one place.
QHBoxLayout* noteRow(QLabel* error, QLabel* tip)
{
    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    // Screen pixels, as in the field rows.
    row->addSpacing(DpiScale::scaleValue(kLabelWidth + kFieldSpacing));
    // The notes may give up width rather than push the indent aside.
    for (QLabel* note : {error, tip}) {
        // makeLabel fixed the width at 420. Lowering just the minimum keeps 420 as the maximum.
        // Hidden widgets take no room in a layout, so the visible note starts at the indent.
        note->setMinimumWidth(0);
        row->addWidget(note);
    }
    row->addStretch(1);
    return row;
}

} // namespace

EnterpriseRegister::EnterpriseRegister(bool flag, QWidget* parent)
    : FramedDialog(parent)
    , m_flag(flag)
{
    IMLOG_DEBUG << "entry fun EnterpriseRegister::EnterpriseRegister(bool flag, QWidget* parent)" << "\n";
    // Comes first: the lines below work on the widgets it creates.
    setupForm();

    setWindowTitle(tr("enterpriseRegister"));
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    // close() deletes the form, so it has to be created with new. hide(), used while the agreement
    // is open, does not delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    m_loadingMask = new LoadingMaskWidget(this);
    m_loadingMask->hide();
    backWidget->setTitleHeight(38);
    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnClose->setToolTip(tr("close"));
    btnMinimize->setIconText(QString(QChar(0xE62A)), 12, 2);
    btnMinimize->setToolTip(tr("min"));
    // The button group at the left is hidden in favour of btnMinimize and btnClose.
    // makeConnections still wires both sets to the same slots.
    macMinMaxWidget->hide();

    // Upper lengths are set here. The lower ones, 4 for the name and 2 for the short name, are
    // checked when the form is submitted; the password only has to be non-empty.
    enterpriseNameLineEdit->setMaxByteLength(50);
    enterpriseForShortLineEdit->setMaxByteLength(11);
    passwordLineEdit->setMaxByteLength(20);
    // More than looks: an error label that is not hidden counts as a failed field, and
    // slot_enterpriseRegister would refuse to send.
    for (QLabel* hidden : {lblEnterpriseNameErrTip, lblEnterpriseNameState, lblEnterpriseForShortErrTip,
                           lblEnterpriseForShortState, lblPasswordErrorTip})
        hidden->hide();
    btnRegister->setButtonType(0);
    // Stays off until updateRegisterButton finds a name without an error and an accepted
    // agreement.
    btnRegister->setEnabled(false);
    for (ComboboxEx* combo : {enterpriseScaleComboBox, enterpriseProvinceComboBox, enterpriseCityComboBox,
                              enterpriseTradesComboBox})
        combo->setListMode(0);
    passwordLineEdit->setEchoMode(QLineEdit::Password);
    passwordLineEdit->addDisplayBtn();
    // There is nothing to reveal yet; slot_passwordTextChanged shows the button once text is
    // typed.
    passwordLineEdit->showDisplayBtn(false);

    // The prompt takes row 0, so row i of the list belongs to kScales[i - 1].
    // slot_enterpriseRegister undoes this shift.
    QStringList scales{pleaseChoose()};
    for (const char* scale : kScales)
        scales << tr(scale);
    enterpriseScaleComboBox->addItems(scales);
    enterpriseScaleComboBox->setCurrentIndex(0);
    loadProvinces();
    loadTrades();

    setTabOrder(enterpriseNameLineEdit->getLineEdit(), enterpriseForShortLineEdit->getLineEdit());
    setTabOrder(enterpriseForShortLineEdit->getLineEdit(), passwordLineEdit->getLineEdit());
    stackedWidget->setCurrentWidget(setInfopage);

    setTexts();
    setStyles();
    // Connected after the lists are filled, so filling them does not run the slots.
    makeConnections();
    // Runs after the tree is complete, because the sizes given in setupForm and the page builders
    // are unscaled. Spacings of nested rows are the exception and are scaled where they are set.
    DpiScale::scaleWidget(this);
    IMLOG_DEBUG << "exit fun EnterpriseRegister::EnterpriseRegister(bool flag, QWidget* parent)" << "\n";
}

EnterpriseRegister::~EnterpriseRegister() = default;

void EnterpriseRegister::setupForm()
{
    setObjectName(QStringLiteral("EnterpriseRegister"));
    setFixedSize(550, 420);
    // Needed before anything else here: the title row and the page stack go into the column it
    // returns.
    QVBoxLayout* column = buildFrame(QMargins(20, 5, 10, 5));

    auto* titleWidget = new QWidget(backWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(36);
    auto* titleRow = new QHBoxLayout(titleWidget);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(4);
    macMinMaxWidget = new CMacMinMaxButton(titleWidget);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setFixedWidth(48);
    lblTitle = makeLabel(titleWidget, "lblTitle", 0, 24);
    lblTitle->setMinimumWidth(80);
    btnMinimize = new CIconButtonEx(titleWidget);
    btnMinimize->setObjectName(QStringLiteral("btnMinimize"));
    btnMinimize->setFixedSize(24, 24);
    btnClose = new CIconButtonEx(titleWidget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(24, 24);
    titleRow->addWidget(macMinMaxWidget);
    titleRow->addWidget(lblTitle);
    titleRow->addStretch(1);
    titleRow->addWidget(btnMinimize);
    titleRow->addWidget(btnClose);
    column->addWidget(titleWidget);

    stackedWidget = new QStackedWidget(backWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Both pages are created without a parent; addWidget gives them to the stack. They are later
    // selected by pointer, so their order in the stack does not matter.
    setInfopage = setupInfoPage();
    registerSuccessPage = setupSuccessPage();
    stackedWidget->addWidget(setInfopage);
    stackedWidget->addWidget(registerSuccessPage);
    // The stretch factor gives the stack all the height the title row leaves.
    column->addWidget(stackedWidget, 1);
}

// Builds the input page row by row. Name, short name and password have a note row under the field
// for tip and error; size, location and trade have no error to show and get a gap of 4 instead.
QWidget* EnterpriseRegister::setupInfoPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("setInfopage"));
    auto* form = new QVBoxLayout(page);
    form->setContentsMargins(0, 8, 0, 0);
    form->setSpacing(2);

    lblEnterpriseName = makeLabel(page, "lblEnterpriseName", kLabelWidth, 30);
    enterpriseNameLineEdit = makeEdit(page, "enterpriseNameLineEdit");
    lblEnterpriseNameState = makeLabel(page, "lblEnterpriseNameState", 16, 16);
    lblEnterpriseNameErrTip = makeLabel(page, "lblEnterpriseNameErrTip", 420, 25);
    // As wide as the other hints: wider would run past the form's right edge.
    lblEnterpriseNameTip = makeLabel(page, "lblEnterpriseNameTip", 420, 25);
    form->addLayout(fieldRow(lblEnterpriseName, {enterpriseNameLineEdit, lblEnterpriseNameState}));
    // Error and tip are both in the row, and the code shows one and hides the other, so the rows
    // below do not move when an error appears.
    form->addLayout(noteRow(lblEnterpriseNameErrTip, lblEnterpriseNameTip));

    lblEnterpriseForShort = makeLabel(page, "lblEnterpriseForShort", kLabelWidth, 30);
    enterpriseForShortLineEdit = makeEdit(page, "enterpriseForShortLineEdit");
    lblEnterpriseForShortState = makeLabel(page, "lblEnterpriseForShortState", 16, 16);
    lblEnterpriseForShortErrTip = makeLabel(page, "lblEnterpriseForShortErrTip", 420, 25);
    lblEnterpriseForShortTip = makeLabel(page, "lblEnterpriseForShortTip", 420, 25);
    form->addLayout(fieldRow(lblEnterpriseForShort, {enterpriseForShortLineEdit, lblEnterpriseForShortState}));
    form->addLayout(noteRow(lblEnterpriseForShortErrTip, lblEnterpriseForShortTip));

    lblEnterpriseScale = makeLabel(page, "lblEnterpriseScale", kLabelWidth, 30);
    enterpriseScaleComboBox = makeCombo(page, "enterpriseScaleComboBox", 380);
    form->addLayout(fieldRow(lblEnterpriseScale, {enterpriseScaleComboBox}));
    form->addSpacing(4);

    lblEnterpriseLocation = makeLabel(page, "lblEnterpriseLocation", kLabelWidth, 30);
    // The two lists fill the width of one ordinary field: 190 + 10 spacing + 180 = 380. A change
    // to one width needs the opposite change to the other.
    enterpriseProvinceComboBox = makeCombo(page, "enterpriseProvinceComboBox", 190);
    enterpriseCityComboBox = makeCombo(page, "enterpriseCityComboBox", 180);
    form->addLayout(fieldRow(lblEnterpriseLocation, {enterpriseProvinceComboBox, enterpriseCityComboBox}));
    form->addSpacing(4);

    lblEnterpriseTrade = makeLabel(page, "lblEnterpriseTrade", kLabelWidth, 30);
    enterpriseTradesComboBox = makeCombo(page, "enterpriseTradesComboBox", 380);
    form->addLayout(fieldRow(lblEnterpriseTrade, {enterpriseTradesComboBox}));
    form->addSpacing(4);

    lblPassword = makeLabel(page, "lblPassword", kLabelWidth, 30);
    passwordLineEdit = makeEdit(page, "passwordLineEdit");
    lblPasswordErrorTip = makeLabel(page, "lblPasswordErrorTip", 420, 25);
    lblPasswordTip = makeLabel(page, "lblPasswordTip", 420, 25);
    form->addLayout(fieldRow(lblPassword, {passwordLineEdit}));
    form->addLayout(noteRow(lblPasswordErrorTip, lblPasswordTip));

    lblAgreement = makeLabel(page, "lblAgreement", 0, 20);
    // Unscaled like the other sizes here. slot_showEnterpriseRegister sets this minimum again
    // later and has to scale it itself, since scaleWidget has run by then.
    lblAgreement->setMinimumWidth(84);
    btnAgreement = new QPushButton(page);
    btnAgreement->setObjectName(QStringLiteral("btnAgreement"));
    btnAgreement->setFixedHeight(20);
    btnAgreement->setFlat(true);
    btnAgreement->setCursor(Qt::PointingHandCursor);
    auto* agreementRow = new QHBoxLayout();
    agreementRow->setSpacing(0);
    agreementRow->addStretch(1);
    agreementRow->addWidget(lblAgreement);
    agreementRow->addWidget(btnAgreement);
    agreementRow->addStretch(1);
    form->addLayout(agreementRow);

    btnRegister = new PushButtonEx(page);
    btnRegister->setObjectName(QStringLiteral("btnRegister"));
    btnRegister->setFixedSize(70, 30);
    auto* registerRow = new QHBoxLayout();
    registerRow->addStretch(1);
    registerRow->addWidget(btnRegister);
    registerRow->addStretch(1);
    form->addLayout(registerRow);
    // Collects the spare height at the bottom, so the rows above keep their spacing.
    form->addStretch(1);
    return page;
}

QWidget* EnterpriseRegister::setupSuccessPage()
{
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("registerSuccessPage"));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(6);
    column->addStretch(2);
    // Puts a widget in a row of its own between equal stretches. It captures the column pointer by
    // value and is used only within this method.
    auto centred = [column](QWidget* widget) {
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        row->addWidget(widget);
        row->addStretch(1);
        column->addLayout(row);
    };
    lblRegisterSuccessIcon = makeLabel(page, "lblRegisterSuccessIcon", 80, 80);
    // Stretches the picture to the label, so it follows the label when that is scaled. If the file
    // cannot be loaded, the pixmap is null and the label stays empty.
    lblRegisterSuccessIcon->setScaledContents(true);
    lblRegisterSuccessIcon->setPixmap(QPixmap(QStringLiteral("Resources/images/LoginWindow/kvim_register_success.png")));
    centred(lblRegisterSuccessIcon);
    lblSuccess = makeLabel(page, "lblSuccess", 180, 30);
    lblSuccess->setAlignment(Qt::AlignCenter);
    centred(lblSuccess);
    // The widths fit the Chinese texts; a longer translation gets the room it needs.
    lblTip_1 = makeLabel(page, "lblTip_1", 0, 25);
    lblTip_1->setMinimumWidth(230);
    lblTip_1->setAlignment(Qt::AlignCenter);
    centred(lblTip_1);

    lblTip_3 = makeLabel(page, "lblTip_3", 0, 25);
    lblTip_3->setMinimumWidth(65);
    btnEnterpriseBackground = new QPushButton(page);
    btnEnterpriseBackground->setObjectName(QStringLiteral("btnEnterpriseBackground"));
    btnEnterpriseBackground->setFixedHeight(25);
    btnEnterpriseBackground->setMinimumWidth(80);
    btnEnterpriseBackground->setCursor(Qt::PointingHandCursor);
    lblTip_2 = makeLabel(page, "lblTip_2", 0, 25);
    lblTip_2->setMinimumWidth(80);
    auto* lastRow = new QHBoxLayout();
    // Label, link button and label read as one sentence, so no gap is left between them.
    lastRow->setSpacing(0);
    lastRow->addStretch(1);
    lastRow->addWidget(lblTip_3);
    lastRow->addWidget(btnEnterpriseBackground);
    lastRow->addWidget(lblTip_2);
    lastRow->addStretch(1);
    column->addLayout(lastRow);
    // With 2 parts of the free height above and 3 below, the content sits slightly over the
    // middle.
    column->addStretch(3);
    return page;
}

// The arguments of tr() are keys; without a matching translation, the key itself would appear on
// screen.
void EnterpriseRegister::setTexts()
{
    lblTitle->setText(tr("enterpriseRegister"));
    // Marks the three fields that must be filled in: name, short name and password. They are the
    // same three that slot_enterpriseRegister refuses when empty.
    const QString star = QString::fromLatin1(kRedStar);
    lblEnterpriseName->setText(star + tr("enterpriseName"));
    enterpriseNameLineEdit->setPlaceholderText(tr("inputEnterpriseName"));
    lblEnterpriseNameTip->setText(tr("enterpriseNameTip"));
    lblEnterpriseForShort->setText(star + tr("enterpriseForShort"));
    enterpriseForShortLineEdit->setPlaceholderText(tr("pleaseInputTeamName"));
    lblEnterpriseForShortTip->setText(tr("enterpriseForShortTip"));
    lblEnterpriseScale->setText(tr("companyScale"));
    lblEnterpriseLocation->setText(tr("companyLocation"));
    lblEnterpriseTrade->setText(tr("industry"));
    lblPassword->setText(star + tr("checkPassword"));
    passwordLineEdit->setPlaceholderText(tr("inputPellowLoginPassword"));
    lblPasswordTip->setText(tr("verifyPellowLoginPassword"));
    lblAgreement->setText(tr("pleaseReadAndAgreeFirst"));
    btnAgreement->setText(tr("pellowTermsOfService"));
    btnRegister->setText(tr("register"));
    lblSuccess->setText(tr("registerSuccess"));
    lblTip_1->setText(tr("beEnterpriseManagerTip"));
    lblTip_3->setText(tr("youCanLogin"));
    btnEnterpriseBackground->setText(tr("enterpriseManageBackground"));
    lblTip_2->setText(tr("manageEnterpriseInformation"));
}

void EnterpriseRegister::setStyles()
{
    // Read once at construction, so the two link buttons keep this colour for the life of the
    // form. showStateIcon, by contrast, asks for the skin at each call.
    const QString accent = CommonFun::getSysUIData().accentColor;
    // The placeholder takes the label's object name. The rule then matches that label alone, and a
    // label without an object name would stay unstyled.
    const QString field = QStringLiteral("QLabel#%1{font-size: 12px;font-family:'微软雅黑';color: #333333}");
    const QString tip = QStringLiteral("QLabel#%1{font-size: 11px;font-family:'微软雅黑';color: #333333}");
    const QString error = QStringLiteral("QLabel#%1{font-size: 12px;font-family:'微软雅黑';color: #ff0000}");
    for (QLabel* label : {lblEnterpriseName, lblEnterpriseForShort, lblEnterpriseScale, lblEnterpriseLocation,
                          lblEnterpriseTrade, lblPassword, lblAgreement, lblTip_1, lblTip_2, lblTip_3})
        label->setStyleSheet(field.arg(label->objectName()));
    for (QLabel* label : {lblEnterpriseNameTip, lblEnterpriseForShortTip, lblPasswordTip})
        label->setStyleSheet(tip.arg(label->objectName()));
    for (QLabel* label : {lblEnterpriseNameErrTip, lblEnterpriseForShortErrTip, lblPasswordErrorTip})
        label->setStyleSheet(error.arg(label->objectName()));
    lblTitle->setStyleSheet(QStringLiteral("QLabel#lblTitle{font-size: 14px;font-family:'微软雅黑';color: #333333}"));
    lblSuccess->setStyleSheet(
        QStringLiteral("QLabel#lblSuccess{font-size: 14px;font-weight: bold;font-family:'微软雅黑';color: #333333}"));
    btnAgreement->setStyleSheet(
        QStringLiteral("font-family:'微软雅黑'; font-size:12px;border:none; color:%1;").arg(accent));
    btnEnterpriseBackground->setStyleSheet(
        QStringLiteral("font-family:'微软雅黑'; font-size:12px;border:none; color:%1;").arg(accent));
}

void EnterpriseRegister::makeConnections()
{
    connect(btnClose, &CIconButtonEx::clicked, this, &EnterpriseRegister::slot_closeEnterpriseRegisterWidget);
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &EnterpriseRegister::slot_closeEnterpriseRegisterWidget);
    connect(macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &EnterpriseRegister::slot_min);
    connect(btnMinimize, &CIconButtonEx::clicked, this, &EnterpriseRegister::slot_min);
    connect(enterpriseNameLineEdit, &CLineEditEx::textChanged, this,
            &EnterpriseRegister::slot_enterpriseNameTextChanged);
    connect(enterpriseForShortLineEdit, &CLineEditEx::textChanged, this,
            &EnterpriseRegister::slot_enterpriseForShortTextChanged);
    connect(passwordLineEdit, &CLineEditEx::textChanged, this, &EnterpriseRegister::slot_passwordTextChanged);
    // Listens to the province list although the slot is named after the city: a new province
    // decides which cities are offered. qOverload picks the signal that carries the index.
    connect(enterpriseProvinceComboBox, qOverload<int>(&ComboboxEx::currentIndexChanged), this,
            &EnterpriseRegister::slot_enterpriseCityIndexChanged);
    connect(btnEnterpriseBackground, &QPushButton::clicked, this, &EnterpriseRegister::slot_gotoEnterpriseBackground);
    connect(btnRegister, &PushButtonEx::clicked, this, &EnterpriseRegister::slot_enterpriseRegister);
    connect(btnAgreement, &QPushButton::clicked, this, &EnterpriseRegister::slot_showEnterpriseAgreement);
    connect(passwordLineEdit, &CLineEditEx::signal_display, this, &EnterpriseRegister::slot_showPasswordContent);
}

// Fills the province list and remembers each province's cities for
// slot_enterpriseCityIndexChanged. The city list holds only the prompt until a province is chosen.
void EnterpriseRegister::loadProvinces()
{
    enterpriseProvinceComboBox->addItems({pleaseChoose()});
    enterpriseCityComboBox->addItems({pleaseChoose()});
    QDomDocument document;
    if (!readDocument(QString::fromLatin1(kProvinceFile), &document)) {
        IMLOG_WARN << "EnterpriseRegister: the province file cannot be read" << "\n";
        // Without the file both lists keep just the prompt and are switched off. The location is
        // not among the fields checked on submit, so the rest of the form remains usable.
        setComboUsable(enterpriseProvinceComboBox, false);
        setComboUsable(enterpriseCityComboBox, false);
        return;
    }
    for (const QDomElement& province : childElements(document.documentElement())) {
        QStringList cities;
        for (const QDomElement& city : childElements(province))
            cities.append(city.attribute(QStringLiteral("Name")));
        const QString name = province.attribute(QStringLiteral("Name"));
        // The listed text doubles as the key of m_provinceMap. The slot looks the cities up by
        // currentText(), so both must get the same string.
        enterpriseProvinceComboBox->addItems({name});
        m_provinceMap.insert(name, cities);
    }
    enterpriseProvinceComboBox->setCurrentIndex(0);
    enterpriseCityComboBox->setCurrentIndex(0);
    setComboUsable(enterpriseCityComboBox, false);
    enterpriseProvinceComboBox->setListHeight(220);
    enterpriseProvinceComboBox->setListScrollEnabled(true);
}

// Names are collected before the list is touched, so one test for an empty result covers an
// unreadable file, malformed XML and a file without named entries.
void EnterpriseRegister::loadTrades()
{
    enterpriseTradesComboBox->addItems({pleaseChoose()});
    QDomDocument document;
    QStringList names;
    if (readDocument(QString::fromLatin1(kTradesFile), &document)) {
        for (const QDomElement& trade : childElements(document.documentElement())) {
            const QString name = trade.attribute(QStringLiteral("Name"));
            // An entry without a Name attribute yields an empty string and would show up as a
            // blank row.
            if (!name.isEmpty())
                names.append(name);
        }
    }
    if (names.isEmpty()) {
        IMLOG_WARN << "EnterpriseRegister: no industries could be read" << "\n";
        enterpriseTradesComboBox->QWidget::setEnabled(false);
        return;
    }
    enterpriseTradesComboBox->addItems(names);
    enterpriseTradesComboBox->setCurrentIndex(0);
    enterpriseTradesComboBox->setListHeight(200);
    enterpriseTradesComboBox->setListScrollEnabled(true);
}

// index is the row of the province list. The city list is rebuilt on each change, so a city of the
// previous province cannot stay selected.
void EnterpriseRegister::slot_enterpriseCityIndexChanged(int index)
{
    // Back on the prompt: no province, so the city list shrinks to its own prompt and is switched
    // off.
    if (index == 0) {
        enterpriseCityComboBox->clear();
        enterpriseCityComboBox->addItems({pleaseChoose()});
        enterpriseCityComboBox->setCurrentIndex(0);
        setComboUsable(enterpriseCityComboBox, false);
        return;
    }
    const auto found = m_provinceMap.constFind(enterpriseProvinceComboBox->currentText());
    if (found == m_provinceMap.constEnd())
        return;
    enterpriseCityComboBox->clear();
    // A province with two cities gives three rows, the prompt at 0 and the cities at 1 and 2, so
    // index 0 means "no city" here as well.
    enterpriseCityComboBox->addItems(QStringList{pleaseChoose()} + found.value());
    // A province listed without cities is complete by itself; the list is switched off because it
    // has nothing to choose from.
    if (found.value().isEmpty()) {
        enterpriseCityComboBox->setCurrentIndex(0);
        setComboUsable(enterpriseCityComboBox, false);
        return;
    }
    enterpriseCityComboBox->setCurrentIndex(0);
    // Undoes the switching off done by loadProvinces or by an earlier choice without cities.
    setComboUsable(enterpriseCityComboBox, true);
    enterpriseCityComboBox->setListHeight(220);
    enterpriseCityComboBox->setListScrollEnabled(true);
}

// Rejected input has one picture; accepted input has two, a green one for the packs ThemeGreen and
// ThemeGrey and a blue one for the others.
void EnterpriseRegister::showStateIcon(QLabel* state, bool accepted)
{
    QString image = QStringLiteral("Resources/images/CommonCtrls/kvim_btn_point_cancel_focus.png");
    if (accepted) {
        // The pack id: the name shown is translated.
        const QString skin = CommonFun::getSysUIData().packId;
        const bool green = skin == QLatin1String("ThemeGreen") || skin == QLatin1String("ThemeGrey");
        image = green ? QStringLiteral("Resources/images/CommonCtrls/kvim_dialog_icon_sucess.png")
                      : QStringLiteral("Resources/images/CommonCtrls/kvim_dialog_icon_sucess_blue.png");
    }
    // border-image stretches the picture over the whole label, so it follows the scaled size. The
    // selector needs the label's object name.
    state->setStyleSheet(QStringLiteral("QLabel#%1{border-image:url(%2);}").arg(state->objectName(), image));
    state->show();
}

// Puts the error in the tip's place and, by showing the label, marks the field as failed for the
// submit check. The mark stays until the field's text slot hides the label. state is null for the
// password, which has no icon.
void EnterpriseRegister::showFieldError(QLabel* error, QLabel* tip, QLabel* state, const QString& message)
{
    error->setText(message);
    error->show();
    tip->hide();
    if (state)
        state->hide();
}

// Allows ASCII letters and digits, underscore, hyphen, parentheses in half and full width, and the
// characters U+4E00 to U+9FA5. A space, for example, is rejected at once.
void EnterpriseRegister::slot_enterpriseNameTextChanged(const QString& text)
{
    static const QRegularExpression wellFormed(
        QStringLiteral("^[A-Za-z0-9_()\\-\\x{FF08}\\x{FF09}\\x{4E00}-\\x{9FA5}]+$"));
    // An emptied field goes back to its neutral look while typing; that it must be filled in is
    // reported on submit.
    if (text.isEmpty()) {
        lblEnterpriseNameTip->show();
        lblEnterpriseNameErrTip->hide();
        lblEnterpriseNameState->hide();
    } else if (!wellFormed.match(text).hasMatch()) {
        lblEnterpriseNameErrTip->setText(tr("enterpriseNameFormRule") + QStringLiteral("\"_\"、\"-\"、()、（）")
                                         + tr("form"));
        lblEnterpriseNameTip->hide();
        lblEnterpriseNameErrTip->show();
        showStateIcon(lblEnterpriseNameState, false);
    } else {
        lblEnterpriseNameErrTip->hide();
        lblEnterpriseNameTip->show();
        // Too short is not an error yet, since the user may still be typing: "ABC" shows neither
        // icon nor error, "ABCD" gets the accepted icon. Submitting "ABC" does report the length.
        if (text.size() < 4)
            lblEnterpriseNameState->hide();
        else
            showStateIcon(lblEnterpriseNameState, true);
    }
    // Has to come last, as it reads whether the error label set above is shown.
    updateRegisterButton();
}

// Works like the name's slot with a narrower set, ASCII letters and digits: "A" shows no icon,
// "A1" is accepted, "A-1" is an error. It leaves btnRegister alone, because the short name is not
// part of that button's condition and is checked on submit.
void EnterpriseRegister::slot_enterpriseForShortTextChanged(const QString& text)
{
    static const QRegularExpression wellFormed(QStringLiteral("^[A-Za-z0-9]+$"));
    if (text.isEmpty()) {
        lblEnterpriseForShortState->hide();
        lblEnterpriseForShortErrTip->hide();
        lblEnterpriseForShortTip->show();
    } else if (!wellFormed.match(text).hasMatch()) {
        lblEnterpriseForShortErrTip->setText(tr("enterpriseForShortRule"));
        lblEnterpriseForShortErrTip->show();
        showStateIcon(lblEnterpriseForShortState, false);
        lblEnterpriseForShortTip->hide();
    } else {
        if (text.size() < 2)
            lblEnterpriseForShortState->hide();
        else
            showStateIcon(lblEnterpriseForShortState, true);
        lblEnterpriseForShortErrTip->hide();
        lblEnterpriseForShortTip->show();
    }
}

void EnterpriseRegister::slot_passwordTextChanged(const QString& text)
{
    passwordLineEdit->showDisplayBtn(!text.isEmpty());
    // Any edit withdraws the error, whether it came from an empty field or from the service. Until
    // then slot_enterpriseRegister refuses to send again.
    if (shown(lblPasswordErrorTip)) {
        lblPasswordErrorTip->hide();
        lblPasswordTip->show();
    }
}

// Swaps this form for the agreement window. The form is only hidden and depends on signal_return
// to come back, which the agreement emits for both of its buttons and for a dismissal.
void EnterpriseRegister::slot_showEnterpriseAgreement()
{
    IMLOG_DEBUG << "entry fun EnterpriseRegister::slot_showEnterpriseAgreement()" << "\n";
    auto* agreement = new EnterpriseAgreement();
    connect(agreement, &EnterpriseAgreement::signal_return, this, &EnterpriseRegister::slot_showEnterpriseRegister);
    hide();
    agreement->showNormal();
    agreement->activateWindow();
    IMLOG_DEBUG << "exit fun EnterpriseRegister::slot_showEnterpriseAgreement()" << "\n";
}

// Takes the agreement's answer and shows the form again. A refusal also withdraws an earlier
// consent, so btnRegister is switched off again.
void EnterpriseRegister::slot_showEnterpriseRegister(bool bAgreement)
{
    IMLOG_DEBUG << "entry fun EnterpriseRegister::slot_showEnterpriseRegister(bool bAgreement)" << "\n";
    m_bAgreement = bAgreement;
    lblAgreement->setText(bAgreement ? tr("agreed") : tr("pleaseReadAndAgreeFirst"));
    // The widths fit the Chinese texts; a longer translation gets the room it needs.
    lblAgreement->setMinimumWidth(DpiScale::scaleValue(bAgreement ? 36 : 84));
    updateRegisterButton();
    show();
    IMLOG_DEBUG << "exit fun EnterpriseRegister::slot_showEnterpriseRegister(bool bAgreement)" << "\n";
}

// Looks at the name and the consent only. Short name and password are judged on submit, so the
// button can be enabled while those are still empty.
void EnterpriseRegister::updateRegisterButton()
{
    btnRegister->setEnabled(!rawText(enterpriseNameLineEdit).isEmpty() && !shown(lblEnterpriseNameErrTip)
                            && m_bAgreement);
}

// Checks the three required fields without stopping at the first failure, so that one click shows
// all the errors. Only then does it collect the optional values, encrypt the password and send the
// request.
void EnterpriseRegister::slot_enterpriseRegister()
{
    IMLOG_INFO << "entry fun EnterpriseRegister::slot_enterpriseRegister()" << "\n";
    const QString name = rawText(enterpriseNameLineEdit);
    if (name.isEmpty())
        showFieldError(lblEnterpriseNameErrTip, lblEnterpriseNameTip, lblEnterpriseNameState, tr("mustInputField"));
    else if (name.size() < 4)
        showFieldError(lblEnterpriseNameErrTip, lblEnterpriseNameTip, lblEnterpriseNameState,
                       tr("inputNormalEnterpriseNameLengthString"));
    const QString shortName = rawText(enterpriseForShortLineEdit);
    if (shortName.isEmpty())
        showFieldError(lblEnterpriseForShortErrTip, lblEnterpriseForShortTip, lblEnterpriseForShortState,
                       tr("mustInputField"));
    else if (shortName.size() < 2)
        showFieldError(lblEnterpriseForShortErrTip, lblEnterpriseForShortTip, lblEnterpriseForShortState,
                       tr("inputNormalEnterpriseForShortLengthString"));
    const QString password = rawText(passwordLineEdit);
    if (password.isEmpty())
        showFieldError(lblPasswordErrorTip, lblPasswordTip, nullptr, tr("mustInputField"));
    // Reads the labels instead of a local result, so errors left by the text slots count too. So
    // does a password error from an earlier answer: the same password cannot be sent again until
    // the field is edited.
    if (shown(lblEnterpriseNameErrTip) || shown(lblEnterpriseForShortErrTip) || shown(lblPasswordErrorTip)) {
        // A name error set just above switches the button off here; the next edit of the name
        // hides the error and can switch it on again.
        updateRegisterButton();
        IMLOG_INFO << "exit fun EnterpriseRegister::slot_enterpriseRegister(): the form has errors" << "\n";
        return;
    }

    // The service's own text of the size, whatever the language shown.
    const int scaleIndex = enterpriseScaleComboBox->currentIndex();
    // Row 1 gives kScales[0], "少于50人", and row 7 gives kScales[6], "10000以上". Row 0 is the prompt
    // and gives an empty string, and the bounds keep other values out of the array.
    const QString scale = scaleIndex > 0 && scaleIndex <= int(std::size(kScales))
        ? QString::fromUtf8(kScales[scaleIndex - 1])
        : QString();
    QString location;
    // Province and city are joined without a separator. With the city left on its prompt the
    // province stands alone, and with no province the location is empty.
    if (enterpriseProvinceComboBox->currentIndex() != 0) {
        location = enterpriseProvinceComboBox->currentText();
        if (enterpriseCityComboBox->currentIndex() != 0)
            location += enterpriseCityComboBox->currentText();
    }
    // The trade goes out as listed, taken from the file, while the size above is mapped back to
    // the service's text.
    const QString industry =
        enterpriseTradesComboBox->currentIndex() != 0 ? enterpriseTradesComboBox->currentText() : QString();

    // An empty cipher text is a failed encryption: nothing goes out.
    const QString encrypted = CommonFun::rsaEncryptByPublicKey(password);
    if (encrypted.isEmpty()) {
        IMLOG_ERROR << "EnterpriseRegister: the password could not be encrypted" << "\n";
        // Takes the path of a failed request with no error code, which ends in a tip of type 0.
        // Hiding the mask there does no harm although it has not been shown yet.
        slot_registerEnterpriseFinish(false, QString());
        return;
    }
    // pos() is the window's place on the screen, read at each submit because the user may have
    // moved the form since.
    m_loadingMask->move(pos());
    m_loadingMask->startMovie();
    m_loadingMask->showNormal();
    m_loadingMask->activateWindow();

    auto* request = new CHttpCompanyRegister();
    // Both signals are connected before the call goes out, so its answer cannot arrive unheard.
    connect(request, &CHttpCompanyRegister::signal_RegisterCompanyFinish, this,
            &EnterpriseRegister::slot_registerEnterpriseFinish);
    // The request has told the passport; the mask must not outlive the call.
    connect(request, &CHttpCompanyRegister::signal_UserOverdue, this,
            [this] { slot_registerEnterpriseFinish(false, QString()); });
    // Six strings in a row: the compiler would not notice two of them being swapped.
    request->companyRegister(name, shortName, encrypted, scale, location, industry);
    IMLOG_INFO << "exit fun EnterpriseRegister::slot_enterpriseRegister()" << "\n";
}

// Common end of a registration, reached from the request's answer, an expired login or a failed
// encryption; the last two pass false and an empty code. The mask is lowered first, whatever the
// outcome.
void EnterpriseRegister::slot_registerEnterpriseFinish(bool bSuccess, QString strErrorCode)
{
    IMLOG_INFO << "entry fun EnterpriseRegister::slot_registerEnterpriseFinish(bool bSuccess, QString strErrorCode) "
               << bSuccess << " " << strErrorCode << "\n";
    m_loadingMask->hide();
    m_loadingMask->stopMovie();
    if (bSuccess) {
        stackedWidget->setCurrentWidget(registerSuccessPage);
        // Qt applies a changed modality only when a window is shown, so the form is hidden before
        // the change and shown again after it.
        hide();
        setWindowModality(Qt::ApplicationModal);
        btnMinimize->hide();
        show();
        return;
    }
    stackedWidget->setCurrentWidget(setInfopage);
    // These two codes concern the password, so the message goes under that field; other codes get
    // a separate tip window.
    if (strErrorCode == QLatin1String("-4") || strErrorCode == QLatin1String("-5")) {
        showFieldError(lblPasswordErrorTip, lblPasswordTip, nullptr,
                       strErrorCode == QLatin1String("-4") ? tr("checkPasswordError")
                                                           : tr("pleaseClickForgetPasswordAndRelogin"));
        return;
    }
    // "-2" maps to type 2 and "-3" to type 1, crosswise to the digits. Any other code, the empty
    // one included, keeps 0.
    int tipType = 0;
    if (strErrorCode == QLatin1String("-2"))
        tipType = 2;
    else if (strErrorCode == QLatin1String("-3"))
        tipType = 1;
    auto* tip = new UserTipWidget();
    tip->setTipType(tipType);
    tip->showNormal();
    tip->activateWindow();
}

// A failure to open the link is only logged; the success page stays as it is.
void EnterpriseRegister::slot_gotoEnterpriseBackground()
{
    IMLOG_DEBUG << "entry fun EnterpriseRegister::slot_gotoEnterpriseBackground()" << "\n";
    if (!SystemProbe::openLink(QUrl(CUrlConfig::eadminWebUrl())))
        IMLOG_WARN << "EnterpriseRegister: the administration console could not be opened" << "\n";
}

// After a successful registration, closing also asks for a new login and hands over the password
// as typed, which is still in the field because only the page was switched. Closing from the input
// page emits nothing.
void EnterpriseRegister::slot_closeEnterpriseRegisterWidget()
{
    IMLOG_DEBUG << "entry fun EnterpriseRegister::slot_closeEnterpriseRegisterWidget()" << "\n";
    if (stackedWidget->currentWidget() == registerSuccessPage)
        emit signal_loginAgain(rawText(passwordLineEdit));
    // Comes after the signal: close() leads to the form's deletion, and the password is read from
    // its own field.
    close();
}

// Flips between hidden and readable text. m_bPasswordShown holds the current state and must change
// together with the field.
void EnterpriseRegister::slot_showPasswordContent()
{
    passwordLineEdit->setPasswordVisible(!m_bPasswordShown);
    m_bPasswordShown = !m_bPasswordShown;
}

void EnterpriseRegister::slot_min()
{
    showMinimized();
}

// Runs each time the form is shown, so also when it returns from the agreement. Setting each list
// to the index it already has keeps the user's choice and makes it fit the present width.
void EnterpriseRegister::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The lists elide the chosen text to the width they had when it was chosen; at
    // construction that was before the form was laid out and scaled.
    for (ComboboxEx* combo : {enterpriseScaleComboBox, enterpriseProvinceComboBox, enterpriseCityComboBox,
                              enterpriseTradesComboBox})
        combo->setCurrentIndex(combo->currentIndex());
}
