/*
 * Runs the corner pop-up that offers an incoming file. getInstance creates the window hidden, and
 * setdata fills it for one message, places it, shows it and starts the countdown; a further call
 * reuses the open window for the next message. Accept, save and reject all go through answer,
 * which sends the choice and closes, while the close button, Escape and the timeout close without
 * answering. Closing deletes the object, and the destructor clears s_instance so that the next
 * getInstance builds a new one.
 */
#include "notify/FileMsgBox.h"
#include "notify/NotifyShared.h"
#include "notify/PopupText.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/PushButtonEx.h"
#include "notify/INotifyMainWindow.h"
#include "notify/NotifyLog.h"
#include "notify/PopupForm.h"
#include "notify/ScreenCorner.h"
#include "notify/SystemTrayManager.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Time without the pointer over the window after which the pop-up closes by itself.
const int kFileShowMs = 6000;
// Unscaled width of the title's sender or group name.
const int kSenderWidth = 250;
// Compared with MessageData::messageType. This type leaves a single download button; the cloud
// type below changes only the wording.
const int kGroupShareFile = 17;
const int kCloudFile = 14;

QLabel* plainLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    // Names and file names come from other users.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font: 12px \"微软雅黑\";"));
    return label;
}

} // namespace

FileMsgBox* FileMsgBox::s_instance = nullptr;

// Creating the window does not show it; setdata does. Fetch the pointer again for each use, as the
// object goes away when the pop-up closes.
FileMsgBox* FileMsgBox::getInstance()
{
    if (!s_instance)
        s_instance = new FileMsgBox();
    return s_instance;
}

