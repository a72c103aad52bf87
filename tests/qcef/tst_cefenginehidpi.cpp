/*
 * Measures on a real screen whether web pages and the file dialog follow the program's scale
 * factor. A test page writes its CSS width and pixel ratio into its title, and readPage turns that
 * title back into numbers that are compared with DpiScale and the view's width. One view serves
 * both page tests, the second of which relies on a value left by the first. The dialog test uses a
 * window of its own and compares text widths with the space they get.
 */
#include "LoopbackServer.h"
#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "include/cef_app.h"
#include "platform/cef/browser/CefPageDialogs.h"
#include "platform/cef/browser/CefRuntime.h"
#include "qcef/QCefView.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QSplitter>
#include <QTreeView>
#include <QRegularExpression>
#include <QScreen>
#include <QtTest>

// A page on a real high-DPI screen (ctest gives this test an X screen of 192 DPI): the
// program draws its windows at twice their size there, so the page in a view must be drawn
// at twice its size too, and follow the program's factor when it changes.
class TestCefEngineHiDpi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageScalesWithItsWindow();
    void pageFollowsTheFactor();
    void saveDialogShowsItsTexts();

private:
    // The page's CSS width and device-pixel ratio, as its title reports them.
    bool readPage(double* cssWidth, double* pixelRatio) const;

    TempHome home_;
    LoopbackServer server_;
    CGlobalData context_;
    QCefView* view_ = nullptr;
    // Set only once pageScalesWithItsWindow has passed its checks, so zero means that it failed or
    // did not run.
    double cssWidthAtScreenFactor_ = 0;
};

void TestCefEngineHiDpi::initTestCase()
{
    QCefQuery::registerType();
    // The title is written on load and again on each resize event, so a new scale reaches the test
    // only when the page receives such an event.
    server_.route("GET", "^/size.html$",
                  LoopbackServer::answer(200,
                                         "<html><body style='margin:0'><script>"
                                         "function report() { document.title = 'size:' + window.innerWidth + ':'"
                                         " + window.devicePixelRatio; }"
                                         "window.addEventListener('resize', report); report();"
                                         "</script></body></html>",
                                         {}, "text/html"));
    QVERIFY(server_.start());
    CommonFun::setGlobalData(&context_);
    const int screenDpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch());
    // An unset variable reads as 0, and the screen's DPI is then taken as it is instead of being
    // compared.
    const int expected = qEnvironmentVariableIntValue("VEMBRO_SCREEN_DPI");
    if (expected > 0)
        QCOMPARE(screenDpi, expected);
    QCOMPARE(DpiScale::scaleFactor(), DpiScale::factorForDpi(screenDpi));

    view_ = new QCefView;
    view_->resize(480, 360);
    view_->show();
    QVERIFY(QTest::qWaitForWindowExposed(view_));
    view_->loadUrl(true, server_.url("/size.html").toString());
    QTRY_VERIFY_WITH_TIMEOUT(view_->title().startsWith("size:"), TestWait::scaled(120000));
}

void TestCefEngineHiDpi::cleanupTestCase()
{
    delete view_;
    CefShutdown();
    // context_ dies with the test object, so the global pointer to it is cleared first.
    CommonFun::setGlobalData(nullptr);
}

bool TestCefEngineHiDpi::readPage(double* cssWidth, double* pixelRatio) const
{
    // A title such as "size:240:2" splits into three parts, giving a width of 240 and a ratio of
    // 2. Another shape, or a width that is not positive, returns false, which the callers' waits
    // treat as not ready yet.
    const QStringList parts = view_->title().split(QLatin1Char(':'));
    if (parts.size() != 3)
        return false;
    bool widthOk = false;
    bool ratioOk = false;
    *cssWidth = parts.at(1).toDouble(&widthOk);
    *pixelRatio = parts.at(2).toDouble(&ratioOk);
    return widthOk && ratioOk && *cssWidth > 0;
}

