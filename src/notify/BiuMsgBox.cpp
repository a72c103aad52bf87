/*
 * Shows one message at a time in a frameless pop-up at the screen corner, in one of two modes held
 * by m_isDing. Urgent messages and replies, told apart by m_kind, run on a timer and close the box
 * themselves; a duu message has no countdown, and its box only emits signal_close and leaves the
 * rest to the receiver. Each show method stores its record first, because the button slots and the
 * late contact card read it afterwards. The peer's text is cut, converted and marked in content(),
 * then shown elided with the longer form as tool tip.
 */
#include "notify/BiuMsgBox.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/OutsideBounds.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "notify/NotifyShared.h"
#include "notify/PopupText.h"
#include "notify/ScreenCorner.h"
#include "ctrls/PushButtonEx.h"
#include "db/DBDingMsg.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Milliseconds the box stays once the pointer has left it, in place of the full kShowMs.
const int kLingerMs = 1000;
const int kVoiceType = 1;

QString mark(const QString& text)
{
    return QLatin1Char('[') + text + QLatin1Char(']');
}

// What the box takes of a peer's text, cut where no pair or mention markup is split.
QString takenText(const QString& text)
{
    if (text.size() <= OutsideBounds::kUrgentTextChars)
        return text;
    // The cut can fall inside a mention. If the last "{{@" has no "}}" after it, everything from
    // there is dropped: "see {{@12|Bo" becomes "see …", so no half markup is shown.
    QString kept = InertText::cut(text, OutsideBounds::kUrgentTextChars);
    const int open = kept.lastIndexOf(QLatin1String("{{@"));
    if (open >= 0 && kept.indexOf(QLatin1String("}}"), open) < 0)
        kept = kept.left(open) + QChar(0x2026);
    return kept;
}

} // namespace

BiuMsgBox::BiuMsgBox(QWidget* parent)
    : QWidget(parent)
{
    // The timer is a value member with a parent. This is no double deletion: members are destroyed
    // before QWidget deletes its children, and the timer then takes itself off the list.
    m_showTimer.setParent(this);
    setupForm();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_backWidget->setTitleHeight(114);
    m_backWidget->setTranslucent(true);
    m_btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    m_btnClose->setToolTip(tr("close"));
    m_macMinMax->hide();
    m_warnLabel->hide();
    m_tagAsReadBtn->hide();

    connect(&m_showTimer, &QTimer::timeout, this, &BiuMsgBox::slot_showTimeout);
    connect(m_lookupBtn, &PushButtonEx::clicked, this, &BiuMsgBox::slot_lookup);
    connect(m_btnClose, &CIconButtonEx::clicked, this, &BiuMsgBox::slot_close);
    connect(m_macMinMax, &CMacMinMaxButton::closeClicked, this, &BiuMsgBox::slot_close);
    connect(m_tagAsReadBtn, &PushButtonEx::clicked, this, &BiuMsgBox::slot_tagAsRead);
    // Last, so that the fixed sizes given in setupForm are already there to be scaled. Sizes set
    // later, as in setTitle and showDuuMsg, pass through scaleValue themselves.
    DpiScale::scaleWidget(this);
}

BiuMsgBox::~BiuMsgBox() = default;

