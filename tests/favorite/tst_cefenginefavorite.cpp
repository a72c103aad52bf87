#include "ConvertFixture.h"

#include "favorite/FavoriteChatDataMgr.h"
#include "favorite/FavoriteChatMsgDialog.h"
#include "favorite/FavoriteDynamicDialog.h"
#include "include/cef_app.h"
#include "qcef/QCefChatView.h"
#include "qcef/QCefQuery.h"
#include "qcef/QFavorDynamicCefView.h"
#include "records/MessageData.h"

#include "common/DpiScale.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Runs script in view's page; the object it sends back as JSON through the bridge call that
// reported watches (empty when none comes).
template <typename View>
QJsonObject pageAnswer(View* view, QSignalSpy& reported, const QString& script)
{
    reported.clear();
    view->runJsProc(script);
    return reported.wait(TestWait::scaled(30000))
               ? QJsonDocument::fromJson(reported.first().value(0).toString().toUtf8()).object()
               : QJsonObject();
}

} // namespace

// The saved chat-record and moments pages on the real engine under Xvfb, with the real
// VembroIMWeb beside the test.
class TestCefEngineFavorite : public QObject
{
    Q_OBJECT

private slots:
    void pictureArrives();
    void textInTurns();
    void fileCardName_data();
    void fileCardName();
    void momentsTopicCard();
    void momentsActionRow_data();
    void momentsActionRow();
    void momentsSizes();
    void cleanupTestCase();

private:
    FavoriteDynamicDialog* rowPage();
    FavoriteChatMsgDialog* chatPage();

    std::unique_ptr<ConvertFixture> m_rowFixture;
    FavoriteDynamicDialog* m_rowPage = nullptr;
    std::unique_ptr<ConvertFixture> m_chatFixture;
    FavoriteChatMsgDialog* m_chatPage = nullptr;
};

// A saved picture shows the loading picture until its download arrives.
void TestCefEngineFavorite::pictureArrives()
{
    QCefQuery::registerType();
    ConvertFixture fx;
    fx.settings.m_bAirBubbleMode = true;
    FavoriteChatMsgDialog::setLoadTimeLimit(120000);
    auto* dialog = new FavoriteChatMsgDialog;
    // Back before its page has loaded: what it shows meanwhile reaches the page once it has.
    QVERIFY(!dialog->isPageLoaded());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->resize(420, 360);
    dialog->show();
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
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoaded(), 120000);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    // The page reports how many copies of the picture it shows, its address and width,
    // through its bridge.
    QSignalSpy selected(view, &QCefChatView::signal_selectImage);
    const QString probe = QStringLiteral(
        "var all = document.querySelectorAll(\"img[fileid='F1']\"); var i = all[0];"
        "messageObject.slot_selectImage(all.length + '|' + (i ? decodeURI(i.src) + '|' + i.naturalWidth : 'none'));");
    auto pictureState = [&]() {
        selected.clear();
        view->runJsProc(probe);
        return selected.wait(30000) ? selected.first().value(0).toString() : QStringLiteral("<no answer>");
    };
    QTRY_VERIFY_WITH_TIMEOUT(pictureState().contains(QLatin1String("/index/images/loading.gif|")), 60000);
    QVERIFY(pictureState().startsWith(QLatin1String("1|")));

    // The download lands in the favorites picture folder and the page shows it.
    QImage sun(96, 64, QImage::Format_RGB32);
    sun.fill(QColor(QStringLiteral("#f5b400")));
    QPainter painter(&sun);
    painter.fillRect(8, 8, 24, 24, Qt::white);
    painter.end();
    QVERIFY(sun.save(fx.pictureFolder() + QStringLiteral("sun.png")));
    dialog->ReplacePic(QStringLiteral("sun.png"), QStringLiteral("F1"), true);
    QTRY_VERIFY_WITH_TIMEOUT(pictureState().endsWith(QLatin1String("/picFavorite/sun.png|96")), 60000);
    QVERIFY(pictureState().startsWith(QLatin1String("1|")));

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

// One chat-record page serves every file-card row.
FavoriteChatMsgDialog* TestCefEngineFavorite::chatPage()
{
    if (m_chatPage)
        return m_chatPage;
    m_chatFixture = std::make_unique<ConvertFixture>();
    QCefQuery::registerType();
    FavoriteChatMsgDialog::setLoadTimeLimit(120000);
    m_chatPage = new FavoriteChatMsgDialog;
    m_chatPage->setAttribute(Qt::WA_DeleteOnClose, false);
    m_chatPage->resize(DpiScale::scaleSize(QSize(420, 360)));
    m_chatPage->show();
    return m_chatPage;
}

