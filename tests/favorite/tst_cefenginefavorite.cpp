#include "ConvertFixture.h"

#include "favorite/FavoriteChatDataMgr.h"
#include "favorite/FavoriteChatMsgDialog.h"
#include "include/cef_app.h"
#include "qcef/QCefChatView.h"
#include "qcef/QCefQuery.h"
#include "records/MessageData.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QtTest>

// The saved chat-record page on the real engine under Xvfb, with the real VembroIMWeb beside
// the test: a saved picture shows the loading picture until its download arrives.
class TestCefEngineFavorite : public QObject
{
    Q_OBJECT

private slots:
    void pictureArrives();
};

void TestCefEngineFavorite::pictureArrives()
{
    QCefQuery::registerType();
    ConvertFixture fx;
    fx.settings.m_bAirBubbleMode = true;
    FavoriteChatMsgDialog::setLoadTimeLimit(120000);
    auto* dialog = new FavoriteChatMsgDialog;
    QVERIFY(dialog->isPageLoaded());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->resize(420, 360);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCefChatView* view = dialog->findChild<QCefChatView*>(QStringLiteral("webEngineView"));

    // A saved rich text whose picture is not fetched yet.
    MessageData message;
    FavoriteMessageFields::messageType(message) = 4;
    message.fromJid = QStringLiteral("bob");
    message.content = QStringLiteral("{\"t\":\"看这张图 {@img} 好看吗？ www.example.com\",\"img\":[{\"id\":\"sun.png\",\"fid\":\"F1\",\"tp\":0}]}");
    FavoriteChatDataMgr::instance()->convertMessage(message);
    QCOMPARE(FavoriteMessageFields::pictureMap(message).value(QStringLiteral("F1")), QStringLiteral("sun.png"));
    dialog->clearWeb();
    dialog->showTextMessage(message);

    // The page reports the picture's address and width through its bridge.
    QSignalSpy selected(view, &QCefChatView::signal_selectImage);
    const QString probe = QStringLiteral(
        "var i = document.querySelector(\"img[fileid='F1']\");"
        "messageObject.slot_selectImage(i ? decodeURI(i.src) + '|' + i.naturalWidth : 'none');");
    auto pictureState = [&]() {
        selected.clear();
        view->runJsProc(probe);
        return selected.wait(30000) ? selected.first().value(0).toString() : QStringLiteral("<no answer>");
    };
    QTRY_VERIFY_WITH_TIMEOUT(pictureState().contains(QLatin1String("/index/images/loading.gif|")), 60000);

    // The download lands in the favorites picture folder and the page shows it.
    QImage sun(96, 64, QImage::Format_RGB32);
    sun.fill(QColor(QStringLiteral("#f5b400")));
    QPainter painter(&sun);
    painter.fillRect(8, 8, 24, 24, Qt::white);
    painter.end();
    QVERIFY(sun.save(fx.pictureFolder() + QStringLiteral("sun.png")));
    dialog->ReplacePic(QStringLiteral("sun.png"), QStringLiteral("F1"), true);
    QTRY_VERIFY_WITH_TIMEOUT(pictureState().endsWith(QLatin1String("/picFavorite/sun.png|96")), 60000);

    // For a person's eye: VEMBRO_SHOT_DIR=<folder>.
    const QString shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::qWait(500);
        const QPixmap shot = dialog->screen()->grabWindow(dialog->winId());
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(shots + QStringLiteral("/favorite_chat_record.png")));
    }
    delete dialog;
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineFavorite test;
    const int result = QTest::qExec(&test, argc, argv);
    CefShutdown();
    return result;
}

#include "tst_cefenginefavorite.moc"