void BiuMsgBox::setupForm()
{
    setObjectName(QStringLiteral("BiuMsgBox"));
    setFixedSize(274, 164);
    // Without tracking, mouseMoveEvent would come only while a button is held, and moving over the
    // box would not stop the countdown.
    setMouseTracking(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_backWidget = new CBaseFormEx(this);
    m_backWidget->setObjectName(QStringLiteral("backWidget"));
    outer->addWidget(m_backWidget);

    auto* column = new QVBoxLayout(m_backWidget);
    column->setContentsMargins(12, 4, 8, 12);
    column->setSpacing(4);
    auto* top = new QHBoxLayout();
    m_senderLabel = new QLabel(m_backWidget);
    m_senderLabel->setObjectName(QStringLiteral("Sender_lab"));
    // The labels that show a peer's name or text are plain text; QLabel's default would draw
    // anything that looks like HTML as rich text.
    m_senderLabel->setTextFormat(Qt::PlainText);
    m_senderLabel->setStyleSheet(QStringLiteral("font:14px '微软雅黑'; font-weight:bold"));
    m_warnLabel = new QLabel(m_backWidget);
    m_warnLabel->setObjectName(QStringLiteral("labWarn"));
    m_warnLabel->setFixedSize(16, 16);
    m_waitingLabel = new QLabel(m_backWidget);
    m_waitingLabel->setObjectName(QStringLiteral("labWaiting"));
    m_waitingLabel->setTextFormat(Qt::PlainText);
    m_waitingLabel->hide();
    m_macMinMax = new CMacMinMaxButton(m_backWidget);
    m_macMinMax->setObjectName(QStringLiteral("macMinMaxWidget"));
    m_btnClose = new CIconButtonEx(m_backWidget);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setFixedSize(24, 24);
    top->addWidget(m_senderLabel);
    top->addWidget(m_warnLabel);
    top->addWidget(m_waitingLabel);
    top->addStretch(1);
    top->addWidget(m_macMinMax);
    top->addWidget(m_btnClose);
    column->addLayout(top);

    m_textLabel = new QLabel(m_backWidget);
    m_textLabel->setObjectName(QStringLiteral("lbl_text"));
    m_textLabel->setTextFormat(Qt::PlainText);
    m_textLabel->setWordWrap(true);
    m_textLabel->setStyleSheet(QStringLiteral("font:12px '微软雅黑'"));
    column->addWidget(m_textLabel, 1);

    auto* bottom = new QHBoxLayout();
    bottom->addStretch(1);
    m_tagAsReadBtn = new PushButtonEx(m_backWidget);
    m_tagAsReadBtn->setObjectName(QStringLiteral("btnTagAsRead"));
    m_tagAsReadBtn->setFixedSize(72, 30);
    m_lookupBtn = new PushButtonEx(m_backWidget);
    m_lookupBtn->setObjectName(QStringLiteral("Lookup_btn"));
    m_lookupBtn->setFixedSize(72, 30);
    bottom->addWidget(m_tagAsReadBtn);
    bottom->addWidget(m_lookupBtn);
    column->addLayout(bottom);
    // Needs the buttons and the waiting label, so it comes after they are created.
    retranslateForm();
}

void BiuMsgBox::retranslateForm()
{
    setWindowTitle(tr("BiuMsgBox"));
    m_tagAsReadBtn->setText(tr("标记为已读"));
    m_lookupBtn->setText(tr("查看"));
    m_waitingLabel->setText(tr("waitingCount").arg(m_waiting));
}

void BiuMsgBox::setWaitingCount(int count)
{
    // A negative count is taken as zero, which hides the label.
    m_waiting = qMax(0, count);
    m_waitingLabel->setText(tr("waitingCount").arg(m_waiting));
    m_waitingLabel->setVisible(m_waiting > 0);
}

void BiuMsgBox::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // An ignored event leaves the box open, so nothing is announced then. hide() does not pass
    // here, which keeps signal_dismissed to real closes.
    if (event->isAccepted())
        emit signal_dismissed();
}

// Without alwaysAsk a given name is returned at once, with no lookup. Otherwise the contact record
// is read and, if it has no nickname, the card is requested; a non-empty preferred name still wins
// over the record.
QString BiuMsgBox::resolveName(const QString& jid, const QString& preferred, bool alwaysAsk)
{
    if (!alwaysAsk && !preferred.isEmpty())
        return preferred;
    const FriendData record = MainEventProcess::getFriendData(jid);
    if (record.card.nickName.isEmpty()) {
        // The card arrives later; the title is corrected then.
        MainEventProcess::requestVcard(jid);
        // The box may ask for several messages in its life; the unique connection keeps one card
        // from running the slot several times.
        connect(MainSignalSender::getInstance(), &MainSignalSender::signal_friendInfo, this,
                &BiuMsgBox::slot_updatevcard, Qt::UniqueConnection);
    }
    return preferred.isEmpty() ? record.showName() : preferred;
}

void BiuMsgBox::setTitle(const QString& name, const QString& words)
{
    const int width = DpiScale::scaleValue(220);
    m_senderLabel->setFixedWidth(width);
    // Measured in the font it draws with, its style sheet's.
    m_senderLabel->ensurePolished();
    const QFontMetrics metrics(m_senderLabel->font());
    // The name gives way to the program's words after it, and cannot reorder them; but it
    // keeps room to be told apart, and long words are elided after it.
    const int room = qMax(width * 2 / 5, width - metrics.horizontalAdvance(words));
    const QString shownName = InertText::nameAmongWords(name, metrics, room);
    m_senderLabel->setText(shownName
                           + metrics.elidedText(words, Qt::ElideRight, width - metrics.horizontalAdvance(shownName)));
    m_senderLabel->setToolTip(
        InertText::toolTip(InertText::isolated(InertText::drawnName(name, InertText::kToolTipChars / 2)) + words));
}

void BiuMsgBox::setContent(const QString& shown, const QString& toolTip)
{
    m_textLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_textLabel->setText(shown);
    m_textLabel->setToolTip(InertText::toolTip(toolTip));
}