// A long saved text shown a piece per turn reads in the page as it does shown in one go: the
// same text in the same paragraphs, a piece that goes on with a line joining it.
void TestCefEngineFavorite::textInTurns()
{
    FavoriteChatMsgDialog* dialog = chatPage();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoaded(), TestWait::scaled(120000));
    MessageData message;
    FavoriteMessageFields::messageType(message) = 1;
    message.fromJid = QStringLiteral("bob");
    message.chatType = 3;
    message.content = QStringLiteral("words  {{@u1|Ann Lee}} www.a.example/x 收藏 saved words ").repeated(60)
        + QStringLiteral("\nnext line\n\n") + QStringLiteral("last line words ").repeated(100);
    MessageData whole = message;
    FavoriteChatDataMgr::instance()->convertMessage(whole);

    QCefChatView* view = dialog->findChild<QCefChatView*>(QStringLiteral("webEngineView"));
    QSignalSpy reported(view, &QCefChatView::signal_selectImage);
    const QString probe = QStringLiteral(
        "(function () { var texts = document.querySelectorAll('#messages .favorite-text');"
        " var last = texts[texts.length - 1];"
        " messageObject.slot_selectImage(JSON.stringify({texts: texts.length,"
        "  paragraphs: last ? last.querySelectorAll('p').length : 0, text: last ? last.innerText : ''})); })();");
    QJsonObject oneGo;
    dialog->clearWeb();
    dialog->showTextMessage(whole);
    QTRY_VERIFY_WITH_TIMEOUT((oneGo = pageAnswer(view, reported, probe)).value(QLatin1String("texts")).toInt() == 1,
                             TestWait::bound(6000));

    dialog->clearWeb();
    dialog->showTextInTurns(message);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isShowingInTurns(), TestWait::bound(6000));
    QVERIFY(dialog->shownPieces() > 1);
    QJsonObject turns;
    QTRY_COMPARE_WITH_TIMEOUT((turns = pageAnswer(view, reported, probe)), oneGo, TestWait::bound(6000));
    QCOMPARE(oneGo.value(QLatin1String("paragraphs")).toInt(), 4);
}

void TestCefEngineFavorite::fileCardName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("words") << QStringLiteral("Quarterly budget review for the regional sales offices ").repeated(4)
                                  + QStringLiteral(".xlsx");
    QTest::newRow("one word") << QString(300, QLatin1Char('W')) + QStringLiteral(".pdf");
    QTest::newRow("Chinese") << QStringLiteral("第三季度各地区销售办事处预算审核报告").repeated(6) + QStringLiteral(".docx");
}

