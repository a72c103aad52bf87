/*
 * Drives the real registration wizard through its child widgets, found by object name, and checks
 * the labels, buttons and windows that result. Requests go to one AccountServiceDouble shared by
 * the whole run: it is set up once, and each test runs between its beginTest and endTest. A test
 * that sends something scripts the answer for REGISTER_PATH first, then registers, then either
 * inspects the held request or waits for the loading mask to go. openWizard gives an empty form
 * and filledWizard one that is ready to send; both leave the window in m_wizard, where cleanup
 * finds it.
 */
#include "../http/AccountServiceDouble.h"

#include "company/EnterpriseAgreement.h"
#include "company/EnterpriseRegister.h"
#include "common/CommonFun.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/PushButtonEx.h"
#include "notify/LoadingMaskWidget.h"
#include "notify/UserTipWidget.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

namespace {

// The blank and the plus sign are characters that form encoding has to change, so a password sent
// in clear would show up in encoded form; bodySent searches for that.
const QString PASSWORD = QStringLiteral("pa ss+word");
const QString REGISTER_PATH = QStringLiteral("/center/company/companyRegister.do");

// Finds a child at any depth by its object name. Callers use the result without a check, so the
// name must exist in the form and T must match its class; the warning tells which name did not.
template<typename T>
T* part(QWidget* owner, const char* name)
{
    T* found = owner->findChild<T*>(QLatin1String(name));
    if (!found)
        qWarning("no %s", name);
    return found;
}

// Top-level windows of one kind that are still open.
template<typename T>
QList<T*> openWindows()
{
    QList<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // The cast keeps windows of the wanted class, and the visibility test drops those that are
        // closed but not yet deleted.
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible())
            found.append(window);
    }
    return found;
}

// Replaces the whole text in one step, so a field's checks see the final text and no half-typed
// states.
void type(QWidget* wizard, const char* edit, const QString& text)
{
    part<CLineEditEx>(wizard, edit)->setText(text);
}

// Picks a row of a drop-down as a click in its list does.
void choose(QWidget* wizard, const char* comboName, const QString& text)
{
    auto* combo = part<ComboboxEx>(wizard, comboName);
    const int row = combo->findText(text);
    // The row is looked up by its text, so this fails when the list, which may come from the
    // program's tables, lacks that entry.
    QVERIFY2(row >= 0, qPrintable(text));
    const QModelIndex index = combo->model()->index(row, 0);
    combo->view()->setCurrentIndex(index);
    // Called by name through the meta-object, which needs no access to the slot. It returns false
    // if the combo box has no slot of that name taking a model index.
    QVERIFY(QMetaObject::invokeMethod(combo, "slot_clicked", Q_ARG(QModelIndex, index)));
}

// isHidden tells the widget's own state. A label that was not hidden counts as shown even when its
// page or window is not on the screen, which isVisible would deny.
bool shown(QWidget* wizard, const char* name)
{
    return !part<QWidget>(wizard, name)->isHidden();
}

QString textOf(QWidget* wizard, const char* name)
{
    return part<QLabel>(wizard, name)->text();
}

bool registerEnabled(QWidget* wizard)
{
    return part<PushButtonEx>(wizard, "btnRegister")->isEnabled();
}

// Answers the terms dialog the wizard opened through its link.
void answerTerms(QWidget* wizard, bool agree)
{
    QTest::mouseClick(part<QPushButton>(wizard, "btnAgreement"), Qt::LeftButton);
    // The click has returned while the dialog is still open, so the dialog must not block its
    // caller; a blocking one would never let the test reach its buttons.
    const QList<EnterpriseAgreement*> dialogs = openWindows<EnterpriseAgreement>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(wizard->isHidden());
    auto* button = part<PushButtonEx>(dialogs.first(), agree ? "btnAgree" : "btnBack");
    // The clickable part is a QPushButton inside the PushButtonEx, so the event goes to that
    // child. Both answers close the detour the same way: the wizard, hidden while the terms were
    // open, must be back.
    QTest::mouseClick(button->findChild<QPushButton*>(), Qt::LeftButton);
    QVERIFY(!wizard->isHidden());
}

} // namespace

