#include "company/AddCompanyMemberWidget.h"
#include "company/ChangeMultiCompany.h"
#include "company/ChangeMultiCompanyForm.h"
#include "company/EnterpriseRegister.h"
#include "company/MultiCompanyListView.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/CtrlFonts.h"
#include "ctrls/CWaitLoading.h"
#include "ctrls/VcardHeadLabel.h"
#include "ctrls/ErrorMessage.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/CImageSelect.h"
#include "emoticon/LoadEmotionThread.h"
#include "facelogin/ProgrammerFace.h"
#include "facelogin/ProgrammersDayWebPage.h"
#include "ctrls/TipLabel.h"
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/MainWindowWarn.h"
#include "notify/CPassWordChang.h"
#include "notify/CQuickMsgNoticeWidget.h"
#include "notify/FaceUnregTips.h"
#include "notify/FileMsgBox.h"
#include "notify/GrayUpdateMsgBox.h"
#include "notify/LaterMsgBox.h"
#include "notify/LiveAppointTip.h"
#include "notify/NicknameMsg.h"
#include "notify/RemidePage.h"
#include "notify/SipPhoneMsgBox.h"
#include "notify/SysMessage.h"
#include "vote/ForceVoteWidget.h"
#include "vote/VoteImgAddBtn.h"
#include "vote/VoteInfoWidget.h"
#include "vote/VoteOptionDetail.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/LoginUserInfo.h"
#include "common/PictureCache.h"
#include "ctrls/AppTranslations.h"
#include "platform/camera/CCameraDS.h"
#include "platform/cef/browser/CefRuntime.h"
#include "records/MessageData.h"
#include "records/SysUIData.h"

#include "../vote/VoteFixture.h"
#include "CefScriptedDriver.h"
#include "TempHome.h"
#include "WindowFit.h"
#include "WindowShots.h"