// A long file name from outside stays on the card's one name line, cut with "…", at 96 and
// at 192 DPI.
void TestCefEngineFavorite::fileCardName()
{
    QFETCH(QString, name);
    FavoriteChatMsgDialog* dialog = chatPage();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoaded(), TestWait::scaled(120000));
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    MessageData message;
    message.fileId = QStringLiteral("F-long");
    message.fileName = name;
    message.fileSizeText = QStringLiteral("2048");
    message.fromJid = QStringLiteral("bob");
    dialog->clearWeb();
    dialog->showFileMessage(message);

    // The name's text, the lines its text runs take, and whether it ends inside the card.
    QCefChatView* view = dialog->findChild<QCefChatView*>(QStringLiteral("webEngineView"));
    QSignalSpy reported(view, &QCefChatView::signal_selectImage);
    const QString probe = QStringLiteral(
        "(function () { var card = document.querySelector('.file-card'); var out = {};"
        " var name = card && card.querySelector('.name');"
        " if (name) { var range = document.createRange(); range.selectNodeContents(name);"
        "  var tops = {}; Array.prototype.forEach.call(range.getClientRects(), function (r) {"
        "   if (r.width && r.height) tops[Math.round(r.top)] = true; });"
        "  var box = name.getBoundingClientRect(), inside = card.getBoundingClientRect();"
        "  out.text = name.textContent; out.lines = Object.keys(tops).length;"
        "  out.inside = box.right <= inside.right + 0.5;"
        "  out.clipped = name.scrollWidth > name.clientWidth;"
        "  out.overflow = getComputedStyle(name).textOverflow; }"
        " messageObject.slot_selectImage(JSON.stringify(out)); })();");
    QJsonObject found;
    auto measure = [&]() {
        found = pageAnswer(view, reported, probe);
        return found.contains(QLatin1String("text"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(measure(), TestWait::bound(6000));
    const QString shown = QString::fromUtf8(QJsonDocument(found).toJson(QJsonDocument::Compact));
    const QString text = found.value(QLatin1String("text")).toString();
    QVERIFY2(text.endsWith(QChar(0x2026)) && text.size() < name.size(), qPrintable(shown));
    QVERIFY2(found.value(QLatin1String("lines")).toInt() == 1, qPrintable(shown));
    QVERIFY2(found.value(QLatin1String("inside")).toBool(), qPrintable(shown));
    // What the line cannot hold ends in the page's own "…".
    if (found.value(QLatin1String("clipped")).toBool())
        QVERIFY2(found.value(QLatin1String("overflow")).toString() == QLatin1String("ellipsis"), qPrintable(shown));

    const QString shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::qWait(500);
        const QPixmap shot = dialog->screen()->grabWindow(dialog->winId());
        QVERIFY(!shot.isNull());
        const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
        QVERIFY(shot.save(shots + QStringLiteral("/favorite_file_card_%1.png").arg(tag)));
    }
}

// A favorited topic post with three cached pictures shows as its card in the moments page.
void TestCefEngineFavorite::momentsTopicCard()
{
    ConvertFixture fx;
    const QString dynamic = fx.settings.m_strUserDataDir + QStringLiteral("/dynamic/");
    QDir().mkpath(dynamic);
    const QStringList colours{"#e85d3f", "#3f8ee8", "#4caf50"};
    DynamicResponseData post;
    post.statusId = QStringLiteral("77");
    post.uid = QStringLiteral("bob");
    post.nick = QStringLiteral("Bob");
    post.type = QStringLiteral("1");
    post.content = QStringLiteral("周末去爬山 {{#Hiking#|t01}} www.example.com");
    post.topic = {QStringLiteral("t01"), QStringLiteral("Hiking"), QStringLiteral("Trails nearby"), QString(),
                  QStringLiteral("12")};
    post.create = QString::number(QDateTime::currentMSecsSinceEpoch() - 2 * 3600 * 1000);
    post.readCount = 12;
    post.countComment = 3;
    post.countPraise = 1;
    post.praises.append({0, QStringLiteral("ann"), QStringLiteral("Ann"), QString()});
    for (int i = 0; i < 3; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        QImage picture(160, 160, QImage::Format_RGB32);
        picture.fill(QColor(colours.at(i)));
        QVERIFY(picture.save(dynamic + id + QStringLiteral(".jpg"), "JPG"));
        post.pictureIds << id;
    }
    // The card's texts as the program shows them.
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_zh_CN.qm")));
    QCoreApplication::installTranslator(&chinese);
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&chinese); });
    FavoriteDynamicDialog::setLoadTimeLimit(120000);
    auto* dialog = new FavoriteDynamicDialog;
    // Back before its page has loaded; the card shown meanwhile appears once it has, once.
    QVERIFY(!dialog->isPageLoadOk());
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->resize(DpiScale::scaleSize(QSize(520, 420)));
    dialog->show();
    FavoriteDynamicManager::instance()->setTargetPage(dialog);
    FavoriteDynamicManager::instance()->showFavoriteDynamic(post);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoadOk(), 120000);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));

    auto* view = dialog->findChild<QFavorDynamicCefView*>(QStringLiteral("webEngineView"));
    QSignalSpy reported(view, &QFavorDynamicCefView::signal_showShareTopic);
    // What a script sends back through the page's bridge.
    auto answer = [&](const QString& script) {
        reported.clear();
        view->runJsProc(script);
        return reported.wait(30000) ? reported.first().value(0).toString() : QStringLiteral("<no answer>");
    };
    const QString widths = QStringLiteral(
        "var s = 0; document.querySelectorAll('.pictures img').forEach(function (i) { s += i.naturalWidth; });"
        "messageObject.slot_showShareTopic(String(s));");
    QTRY_COMPARE_WITH_TIMEOUT(answer(widths), QStringLiteral("480"), 60000);

    // The praise and comment marks come from the icon font, which the page loads itself.
    const QString iconFont = QStringLiteral(
        "document.fonts.ready.then(function () { var loaded = false;"
        " document.fonts.forEach(function (f) {"
        "  if (f.family.replace(/[\"']/g, '') === 'korvelimiconfont' && f.status === 'loaded') loaded = true; });"
        " messageObject.slot_showShareTopic(String(loaded)); });");
    QTRY_COMPARE_WITH_TIMEOUT(answer(iconFont), QStringLiteral("true"), 60000);

    const QString shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::qWait(500);
        const QPixmap shot = dialog->screen()->grabWindow(dialog->winId());
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(shots + QStringLiteral("/favorite_moments_topic.png")));
    }
    FavoriteDynamicManager::instance()->setTargetPage(nullptr);
    delete dialog;
}

