/*
 * Runs a single shared dialog whose stacked pages serve two separate questions, and turns the
 * answers into signals, stored settings or calls to MainEventProcess. The current page index is
 * the state that slot_confirm, slot_deleFriendSucceed and changeEvent branch on, so each show
 * method must select its page. On the close page the answer is saved to the configuration and its
 * cache before a signal goes out. On the departed page a deletion combined with viewing history
 * stays pending after the dialog hides, until either the deletion signal or a timer finishes it.
 */
#include "mainwindow/MainWindowWarn.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/PushButtonEx.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Set by the first instance() call and cleared by the destructor, so a later call builds a new
// dialog instead of returning a dangling pointer.
MainWindowWarn* g_instance = nullptr;

// A remembered value that reads as the number 1.
bool isOne(const QString& value)
{
    bool ok = false;
    // Spaces around the digit are accepted, so " 1 " counts; an empty or non-numeric value does
    // not.
    return value.trimmed().toInt(&ok) == 1 && ok;
}

QWidget* fixedRow(QWidget* parent, const char* name, int height)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QLatin1String(name));
    row->setFixedHeight(height);
    return row;
}

} // namespace

MainWindowWarn* MainWindowWarn::instance()
{
    if (!g_instance)
        g_instance = new MainWindowWarn;
    return g_instance;
}

MainWindowWarn::MainWindowWarn()
    : DraggableWindow<QDialog>(nullptr)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    // Creates the child widgets that the connections below dereference, so it has to come first.
    setupForm();
    setWindowTitle(tr("closemainpanel"));
    m_departedTitle = tr("leavetip");
    // setupForm() lays everything out in unscaled pixels, such as 360 x 180, so scaling follows
    // once the widgets exist.
    DpiScale::scaleWidget(this);

    m_historyTimer = new QTimer(this);
    m_historyTimer->setObjectName(QStringLiteral("historyTimer"));
    // Fires once per start. It is the fallback that opens the history when no deletion signal
    // arrives in time.
    m_historyTimer->setSingleShot(true);
    connect(m_historyTimer, &QTimer::timeout, this, &MainWindowWarn::slot_showRecord);

    connect(btnOk, &PushButtonEx::clicked, this, &MainWindowWarn::slot_confirm);
    connect(btnCancel, &PushButtonEx::clicked, this, &MainWindowWarn::slot_cancel);
    connect(btnClose, &CIconButtonEx::clicked, this, &MainWindowWarn::slot_cancel);
    MainSignalSender* relay = MainSignalSender::getInstance();
    connect(relay, &MainSignalSender::signal_delFriend, this, &MainWindowWarn::slot_deleFriendSucceed);
    connect(relay, &MainSignalSender::signal_skinChange, this, &MainWindowWarn::slot_skinChange);

    for (PushButtonEx* button : {btnOk, btnCancel}) {
        button->setAutoDefault(false);
        // The press is watched on the QPushButton inside each PushButtonEx, if there is one;
        // eventFilter() finds out which outer button it belongs to.
        if (QPushButton* inner = button->findChild<QPushButton*>())
            inner->installEventFilter(this);
    }
    btnCancel->setDefault(false);
    // btnOk starts as the default button; a mouse press on either button moves that role through
    // makeDefault().
    btnOk->setDefault(true);
}

MainWindowWarn::~MainWindowWarn()
{
    if (g_instance == this)
        g_instance = nullptr;
}