FileMsgBox::FileMsgBox(QWidget* parent)
    : QWidget(parent)
{
    // The timer is a member and also a child. Members are destroyed before the QWidget part
    // deletes its children, and the timer then leaves the child list, so it is not deleted twice.
    m_timer.setParent(this);
    setupForm();
    makeCornerPopup(this);
    setAttribute(Qt::WA_DeleteOnClose);
    m_macMinMax->hide();
    m_btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    m_btnClose->setToolTip(tr("close"));
    m_backWidget->setTitleHeight(120);
    m_backWidget->setTranslucent(true);

    // These connections are matched by text at run time: renaming a slot or changing its
    // parameters still compiles, but the connection then fails with only a warning.
    connect(&m_timer, SIGNAL(timeout()), this, SLOT(slot_timeout()));
    connect(m_acceptBtn, SIGNAL(clicked()), this, SLOT(slot_accept()));
    connect(m_saveAsBtn, SIGNAL(clicked()), this, SLOT(slot_save()));
    connect(m_refuseBtn, SIGNAL(clicked()), this, SLOT(slot_reject()));
    connect(m_btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
    connect(m_macMinMax, SIGNAL(closeClicked()), this, SLOT(slot_close()));
    connect(MainSignalSender::getInstance(), SIGNAL(signal_friendInfo(QMap<QString, FriendData>)), this,
            SLOT(slot_updatevcard(QMap<QString, FriendData>)));
    // Scales the widgets that exist by now. Sizes computed later, such as the sender's width and
    // the button minimum, must go through DpiScale::scaleValue themselves.
    DpiScale::scaleWidget(this);
}

FileMsgBox::~FileMsgBox()
{
    if (s_instance == this)
        s_instance = nullptr;
}

// The rows are fixed at 50, 70 and 50, which with the frame's margins of 4 above and below make
// 178 of the 180 available. A taller row needs a taller window and frame too.
void FileMsgBox::setupForm()
{
    setObjectName(QStringLiteral("FileMsgBox"));
    setFixedSize(308, 180);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_backWidget = new CBaseFormEx(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    m_backWidget->setFixedHeight(180);
    outer->addWidget(m_backWidget);
    auto* column = new QVBoxLayout(m_backWidget);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(0);

    auto* top = new QWidget(m_backWidget);
    top->setObjectName(QStringLiteral("TopWid"));
    top->setFixedHeight(50);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(5, 5, 5, 0);
    m_macMinMax = new CMacMinMaxButton(top);
    m_macMinMax->setObjectName(QStringLiteral("macMinMaxWidget"));
    m_macMinMax->setFixedSize(24, 24);
    m_senderLabel = plainLabel(top, "Sender_lab");
    m_senderLabel->setMinimumSize(100, 25);
    m_senderLabel->setFixedHeight(25);
    m_btnClose = new CIconButtonEx(top);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setFixedSize(24, 24);
    topRow->addWidget(m_macMinMax);
    topRow->addWidget(m_senderLabel, 1);
    topRow->addWidget(m_btnClose);
    column->addWidget(top);

    auto* mid = new QWidget(m_backWidget);
    mid->setObjectName(QStringLiteral("MidWidget"));
    mid->setFixedHeight(70);
    auto* midColumn = new QVBoxLayout(mid);
    // Of the 70, the bottom margin takes 10 and the file row 32, which leaves 28 for the wrapped
    // text, less the layout's default spacing.
    midColumn->setContentsMargins(12, 0, 9, 10);
    m_textLabel = plainLabel(mid, "Text_lab");
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textLabel->setWordWrap(true);
    midColumn->addWidget(m_textLabel);
    auto* fileRowHolder = new QWidget(mid);
    fileRowHolder->setObjectName(QStringLiteral("MiddleWid"));
    fileRowHolder->setFixedHeight(32);
    fileRowHolder->setMinimumWidth(24);
    fileRowHolder->setMaximumWidth(1000);
    auto* fileRow = new QHBoxLayout(fileRowHolder);
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->setSpacing(6);
    m_fileIcon = new QLabel(fileRowHolder);
    m_fileIcon->setObjectName(QStringLiteral("FileIcon"));
    m_fileIcon->setFixedSize(32, 32);
    m_fileIcon->setScaledContents(true);
    m_fileNameLabel = plainLabel(fileRowHolder, "FileName_lab");
    m_fileNameLabel->setMinimumSize(209, 32);
    fileRow->addWidget(m_fileIcon);
    fileRow->addWidget(m_fileNameLabel, 1);
    midColumn->addWidget(fileRowHolder);
    column->addWidget(mid);

    auto* bottom = new QWidget(m_backWidget);
    bottom->setObjectName(QStringLiteral("BottomWid"));
    bottom->setFixedHeight(50);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(10, 0, 10, 0);
    bottomRow->setSpacing(10);
    bottomRow->addStretch(1);
    m_acceptBtn = addRowButton(bottomRow, bottom, "Accept_btn", 70);
    m_saveAsBtn = addRowButton(bottomRow, bottom, "SaveAs_btn", 70);
    // Its text decides its width.
    m_saveAsBtn->setMinimumSize(70, 30);
    m_saveAsBtn->setMaximumWidth(QWIDGETSIZE_MAX);
    m_saveAsBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_refuseBtn = addRowButton(bottomRow, bottom, "Refuse_btn", 70);
    column->addWidget(bottom);
    retranslateForm();
}

// Sets the base texts of the buttons. setdata and changeEvent put other texts over some of them,
// so this has to run before theirs.
void FileMsgBox::retranslateForm()
{
    m_acceptBtn->setText(tr("接收"));
    m_acceptBtn->setProperty("Function", tr("Receive"));
    m_saveAsBtn->setText(tr("另存为"));
    m_saveAsBtn->setProperty("Function", tr("Save"));
    m_refuseBtn->setText(tr("拒绝"));
    m_refuseBtn->setProperty("Function", tr("Reject"));
}

// Widens a button to its text but never below the scaled 70. Unscaled, a text of 50 gives 70 and
// one of 84 gives 94. The width is fixed, so this must be called again after the text changes.
void FileMsgBox::fitButton(PushButtonEx* button)
{
    const int minimum = DpiScale::scaleValue(70);
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    button->setFixedWidth(text < minimum ? minimum : text + DpiScale::scaleValue(10));
}

QPixmap FileMsgBox::getFileIcon(const QString& strFileName)
{
    IMLOG_DEBUG << "entry FileMsgBox::getFileIcon(const QString &strFileName)" << "\n";
    const QPixmap icon = CommonFun::getFileIconPixmap(strFileName);
    IMLOG_DEBUG << "exit FileMsgBox::getFileIcon(const QString &strFileName)" << "\n";
    return icon;
}

void FileMsgBox::setdata(const QString& jid, const MessageData& data)
{
    IMLOG_INFO << "entry fun FileMsgBox::setdata(MessageData data,QString type)" << "\n";
    // Copied, because the answer is sent later, when the caller's message may be gone.
    m_data = data;
    m_jid = jid;
    // The window may still show the previous offer. The buttons that a shared file hides are
    // brought back before the new type is looked at.
    m_saveAsBtn->setText(tr("saveas"));
    m_refuseBtn->show();
    m_acceptBtn->show();
    if (data.messageType == kGroupShareFile) {
        m_refuseBtn->hide();
        m_acceptBtn->hide();
        m_saveAsBtn->setText(tr("download"));
        fitButton(m_saveAsBtn);
    }
    m_fileIcon->setPixmap(getFileIcon(data.fileName));
    // Room left for the line breaks (a line holds 20 wide characters or more), so the tip is
    // not cut again after its ending.
    const int tipChars = InertText::kToolTipChars * 20 / 21;
    // With a kToolTipChars of 2100 the name is cut to 2000 characters; at 20 to a line the breaks
    // add 100, which makes 2100 again.
    m_fileNameLabel->setToolTip(InertText::toolTip(
        CommonFun::wrapTextByCharCount(InertText::drawnName(data.fileName, tipChars, Qt::ElideMiddle), 40)));
    // Elided in the width the label has once laid out, in the font it draws with; in the
    // middle, so the file's real type shows.
    if (layout())
        layout()->activate();
    // Until the style sheet is applied, font() may return another font than the one drawn, and the
    // name would be fitted to the wrong width.
    m_fileNameLabel->ensurePolished();
    const int nameWidth = m_fileNameLabel->contentsRect().width();
    // Two limits in turn: the name is first cut by a character count derived from the width, then
    // fitted to the exact pixels.
    m_fileNameLabel->setText(
        InertText::elided(InertText::drawnName(data.fileName, InertText::charsFor(nameWidth), Qt::ElideMiddle),
                          QFontMetrics(m_fileNameLabel->font()), nameWidth, Qt::ElideMiddle));

    // Names stand in isolates among the program's words.
    const QFontMetrics senderMetrics = m_senderLabel->fontMetrics();
    // At a scale of 1.5 the 250 becomes 375. In a group the prefix is paid out of it: a prefix 40
    // wide leaves 335 for the room name.
    const int senderWidth = DpiScale::scaleValue(kSenderWidth);
    QString title;
    QString text;
    if (data.chatType == kGroupChat) {
        const QString prefix = tr("muc") + QLatin1Char(':');
        title = prefix + InertText::nameAmongWords(MainEventProcess::queryGroup(data.groupJid).roomName, senderMetrics,
                                                   senderWidth - senderMetrics.horizontalAdvance(prefix));
        // Cut first and isolated second. The other way round the cut could drop the closing mark,
        // and the isolate would run on into the program's words.
        text = InertText::isolated(InertText::cut(
            MainEventProcess::sendFileOffer(data.memberJid, data.spareText8, data.rawContent), InertText::kShownChars));
        if (data.messageType == kGroupShareFile)
            text += tr("uploadedDiscussGroupShareFile");
        else if (data.messageType == kCloudFile)
            text += tr("sendCloudFile");
        else
            text += tr("sendDiscussGroupFile");
    } else {
        // Outside a group the title is the friend's name, so the text needs to say only what was
        // sent.
        title = InertText::nameAmongWords(MainEventProcess::getFriendData(m_jid).showName(), senderMetrics, senderWidth);
        text = data.messageType == kCloudFile ? tr("sendYouCloudFile") : tr("sendYouFile");
    }
    m_textLabel->setText(text);
    m_senderLabel->setText(title);

    m_backWidget->setTranslucent(true);
    // Moved before it is shown, so the window does not appear elsewhere and jump.
    moveToScreenCorner(this);
    showNormal();
    // start() also restarts a running timer, so a second offer gets its full six seconds.
    m_timer.start(kFileShowMs);
    IMLOG_INFO << "exit fun FileMsgBox::setdata(MessageData data,QString type)" << "\n";
}

// An empty jid closes the pop-up whatever it offers; otherwise it closes only if the jid is that
// of the current offer, so a call for another chat leaves it open.
void FileMsgBox::closeFileMsgBox(const QString& jid)
{
    NOTIFY_FUN_SCOPE(2, "FileMsgBox::closeFileMsgBox()");
    if (jid.isEmpty() || jid == m_jid)
        close();
}

void FileMsgBox::answer(const QString& action, bool openChat)
{
    // Stopped first, so that no timeout can close the pop-up while the calls below run.
    m_timer.stop();
    if (openChat)
        INotifyMainWindow::gotoChatOrDrop(m_jid, m_data.hasServiceContent(), true);
    MainEventProcess::sendFavoriteForwardMsg(m_jid, m_data, action);
    // The offer has been dealt with, so its chat is also passed to the tray manager for removal.
    SystemTrayManager::getInstance()->delfrdMsgById(m_jid, QString());
    // Last, because closing schedules the deletion of this object, and the calls above read m_jid
    // and m_data.
    close();
}

void FileMsgBox::slot_accept()
{
    answer(QStringLiteral("Receive"), true);
}

void FileMsgBox::slot_save()
{
    answer(QStringLiteral("Save"), true);
}

void FileMsgBox::slot_reject()
{
    // The one answer that does not take the user to the chat.
    answer(QStringLiteral("Reject"), false);
}

// Sends nothing and does not touch the tray manager, unlike the three answers.
void FileMsgBox::slot_close()
{
    IMLOG_DEBUG << "entry FileMsgBox::slot_close()" << "\n";
    m_timer.stop();
    close();
    IMLOG_DEBUG << "exit FileMsgBox::slot_close()" << "\n";
}

void FileMsgBox::slot_timeout()
{
    // The timer is not single-shot and would fire again if it were left running.
    m_timer.stop();
    close();
}

// Friend data can arrive while the pop-up is open. The title is rebuilt if the map has an entry
// for m_jid; a map without one changes nothing.
void FileMsgBox::slot_updatevcard(const QMap<QString, FriendData>& mapData)
{
    if (!mapData.contains(m_jid))
        return;
    m_senderLabel->setText(InertText::nameAmongWords(mapData.value(m_jid).showName(), m_senderLabel->fontMetrics(),
                                                     DpiScale::scaleValue(kSenderWidth)));
    IMLOG_INFO << "do thins fun FileMsgBox::slot_updatevcard( const QString& jid, const VcardInfo& info )" << "\n";
}

// The countdown stands still while the pointer is over the window, so the pop-up does not vanish
// under a user about to click.
void FileMsgBox::enterEvent(QEvent* event)
{
    if (m_timer.isActive())
        m_timer.stop();
    QWidget::enterEvent(event);
}

void FileMsgBox::keyPressEvent(QKeyEvent* event)
{
    // Dismissed, as by its close button: the offer stays in the chat.
    if (event->key() == Qt::Key_Escape)
        slot_close();
    else
        QWidget::keyPressEvent(event);
}

void FileMsgBox::leaveEvent(QEvent* event)
{
    // Starts a full period, not the rest of the old one: a pointer that entered after five seconds
    // and leaves again gives six more. A countdown that is already running is not prolonged.
    if (!m_timer.isActive())
        m_timer.start(kFileShowMs);
    QWidget::leaveEvent(event);
}

void FileMsgBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // Resets all three texts; the next two lines then replace two of them. The widths come last,
    // since fitButton measures the text it finds.
    retranslateForm();
    m_acceptBtn->setText(tr("receive"));
    m_saveAsBtn->setText(tr("saveas"));
    fitButton(m_acceptBtn);
    fitButton(m_saveAsBtn);
    fitButton(m_refuseBtn);
}