// One moments page serves every row: loading it is most of a row's time.
FavoriteDynamicDialog* TestCefEngineFavorite::rowPage()
{
    if (m_rowPage)
        return m_rowPage;
    m_rowFixture = std::make_unique<ConvertFixture>();
    FavoriteDynamicDialog::setLoadTimeLimit(120000);
    m_rowPage = new FavoriteDynamicDialog;
    m_rowPage->setAttribute(Qt::WA_DeleteOnClose, false);
    m_rowPage->resize(DpiScale::scaleSize(QSize(520, 300)));
    m_rowPage->show();
    FavoriteDynamicManager::instance()->setTargetPage(m_rowPage);
    return m_rowPage;
}

void TestCefEngineFavorite::cleanupTestCase()
{
    FavoriteDynamicManager::instance()->setTargetPage(nullptr);
    delete m_rowPage;
    m_rowPage = nullptr;
    delete m_chatPage;
    m_chatPage = nullptr;
    m_rowFixture.reset();
    m_chatFixture.reset();
}

void TestCefEngineFavorite::momentsActionRow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("author");
    QTest::addColumn<QByteArray>("shownKey");
    // Another user's post offers a chat, the user's own a delete; in both languages.
    QTest::newRow("zh_CN other") << "zh_CN" << "bob" << QByteArray("invitechat");
    QTest::newRow("zh_CN own") << "zh_CN" << "me" << QByteArray("delete");
    QTest::newRow("en other") << "en" << "bob" << QByteArray("invitechat");
    QTest::newRow("en own") << "en" << "me" << QByteArray("delete");
}

// The row under a post (read count, details, chat or delete, praise, comment) is one line.
void TestCefEngineFavorite::momentsActionRow()
{
    QFETCH(QString, language);
    QFETCH(QString, author);
    QFETCH(QByteArray, shownKey);
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_%1.qm").arg(language)));
    QCoreApplication::installTranslator(&translator);
    const auto removeTranslator = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    FavoriteDynamicDialog* dialog = rowPage();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoadOk(), 120000);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    DynamicResponseData post;
    post.statusId = QStringLiteral("90"); // each row replaces the card before it
    post.uid = author;
    post.nick = QStringLiteral("Bob");
    post.content = QStringLiteral("周末去爬山");
    post.create = QString::number(QDateTime::currentMSecsSinceEpoch() - 3600 * 1000);
    post.readCount = 12;
    post.countComment = 3;
    post.countPraise = 1;
    post.praises.append({0, QStringLiteral("ann"), QStringLiteral("Ann"), QString()});
    FavoriteDynamicManager::instance()->showFavoriteDynamic(post);

    auto text = [](const char* key) { return QCoreApplication::translate("FavoriteDynamicManager", key); };
    const QString shownText =
        QStringList{QStringLiteral("12") + text("dynamicRead"), text("viewdetail"), text(shownKey.constData()),
                    QString(QChar(0xe630)), text("praise"), QStringLiteral("1"), text("comment"), QStringLiteral("3")}
            .join(QLatin1Char(' '))
            .simplified();

    // Every box the row's content makes, text runs included; the overlap of all of them is
    // positive only when they share one line. The script keeps its names in a function of its
    // own: a global "top" is the window's read-only one.
    auto* view = dialog->findChild<QFavorDynamicCefView*>(QStringLiteral("webEngineView"));
    QSignalSpy reported(view, &QFavorDynamicCefView::signal_showShareTopic);
    const QString rowBoxes = QStringLiteral(
        "(function () { var bar = document.querySelector('#dynamic_90 .bar'); var out = {};"
        " if (bar) { var range = document.createRange(); range.selectNodeContents(bar);"
        "  var boxes = Array.prototype.filter.call(range.getClientRects(), function (r) { return r.width && r.height; });"
        "  out.text = bar.innerText; out.boxes = boxes.length;"
        "  out.overlap = Math.min.apply(null, boxes.map(function (r) { return r.bottom; }))"
        "   - Math.max.apply(null, boxes.map(function (r) { return r.top; })); }"
        " messageObject.slot_showShareTopic(JSON.stringify(out)); })();");
    QJsonObject row;
    auto rowText = [&]() {
        row = pageAnswer(view, reported, rowBoxes);
        return row.value(QLatin1String("text")).toString().simplified();
    };
    QTRY_COMPARE_WITH_TIMEOUT(rowText(), shownText, 60000);

    const QString shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    if (!shots.isEmpty()) {
        QTest::qWait(500);
        const QPixmap shot = dialog->screen()->grabWindow(dialog->winId());
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(shots + QStringLiteral("/favorite_moments_row_%1_%2.png").arg(language, author)));
    }
    // Scaled once, by the browser zoom, the row fits on one line on a real 192-DPI screen too.
    QVERIFY2(row.value(QLatin1String("overlap")).toDouble() > 0,
             qPrintable(QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact))));
}