void MainWindowWarn::setupForm()
{
    setObjectName(QStringLiteral("MainWindowWarn"));
    setFixedSize(360, 180);
    QVBoxLayout* column = nullptr;
    backWidget = FrameParts::addBackWidget(this, &column);

    QWidget* title = fixedRow(backWidget, "titleWidget", 35);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(5, 0, 5, 0);
    titleRow->setSpacing(0);
    label_2 = new QLabel(title);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFixedHeight(28);
    label_2->setText(QStringLiteral("提示"));
    titleRow->addWidget(label_2);
    titleRow->addStretch(1);
    btnClose = FrameParts::titleButton(title, "btnClose", 0xE62C);
    titleRow->addWidget(btnClose);
    column->addWidget(title);

    stackedWidget = new QStackedWidget(backWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto* closePage = new QWidget(stackedWidget);
    closePage->setObjectName(QStringLiteral("page_close"));
    auto* closeColumn = new QVBoxLayout(closePage);
    closeColumn->setContentsMargins(20, 8, 10, 0);
    closeColumn->setSpacing(8);
    const QString radioFont = QStringLiteral("QRadioButton{font: 12px '微软雅黑';}");
    radioButton_hide = new QRadioButton(QStringLiteral("隐藏到系统任务栏通知区域，不退出程序"), closePage);
    radioButton_hide->setObjectName(QStringLiteral("radioButton_hide"));
    radioButton_hide->setStyleSheet(radioFont);
    radioButton_exit = new QRadioButton(QStringLiteral("直接退出程序"), closePage);
    radioButton_exit->setObjectName(QStringLiteral("radioButton_exit"));
    radioButton_exit->setStyleSheet(radioFont);
    closeColumn->addWidget(radioButton_hide);
    closeColumn->addWidget(radioButton_exit);
    closeColumn->addStretch(1);
    // Added first, so this page has index 0 and the departed page gets index 1. The other methods
    // use these numbers directly, so the order of the two addWidget() calls must not change.
    stackedWidget->addWidget(closePage);

    auto* departedPage = new QWidget(stackedWidget);
    departedPage->setObjectName(QStringLiteral("page_departed"));
    auto* departedColumn = new QVBoxLayout(departedPage);
    departedColumn->setContentsMargins(20, 0, 10, 0);
    departedColumn->setSpacing(4);
    label_leave = new QLabel(QStringLiteral("该人员已离职，可进行以下操作："), departedPage);
    label_leave->setObjectName(QStringLiteral("label_leave"));
    label_leave->setFixedHeight(30);
    auto* boxes = new QHBoxLayout;
    // Kept as a member because fitDepartedChoices() switches its direction each time the page is
    // shown.
    m_departedChoices = boxes;
    checkBox_history = new QCheckBox(QStringLiteral("查看消息记录"), departedPage);
    checkBox_history->setObjectName(QStringLiteral("checkBox_history"));
    checkBox_delete = new QCheckBox(QStringLiteral("直接删除联系人"), departedPage);
    checkBox_delete->setObjectName(QStringLiteral("checkBox_delete"));
    boxes->addWidget(checkBox_history);
    boxes->addWidget(checkBox_delete);
    boxes->addStretch(1);
    departedColumn->addWidget(label_leave);
    departedColumn->addLayout(boxes);
    departedColumn->addStretch(1);
    stackedWidget->addWidget(departedPage);
    column->addWidget(stackedWidget, 1);

    QWidget* bottom = fixedRow(backWidget, "bottomWidget", 50);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(20, 0, 10, 0);
    bottomRow->setSpacing(10);
    checkBox = new QCheckBox(QStringLiteral("不再提醒"), bottom);
    checkBox->setObjectName(QStringLiteral("checkBox"));
    bottomRow->addWidget(checkBox);
    bottomRow->addStretch(1);
    btnOk = new PushButtonEx(bottom);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setFixedSize(69, 30);
    btnOk->setText(QStringLiteral("确定"));
    btnCancel = new PushButtonEx(bottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(69, 30);
    btnCancel->setText(QStringLiteral("取消"));
    bottomRow->addWidget(btnOk);
    bottomRow->addWidget(btnCancel);
    column->addWidget(bottom);
    // Replaces the literal captions set above with the translated ones.
    retranslate();
}

// Runs at construction and again on a language change. The window title is left out because it
// depends on the current page; changeEvent() sets it.
void MainWindowWarn::retranslate()
{
    label_2->setText(tr("tip"));
    label_leave->setText(tr("heHasLeaveOffice"));
    checkBox_history->setText(tr("lookupHistoryMsg"));
    checkBox_delete->setText(tr("deleteContact"));
    checkBox->setText(tr("noremind"));
    btnOk->setText(tr("sure"));
    btnCancel->setText(tr("cancel"));
    radioButton_hide->setText(tr("hideNotExit"));
    radioButton_exit->setText(tr("exitAppRightNow"));
    btnClose->setToolTip(tr("close"));
}

void MainWindowWarn::applySkin(const SysUIData& skin)
{
    update();
    // The check box and radio button rules go on the dialog itself, so both pages and the bottom
    // check box inherit them from one sheet.
    setStyleSheet(DpiScale::scaleStyleSheet(skin.getCheckBoxStyle() + skin.getCheckBoxUncheckedHoverStyle() + skin.getCheckBoxCheckedStyle()
                  + skin.getCheckBoxCheckedHoverStyle() + skin.getCheckBoxDisabledStyle() + skin.getRadioButtonStyle()
                  + skin.getRadioButtonUncheckedHoverStyle() + skin.getRadioButtonCheckedStyle()
                  + skin.getRadioButtonCheckedHoverStyle() + skin.getRadioButtonDisabledStyle()));
    btnOk->setStyleColor();
    btnOk->setButtonType(0);
    // This sheet skips scaleStyleSheet(), so the font size is scaled by hand.
    label_2->setStyleSheet(QStringLiteral("QLabel#label_2{font: %1px '微软雅黑';}").arg(DpiScale::scaleValue(14)));
}

// Fills the page from the cached settings without showing the dialog. It applies the current skin
// itself, so the page does not depend on an earlier skin signal.
void MainWindowWarn::showCloseChoice()
{
    // The departed page may have renamed the window before.
    setWindowTitle(tr("closemainpanel"));
    applySkin(CommonFun::getSysUIData());
    // showDepartedContact() hides this box, and both pages share it.
    checkBox->show();
    QString warn;
    QString closeValue;
    QString hideValue;
    if (const CUserConfigCache* cache = CommonFun::getUserConfigCache()) {
        warn = cache->m_strMainWindowWarn;
        closeValue = cache->m_strCloseMainWindow;
        hideValue = cache->m_strHideMainWindow;
    }
    // Nothing remembered, or no cache at all: hiding is preselected, so a plain confirmation does
    // not end the program.
    if (closeValue.isEmpty() && hideValue.isEmpty()) {
        radioButton_hide->setChecked(true);
    } else {
        if (isOne(closeValue))
            radioButton_exit->setChecked(true);
        // The radio buttons share a parent and exclude each other, so hiding wins if both values
        // read as 1. If neither does, for example "0" and "0", the selection stays as it was.
        if (isOne(hideValue))
            radioButton_hide->setChecked(true);
    }
    checkBox->setChecked(isOne(warn));
    stackedWidget->setCurrentIndex(0);
    backWidget->setTitleHeight(124);
    backWidget->setTranslucent(true);
}

// Both values are stored for slot_confirm(), which runs later from the button. Unlike the close
// page, this one is shown here without a modal loop.
void MainWindowWarn::showDepartedContact(const QString& contactId, bool deleteFlag)
{
    setWindowTitle(m_departedTitle);
    m_contactId = contactId;
    m_deleteFlag = deleteFlag;
    checkBox->hide();
    stackedWidget->setCurrentIndex(1);
    // Each showing starts from the same choice, history ticked and deletion not, whatever was
    // picked the last time.
    checkBox_delete->setChecked(false);
    checkBox_history->setChecked(true);
    backWidget->setTitleHeight(124);
    backWidget->setTranslucent(true);
    // Needs the departed page to be current already, since it measures the captions against that
    // page's laid-out width.
    fitDepartedChoices();
    update();
    showNormal();
    activateWindow();
    // Neither button keeps the focus from an earlier showing; the dialog itself takes it.
    btnOk->clearFocus();
    btnCancel->clearFocus();
    setFocus();
}

void MainWindowWarn::slot_confirm()
{
    IMLOG_INFO << "entry fun MainWindowWarn::slot_confirm()" << "\n";
    if (stackedWidget->currentIndex() == 1) {
        const bool removeContact = checkBox_delete->isChecked();
        const bool viewHistory = checkBox_history->isChecked();
        // Hidden before any call that may take a while or deliver the deletion signal. hide()
        // leaves the boxes and the page index as they are, which the pending case relies on.
        hide();
        // A local copy, because slot_deleFriendSucceed() may clear the member while
        // deleteContact() is still running.
        const QString contactId = m_contactId;
        // finishDeparted() is deliberately not called in this branch: the contact and the ticked
        // history box must last until slot_deleFriendSucceed() or, after 2000 ms,
        // slot_showRecord() uses them. Whichever comes first opens the history.
        if (removeContact && viewHistory) {
            // The confirmation may arrive while the event is delivered: time it first.
            m_historyTimer->start(HISTORY_DELAY_MS);
            MainEventProcess::deleteContact(contactId, m_deleteFlag);
        } else if (removeContact) {
            MainEventProcess::deleteContact(contactId, m_deleteFlag);
            finishDeparted();
        } else if (viewHistory) {
            MainEventProcess::openMessageManager(contactId);
            finishDeparted();
        } else {
            // Neither box: the page ends as with Cancel.
            finishDeparted();
        }
    } else {
        const bool dontAsk = checkBox->isChecked();
        CUserConfigCache* cache = CommonFun::getUserConfigCache();
        // Written to the configuration and, where there is one, to the cache, because
        // showCloseChoice() reads only the cache and would otherwise show the old value.
        CUserConfig::setMainWindowWarn(dontAsk ? 1 : 0);
        if (cache)
            cache->m_strMainWindowWarn = dontAsk ? QStringLiteral("1") : QStringLiteral("0");
        // The two settings are written as opposites: exiting stores close 1 and hide 0, hiding
        // stores close 0 and hide 1. Writing both keeps showCloseChoice() from finding two ones.
        const auto remember = [cache](bool exitProgram) {
            CUserConfig::setCloseMainWindow(exitProgram ? 1 : 0);
            CUserConfig::setHideMainWindow(exitProgram ? 0 : 1);
            if (cache) {
                cache->m_strCloseMainWindow = exitProgram ? QStringLiteral("1") : QStringLiteral("0");
                cache->m_strHideMainWindow = exitProgram ? QStringLiteral("0") : QStringLiteral("1");
            }
        };
        // With neither radio button checked, nothing is remembered and no signal is sent; the
        // dialog just closes.
        if (radioButton_exit->isChecked()) {
            remember(true);
            // The choice is stored before the signal, so a directly connected receiver already
            // finds it saved.
            emit signal_close();
        } else if (radioButton_hide->isChecked()) {
            remember(false);
            emit signal_hide();
        }
        close();
    }
    IMLOG_INFO << "exit fun MainWindowWarn::slot_confirm()" << "\n";
}

// Serves both the Cancel button and the title bar's close button, on either page. On the close
// page it stores nothing and emits no signal.
void MainWindowWarn::slot_cancel()
{
    // Without this, a pending timer would still run slot_showRecord() after the user backed out.
    m_historyTimer->stop();
    finishDeparted();
}

void MainWindowWarn::slot_deleFriendSucceed(QString strjid)
{
    // Deletions made elsewhere must not end the close choice.
    if (stackedWidget->currentIndex() != 1)
        return;
    // An empty m_contactId means no question is open. finishDeparted() clears it, so a signal that
    // arrives after the page has ended opens no history.
    if (!m_contactId.isEmpty() && strjid == m_contactId) {
        // The confirmation came before the timeout; stopping the timer prevents the history from
        // opening a second time.
        m_historyTimer->stop();
        if (checkBox_history->isChecked())
            MainEventProcess::openMessageManager(strjid);
        m_contactId.clear();
    }
    checkBox_history->setChecked(false);
    checkBox_delete->setChecked(false);
    close();
}

void MainWindowWarn::slot_skinChange(SysUIData skin)
{
    applySkin(skin);
}

// Reached when the timer runs out before the deletion is confirmed, so the history opens even if
// no confirmation ever comes.
void MainWindowWarn::slot_showRecord()
{
    m_historyTimer->stop();
    if (checkBox_history->isChecked())
        MainEventProcess::openMessageManager(m_contactId);
    // Comes after the history is opened because it clears the contact and both boxes.
    finishDeparted();
}

void MainWindowWarn::finishDeparted()
{
    checkBox_history->setChecked(false);
    checkBox_delete->setChecked(false);
    m_contactId.clear();
    close();
}

void MainWindowWarn::makeDefault(PushButtonEx* button)
{
    // Any button other than btnOk makes btnOk the other one, so callers must pass one of these
    // two. The old default is dropped before the new one is set.
    PushButtonEx* other = button == btnOk ? btnCancel : btnOk;
    other->setDefault(false);
    button->setDefault(true);
}

bool MainWindowWarn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (btnOk->isAncestorOf(qobject_cast<QWidget*>(watched)))
            makeDefault(btnOk);
        else if (btnCancel->isAncestorOf(qobject_cast<QWidget*>(watched)))
            makeDefault(btnCancel);
    }
    // The press is only observed, not consumed, so the click still reaches the button.
    return QDialog::eventFilter(watched, event);
}