// Builds the text to show and refills m_work from zero. The cut comes first, so that face and
// mention conversion only ever work on the bounded part of the peer's text.
QString BiuMsgBox::content(const QString& text, int type, int pictures, int files, bool mentions)
{
    m_work = Work();
    const QString taken = takenText(text);
    m_work.chars = taken.size();
    QString content = CommonFun::convertFaceToText(taken);
    if (mentions)
        content = convertMention(content, &m_work.lookups);
    bool dropped = false;
    // Voice, pictures and files draw on one budget in that order. With two places left, three
    // pictures add two marks, files add none, and a single "…" tells that something was left out.
    const auto addMarks = [&](int count, const QString& shown) {
        for (int i = 0; i < count; ++i) {
            if (m_work.marks == OutsideBounds::kUrgentMarks) {
                dropped = true;
                return;
            }
            content += shown;
            ++m_work.marks;
        }
    };
    if (type == kVoiceType)
        addMarks(1, mark(tr("voiceAudio")));
    addMarks(pictures, mark(tr("pic")));
    addMarks(files, mark(tr("file")));
    if (dropped)
        content += QChar(0x2026);
    return content;
}

void BiuMsgBox::showDingMsg(const DingMsgData& data)
{
    m_ding = data;
    // m_kind and m_ding together tell slot_updatevcard whose card may change the title.
    m_kind = 0;
    setTitle(resolveName(data.createrJid, data.createrNickName, false), tr("newReceiveBiu"));
    const QString text = content(data.msgContent, data.type, data.picList.size(), data.fileList.size(), false);
    setContent(elidedForLabel(m_textLabel, text, 440), text);
    popupBox();
}

void BiuMsgBox::showUrgentReply(const UrgentReplyData& data)
{
    m_reply = data;
    m_kind = 1;
    setTitle(resolveName(data.replierJid, data.replierNickName, false), tr("mentionedYouInReply"));
    // Only replies have their mentions converted; the other two kinds pass false and keep the
    // markup as it came.
    const QString converted = content(data.replyContent, data.type, data.picList.size(), 0, true);
    setContent(elidedForLabel(m_textLabel, converted, 440), converted);
    popupBox();
}