// The moments page is scaled once, by the browser zoom: the avatar (40 CSS pixels), a
// picture of the grid (80) and the praise mark's font (14) take the program's scale in device
// pixels, on a real 192-DPI screen as at 96 DPI.
void TestCefEngineFavorite::momentsSizes()
{
    FavoriteDynamicDialog* dialog = rowPage();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoadOk(), 120000);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QString dynamic = m_rowFixture->settings.m_strUserDataDir + QStringLiteral("/dynamic/");
    QDir().mkpath(dynamic);
    QImage picture(160, 160, QImage::Format_RGB32);
    picture.fill(QColor(QStringLiteral("#3f8ee8")));
    QVERIFY(picture.save(dynamic + QStringLiteral("size1.jpg"), "JPG"));
    DynamicResponseData post;
    post.statusId = QStringLiteral("91");
    post.uid = QStringLiteral("bob");
    post.nick = QStringLiteral("Bob");
    post.content = QStringLiteral("周末去爬山");
    post.create = QString::number(QDateTime::currentMSecsSinceEpoch() - 3600 * 1000);
    post.countPraise = 1;
    post.praises.append({0, QStringLiteral("ann"), QStringLiteral("Ann"), QString()});
    post.pictureIds << QStringLiteral("size1");
    FavoriteDynamicManager::instance()->showFavoriteDynamic(post);

    auto* view = dialog->findChild<QFavorDynamicCefView*>(QStringLiteral("webEngineView"));
    QSignalSpy reported(view, &QFavorDynamicCefView::signal_showShareTopic);
    const QString sizes = QStringLiteral(
        "(function () { var card = document.querySelector('#dynamic_91'); var out = {};"
        " if (card) { var dpr = window.devicePixelRatio;"
        "  var head = card.querySelector('img.head'); var grid = card.querySelector('.pictures img');"
        "  var mark = card.querySelector('.praise span');"
        "  if (head) out.avatar = Math.round(head.getBoundingClientRect().width * dpr);"
        "  if (grid) out.picture = Math.round(grid.getBoundingClientRect().width * dpr);"
        "  if (mark) out.mark = Math.round(parseFloat(getComputedStyle(mark).fontSize) * dpr); }"
        " messageObject.slot_showShareTopic(JSON.stringify(out)); })();");
    QJsonObject found;
    auto measure = [&]() {
        found = pageAnswer(view, reported, sizes);
        return found.contains(QLatin1String("avatar")) && found.contains(QLatin1String("picture"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(measure(), 60000);
    const QString shown = QString::fromUtf8(QJsonDocument(found).toJson(QJsonDocument::Compact));
    QVERIFY2(qAbs(found.value(QLatin1String("avatar")).toInt() - DpiScale::scaleValue(40)) <= 1, qPrintable(shown));
    QVERIFY2(qAbs(found.value(QLatin1String("picture")).toInt() - DpiScale::scaleValue(80)) <= 1, qPrintable(shown));
    if (found.contains(QLatin1String("mark")))
        QVERIFY2(qAbs(found.value(QLatin1String("mark")).toInt() - DpiScale::scaleValue(14)) <= 1, qPrintable(shown));
    // On a real screen the program's scale is the screen's.
    if (qEnvironmentVariableIsEmpty("VEMBRO_DPI"))
        QCOMPARE(DpiScale::scaleValue(40), qRound(40 * dialog->screen()->logicalDotsPerInch() / 96));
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