// The company registration wizard: field rules, location and industry lists, terms, and
// the request against the service double with every answer the wizard tells apart.
class TestEnterpriseRegister : public QObject
{
    Q_OBJECT

    AccountServiceDouble m_double;
    // A wizard that is closed deletes itself, which turns this pointer to null. Tests wait for
    // that, and cleanup can delete whatever is left.
    QPointer<EnterpriseRegister> m_wizard;

    EnterpriseRegister* openWizard()
    {
        m_wizard = new EnterpriseRegister(false);
        m_wizard->show();
        return m_wizard;
    }

    // A form that passes every check, terms accepted.
    EnterpriseRegister* filledWizard()
    {
        // The drop-downs stay untouched, so scale, location and industry are not part of the
        // request unless the test chooses them.
        EnterpriseRegister* wizard = openWizard();
        type(wizard, "enterpriseNameLineEdit", QStringLiteral("测试科技（上海）有限公司"));
        type(wizard, "enterpriseForShortLineEdit", QStringLiteral("Test01"));
        type(wizard, "passwordLineEdit", PASSWORD);
        answerTerms(wizard, true);
        return wizard;
    }

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so none of them runs without a
        // working double.
        QVERIFY(m_double.setUp());
        // The wizard finds its location and industry tables relative to the current directory;
        // missingTables relies on the same fact.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
    }
    void cleanupTestCase() { m_double.tearDown(); }
    void init() { m_double.beginTest(); }
    void cleanup()
    {
        // Catches tips and terms dialogs that a failed test left open, which would otherwise be
        // counted by openWindows in the next one. Closing such a window just schedules its
        // deletion, so the pointers in this list stay usable during the loop.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->testAttribute(Qt::WA_DeleteOnClose) && widget->isVisible())
                widget->close();
        }
        // Does nothing when the wizard has already deleted itself. It comes before endTest so that
        // the wizard is gone when the double finishes the test.
        delete m_wizard;
        m_double.endTest();
    }

    void nameWhileTyping_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("icon");
        QTest::newRow("empty") << "" << false << false;
        // Too short but well-formed: neither an error nor an icon while typing. The length is
        // reported on register, as the row "name of three" in registerChecks_data shows.
        QTest::newRow("three well-formed characters") << "a测_" << false << false;
        QTest::newRow("letters, fullwidth parentheses, ideographs") << "ABC（北京）科技" << false << true;
        QTest::newRow("ASCII parentheses, dash, underscore, digits") << "a(1)-_b" << false << true;
        // Fullwidth parentheses are allowed, but that does not extend to other fullwidth
        // punctuation.
        QTest::newRow("fullwidth exclamation mark") << "测试公司！" << true << true;
        QTest::newRow("plus sign") << "ab+cd" << true << true;
        QTest::newRow("blank inside") << "ab cd" << true << true;
        // The sign 〇 is U+3007, below the main block of ideographs that starts at U+4E00, so it
        // breaks the rule although it reads as a Chinese character.
        QTest::newRow("ideograph outside the range") << "测试公司〇" << true << true;
    }
    void nameWhileTyping()
    {
        QFETCH(QString, name);
        QFETCH(bool, error);
        QFETCH(bool, icon);
        EnterpriseRegister* wizard = openWizard();
        // Starts from another text so that the empty row is a real change. Setting an empty text
        // on an empty field would trigger no check at all.
        type(wizard, "enterpriseNameLineEdit", QStringLiteral("placeholder"));
        type(wizard, "enterpriseNameLineEdit", name);
        QCOMPARE(shown(wizard, "lblEnterpriseNameErrTip"), error);
        // The hint and the error take turns: exactly one of them shows.
        QCOMPARE(shown(wizard, "lblEnterpriseNameTip"), !error);
        QCOMPARE(shown(wizard, "lblEnterpriseNameState"), icon);
        // No translator is installed in this test, so labels carry the untranslated source
        // strings.
        if (error)
            QCOMPARE(textOf(wizard, "lblEnterpriseNameErrTip"),
                     QStringLiteral("enterpriseNameFormRule\"_\"、\"-\"、()、（）form"));
        // The same label serves both outcomes, so the picture named in its style sheet is what
        // tells the cross from the tick.
        if (icon)
            QVERIFY(part<QLabel>(wizard, "lblEnterpriseNameState")->styleSheet().contains(
                error ? "kvim_btn_point_cancel_focus.png" : "kvim_dialog_icon_sucess.png"));
    }

    void shortNameWhileTyping_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("icon");
        QTest::newRow("empty") << "" << false << false;
        // As with the name, a text that is merely too short stays without error and icon until
        // register.
        QTest::newRow("one letter") << "a" << false << false;
        QTest::newRow("letters and digits") << "ab12" << false << true;
        // Ideographs and dashes are fine in the company name but not here, where letters and
        // digits are accepted.
        QTest::newRow("with an ideograph") << "ab测" << true << true;
        QTest::newRow("with a dash") << "ab-c" << true << true;
    }
    void shortNameWhileTyping()
    {
        QFETCH(QString, shortName);
        QFETCH(bool, error);
        QFETCH(bool, icon);
        EnterpriseRegister* wizard = openWizard();
        // The dash breaks the rule, so each row starts with an error showing and a well-formed
        // text has to clear it.
        type(wizard, "enterpriseForShortLineEdit", QStringLiteral("x-"));
        type(wizard, "enterpriseForShortLineEdit", shortName);
        QCOMPARE(shown(wizard, "lblEnterpriseForShortErrTip"), error);
        QCOMPARE(shown(wizard, "lblEnterpriseForShortTip"), !error);
        QCOMPARE(shown(wizard, "lblEnterpriseForShortState"), icon);
        if (error)
            QCOMPARE(textOf(wizard, "lblEnterpriseForShortErrTip"), QStringLiteral("enterpriseForShortRule"));
    }

    // The checks on register; nothing goes out while any error shows.
    void registerChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("errors"); // name, short name, password; "" when hidden
        const QString rule = QStringLiteral("enterpriseNameFormRule\"_\"、\"-\"、()、（）form");
        QTest::newRow("all empty") << "" << "" << ""
                                   << QStringList{"mustInputField", "mustInputField", "mustInputField"};
        QTest::newRow("name of three") << "测试A" << "ab" << "p"
                                       << QStringList{"inputNormalEnterpriseNameLengthString", "", ""};
        QTest::newRow("short name of one") << "测试公司" << "a" << "p"
                                           << QStringList{"", "inputNormalEnterpriseForShortLengthString", ""};
        // Five characters are long enough, so the error found while typing must still stand after
        // register.
        QTest::newRow("rule broken while typing") << "测试公司！" << "ab" << "p" << QStringList{rule, "", ""};
        // Two characters satisfy the length, as "ab" in the last row does, so the error must come
        // from the form rule.
        QTest::newRow("short name rule broken") << "测试公司" << "测试" << "p"
                                                << QStringList{"", "enterpriseForShortRule", ""};
        QTest::newRow("well-formed") << "测试公司" << "ab" << "p" << QStringList{"", "", ""};
    }
    void registerChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        QFETCH(QString, password);
        QFETCH(QStringList, errors);
        // Status 0 means no answer: a request that goes out stays held and can be counted.
        m_double.answerAt(REGISTER_PATH, 0, QByteArray());
        EnterpriseRegister* wizard = openWizard();
        type(wizard, "enterpriseNameLineEdit", name);
        type(wizard, "enterpriseForShortLineEdit", shortName);
        type(wizard, "passwordLineEdit", password);
        // The slot is called directly because the button stays disabled until the terms are
        // accepted, which this test does not do.
        wizard->slot_enterpriseRegister();
        const char* labels[] = {"lblEnterpriseNameErrTip", "lblEnterpriseForShortErrTip", "lblPasswordErrorTip"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(shown(wizard, labels[i]), !errors.at(i).isEmpty());
            if (!errors.at(i).isEmpty())
                QCOMPARE(textOf(wizard, labels[i]), errors.at(i));
        }
        // Joining three empty strings gives an empty one, so a single expected error is enough to
        // expect no request.
        const bool sends = errors.join(QString()).isEmpty();
        // The mask goes up within the slot itself and can be checked at once, while the request
        // reaches the double later and has to be waited for.
        QCOMPARE(shown(wizard, "LoadingMaskWidget"), sends);
        if (sends)
            QTRY_COMPARE(m_double.service.heldCount(), 1);
        else
            QCOMPARE(m_double.service.requestCount(), 0);
    }

    // Enabled exactly when the name is set and clean and the terms are accepted.
    void registerButton()
    {
        EnterpriseRegister* wizard = openWizard();
        QVERIFY(!registerEnabled(wizard));
        answerTerms(wizard, true);
        // Accepted terms alone are not enough while the name is empty.
        QVERIFY(!registerEnabled(wizard));
        QCOMPARE(textOf(wizard, "lblAgreement"), QStringLiteral("agreed"));
        type(wizard, "enterpriseNameLineEdit", QStringLiteral("测试公司"));
        QVERIFY(registerEnabled(wizard));
        // The plus sign breaks the name rule. Correcting the name brings the button back without a
        // second look at the terms, so the acceptance is kept apart from the name's state.
        type(wizard, "enterpriseNameLineEdit", QStringLiteral("测试公司+"));
        QVERIFY(!registerEnabled(wizard));
        type(wizard, "enterpriseNameLineEdit", QStringLiteral("测试公司"));
        QVERIFY(registerEnabled(wizard));
        // Declining takes back the earlier acceptance. The name is still valid here, so the terms
        // alone turn the button off.
        answerTerms(wizard, false);
        QVERIFY(!registerEnabled(wizard));
        QCOMPARE(textOf(wizard, "lblAgreement"), QStringLiteral("pleaseReadAndAgreeFirst"));
    }

    // The form body: optional values only when chosen; the password only as cipher text.
    void bodySent_data()
    {
        QTest::addColumn<QString>("scale");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("industry");
        QTest::addColumn<QString>("location"); // "" when not sent
        QTest::newRow("nothing chosen") << "" << "" << "" << "" << "";
        // The location is the province and the city joined without a separator: 浙江省 and 杭州市 are
        // sent as 浙江省杭州市.
        QTest::newRow("everything chosen") << "50~150人" << "浙江省" << "杭州市" << "互联网/IT" << "浙江省杭州市";
        QTest::newRow("province alone") << "" << "浙江省" << "" << "" << "浙江省";
        // This province offers no cities, so the city box stays disabled and the province is the
        // whole location.
        QTest::newRow("province without cities") << "" << "北京市" << "" << "" << "北京市";
        QTest::newRow("province chosen, then 请选择 again") << "" << "请选择" << "" << "" << "";
    }
    void bodySent()
    {
        QFETCH(QString, scale);
        QFETCH(QString, province);
        QFETCH(QString, city);
        QFETCH(QString, industry);
        QFETCH(QString, location);
        // The request is left unanswered, so the form page stays as it is while the parameters are
        // read.
        m_double.answerAt(REGISTER_PATH, 0, QByteArray());
        EnterpriseRegister* wizard = filledWizard();
        if (!scale.isEmpty())
            choose(wizard, "enterpriseScaleComboBox", scale);
        // Picks a real province first, so that going back to 请选择 has an earlier choice to undo.
        if (province == QStringLiteral("请选择"))
            choose(wizard, "enterpriseProvinceComboBox", QStringLiteral("河北省"));
        if (!province.isEmpty())
            choose(wizard, "enterpriseProvinceComboBox", province);
        auto* cities = part<ComboboxEx>(wizard, "enterpriseCityComboBox");
        // Among the rows, 浙江省 is the one final choice with cities to offer. The check comes before
        // a city is picked because that list depends on the province.
        QCOMPARE(cities->isEnabled(), province == QStringLiteral("浙江省"));
        if (province == QStringLiteral("请选择"))
            QCOMPARE(cities->count(), 1);
        if (!city.isEmpty())
            choose(wizard, "enterpriseCityComboBox", city);
        if (!industry.isEmpty())
            choose(wizard, "enterpriseTradesComboBox", industry);

        // Goes through the button rather than the slot, so it also proves that filledWizard leaves
        // the button enabled.
        QTest::mouseClick(part<PushButtonEx>(wizard, "btnRegister")->findChild<QPushButton*>(), Qt::LeftButton);
        QTRY_COMPARE(m_double.service.heldCount(), 1);
        const QMap<QString, QString> params = m_double.service.requests().constFirst().params;
        QCOMPARE(params.value("companyName"), QStringLiteral("测试科技（上海）有限公司"));
        QCOMPARE(params.value("companyCode"), QStringLiteral("Test01"));
        // Presence is checked apart from the value, because value() returns an empty string both
        // for a missing parameter and for one sent empty.
        QCOMPARE(params.contains("scale"), !scale.isEmpty());
        QCOMPARE(params.value("scale"), scale);
        QCOMPARE(params.contains("location"), !location.isEmpty());
        QCOMPARE(params.value("location"), location);
        QCOMPARE(params.contains("industry"), !industry.isEmpty());
        QCOMPARE(params.value("industry"), industry);
        const QString cipher = params.value("encryptPassword");
        QVERIFY(!cipher.contains(PASSWORD));
        // With this option a malformed text decodes to nothing, so the size check also proves
        // valid Base64. At least 128 bytes is far more than the ten characters of the password, so
        // a merely encoded password would fail.
        QVERIFY(QByteArray::fromBase64(cipher.toLatin1(), QByteArray::AbortOnBase64DecodingErrors).size() >= 128);
        // The checks above look at one parameter. This one searches the raw body, where the start
        // of the password in clear would read pa%20ss whatever parameter carried it.
        QVERIFY(!m_double.service.requests().constFirst().body.contains("pa%20ss"));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status"); // -1: nobody listens; 0: no answer (the time-out)
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("tip");       // the tip dialog's text, "" when none opens
        QTest::addColumn<QString>("passwordError");
        QTest::addColumn<bool>("loginFlag");    // the reply says the login expired
        QTest::newRow("-2") << 200 << QByteArray("{\"errCode\":\"-2\"}") << "enterpriseForShortHasRegistered" << ""
                            << false;
        QTest::newRow("-3") << 200 << QByteArray("{\"errCode\":\"-3\"}") << "enterpriseNameHasRegistered" << ""
                            << false;
        // Codes -4 and -5 concern the password, so they are reported at its field and no tip
        // dialog opens.
        QTest::newRow("-4") << 200 << QByteArray("{\"errCode\":\"-4\"}") << "" << "checkPasswordError" << false;
        QTest::newRow("-5") << 200 << QByteArray("{\"errCode\":\"-5\"}") << ""
                            << "pleaseClickForgetPasswordAndRelogin" << false;
        QTest::newRow("-1") << 200 << QByteArray("{\"errCode\":\"-1\"}") << "currentNetCannotUsed" << "" << false;
        QTest::newRow("empty answer") << 200 << QByteArray() << "currentNetCannotUsed" << "" << false;
        QTest::newRow("server error") << 500 << QByteArray("oops") << "currentNetCannotUsed" << "" << false;
        QTest::newRow("unreachable") << -1 << QByteArray() << "currentNetCannotUsed" << "" << false;
        // The mask comes down on every outcome; the request has told the passport.
        QTest::newRow("login expired, 480") << 480 << QByteArray("{\"errCode\":\"1001\"}") << "currentNetCannotUsed"
                                           << "" << false;
        // The body has the code that success() takes for a finished registration, so the header
        // alone must turn this reply into a failure.
        QTest::newRow("login expired, flag") << 200 << QByteArray("{\"errCode\":\"1001\"}")
                                            << "currentNetCannotUsed" << "" << true;
        QTest::newRow("time-out") << 0 << QByteArray() << "currentNetCannotUsed" << "" << false;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, tip);
        QFETCH(QString, passwordError);
        QFETCH(bool, loginFlag);
        // Lives until the end of the test, so the port is still the refusing one when the request
        // is made.
        LoopbackRefusedPort refused;
        // The double is prepared before the wizard sends anything: a port that refuses, a reply
        // with the login header, or a plain reply. Status 0 takes the last branch and gets no
        // answer.
        if (status < 0)
            QVERIFY(refused.isValid() && m_double.pointServiceAt(refused.port()));
        else if (loginFlag)
            m_double.answerAt(REGISTER_PATH, status, body, {{CommonFun::getLoginFlagHeaderName().toLatin1(), "true"}});
        else
            m_double.answerAt(REGISTER_PATH, status, body);
        EnterpriseRegister* wizard = filledWizard();
        QSignalSpy loginAgain(wizard, &EnterpriseRegister::signal_loginAgain);
        wizard->slot_enterpriseRegister();
        // The long limit is for the time-out row, where the mask stays until the request gives up
        // by itself.
        QTRY_VERIFY_WITH_TIMEOUT(!shown(wizard, "LoadingMaskWidget"), 30000);
        // A hidden mask must also have given up its modality, or the wizard would stay blocked.
        QVERIFY(QApplication::activeModalWidget() != part<QWidget>(wizard, "LoadingMaskWidget"));
        // The double is shared by the rows, so it is pointed back at its own port before the next
        // one.
        if (status < 0)
            QVERIFY(m_double.pointServiceAt(m_double.service.port()));

        // After a failure the form is still the current page, so the user can correct it and try
        // again.
        QCOMPARE(part<QStackedWidget>(wizard, "stackedWidget")->currentWidget()->objectName(),
                 QStringLiteral("setInfopage"));
        const QList<UserTipWidget*> tips = openWindows<UserTipWidget>();
        QCOMPARE(tips.size(), tip.isEmpty() ? 0 : 1);
        if (!tip.isEmpty()) {
            QCOMPARE(textOf(tips.first(), "lblTip"), tip);
            // Application-modal: the wizard behind it takes no input.
            QCOMPARE(QApplication::activeModalWidget(), tips.first());
            // The dialog deletes itself after the click, so a guarded pointer is needed to see it
            // go; the raw one in tips would dangle.
            QPointer<UserTipWidget> dialog = tips.first();
            QTest::mouseClick(part<PushButtonEx>(dialog, "btnAffirm")->findChild<QPushButton*>(), Qt::LeftButton);
            QTRY_VERIFY(dialog.isNull());
        }
        QCOMPARE(shown(wizard, "lblPasswordErrorTip"), !passwordError.isEmpty());
        QCOMPARE(shown(wizard, "lblPasswordTip"), passwordError.isEmpty());
        if (!passwordError.isEmpty()) {
            QCOMPARE(textOf(wizard, "lblPasswordErrorTip"), passwordError);
            // Any change of the password takes the error away and brings the hint back, without
            // waiting for another register.
            type(wizard, "passwordLineEdit", PASSWORD + "1");
            QVERIFY(!shown(wizard, "lblPasswordErrorTip"));
            QVERIFY(shown(wizard, "lblPasswordTip"));
        }
        // Closing the form page signs nobody in again.
        wizard->slot_closeEnterpriseRegisterWidget();
        // The deletion happens in the event loop after the close, so it has to be waited for.
        QTRY_VERIFY(m_wizard.isNull());
        QCOMPARE(loginAgain.count(), 0);
    }

    void success()
    {
        // The answer is ready but withheld until releaseHeld, which gives the test time to look at
        // the wizard while the request runs.
        m_double.holdAnswerAt(REGISTER_PATH, "{\"errCode\":\"1001\"}");
        EnterpriseRegister* wizard = filledWizard();
        QSignalSpy loginAgain(wizard, &EnterpriseRegister::signal_loginAgain);
        wizard->slot_enterpriseRegister();
        QTRY_COMPARE(m_double.service.heldCount(), 1);
        // The mask stays up and blocks the wizard while the request runs.
        QVERIFY(shown(wizard, "LoadingMaskWidget"));
        QCOMPARE(QApplication::activeModalWidget(), part<QWidget>(wizard, "LoadingMaskWidget"));
        m_double.service.releaseHeld();
        QTRY_VERIFY(!shown(wizard, "LoadingMaskWidget"));

        QCOMPARE(part<QStackedWidget>(wizard, "stackedWidget")->currentWidget()->objectName(),
                 QStringLiteral("registerSuccessPage"));
        QVERIFY(wizard->isVisible());
        // The success page can be neither minimized nor passed over: the window has become
        // application-modal.
        QVERIFY(!shown(wizard, "btnMinimize"));
        QCOMPARE(wizard->windowModality(), Qt::ApplicationModal);
        wizard->slot_closeEnterpriseRegisterWidget();
        // Unlike on the form page, closing now asks for a new login, once, and hands over the
        // password as it was typed, not the cipher text.
        QCOMPARE(loginAgain.count(), 1);
        QCOMPARE(loginAgain.constFirst().constFirst().toString(), PASSWORD);
        QTRY_VERIFY(m_wizard.isNull());
    }

    void passwordShowButton()
    {
        EnterpriseRegister* wizard = openWizard();
        auto* edit = part<CLineEditEx>(wizard, "passwordLineEdit");
        type(wizard, "passwordLineEdit", PASSWORD);
        QCOMPARE(edit->getLineEdit()->echoMode(), QLineEdit::Password);
        // Emitting the field's signal takes the place of a click on its show button. The second
        // one must lead back to the hidden password, so the wizard has to toggle.
        emit edit->signal_display();
        QCOMPARE(edit->getLineEdit()->echoMode(), QLineEdit::Normal);
        emit edit->signal_display();
        QCOMPARE(edit->getLineEdit()->echoMode(), QLineEdit::Password);
    }

    // Without the program's tables the location and industry choices are off.
    void missingTables()
    {
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        QDir::setCurrent(elsewhere.path());
        EnterpriseRegister* wizard = openWizard();
        // Set back as soon as the wizard has been built and shown, before the checks, so that a
        // failing check cannot leave the later tests in the temporary directory.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        for (const char* name : {"enterpriseProvinceComboBox", "enterpriseCityComboBox", "enterpriseTradesComboBox"}) {
            auto* combo = part<ComboboxEx>(wizard, name);
            // The qualified call asks for the state QWidget keeps, whatever ComboboxEx itself
            // declares under that name.
            QVERIFY2(!combo->QWidget::isEnabled(), name);
            QCOMPARE(combo->count(), 1);
        }
        // The shipped tables fill both lists.
        EnterpriseRegister shipped(false);
        QVERIFY(part<ComboboxEx>(&shipped, "enterpriseProvinceComboBox")->count() > 30);
        QVERIFY(part<ComboboxEx>(&shipped, "enterpriseTradesComboBox")->QWidget::isEnabled());
        // Even with the tables present the city box waits for a province to be chosen.
        QVERIFY(!part<ComboboxEx>(&shipped, "enterpriseCityComboBox")->isEnabled());
    }
};

QTEST_MAIN(TestEnterpriseRegister)
#include "tst_enterpriseregister.moc"