void BiuMsgBox::showDuuMsg(const DuuMsgData& data)
{
    m_kind = 0;
    m_tagAsReadBtn->show();
    // No method sets this back to true, so the box stays in duu mode from here on: closing goes
    // through signal_close, and the pointer no longer affects the timer.
    m_isDing = false;
    m_duu = data;
    m_lookupBtn->setText(tr("duuQuickRead"));
    m_textLabel->setFixedHeight(DpiScale::scaleValue(60));
    m_senderLabel->setFixedWidth(DpiScale::scaleValue(30));
    m_senderLabel->setText(QStringLiteral("Duu"));
    if (data.level == 1) {
        m_warnLabel->setPixmap(QPixmap(QStringLiteral("Resources/images/icon/warn.png"))
                                   .scaled(m_warnLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_warnLabel->show();
    } else {
        m_warnLabel->hide();
    }
    const QString preferred = data.spareText2.isEmpty() ? data.createrNickName : data.spareText2;
    // The title is taken by "Duu", so the sender's name opens the text instead. The name is
    // bounded before the message is joined to it.
    const QString name = InertText::nameAmongWords(resolveName(data.createrJid, preferred, true),
                                                   QFontMetrics(m_textLabel->font()), DpiScale::scaleValue(700));
    const QString text =
        name + QLatin1Char(':') + content(data.msgContent, data.type, data.picList.size(), data.fileList.size(), false);
    setContent(elidedForLabel(m_textLabel, text, 700), text);
    // Not popupBox(), which would start the countdown.
    moveToScreenCorner(this);
    show();
}

QString BiuMsgBox::convertMention(const QString& text, int* lookups)
{
    // One pass: each markup is "{{@" id "|" shown text "}}", the shortest that closes.
    const QString ownId = CommonFun::getUserId();
    const QLatin1String open("{{@");
    const QLatin1String close("}}");
    QString result;
    int asked = 0;
    int from = 0;
    for (;;) {
        const int start = text.indexOf(open, from);
        const int bar = start < 0 ? -1 : text.indexOf(QLatin1Char('|'), start + open.size());
        const int end = bar < 0 ? -1 : text.indexOf(close, bar + 1);
        if (end < 0)
            break;
        // In "hi {{@12|Bob}}!" start is 3, bar 8 and end 12: the id is "12", the carried text
        // "Bob", and the scan goes on at 14. If the contact's name is Robert, the result is "hi
        // @Robert!". Names go straight into result and are not scanned again, so markup inside a
        // name is not expanded.
        const QString userId = text.mid(start + open.size(), bar - start - open.size());
        result += text.midRef(from, start - from);
        result += QLatin1Char('@');
        if (userId.isEmpty() || asked == OutsideBounds::kUrgentMentionLookups) {
            result += text.midRef(bar + 1, end - bar - 1);
        } else {
            // The user's own id counts against the bound too.
            ++asked;
            const QString name = userId == ownId ? MainEventProcess::getUserInfoData().showName()
                                                 : MainEventProcess::getFriendData(userId).showName();
            // Someone not among the contacts keeps the name the markup carries.
            if (name.isEmpty())
                result += text.midRef(bar + 1, end - bar - 1);
            else
                result += InertText::drawnName(name, OutsideBounds::kUrgentMentionNameChars);
        }
        from = end + close.size();
    }
    // The rest after the last complete markup, including one that does not close, is kept as it
    // is.
    result += text.midRef(from);
    if (lookups)
        *lookups = asked;
    return result;
}

void BiuMsgBox::popupBox()
{
    moveToScreenCorner(this);
    show();
    // Starting a running timer restarts it, so a message shown in a box already open gets its full
    // time.
    m_showTimer.start(kShowMs);
}

void BiuMsgBox::emitClose()
{
    // The signal takes a non-const reference; the copy keeps a receiver from changing m_duu.
    QString key = m_duu.sessionId;
    emit signal_close(key);
}

void BiuMsgBox::slot_close()
{
    if (m_isDing)
        close();
    else
        emitClose();
}

void BiuMsgBox::slot_lookup()
{
    if (!m_isDing) {
        MainEventProcess::markUrgentMsgRead(m_duu.sessionId, false);
        emitClose();
        return;
    }
    // A reply carries only the session id, so its message is read from the database; an urgent
    // message is passed on as it was stored.
    if (m_kind == 1)
        MainEventProcess::viewUrgentMsg(DBDingMsg::getDingMsg(m_reply.sessionId), m_reply.viewFlag);
    else
        MainEventProcess::viewUrgentMsg(m_ding, 0);
    close();
}

void BiuMsgBox::slot_showTimeout()
{
    // The timer is not single-shot and would fire again, in duu mode emitting signal_close each
    // time.
    m_showTimer.stop();
    if (m_isDing)
        close();
    else
        emitClose();
}

void BiuMsgBox::slot_tagAsRead()
{
    // Each box marks the message it shows.
    QString key = m_duu.sessionId;
    if (m_isDing)
        key = m_kind == 1 ? m_reply.sessionId : m_ding.sessionId;
    MainEventProcess::markUrgentMsgRead(key, true);
}

void BiuMsgBox::slot_updatevcard(QMap<QString, FriendData> mapData)
{
    for (auto it = mapData.cbegin(); it != mapData.cend(); ++it) {
        // m_kind decides which record counts, so the sender of an earlier urgent message cannot
        // retitle a reply. An empty id matches nothing.
        if (m_kind == 0 && !m_ding.createrJid.isEmpty() && m_ding.createrJid == it.key())
            setTitle(it->showName(), tr("newReceiveBiu"));
        else if (m_kind == 1 && !m_reply.replierJid.isEmpty() && m_reply.replierJid == it.key())
            setTitle(it->showName(), tr("mentionedYouInReply"));
    }
}

void BiuMsgBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // Sets the general button texts, so the ones that depend on the mode must follow it.
    retranslateForm();
    if (m_isDing) {
        m_lookupBtn->setText(tr("read"));
    } else {
        m_lookupBtn->setText(tr("duuQuickRead"));
        m_tagAsReadBtn->setText(tr("duuTagAsRead"));
    }
}

void BiuMsgBox::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    if (m_isDing && m_showTimer.isActive())
        m_showTimer.stop();
}

void BiuMsgBox::keyPressEvent(QKeyEvent* event)
{
    // Through slot_close, so that Escape in duu mode emits signal_close like the close button.
    if (event->key() == Qt::Key_Escape)
        slot_close();
    else
        QWidget::keyPressEvent(event);
}

void BiuMsgBox::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // A message shown while the pointer is already inside restarts the timer without a new enter
    // event; the next move stops it here.
    if (m_isDing && m_showTimer.isActive())
        m_showTimer.stop();
}

void BiuMsgBox::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A countdown still running is left alone; only one stopped by the pointer is replaced by the
    // short one.
    if (m_isDing && !m_showTimer.isActive())
        m_showTimer.start(kLingerMs);
}