#include <QDir>
#include <QPropertyAnimation>
#include <QFontDatabase>
#include <QImageReader>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Every window of the program, shown in each language on the screen the test runs on (the
// ctest entries give it real X screens of 96 and 192 DPI), must show its texts whole: no
// label, button or field cuts its text, no child sticks out of its parent. With
// VEMBRO_SHOT_DIR=<folder> each window is also saved as a picture for a person's eye.
namespace {

// A maker builds and shows one window and hands it to look() while it is shown (from
// inside its own event loop when it is modal); it then closes it.
using FitLook = std::function<void(QWidget*)>;
using FitMaker = std::function<void(const FitLook&)>;

// Shows a window it owns, looks at it and deletes it.
template <typename Window>
void lookAtOwned(Window* window, const FitLook& look)
{
    std::unique_ptr<Window> owner(window);
    window->show();
    look(window);
}

// A singleton is only hidden afterwards.
void lookAtShared(QWidget* window, const FitLook& look)
{
    window->show();
    look(window);
    window->hide();
}

// A modal box is looked at from inside its own loop, then dismissed.
void lookAtModal(QDialog* box, const FitLook& look, const std::function<void()>& run)
{
    QTimer::singleShot(0, box, [box, look]() {
        look(box);
        box->reject();
    });
    run();
}

void sipPhone(const FitLook& look)
{
    MessageData call;
    call.senderNick = QStringLiteral("欧阳长名字同事 Alexander Longname");
    SipPhoneMsgBox* box = SipPhoneMsgBox::getInstance();
    box->setdata(call);
    lookAtShared(box, look);
}

void sysMessage(const FitLook& look)
{
    auto* notice = new SysMessage;
    MessageData data;
    data.content = QStringLiteral("系统将于今晚 22:00 至 23:00 进行升级维护，期间消息可能延迟送达。");
    QMetaObject::invokeMethod(notice, "slot_showMessage", Q_ARG(MessageData, data));
    lookAtOwned(notice, look);
}

void passwordChange(const FitLook& look)
{
    CPassWordChang* dialog = CPassWordChang::getInstance();
    dialog->resetInput();
    lookAtShared(dialog, look);
}

void messageBox(const FitLook& look)
{
    ErrorMessage box(QStringLiteral("删除"), QStringLiteral("取消"));
    lookAtModal(&box, look, [&box]() {
        box.setConfirmMsg(QStringLiteral("删除会话"), QStringLiteral("确定要删除与“欧阳长名字同事”的会话吗？删除后聊天记录将无法恢复。"));
    });
}

void busyDialog(const FitLook& look)
{
    auto* wait = new CWaitLoading;
    wait->setTitle(QStringLiteral("提示"));
    wait->setText(QStringLiteral("正在切换企业，请稍候..."));
    lookAtOwned(wait, look);
}

void faceCheck(const FitLook& look)
{
    ProgrammerFace* face = ProgrammerFace::instance();
    face->findChild<QStackedWidget*>(QStringLiteral("stackedWidget_2"))->setCurrentIndex(0);
    face->findChild<VcardHeadLabel*>(QStringLiteral("label_logo_2"))
        ->setHeadImage(QStringLiteral("Resources/images/FriendDetail/defaultHead.png"));
    lookAtShared(face, look);
}

// The switch dialog, open on a company whose account has no password yet: after the SMS
// check it asks for the new password under its rule.
void companySwitch(const FitLook& look, bool newPassword)
{
    auto* dialog = new ChangeMultiCompany;
    MULTIPLEVCARD personal;
    personal.userId = QStringLiteral("u-1");
    MULTIPLEVCARD company;
    company.companyCode = QStringLiteral("ACME");
    company.companyName = QStringLiteral("测试科技（上海）有限公司，一个很长很长很长很长的企业名称 Longname Holdings");
    company.employeeCode = QStringLiteral("E-10086");
    company.userId = QStringLiteral("u-2");
    company.mobile = QStringLiteral("13800000000");
    dialog->setCompanyList({personal, company});
    if (newPassword) {
        emit dialog->findChild<MultiCompanyListView*>()->signal_ItemClicked(company);
        dialog->slot_checkSmsVerifyCodeFinish(0, CheckSmsVerifyCodeResult());
    }
    lookAtOwned(dialog, look);
}

const QString kLongVoterName = QStringLiteral("欧阳长名字同事 Alexander Longname-Fitzgerald");
QString kLongSenderName()
{
    return QStringLiteral("欧阳长名字同事（市场部华东大区） Alexander Longname-Fitzgerald");
}

// The switch dialog on one of its later pages: the face sign-in's password page (the
// first-use tip and its button) or the SMS check.
void companySwitchPage(const FitLook& look, ChangeMultiCompanyForm::Page page)
{
    auto* dialog = new ChangeMultiCompany;
    MULTIPLEVCARD personal;
    personal.userId = QStringLiteral("u-1");
    MULTIPLEVCARD company;
    company.companyCode = QStringLiteral("ACME");
    company.companyName = QStringLiteral("测试科技（上海）有限公司");
    company.employeeCode = QStringLiteral("E-10086");
    company.userId = QStringLiteral("u-2");
    company.mobile = QStringLiteral("13800000000");
    company.activated = false;
    dialog->setCompanyList({personal, company});
    emit dialog->findChild<MultiCompanyListView*>()->signal_ItemClicked(company);
    dialog->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->setCurrentIndex(page);
    lookAtOwned(dialog, look);
}

// The lower-right prompt of a version released to part of the users.
void grayPrompt(const FitLook& look)
{
    CGlobalData::instance()->setUpgradeChangeLog(
        QStringLiteral("1. 修复了若干问题；\n2. 提升了消息收发的稳定性；\n3. Faster start on older machines."));
    GrayUpdateMsgBox* box = GrayUpdateMsgBox::getInstance();
    box->setUpdateText();
    box->showMsgBox();
    look(box);
    box->hide();
}

// The reminder of an appointed live broadcast whose title is long.
void liveTip(const FitLook& look)
{
    LiveAppointTip* tip = LiveAppointTip::getInstance();
    tip->setData(QStringLiteral("a-1"),
                 QStringLiteral("14:30「2025 年第三季度全国销售经营分析会暨新产品发布与渠道合作伙伴表彰大会"
                                " Quarterly Review and Partner Awards」"),
                 2, 0, 0);
    look(tip);
    tip->hide();
}

// A quick notice of a sender with a long name and a long message, or the summary of many.
void quickNotice(const FitLook& look, bool summary)
{
    auto* notice = new CQuickMsgNoticeWidget;
    MessageData message;
    message.content = QStringLiteral("明天上午十点在三楼大会议室开会，请大家提前准备好季度汇报材料 "
                                     "and bring the quarterly figures, thanks!");
    QuickMsgNotice shown;
    if (summary) {
        shown = QuickMsgNotice::summary(QStringLiteral("bob@host"), message, 9995);
        // As the manager shows it: naming the newest message's sender.
        shown.content = CQuickMsgNoticeWidget::tr("latestMessageFrom").arg(kLongSenderName(), message.content);
    } else {
        shown.jid = QStringLiteral("bob@host");
        shown.msg = message;
        shown.senderName = kLongSenderName();
        shown.content = message.content;
    }
    notice->setNotice(shown);
    // On the screen, where a person sees it, rather than sliding.
    for (QPropertyAnimation* slide : notice->findChildren<QPropertyAnimation*>())
        slide->stop();
    notice->move(DpiScale::scaleValue(100), DpiScale::scaleValue(100));
    lookAtOwned(notice, look);
}

// A file offered by a peer, its name from the peer.
void fileOffer(const FitLook& look, const QString& name)
{
    MessageData offered;
    offered.messageType = 1;
    offered.fileName = name;
    FileMsgBox* offer = FileMsgBox::getInstance();
    offer->setdata(QStringLiteral("u2002"), offered);
    look(offer);
    offer->slot_close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The hire-anniversary page with its link button, after the birthday page.
void reminderPage(const FitLook& look)
{
    ReminderData birthday;
    birthday.type = QStringLiteral("birthday");
    birthday.id = QStringLiteral("b-fit");
    birthday.userName = kLongSenderName();
    ReminderData hire;
    hire.type = QStringLiteral("hire");
    hire.id = QStringLiteral("h-fit");
    hire.url = QStringLiteral("https://example.invalid/hire");
    hire.content = QStringLiteral("亲爱的张三：\n今天是你入职三周年的日子，感谢你一路以来的付出与坚持！");
    RemidePage* page = RemidePage::getInstance();
    page->showReminders({birthday, hire});
    page->slot_closeContinueButtonClick();
    look(page);
    delete page;
}

// A message marked to handle later: its text from a peer, its time of today.
void laterBox(const FitLook& look, int more)
{
    LaterMsgBox* box = LaterMsgBox::getInstance();
    box->showLaterMsg(QStringLiteral("l1"), QStringLiteral("下午三点前把季度预算表发给财务部的王经理审核 please review ").repeated(3),
                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    if (more > 0)
        box->addLaterCount(more);
    look(box);
    box->slot_close();
}

// The confirmation before joining a company whose name has 50 characters.
void joinBox(const FitLook& look)
{
    auto* form = new AddCompanyMemberWidget(JoinByEnterpriseCode, QStringLiteral("13800000000"), QString(),
                                            QString(), QString());
    const std::unique_ptr<AddCompanyMemberWidget> owner(form);
    QTimer::singleShot(0, form, [look]() {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(box);
        look(box);
        box->reject();
    });
    QMetaObject::invokeMethod(form, "slot_getCompanyInfoByInviteCodeFinish", Q_ARG(bool, true), Q_ARG(int, 0),
                              Q_ARG(QString, QStringLiteral("上海浦东新区张江高科技园区国际人工智能与大数据联合创新研究院有限责任公司集团总部")));
}

// The registration form with every field's error shown, or its success page.
void registration(const FitLook& look, bool registered)
{
    auto* form = new EnterpriseRegister(false);
    form->findChild<CLineEditEx*>(QStringLiteral("enterpriseNameLineEdit"))->setText(QStringLiteral("测试科技（上海）有限公司"));
    form->findChild<CLineEditEx*>(QStringLiteral("enterpriseForShortLineEdit"))->setText(QStringLiteral("测"));
    form->slot_showEnterpriseRegister(true);
    form->slot_enterpriseRegister();
    if (registered)
        form->slot_registerEnterpriseFinish(true, QString());
    lookAtOwned(form, look);
}



// A vote card, open, launched by someone with a long name.
void voteCard(const FitLook& look)
{
    VoteInfoData vote = VoteFixture::vote();
    vote.userName = kLongVoterName;
    vote.voteTitle = QStringLiteral("下周团建去哪里：爬山、露营还是去海边烧烤？请大家在周五前投票");
    auto* card = new VoteInfoWidget;
    card->setVoteInfo(vote);
    card->showContent();
    lookAtOwned(card, look);
}

// The voters of one option, long names among them, on a window as the vote centre holds it.
void votersPanel(const FitLook& look)
{
    auto* host = new QWidget;
    host->resize(DpiScale::scaleSize(QSize(600, 420)));
    auto* panel = new VoteOptionDetail(host);
    panel->setOptionInfo(QStringLiteral("v1"), VoteFixture::option(QStringLiteral("o1"), QStringLiteral("面条"), 40), false);
    QList<VoteOptionSelectInfo> voters = VoteFixture::voters(1, 12);
    voters[1].userName = kLongVoterName;
    panel->showFirstPage(true, voters, 200);
    panel->show();
    lookAtOwned(host, look);
}

// The user's own group that holds a few pictures.
const QString kWorkGroup = QStringLiteral("工作伙伴 Work");

// The emoticon picker of a signed-in user, on the default tab or on one of the user's own
// groups. The built-in sets are read as at login; the own groups are made through the store,
// as the user makes them.
void emoticonPicker(const FitLook& look, const QString& group)
{
    static LoginUserInfo user;
    user.userId = QStringLiteral("u-fit");
    CGlobalData* context = CGlobalData::instance();
    LoginUserInfo* const previous = context->getLoginUserInfo();
    context->setLoginUserInfo(&user);
    const auto signOut = qScopeGuard([context, previous] { context->setLoginUserInfo(previous); });
    // The sets are keyed by their translated names.
    if (!context->getEmoticonGroupMap().contains(QObject::tr("pellowemotion"))) {
        auto* loader = new LoadEmotionThread(user.userId);
        loader->loadSysEmo();
        QMetaObject::invokeMethod(loader, &QObject::deleteLater, Qt::QueuedConnection);
        QTRY_VERIFY_WITH_TIMEOUT(context->getEmoticonGroupMap().contains(QObject::tr("pellowemotion")), 20000);
    }
    CEmoticonManager* store = CEmoticonManager::instance();
    if (store->userGroups().isEmpty()) {
        for (const QString& name : {QStringLiteral("常用"), kWorkGroup, QStringLiteral("收藏的表情 Favourites")})
            store->addGroup(name);
        QStringList pictures;
        for (const char* name : {"C001_heartbreak", "C002_cake", "C003_lightning", "C004_bomb", "C005_knife"})
            pictures << QDir::current().filePath(QStringLiteral("Resources/Emotion/kvim_small_%1.png").arg(QLatin1String(name)));
        QSignalSpy added(store, &CEmoticonManager::signal_addEmoticonFinished);
        store->setJobGroup(kWorkGroup);
        store->setAddFiles(pictures);
        store->startJob(0);
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!store->hasPendingJobs(), 30000);
    }

    std::unique_ptr<CImageSelect> picker(new CImageSelect);
    picker->showPicker(QStringLiteral("peer@host"), 0);
    if (!group.isEmpty()) {
        picker->findChild<QAbstractButton*>(QStringLiteral("btnDefine"))->click();
        QAbstractButton* button = picker->groupBarButtons().value(group);
        QVERIFY(button);
        button->click();
        // The group shows once the user's groups are read.
        QTRY_VERIFY_WITH_TIMEOUT(picker->findChild<QWidget*>(QStringLiteral("loadBtn"))->isHidden(), 20000);
    }
    // Cells are drawn from stills decoded off the GUI thread, asked for by the first paint.
    QVERIFY(QTest::qWaitForWindowExposed(picker.get()));
    picker->grab();
    QVERIFY(PictureCache::instance()->waitForIdle(10000));
    lookAtOwned(picker.release(), look);
}

// The database check's texts as its boxes show them: file names may wrap after their
// separators (CMainWindowNew_dbcheck.cpp), real names and paths of their longest kind.
QString dbCheckText(const char* key)
{
    return QCoreApplication::translate("CMainWindowNew", key);
}

QString dbWrappable(const QString& path)
{
    QString out;
    for (const QChar c : path) {
        out.append(c);
        if (c == QLatin1Char('/') || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_'))
            out.append(QChar(0x200B));
    }
    return out;
}

QString dbCheckBoxText(const QString& box)
{
    const QString basic = QStringLiteral("basicInfo.db");
    const QString messages = QStringLiteral("localDataNew.db");
    const QString agent = QStringLiteral("agentDataNew.db");
    if (box == QLatin1String("question"))
        return dbCheckText("sqldamage").arg(QStringList{basic, messages, agent}.join(QStringLiteral(", ")))
            + QStringLiteral("\n\n") + dbCheckText("dbFileBusy").arg(dbWrappable(agent));
    if (box == QLatin1String("setAside")) {
        const QStringList kept{dbWrappable(basic + ".damaged-20250630-235959-2"),
                               dbWrappable(messages + ".damaged-20250630-235959-2")};
        return QStringList{dbCheckText("sqlsetaside").arg(kept.join(QLatin1Char('\n'))),
                           dbCheckText("dbFileSound").arg(dbWrappable(agent))}
            .join(QStringLiteral("\n\n"));
    }
    return QStringList{dbCheckText("sqlnotreadable"),
                       dbCheckText("dbFileNoAccess")
                           .arg(dbWrappable(basic), QStringList{dbWrappable(basic + "-wal"), dbWrappable(basic + "-shm")}
                                                        .join(QStringLiteral(", "))),
                       dbCheckText("dbFileNoAccess")
                           .arg(dbWrappable(messages),
                                dbWrappable(QStringLiteral("/home/zhangsan/Documents/VembroIMFiles/u1001/"))),
                       dbCheckText("dbFileBusy").arg(dbWrappable(agent))}
        .join(QStringLiteral("\n\n"));
}

void dbCheckBox(const FitLook& look, const QString& box)
{
    ErrorMessage message;
    if (box == QLatin1String("question"))
        message.setBtnText(dbCheckText("setaside"), dbCheckText("cancel"));
    lookAtModal(&message, look, [&message, &box]() {
        if (box == QLatin1String("question"))
            message.setConfirmMsg(dbCheckText("tip"), dbCheckBoxText(box));
        else
            message.setErrorMsg(dbCheckText("tip"), dbCheckBoxText(box));
    });
}

// The box about a login of the account on another device, with the device text the server sent.
void loggedInElsewhere(const FitLook& look, const QString& device)
{
    ErrorMessage box(QString(), QStringLiteral("确定"));
    lookAtModal(&box, look, [&box, device]() {
        CMainWindowNew::fillLoggedInElsewhereBox(&box, device);
        box.exec();
    });
}

// Qt drops a style sheet it cannot parse, with all its looks, and only says so in a warning.
QStringList s_sheetErrors;
QtMessageHandler s_previousHandler = nullptr;
void noteSheetErrors(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("Could not parse")))
        s_sheetErrors << message;
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

const QList<QPair<const char*, FitMaker>>& fitWindows()
{
    static const QList<QPair<const char*, FitMaker>> windows = {
        {"SipPhoneMsgBox", sipPhone},
        {"NicknameMsg", [](const FitLook& look) { lookAtShared(NicknameMsg::getInstance(), look); }},
        {"SysMessage", sysMessage},
        {"CPassWordChang", passwordChange},
        {"ProgrammersDayWebPage", [](const FitLook& look) {
             auto* page = new ProgrammersDayWebPage(false);
             page->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->setCurrentIndex(1);
             lookAtOwned(page, look);
         }},
        {"ErrorMessage", messageBox},
        {"CWaitLoading", busyDialog},
        {"DBCheck-question", [](const FitLook& look) { dbCheckBox(look, QStringLiteral("question")); }},
        {"DBCheck-setAside", [](const FitLook& look) { dbCheckBox(look, QStringLiteral("setAside")); }},
        {"DBCheck-notReadable", [](const FitLook& look) { dbCheckBox(look, QStringLiteral("notReadable")); }},
        {"ProgrammerFace", faceCheck},
        {"ChangeMultiCompany-list", [](const FitLook& look) { companySwitch(look, false); }},
        {"ChangeMultiCompany-newPassword", [](const FitLook& look) { companySwitch(look, true); }},
        {"ChangeMultiCompany-facePassword",
         [](const FitLook& look) { companySwitchPage(look, ChangeMultiCompanyForm::FacePasswdPage); }},
        {"ChangeMultiCompany-sms",
         [](const FitLook& look) { companySwitchPage(look, ChangeMultiCompanyForm::VerifyPhoneNumPage); }},
        {"GrayUpdateMsgBox", grayPrompt},
        {"LiveAppointTip", liveTip},
        {"CQuickMsgNoticeWidget", [](const FitLook& look) { quickNotice(look, false); }},
        {"CQuickMsgNoticeWidget-summary", [](const FitLook& look) { quickNotice(look, true); }},
        {"AddCompanyMemberWidget-joinBox", joinBox},
        {"RemidePage-hire", reminderPage},
        {"EnterpriseRegister-form", [](const FitLook& look) { registration(look, false); }},
        {"EnterpriseRegister-success", [](const FitLook& look) { registration(look, true); }},
        {"VoteInfoWidget", voteCard},
        {"ForceVoteWidget", [](const FitLook& look) { lookAtOwned(new ForceVoteWidget, look); }},
        {"VoteOptionDetail", votersPanel},
        {"CImageSelect-default", [](const FitLook& look) { emoticonPicker(look, QString()); }},
        {"CImageSelect-custom", [](const FitLook& look) { emoticonPicker(look, kWorkGroup); }},
        // An empty group offers to add the first emoticon.
        {"CImageSelect-emptyGroup", [](const FitLook& look) { emoticonPicker(look, QObject::tr("default")); }},
        {"MainWindowWarn-close", [](const FitLook& look) {
             // The main window shows it once the page is set.
             MainWindowWarn::instance()->showCloseChoice();
             MainWindowWarn::instance()->show();
             look(MainWindowWarn::instance());
             MainWindowWarn::instance()->hide();
         }},
        {"ErrorMessage-loggedInElsewhere", [](const FitLook& look) {
             loggedInElsewhere(look, QStringLiteral("iPhone 15 Pro Max"));
         }},
        // 20,000 characters from the server: cut to a bound, the box no taller than its design.
        {"ErrorMessage-loggedInElsewhere-20000", [](const FitLook& look) {
             loggedInElsewhere(look, QString(20000, QLatin1Char('x')));
         }},
        {"ErrorMessage-loggedInElsewhere-20000-words", [](const FitLook& look) {
             loggedInElsewhere(look, QStringLiteral("Device ").repeated(2858));
         }},
        {"LaterMsgBox", [](const FitLook& look) { laterBox(look, 0); }},
        {"LaterMsgBox-count", [](const FitLook& look) { laterBox(look, 3); }},
        {"FileMsgBox-longName", [](const FitLook& look) {
             fileOffer(look, QStringLiteral("Quarterly budget review for the regional offices ").repeated(4)
                                 + QStringLiteral(".xlsx"));
         }},
        {"FileMsgBox-longChineseName", [](const FitLook& look) {
             fileOffer(look, QStringLiteral("第三季度各地区销售办事处预算审核报告").repeated(4) + QStringLiteral(".docx"));
         }},
        {"FaceUnregTips", [](const FitLook& look) { lookAtOwned(new FaceUnregTips, look); }},
        {"MainWindowWarn-departed", [](const FitLook& look) {
             MainWindowWarn::instance()->showDepartedContact(QStringLiteral("u9"), false);
             look(MainWindowWarn::instance());
             MainWindowWarn::instance()->hide();
         }},
    };
    return windows;
}

} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT

    TempHome m_home;
    QTemporaryDir m_noModels;
    CGlobalData m_context;
    QFont m_iconFont;
    QList<QObject*> m_translators;
    QString m_language;

    void useLanguage(const QString& language)
    {
        if (language == m_language)
            return;
        AppTranslations::remove(m_translators);
        m_translators = AppTranslations::install(QStringLiteral(VEMBRO_BIN_DIR), language);
        QCoreApplication::sendPostedEvents();
        m_language = language;
    }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CommonFun::setGlobalData(&m_context);
        // Web views run on the scripted backend; no camera and no face models.
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        qputenv(CCameraDS::SOURCES_VARIABLE, QByteArray());
        ProgrammerFace::setModelFolder(m_noModels.path());
        for (const QString& family : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")})
            QFont::insertSubstitution(family, QStringLiteral("Noto Sans CJK SC"));
        // The program's look, as its start sets it.
        QApplication::setFont(QFont(QStringLiteral("Microsoft YaHei"), 10));
        const int iconFont = QFontDatabase::addApplicationFont(QStringLiteral("Resources/BaseConfig/korvelimiconfont.ttf"));
        QVERIFY(iconFont >= 0);
        m_iconFont = QFont(QFontDatabase::applicationFontFamilies(iconFont).value(0));
        m_context.setIconFont(&m_iconFont);
        const SysUIData skin = CommonFun::getSysUIData();
        qApp->setStyleSheet(
            DpiScale::scaleStyleSheet(CommonFun::readTextFiles({QStringLiteral("Resources/Style/commonStyle.css")}).join(QLatin1Char('\n')))
            + DpiScale::scaleStyleSheet(skin.checkBoxStyle + skin.checkBoxUncheckedHoverStyle + skin.checkBoxCheckedStyle
                                        + skin.checkBoxCheckedHoverStyle + skin.checkBoxDisabledStyle));
    }
    void cleanupTestCase()
    {
        AppTranslations::remove(m_translators);
        delete ProgrammerFace::instance();
        CefScriptedDriver::stop();
        m_context.setIconFont(nullptr);
        CommonFun::setGlobalData(nullptr);
    }

