/*
 * Builds one scene per test slot from the custom controls, waits until its windows are exposed and
 * saves that part of the primary screen as a PNG. initTestCase skips the whole run unless an
 * output folder is set; otherwise it puts in place the global data, working directory and
 * translators that cleanupTestCase later takes back. Dialogs that block in their own event loop go
 * through grabModal, while the other scenes show their windows first and call grab themselves. A
 * scene fails only when a window isn't exposed or a picture can't be saved; how a control looks is
 * for the viewer to judge.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/AppTranslations.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/ErrorMessage.h"
#include "ctrls/NoticeWidget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListView>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Pictures for a person's eye, under Xvfb with the real platform plugin:
//   VEMBRO_SHOTS=<folder> [VEMBRO_DPI=192] xvfb-run -a tst_shots
// Each scene is grabbed from the screen, popups included, in Chinese.
class TestShots : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGlobalData> m_context;
    // What install() returned, kept so that cleanupTestCase can hand the same objects to remove().
    QList<QObject*> m_translators;
    QString m_folder;
    QString m_oldCurrent;

    // The DPI is part of the file name, so runs at different settings can share a folder:
    // "menu-check" with VEMBRO_DPI=192 becomes menu-check-192dpi.png, and 96 is written when the
    // variable is unset.
    QString target(const char* name) const
    {
        return QDir(m_folder).absoluteFilePath(QStringLiteral("%1-%2dpi.png")
                                                   .arg(QLatin1String(name))
                                                   .arg(qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"))));
    }

    // The screen area around the given windows, after they have painted.
    void grab(const char* name, QList<QWidget*> windows)
    {
        // Starts as a null rectangle, which |= ignores: the first window sets the area and a later
        // one, such as a popup list, stretches it.
        QRect area;
        for (QWidget* window : windows) {
            // A failed QVERIFY returns from grab only, so the calling scene still goes on to hide
            // its windows.
            QVERIFY(QTest::qWaitForWindowExposed(window));
            area |= window->frameGeometry();
        }
        QTest::qWait(300);  // a picture for the eye: the X server shows what was painted
        // Grows the area by 12 pixels on each side: 100 x 50 at (200,150) becomes 124 x 74 at
        // (188,138).
        area.adjust(-12, -12, 12, 12);
        QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(target(name)));
    }

    // Runs a modal dialog and grabs it once it shows.
    void grabModal(const char* name, QDialog* dialog, const std::function<void()>& run)
    {
        // Queued before run() blocks, so it fires inside the event loop that run() starts. Hiding
        // the dialog ends that loop and lets run() return; a failed grab still gets that far, so
        // the test can't hang on it.
        QTimer::singleShot(0, this, [this, name, dialog]() {
            grab(name, {dialog});
            dialog->hide();
        });
        run();
    }

private slots:
    void initTestCase()
    {
        m_folder = qEnvironmentVariable("VEMBRO_SHOTS");
        if (m_folder.isEmpty())
            QSKIP("set VEMBRO_SHOTS to a folder to take the pictures");
        QVERIFY(QDir().mkpath(m_folder));
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        const QString font = QFINDTESTDATA("../../Resources/BaseConfig/korvelimiconfont.ttf");
        m_oldCurrent = QDir::currentPath();
        // The font only marks the source tree: two levels above Resources/BaseConfig is the folder
        // that holds Resources, and relative resource paths are resolved from there.
        QVERIFY(QDir::setCurrent(QFileInfo(font).absoluteDir().absoluteFilePath(QStringLiteral("../.."))));
        // Used by Qt when the named family isn't installed, so that Chinese text still finds
        // glyphs, provided Noto Sans CJK SC is present.
        for (const QString& family : {QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")})
            QFont::insertSubstitution(family, QStringLiteral("Noto Sans CJK SC"));
        m_translators = AppTranslations::install(QStringLiteral(VEMBRO_BIN_DIR), QStringLiteral("zh_CN"));
    }

    void cleanupTestCase()
    {
        AppTranslations::remove(m_translators);
        // Cleanup also runs after the skip in initTestCase, when no directory was recorded and
        // there is none to return to.
        if (!m_oldCurrent.isEmpty())
            QDir::setCurrent(m_oldCurrent);
        CommonFun::setGlobalData(nullptr);
    }

    void messageWithLongText()
    {
        ErrorMessage box(QString(), QStringLiteral("确定"));
        // Twenty copies of an 18-character sentence make 360 characters without a space, enough to
        // show how the box breaks and grows.
        QString text;
        for (int i = 0; i < 20; ++i)
            text += QStringLiteral("文件上传失败，请检查网络连接后重试。");
        grabModal("message-long", &box, [&]() { box.setErrorMsg(QStringLiteral("提示"), text); });
    }

    void multiLineEditDialog()
    {
        BaseDialogEx dialog(nullptr, QStringLiteral("快捷回复"), QStringLiteral("回复内容(100字以内)："), 275, 14, 0);
        dialog.setEditText(QStringLiteral("您好，我现在有事不在，稍后回复您。"));
        grabModal("dialog-275", &dialog, [&]() { dialog.execDialog(); });
    }

    void comboWithPopup()
    {
        QWidget window;
        window.setStyleSheet(QStringLiteral("QWidget{background:#ffffff;}"));
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new ComboboxEx(&window);
        combo->setObjectName(QStringLiteral("combo"));
        combo->addItems({QStringLiteral("您好，请问有什么可以帮您？"), QStringLiteral("稍等，我马上回复。"),
                         QStringLiteral("好的，收到。")});
        combo->setFixedWidth(260);
        layout->addWidget(combo);
        layout->addSpacing(140);
        window.move(200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Called by name, so a renamed slot would still compile; it would show up as a warning and
        // as the exposure check in grab failing for the list.
        QMetaObject::invokeMethod(combo, "slot_listViewShow");
        grab("combo-popup", {&window, combo->view()});
        combo->view()->hide();
    }

    void menuWithCheckMark()
    {
        QWidget anchor;
        anchor.resize(10, 10);
        anchor.move(200, 150);
        anchor.show();
        CMenuEx menu(&anchor);
        menu.setMenuStyle(1);
        for (const QString& text : {QStringLiteral("在线"), QStringLiteral("忙碌"), QStringLiteral("离开")}) {
            QAction* action = menu.addAction(text);
            action->setCheckable(true);
            action->setChecked(text == QStringLiteral("在线"));
        }
        // popup() returns at once, unlike exec(), so the menu can be grabbed directly without
        // grabModal's timer.
        menu.popup(QPoint(210, 160));
        grab("menu-check", {&menu});
        menu.hide();
    }

    void titleBarButtons()
    {
        QWidget window;
        // The id selector keeps the background to this window; a plain QWidget rule would be
        // inherited by the buttons and paint over their own look.
        window.setStyleSheet(QStringLiteral("QWidget#shotWindow{background:#f7f7f7;}"));
        window.setObjectName(QStringLiteral("shotWindow"));
        auto* layout = new QHBoxLayout(&window);
        auto* group = new CMacMinMaxButton(&window);
        group->setObjectName(QStringLiteral("group"));
        group->setIconPixelSize(12);
        group->setButton(QString(QChar(0xE62C)), 1);
        group->setButton(QString(QChar(0xE62A)), 2);
        group->setButton(QString(QChar(0xE62B)), 3);
        group->setButton(QString(QChar(0xE635)), 4);
        layout->addWidget(group);
        for (const QChar glyph : {QChar(0xE62A), QChar(0xE62B), QChar(0xE635), QChar(0xE62C)}) {
            auto* button = new CIconButtonEx(&window);
            button->setObjectName(QStringLiteral("glyph"));
            button->setFixedSize(24, 24);
            button->setIconText(QString(glyph), 12, glyph == QChar(0xE62C) ? 3 : 2);
            layout->addWidget(button);
        }
        // As a form would: the whole tree scaled once.
        DpiScale::scaleWidget(&window);
        window.move(200, 150);
        window.show();
        // No real pointer moves here, so the group is told that the mouse has entered it.
        // sendEvent delivers this before the grab.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(group, &enter);
        grab("title-buttons", {&window});
    }

    void toastWithLongText()
    {
        auto* notice = new NoticeWidget;
        QString text;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("投票已删除，");
        // The 10 seconds must outlast grab, with its exposure wait and 300 ms pause: a notice
        // whose time is up deletes itself, and the pointer used below would dangle.
        notice->setNoticeText(text, 10);
        notice->move(0, 200);
        notice->show();
        grab("toast-long", {notice});
        delete notice;
    }
};

QTEST_MAIN(TestShots)
#include "tst_shots.moc"