// The two choices sit side by side where their captions fit, else one above the other.
void MainWindowWarn::fitDepartedChoices()
{
    QWidget* page = checkBox_history->parentWidget();
    // Polishing applies the style sheet and its fonts first; otherwise the size hints below could
    // be those of the unstyled captions.
    page->ensurePolished();
    if (layout())
        layout()->activate();
    const QMargins margins = page->layout()->contentsMargins();
    const int room = page->width() - margins.left() - margins.right();
    // Captions of 140 and 150 need 310 with a gap of 20 and fit side by side in a room of 330;
    // captions of 160 and 170 need 350 and are stacked with a gap of 4.
    const int need = checkBox_history->sizeHint().width() + DpiScale::scaleValue(20) + checkBox_delete->sizeHint().width();
    const bool sideBySide = need <= room;
    m_departedChoices->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_departedChoices->setSpacing(DpiScale::scaleValue(sideBySide ? 20 : 4));
}

void MainWindowWarn::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The title is cached, so it has to be fetched again here or the next departed contact
        // would appear under the old language.
        m_departedTitle = tr("leavetip");
        setWindowTitle(stackedWidget->currentIndex() == 1 ? m_departedTitle : tr("closemainpanel"));
    }
}

void MainWindowWarn::showEvent(QShowEvent* event)
{
    // Runs at each show, before the base class handles the event, so a dialog dragged elsewhere
    // reopens centred.
    FrameParts::centreOnDesktop(this);
    QDialog::showEvent(event);
}