void TestCefEngineHiDpi::pageScalesWithItsWindow()
{
    const double factor = DpiScale::scaleFactor();
    double cssWidth = 0;
    double pixelRatio = 0;
    // The page may still be reporting an older ratio, so the wait goes on until it matches the
    // factor; the width read in that same pass is the one compared below.
    QTRY_VERIFY_WITH_TIMEOUT(readPage(&cssWidth, &pixelRatio) && qAbs(pixelRatio - factor) < 0.01, TestWait::scaled(30000));
    // The page's CSS pixels are the program's unscaled pixels: a view s(w) wide shows w.
    QVERIFY2(qAbs(cssWidth - view_->width() / factor) <= 2,
             qPrintable(QStringLiteral("%1 css px in a view of %2 px at %3").arg(cssWidth).arg(view_->width()).arg(factor)));
    cssWidthAtScreenFactor_ = cssWidth;
}

void TestCefEngineHiDpi::pageFollowsTheFactor()
{
    const QByteArray before = qgetenv(DpiScale::DPI_ENV_VAR);
    // 96 DPI stands for a factor of 1, so the page should drop to a pixel ratio of 1.0.
    qputenv(DpiScale::DPI_ENV_VAR, "96");
    DpiScale::updateScaleFactor();
    double cssWidth = 0;
    double pixelRatio = 0;
    const bool followed =
        QTest::qWaitFor([&]() { return readPage(&cssWidth, &pixelRatio) && qAbs(pixelRatio - 1.0) < 0.01; }, TestWait::scaled(30000));
    // The old value is put back before anything is verified: a failing QVERIFY returns at once and
    // would leave the dialog test running at the wrong factor. A variable that was empty before is
    // removed.
    if (before.isEmpty())
        qunsetenv(DpiScale::DPI_ENV_VAR);
    else
        qputenv(DpiScale::DPI_ENV_VAR, before);
    DpiScale::updateScaleFactor();
    QVERIFY2(followed, qPrintable(view_->title()));
    // At a factor of 1 CSS pixels and view pixels are the same; cssWidth still holds what was read
    // before the factor was restored.
    QVERIFY(qAbs(cssWidth - view_->width()) <= 2);
    QVERIFY(cssWidthAtScreenFactor_ > 0);
}

// A page's Save As on this screen: the places at its side and the titles of its columns are
// shown whole, not cut to the widths Qt's dialog takes for a screen of 96 DPI.
void TestCefEngineHiDpi::saveDialogShowsItsTexts()
{
    QWidget window;
    window.resize(480, 360);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    CefRuntimeDialog request;
    request.kind = CefRuntimeDialog::SaveFile;
    request.title = QStringLiteral("Save");
    request.fromPage = true;
    request.window = &window;
    request.defaultValue = QDir(home_.path()).filePath(QStringLiteral("report.pdf"));
    bool answered = false;
    // The call returns with the dialog still open, which lets the test measure it; the answer
    // comes through the callback once the dialog is rejected at the end.
    CefPageDialogs::ask(request, [&answered](const CefRuntimeDialogAnswer&) { answered = true; });
    QFileDialog* dialog = window.findChild<QFileDialog*>();
    QVERIFY(dialog);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCoreApplication::processEvents();

    // "sidebar" and "treeView" are object names inside Qt's own widget dialog. A native dialog has
    // no such children, and the lookups would fail.
    auto* side = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    QVERIFY(side);
    for (int row = 0; row < side->model()->rowCount(); ++row) {
        const QModelIndex index = side->model()->index(row, 0);
        const QString text = index.data().toString();
        // Text plus icon is the least a row can need, since margins and spacing are left out.
        const int needed = side->fontMetrics().horizontalAdvance(text) + side->iconSize().width();
        QVERIFY2(side->viewport()->width() >= needed,
                 qPrintable(QStringLiteral("\"%1\" needs %2 px, the side shows %3").arg(text).arg(needed).arg(side->viewport()->width())));
    }
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(tree);
    QHeaderView* header = tree->header();
    for (int section = 0; section < header->count(); ++section) {
        // A hidden section has a size of 0 and would fail the comparison although nobody sees it.
        if (header->isSectionHidden(section))
            continue;
        const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
        const int needed = header->fontMetrics().horizontalAdvance(title);
        // The column has to be wider than its title: one exactly as wide as the text fails, as it
        // leaves no room for a margin.
        QVERIFY2(header->sectionSize(section) > needed,
                 qPrintable(QStringLiteral("\"%1\" needs %2 px, its column is %3").arg(title).arg(needed).arg(header->sectionSize(section))));
    }
    dialog->reject();
    QTRY_VERIFY(answered);
}

int main(int argc, char** argv)
{
    // Must come before the QApplication is constructed, or it has no effect.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefenginehidpi.moc"