    // The factor is the screen's; a forced DPI makes the screen (and its point fonts) agree.
    void factorFollowsScreen()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        const int dpi = qRound(screen->logicalDotsPerInch());
        const int expected = qEnvironmentVariableIntValue("VEMBRO_SCREEN_DPI");
        if (expected > 0)
            QCOMPARE(dpi, expected);
        QCOMPARE(DpiScale::scaleFactor(), DpiScale::factorForDpi(dpi));
        // Widgets turn points into pixels at the same DPI.
        QCOMPARE(QWidget().logicalDpiY(), dpi);
    }

    // The busy window's title sits in the middle of its title bar.
    void busyTitleCentred()
    {
        CWaitLoading wait;
        wait.setTitle(QStringLiteral("提示"));
        wait.setText(QStringLiteral("正在切换企业，请稍候..."));
        wait.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wait));
        auto* title = wait.findChild<QLabel*>(QStringLiteral("lblTitle"));
        const int middle = title->mapTo(&wait, title->rect().center()).x();
        QVERIFY2(qAbs(middle - wait.rect().center().x()) <= DpiScale::scaleValue(3),
                 qPrintable(QStringLiteral("title at %1 in a window of %2").arg(middle).arg(wait.width())));
    }

    // The registration form's notes start under their fields, whatever the screen.
    void registrationNotesUnderFields()
    {
        EnterpriseRegister form(false);
        // A hint under the name, errors under the short name and the password.
        form.findChild<CLineEditEx*>(QStringLiteral("enterpriseNameLineEdit"))->setText(QStringLiteral("测试科技有限公司"));
        form.findChild<CLineEditEx*>(QStringLiteral("enterpriseForShortLineEdit"))->setText(QStringLiteral("测"));
        form.slot_showEnterpriseRegister(true);
        form.slot_enterpriseRegister();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const auto left = [&form](const char* name) {
            const auto* widget = form.findChild<QWidget*>(QLatin1String(name));
            return widget->isVisible() ? widget->mapTo(&form, QPoint(0, 0)).x() : -1;
        };
        QCOMPARE(left("lblEnterpriseNameTip"), left("enterpriseNameLineEdit"));
        QCOMPARE(left("lblEnterpriseForShortErrTip"), left("enterpriseForShortLineEdit"));
        QCOMPARE(left("lblPasswordErrorTip"), left("passwordLineEdit"));
    }

    // Below its title bar the campaign window's failure page is plain: no line runs across it.
    void campaignBodyPlain()
    {
        ProgrammersDayWebPage page(false);
        page.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->setCurrentIndex(1);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QImage shot = page.grab().toImage();
        const int x = shot.width() / 8;
        const int top = page.findChild<QWidget*>(QStringLiteral("titleWidget"))->geometry().bottom()
                        + DpiScale::scaleValue(8);
        // The body's faint texture varies by a few steps; a line stands out by more.
        const int plain = qGray(shot.pixel(x, top));
        for (int y = top; y < shot.height() - DpiScale::scaleValue(8); ++y)
            QVERIFY2(qAbs(qGray(shot.pixel(x, y)) - plain) <= 6, qPrintable(QStringLiteral("a line at %1").arg(y)));
    }

    // The vote composer's form fills its body to the right edge: no strip of the frame shows.
    // The title field and the option fields start on one left edge, whatever the captions say,
    // and show whole, picture buttons included.
    void composerFormFillsBody_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("options");
        for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("en")}) {
            QTest::addRow("%s", qPrintable(language)) << language << 2;
            // Enough to scroll.
            QTest::addRow("%s-8 options", qPrintable(language)) << language << 8;
        }
    }
    void composerFormFillsBody()
    {
        QFETCH(QString, language);
        QFETCH(int, options);
        useLanguage(language);
        ForceVoteWidget composer;
        for (int n = 2; n < options; ++n)
            composer.slot_addChoice();
        composer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&composer));
        const auto* form = composer.findChild<QScrollArea*>(QStringLiteral("scrollArea"));
        QCOMPARE(form->geometry().right(), form->parentWidget()->contentsRect().right());
        const auto left = [&composer](const QWidget* field) { return field->mapTo(&composer, QPoint(0, 0)).x(); };
        const int title = left(composer.findChild<QWidget*>(QStringLiteral("lineEdit")));
        const QList<QWidget*> fields = composer.findChildren<QWidget*>(QStringLiteral("firstChoicelin"));
        QCOMPARE(fields.size(), options);
        for (const QWidget* field : fields)
            QCOMPARE(left(field), title);
        QList<QWidget*> whole{composer.findChild<QWidget*>(QStringLiteral("lineEdit"))};
        whole << fields;
        for (QWidget* button : composer.findChildren<VoteImgAddBtn*>())
            whole << button;
        for (const QWidget* field : whole)
            QVERIFY2(field->visibleRegion() == QRegion(field->rect()), qPrintable(WindowFit::fitName(field)));
    }

    // The reminder's link button shows whole at the screen's scale, and its side arrows stay
    // clear of the page's text.
    void reminderButtonsWhole()
    {
        QRegion shown;
        QRect button;
        QRect arrow;
        QRect text;
        reminderPage([&](QWidget* page) {
            QVERIFY(QTest::qWaitForWindowExposed(page));
            const auto* link = page->findChild<QPushButton*>(QStringLiteral("pushButton"));
            shown = link->visibleRegion();
            button = link->rect();
            const auto* previous = page->findChild<QPushButton*>(QStringLiteral("prePageBtn"));
            arrow = QRect(previous->mapTo(page, QPoint(0, 0)), previous->size());
            const auto* words = RemidePage::getInstance()->currentPage()->findChild<QLabel*>();
            text = QRect(words->mapTo(page, words->contentsRect().topLeft()), words->contentsRect().size());
        });
        QVERIFY(!button.isEmpty());
        QCOMPARE(shown, QRegion(button));
        QVERIFY2(arrow.right() < text.left(), qPrintable(QStringLiteral("arrow to %1, text from %2").arg(arrow.right()).arg(text.left())));
    }

    // The vote card's summary row reads left to right without overlap; a launcher name too
    // long for it is elided and whole in its tool tip.
    void voteSummaryInOrder_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("launcher");
        for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("en")}) {
            QTest::addRow("%s-short", qPrintable(language)) << language << QStringLiteral("张三");
            QTest::addRow("%s-long", qPrintable(language)) << language << kLongVoterName;
        }
    }
    void voteSummaryInOrder()
    {
        QFETCH(QString, language);
        QFETCH(QString, launcher);
        useLanguage(language);
        VoteInfoData vote = VoteFixture::vote();
        vote.userName = launcher;
        VoteInfoWidget card;
        card.setVoteInfo(vote);
        card.showContent();
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto* name = card.findChild<QPushButton*>(QStringLiteral("launchUserBtn"));
        QVERIFY(QFontMetrics(name->font()).horizontalAdvance(name->text()) <= name->width());
        if (name->text() != launcher) {
            QVERIFY2(WindowFit::fitIsElided(name->text()), qPrintable(name->text()));
            QCOMPARE(name->toolTip(), launcher);
        }
        QWidget* previous = name;
        for (const char* next : {"launchLabel", "launchSpacerLabel", "participaterDataLabel", "peopleLabel",
                                 "participateLabel", "participateSpacerLabel", "optionLabel", "privacySpacerLabel",
                                 "privacyLabel"}) {
            auto* label = card.findChild<QLabel*>(QLatin1String(next));
            QVERIFY2(previous->geometry().right() < label->geometry().left(),
                     qPrintable(QStringLiteral("%1 runs into %2").arg(previous->objectName(), label->objectName())));
            previous = label;
        }
    }

    // The database check's boxes show their whole text on the screen's scale: nothing to
    // scroll, no line cut at the bottom, the text below the title's separator and above the
    // buttons.
    void dbCheckBoxesWhole_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("language");
        for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("en")}) {
            for (const char* box : {"question", "setAside", "notReadable"})
                QTest::addRow("%s-%s", box, qPrintable(language)) << QString::fromLatin1(box) << language;
        }
    }
    void dbCheckBoxesWhole()
    {
        QFETCH(QString, box);
        QFETCH(QString, language);
        useLanguage(language);
        QVERIFY(dbCheckText("sqlsetaside") != QLatin1String("sqlsetaside"));
        QStringList problems;
        bool looked = false;
        dbCheckBox([&](QWidget* shown) {
            looked = QTest::qWaitForWindowExposed(shown);
            QCoreApplication::sendPostedEvents();
            const auto* scroll = shown->findChild<QScrollArea*>(QStringLiteral("msgScroll"));
            const auto* label = shown->findChild<QLabel*>(QStringLiteral("msgLabel"));
            const auto* title = shown->findChild<QWidget*>(QStringLiteral("titleWidget"));
            const auto* buttons = shown->findChild<QWidget*>(QStringLiteral("bottomWidget"));
            if (!scroll || !label || !title || !buttons) {
                problems << QStringLiteral("the box's parts are not found");
                return;
            }
            if (scroll->verticalScrollBar()->maximum() > 0)
                problems << QStringLiteral("the text scrolls by %1").arg(scroll->verticalScrollBar()->maximum());
            const QRect text = QRect(label->mapTo(shown, QPoint(0, 0)), label->size());
            const QRect view = QRect(scroll->viewport()->mapTo(shown, QPoint(0, 0)), scroll->viewport()->size());
            if (!view.contains(text))
                problems << QStringLiteral("the text %1,%2 %3x%4 is cut by its view %5,%6 %7x%8")
                                .arg(text.x()).arg(text.y()).arg(text.width()).arg(text.height())
                                .arg(view.x()).arg(view.y()).arg(view.width()).arg(view.height());
            const int separator = title->mapTo(shown, QPoint(0, title->height())).y();
            if (text.top() < separator)
                problems << QStringLiteral("the separator at %1 crosses the text from %2").arg(separator).arg(text.top());
            if (text.bottom() >= buttons->mapTo(shown, QPoint(0, 0)).y())
                problems << QStringLiteral("the text runs under the buttons");
            const int need = label->heightForWidth(label->contentsRect().width());
            if (need > label->contentsRect().height())
                problems << QStringLiteral("the text needs %1 in %2").arg(need).arg(label->contentsRect().height());
            problems << WindowFit::problems(shown);
        }, box);
        QVERIFY(looked);
        if (!problems.isEmpty())
            QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // A long message grows the box only to its bound, then scrolls; a long title ends in "…"
    // within its label.
    void longMessageScrolls()
    {
        ErrorMessage message;
        int height = 0;
        int scrolls = 0;
        QString title;
        int titleNeeds = 0;
        int titleHas = 0;
        lookAtModal(&message, [&](QWidget* shown) {
            if (!QTest::qWaitForWindowExposed(shown))
                return;
            QCoreApplication::sendPostedEvents();
            height = shown->height();
            const auto* scroll = shown->findChild<QScrollArea*>(QStringLiteral("msgScroll"));
            scrolls = scroll ? scroll->verticalScrollBar()->maximum() : -1;
            const auto* label = shown->findChild<QLabel*>(QStringLiteral("titlelabel"));
            title = label->text();
            titleNeeds = label->fontMetrics().horizontalAdvance(title);
            titleHas = label->contentsRect().width();
        }, [&message]() {
            message.setErrorMsg(QStringLiteral("title ").repeated(2000), QStringLiteral("word ").repeated(1500));
        });
        QVERIFY(height > 0);
        QVERIFY2(height <= DpiScale::scaleValue(ErrorMessage::kMostHeight), qPrintable(QString::number(height)));
        QVERIFY(scrolls > 0);
        QVERIFY2(title.startsWith(QStringLiteral("title")) && title.endsWith(QChar(0x2026)), qPrintable(title));
        QVERIFY2(titleNeeds <= titleHas, qPrintable(QStringLiteral("%1 > %2").arg(titleNeeds).arg(titleHas)));
    }

    void dialogTitleElided_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("cut");
        const QString longTitle = QStringLiteral("title ").repeated(2000);
        const QString wideCut = QStringLiteral("版本更新说明").repeated(20);
        QTest::newRow("prompt, long") << int(BaseDialogEx::DIALOG_PROMPT) << longTitle << true;
        QTest::newRow("tip, long") << int(BaseDialogEx::DIALOG_TIP) << longTitle << true;
        QTest::newRow("edit, long") << int(BaseDialogEx::DIALOG_EDIT) << longTitle << true;
        QTest::newRow("wide tip, long") << int(BaseDialogEx::DIALOG_WIDE_TIP) << wideCut << true;
        QTest::newRow("multi edit, long") << int(BaseDialogEx::DIALOG_MULTI_EDIT) << longTitle << true;
        QTest::newRow("tip, short stays whole") << int(BaseDialogEx::DIALOG_TIP) << QStringLiteral("提示") << false;
        QTest::newRow("wide tip, 18 characters stay whole")
            << int(BaseDialogEx::DIALOG_WIDE_TIP) << QStringLiteral("版本更新说明").repeated(3) << false;
    }

    // A dialog's title shows between its corner boxes; a longer one ends in "…".
    void dialogTitleElided()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(bool, cut);
        BaseDialogEx dialog(nullptr, title, QStringLiteral("text"), type, 0, 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("titleLabel"));
        QVERIFY(label);
        const QString shown = label->text();
        if (cut) {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            QVERIFY(title.startsWith(shown.chopped(1)));
        } else {
            QCOMPARE(shown, title);
        }
        const int needs = label->fontMetrics().horizontalAdvance(shown);
        QVERIFY2(needs <= label->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needs).arg(label->contentsRect().width())));
        // Clear of the corner boxes on both sides.
        const QWidget* left = dialog.findChild<QWidget*>(QStringLiteral("widget"));
        const QWidget* right = dialog.findChild<QWidget*>(QStringLiteral("widget1"));
        QVERIFY(left && right);
        QVERIFY2(label->geometry().left() >= left->geometry().right() && label->geometry().right() < right->geometry().left(),
                 qPrintable(QStringLiteral("%1-%2 between %3 and %4")
                                .arg(label->geometry().left())
                                .arg(label->geometry().right())
                                .arg(left->geometry().right())
                                .arg(right->geometry().left())));
    }

    // In English the company switch and the registration wizard show no Chinese of their own:
    // captions, buttons, field prompts and the first entries of the wizard's lists.
    void englishSwitchAndWizard()
    {
        useLanguage(QStringLiteral("en"));
        const auto chinese = [](const QString& text) {
            for (const QChar c : text)
                if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
                    return true;
            return false;
        };
        const auto ownTexts = [&](QWidget* window, const QStringList& data) {
            QStringList found;
            const auto note = [&](const QWidget* widget, const QString& text) {
                if (chinese(text) && !data.contains(text))
                    found << QStringLiteral("%1: %2").arg(widget->objectName(), text);
            };
            for (const QLabel* label : window->findChildren<QLabel*>())
                note(label, label->text());
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
                note(button, button->text());
            for (const QLineEdit* edit : window->findChildren<QLineEdit*>())
                note(edit, edit->placeholderText());
            return found;
        };
        for (const auto page : {ChangeMultiCompanyForm::FacePasswdPage, ChangeMultiCompanyForm::VerifyPhoneNumPage}) {
            companySwitchPage(
                [&](QWidget* window) {
                    const QStringList found = ownTexts(window, {QStringLiteral("测试科技（上海）有限公司")});
                    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
                },
                page);
        }
        EnterpriseRegister form(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QStringList found = ownTexts(&form, {});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        for (const char* name : {"enterpriseScaleComboBox", "enterpriseProvinceComboBox", "enterpriseCityComboBox",
                                 "enterpriseTradesComboBox"}) {
            auto* combo = form.findChild<ComboboxEx*>(QLatin1String(name));
            QVERIFY(combo);
            QVERIFY2(!chinese(combo->itemText(0)), qPrintable(combo->itemText(0)));
        }
        auto* scale = form.findChild<ComboboxEx*>(QStringLiteral("enterpriseScaleComboBox"));
        for (int i = 0; i < scale->count(); ++i)
            QVERIFY2(!chinese(scale->itemText(i)), qPrintable(scale->itemText(i)));
        useLanguage(QStringLiteral("zh_CN"));
    }

    // A vote title longer than the card ends in "…" within its label and shows whole in
    // the tool tip.
    void voteTitleElided_data()
    {
        QTest::addColumn<QString>("language");
        for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("en")})
            QTest::addRow("%s", qPrintable(language)) << language;
    }
    void voteTitleElided()
    {
        QFETCH(QString, language);
        useLanguage(language);
        VoteInfoData vote = VoteFixture::vote();
        vote.voteTitle = QStringLiteral("下周团建去哪里：爬山、露营还是去海边烧烤？请大家在周五前投票，"
                                        "Where shall we go for the team day next week: hills, camping or a beach barbecue?");
        VoteInfoWidget card;
        card.setVoteInfo(vote);
        card.showContent();
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        auto* title = card.findChild<QLabel*>(QStringLiteral("titleLabel"));
        QVERIFY(title);
        QVERIFY2(WindowFit::fitIsElided(title->text()), qPrintable(title->text()));
        QCOMPARE(title->toolTip(), vote.voteTitle);
        QVERIFY(QFontMetrics(title->font()).horizontalAdvance(title->text()) <= title->contentsRect().width());
        QVERIFY(title->geometry().right() <= title->parentWidget()->rect().right());
        // A short title stays whole, without a tool tip.
        vote.voteTitle = QStringLiteral("午饭");
        card.setVoteInfo(vote);
        QCOMPARE(title->text(), vote.voteTitle);
        QVERIFY(title->toolTip().isEmpty());
    }

    // The voters panel's third column shows whole: every column lies inside the view.
    void votersThirdColumnWhole()
    {
        QWidget host;
        host.resize(DpiScale::scaleSize(QSize(600, 420)));
        auto* panel = new VoteOptionDetail(&host);
        panel->setOptionInfo(QStringLiteral("v1"), VoteFixture::option(QStringLiteral("o1"), QStringLiteral("面条"), 40),
                             false);
        panel->showFirstPage(true, VoteFixture::voters(1, 12), 200);
        panel->show();
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* table = panel->findChild<QTableView*>(QStringLiteral("tableView"));
        QVERIFY(table);
        QCOMPARE(table->model()->columnCount(), 3);
        const int right = table->columnViewportPosition(2) + table->columnWidth(2);
        QVERIFY2(right <= table->viewport()->width(),
                 qPrintable(QStringLiteral("%1 in a view of %2").arg(right).arg(table->viewport()->width())));
        // Each cell has room for the time of a vote of another year.
        const QFontMetrics metrics(table->font());
        QVERIFY(table->columnWidth(2) > metrics.horizontalAdvance(QStringLiteral("2024-05-06 07:09")));
    }

    // The main window's tip bubbles (skin chooser, activity page) show their text whole and
    // broken between words, in each language, on the screen's scale.
    void tipsFit_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSize>("design");
        for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("en")}) {
            QTest::addRow("skin-%s", qPrintable(language)) << language << "clickchangeskin" << QSize(120, 35);
            QTest::addRow("activity-%s", qPrintable(language)) << language << "clickopenactivity" << QSize(140, 60);
        }
    }
    void tipsFit()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QSize, design);
        useLanguage(language);
        QWidget holder;
        QPalette black = holder.palette();
        black.setColor(QPalette::Window, Qt::black);
        holder.setPalette(black);
        holder.setAutoFillBackground(true);
        holder.resize(DpiScale::scaleSize(QSize(400, 200)));
        auto* tip = new TipLabel(&holder);
        const QString text = CMainWindowNew::tr(qPrintable(key));
        QVERIFY(text != key);
        const QString set = CMainWindowNew::fitTip(tip, text, design);
        tip->move(DpiScale::scaleValue(20), DpiScale::scaleValue(20));
        holder.show();
        QVERIFY(QTest::qWaitForWindowExposed(&holder));
        QVERIFY(tip->width() >= DpiScale::scaleValue(design.width()) - 1);
        QVERIFY(tip->height() >= DpiScale::scaleValue(design.height()) - 1);

        // As the tip paints it: no break inside a word.
        const QFontMetrics metrics(CtrlFonts::textFont(QStringLiteral("Microsoft Yahei"), 12));
        const int room = DpiScale::scaleValue(DpiScale::unscaleValue(tip->width()) - 6);
        const QString painted = CommonFun::wrapTextByWidth(room, set, metrics, 3);
        QVERIFY2(!painted.endsWith(QLatin1String("...")), qPrintable(painted));
        if (text.contains(QLatin1Char(' '))) {
            const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            for (const QString& line : painted.split(QLatin1Char('\n')))
                for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    QVERIFY2(words.contains(word), qPrintable(QStringLiteral("'%1' in '%2'").arg(word, painted)));
        }

        // The white text lies inside the bubble's body: below the arrow, clear of the edge.
        const QImage shot = holder.grab(tip->geometry()).toImage();
        int top = shot.height();
        int bottom = -1;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                if (qGray(shot.pixel(x, y)) > 150) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                }
            }
        }
        QVERIFY2(bottom >= 0, "no text painted");
        const double ratio = shot.devicePixelRatioF();
        QVERIFY2(top >= int(DpiScale::scaleValue(8) * ratio), qPrintable(QString::number(top)));
        QVERIFY2(bottom < shot.height() - int(DpiScale::scaleValue(2) * ratio),
                 qPrintable(QStringLiteral("text down to %1 of %2").arg(bottom).arg(shot.height())));
        WindowShots::shoot(&holder, qEnvironmentVariable("VEMBRO_SHOT_DIR"),
                           QStringLiteral("TipLabel-%1-%2-%3dpi")
                               .arg(key, language)
                               .arg(qRound(DpiScale::scaleFactor() * DpiScale::BASE_DPI)));
    }

    // 20,000 characters of device text from the server: the box keeps about its design size
    // (288 x 158), the device text is cut to a bound and whole in the message's tool tip.
    void loggedInElsewhereBounded_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("device");
        for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("en")}) {
            QTest::addRow("%s-one word", qPrintable(language)) << language << QString(20000, QLatin1Char('x'));
            QTest::addRow("%s-words", qPrintable(language)) << language << QStringLiteral("Device ").repeated(2858);
        }
    }
    void loggedInElsewhereBounded()
    {
        QFETCH(QString, language);
        QFETCH(QString, device);
        useLanguage(language);
        QSize shownSize;
        QString shownText;
        QString tip;
        loggedInElsewhere(
            [&](QWidget* box) {
                QVERIFY(QTest::qWaitForWindowExposed(box));
                shownSize = box->size();
                auto* message = box->findChild<QLabel*>(QStringLiteral("msgLabel"));
                shownText = message->text();
                tip = message->toolTip();
            },
            device);
        QVERIFY2(shownSize.height() <= DpiScale::scaleValue(158 + 60), qPrintable(QString::number(shownSize.height())));
        QCOMPARE(shownSize.width(), DpiScale::scaleValue(288));
        QVERIFY2(shownText.size() < 200, qPrintable(QString::number(shownText.size())));
        QVERIFY(tip.size() <= 256 && tip.startsWith(device.left(20).toHtmlEscaped()));
    }

    // The face enrolment notice's picture keeps its shape and fills its place, drawn from its
    // double-size twin on a scaled screen.
    void faceNoticePictureSharp()
    {
        FaceUnregTips notice;
        notice.show();
        QVERIFY(QTest::qWaitForWindowExposed(&notice));
        const auto* label = notice.findChild<QLabel*>(QStringLiteral("label_6"));
        const QPixmap shown = label->pixmap(Qt::ReturnByValue);
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.width() * 140, shown.height() * 180);
        // Drawn at the label's size: the twin's pixels at the label's ratio, not at half size.
        QCOMPARE((QSizeF(shown.size()) / shown.devicePixelRatioF()).toSize(), label->size());
        const QString source = DpiScale::pictureFile(QStringLiteral("Resources/images/MainWindow/faceunregtip.png"));
        if (DpiScale::scaleFactor() >= 2.0) {
            QVERIFY2(source.endsWith(QLatin1String("@2x.png")), qPrintable(source));
            QCOMPARE(shown.size(), QImageReader(source).size());
        }
    }

    // The later box's line under its title area runs clear of the message and its time.
    void laterBoxTimeClearOfLine()
    {
        useLanguage(QStringLiteral("zh_CN"));
        laterBox(
            [](QWidget* shown) {
                QVERIFY(QTest::qWaitForWindowExposed(shown));
                QCoreApplication::sendPostedEvents();
                auto* back = shown->findChild<QWidget*>(QStringLiteral("backWidget"));
                QVERIFY(back);
                // The line's rows, where no text lies: left of the centred labels.
                const QImage shot = back->grab().toImage();
                const int x = DpiScale::scaleValue(20);
                QList<int> lineRows;
                for (int y = 0; y < shot.height(); ++y) {
                    if (shot.pixelColor(x, y) == QColor(224, 224, 224))
                        lineRows << y;
                }
                QVERIFY(!lineRows.isEmpty());
                for (const char* name : {"lbl_text", "lblTime"}) {
                    const auto* label = shown->findChild<QLabel*>(QLatin1String(name));
                    QVERIFY(label && label->isVisible() && !label->text().isEmpty());
                    const QRect place(label->mapTo(back, QPoint(0, 0)), label->size());
                    for (int row : lineRows)
                        QVERIFY2(row < place.top() || row > place.bottom(),
                                 qPrintable(QStringLiteral("%1 at rows %2-%3, line at %4")
                                                .arg(QLatin1String(name)).arg(place.top()).arg(place.bottom()).arg(row)));
                }
            },
            0);
    }

    void fits_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<QString>("language");
        for (const QString& language : {QStringLiteral("zh_CN"), QStringLiteral("en")}) {
            for (int i = 0; i < fitWindows().size(); ++i)
                QTest::addRow("%s-%s", fitWindows().at(i).first, qPrintable(language)) << i << language;
        }
    }
    void fits()
    {
        QFETCH(int, window);
        QFETCH(QString, language);
        useLanguage(language);
        const QString name = QStringLiteral("%1-%2-%3dpi").arg(QLatin1String(fitWindows().at(window).first), language)
                                 .arg(qRound(DpiScale::scaleFactor() * DpiScale::BASE_DPI));
        const QString shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        bool looked = false;
        bool shot = false;
        QStringList problems;
        s_sheetErrors.clear();
        s_previousHandler = qInstallMessageHandler(noteSheetErrors);
        fitWindows().at(window).second([&](QWidget* shown) {
            looked = QTest::qWaitForWindowExposed(shown);
            QCoreApplication::sendPostedEvents();
            shot = WindowShots::shoot(shown, shots, name);
            problems = WindowFit::problems(shown);
        });
        qInstallMessageHandler(s_previousHandler);
        problems << s_sheetErrors;
        QVERIFY(looked);
        QVERIFY(shot);
        if (!problems.isEmpty())
            QFAIL(qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
