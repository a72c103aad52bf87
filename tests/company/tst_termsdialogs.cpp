/*
 * Drives the two agreement windows as a user would and checks what they answer, how the text's
 * scroll bar is styled and how large everything comes out. Each answer test builds a window on the
 * heap, shows it, closes it through dismiss and then waits for the window to delete itself. The
 * layout tests build theirs on the stack and do not call show. initTestCase sets the working
 * directory and the global data before a window is built. The expected sizes depend on the scale
 * factor of the process, so otherFactors runs scaledOnce again in a child process.
 */
#include "company/EnterpriseAgreement.h"
#include "company/FaceDetectLoginAgreement.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/StyleConstants.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/PushButtonEx.h"

#include "DpiChild.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

namespace {

// Dismisses a terms window the given way: a button by name, or the title-bar group.
void dismiss(QWidget* dialog, const QString& how)
{
    // For the close button and the title-bar group the signal is emitted on the child itself, so
    // only the window's reaction is tested. The agree and back buttons get a mouse click on the
    // QPushButton nested in the PushButtonEx. The result of findChild is used at once, so how must
    // name a child that the window has.
    if (how == QLatin1String("btnClose"))
        emit dialog->findChild<CIconButtonEx*>(how)->clicked();
    else if (how == QLatin1String("group"))
        emit dialog->findChild<CMacMinMaxButton*>(QStringLiteral("macMinMaxWidget"))->closeClicked();
    else
        QTest::mouseClick(dialog->findChild<PushButtonEx*>(how)->findChild<QPushButton*>(), Qt::LeftButton);
}

} // namespace

// The two terms windows: their answers, the text's scroll bar and the scaling of the text.
class TestTermsDialogs : public QObject
{
    Q_OBJECT

    CGlobalData m_context;

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CommonFun::setGlobalData(&m_context);
    }
    // The global pointer refers to a member of this object, so it is taken back before the object
    // is destroyed.
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void enterpriseAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        // Agreeing is the only way to get true; each other way out of the window counts as a
        // refusal.
        QTest::newRow("agree") << "btnAgree" << true;
        QTest::newRow("disagreed") << "btnBack" << false;
        QTest::newRow("close button") << "btnClose" << false;
        QTest::newRow("title-bar group") << "group" << false;
    }
    void enterpriseAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        // The window is expected to delete itself after closing, so nothing here owns it. QPointer
        // turns null at that moment.
        QPointer<EnterpriseAgreement> dialog = new EnterpriseAgreement();
        dialog->showNormal();
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        QSignalSpy answered(dialog.data(), &EnterpriseAgreement::signal_return);
        dismiss(dialog, how);
        // Counted straight after dismiss, without the event loop running in between, so the window
        // has to answer at once and only once.
        QCOMPARE(answered.count(), 1);
        // The outer constFirst is the first emission, the inner one its first argument.
        QCOMPARE(answered.constFirst().constFirst().toBool(), answer);
        // QTRY_VERIFY keeps the event loop running while it waits, which a deferred delete needs
        // to take place.
        QTRY_VERIFY(dialog.isNull());
    }

    void faceTermsReturn_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("return") << "btnBack";
        QTest::newRow("close button") << "btnClose";
        QTest::newRow("title-bar group") << "group";
    }
    void faceTermsReturn()
    {
        QFETCH(QString, how);
        QPointer<FaceDetectLoginAgreement> dialog = new FaceDetectLoginAgreement();
        dialog->showNormal();
        QSignalSpy returned(dialog.data(), &FaceDetectLoginAgreement::signal_return);
        dismiss(dialog, how);
        QCOMPARE(returned.count(), 1);
        QTRY_VERIFY(dialog.isNull());
    }

    // The handle of the text's scroll bar shows only while the pointer is over the text.
    void scrollBarFollowsThePointer()
    {
        // This window is not closed through its buttons, so it does not delete itself and can live
        // on the stack.
        EnterpriseAgreement dialog;
        auto* text = dialog.findChild<QTextEdit*>(QStringLiteral("agreementTextEdit"));
        QEvent enter(QEvent::Enter);
        // sendEvent delivers before it returns, so the style sheets can be compared on the next
        // lines without moving a real pointer.
        QApplication::sendEvent(text, &enter);
        QCOMPARE(text->verticalScrollBar()->styleSheet(), QSS_SCROLLBAR_HOVER);
        QVERIFY(text->styleSheet().contains(QLatin1String("background-color: #999999")));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(text, &leave);
        QCOMPARE(text->verticalScrollBar()->styleSheet(), QSS_SCROLLBAR_IDLE);
        QVERIFY(!text->styleSheet().contains(QLatin1String("#999999")));
        // Every colour filled in: a sheet Qt cannot parse is dropped whole.
        QVERIFY2(!text->styleSheet().contains(QLatin1Char('%')), qPrintable(text->styleSheet()));
        QVERIFY(text->styleSheet().contains(QLatin1String("background-color: transparent")));
    }

    // Window, fonts and the sizes inside the terms text are scaled exactly once.
    void scaledOnce_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<QSize>("enterpriseSize");
        QTest::addColumn<QSize>("faceSize");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("faceTitle");
        // Only the row for the factor of this process is added. At 2.0 the 630 x 488 window is
        // expected as 1260 x 976 and the 14px heading as 28px.
        const double factor = DpiScale::scaleFactor();
        if (factor == 1.0)
            QTest::newRow("x1") << 1.0 << QSize(630, 488) << QSize(525, 510) << "font-size:14px" << "font-size:15px";
        if (factor == 2.0)
            QTest::newRow("x2") << 2.0 << QSize(1260, 976) << QSize(1050, 1020) << "font-size:28px"
                                << "font-size:30px";
    }
    void scaledOnce()
    {
        QFETCH(QSize, enterpriseSize);
        QFETCH(QSize, faceSize);
        QFETCH(QString, heading);
        QFETCH(QString, faceTitle);
        EnterpriseAgreement terms;
        FaceDetectLoginAgreement face;
        // Scaling twice at 2.0 would give a width of 2520 instead of 1260. At 1.0 such a mistake
        // cannot be seen, which is why otherFactors exists.
        QCOMPARE(terms.size(), enterpriseSize);
        QCOMPARE(face.size(), faceSize);
        const QString termsHtml = terms.findChild<QTextEdit*>(QStringLiteral("agreementTextEdit"))->toHtml();
        const QString faceHtml = face.findChild<QTextEdit*>(QStringLiteral("agreementTextEdit"))->toHtml();
        QVERIFY2(termsHtml.contains(heading), qPrintable(termsHtml.left(600)));
        QVERIFY(faceHtml.contains(faceTitle));
        QVERIFY(termsHtml.contains(QStringLiteral("示例文本")));
    }

    void otherFactors()
    {
        // Without this check a child that ran the whole program would start a child of its own.
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        QVERIFY2(DpiChild::run("192", &output, {QStringLiteral("scaledOnce")}), output.constData());
    }
};

// The windows are widgets, so the test needs the QApplication that QTEST_MAIN creates.
QTEST_MAIN(TestTermsDialogs)
#include "tst_termsdialogs.moc"
