#include "HostileHeads.h"
#include "HostilePictures.h"
#include "TestWait.h"
#include "VoteFixture.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "ctrls/PictureLabelBinder.h"
#include "vote/VoteOptionPicture.h"
#include "vote/VotePicItemWidget.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// Picture option cards on a real X screen (96 and 192 DPI): a thin picture shows the middle of
// itself over the whole label, at the screen's pixels.
class TestVoteThinCards : public QObject
{
    Q_OBJECT

    CGlobalData m_context;
    LoginUserInfo m_login;
    QTemporaryDir m_files;

    // The table's one-pixel GIF on a red background: red wherever the crop comes from.
    static QByteArray redGif(const QSize& size)
    {
        QByteArray bytes = HostilePictures::gif(size.width(), size.height(), 1);
        return bytes.replace(QByteArray("\x00\x00\x00\xff\xff\xff", 6), QByteArray("\xff\x00\x00\x00\x00\xff", 6));
    }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        VoteFixture::setUpContext(m_context, m_login, m_files.path());
        const int expected = qEnvironmentVariableIntValue("VEMBRO_SCREEN_DPI");
        if (expected > 0)
            QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), expected);
    }
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void thinCardsShowTheirCrops_data()
    {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("1x284 PNG") << HostilePictures::stripe(QSize(1, 284)) << "png";
        QTest::newRow("284x1 PNG") << HostilePictures::stripe(QSize(284, 1)) << "png";
        QTest::newRow("1x284 GIF") << redGif(QSize(1, 284)) << "gif";
        QTest::newRow("284x1 GIF") << redGif(QSize(284, 1)) << "gif";
    }

    // Eight cards: each picture twice over, from the cache, in one shown window.
    void thinCardsShowTheirCrops()
    {
        QFETCH(QByteArray, picture);
        QFETCH(QString, suffix);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        QList<QLabel*> labels;
        const qint64 before = PictureLabelBinder::scaledPixels();
        for (int n = 0; n < 8; ++n) {
            const QString id = QStringLiteral("%1-%2.%3").arg(QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(' ')))
                                   .arg(n % 2).arg(suffix);
            const QString path = VoteOptionPicture::cachePath(id);
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QVERIFY(HostilePictures::write(path, picture));
            auto* card = new VotePicItemWidget(&window);
            card->setOptionInfo(VoteFixture::option(QStringLiteral("o%1").arg(n), QString(), 0, QStringLiteral("0"), id),
                                false, true, 0);
            layout->addWidget(card);
            labels << card->findChild<QLabel*>(QStringLiteral("pictureLabel"));
            QVERIFY(labels.last());
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const qreal ratio = window.devicePixelRatioF();
        const int dpi = qEnvironmentVariableIntValue("VEMBRO_SCREEN_DPI");
        for (QLabel* label : qAsConst(labels)) {
            QTRY_VERIFY_WITH_TIMEOUT(!label->pixmap(Qt::ReturnByValue).isNull(), TestWait::bound(2000));
            const QImage shown = label->grab().toImage();
            const QSize device = (QSizeF(label->size()) * ratio).toSize();
            QCOMPARE(shown.size(), device);
            // The tile's 142 x 142 in the screen's own pixels: 284 x 284 at 192 DPI.
            if (dpi > 0)
                QCOMPARE(device, QSize(142, 142) * dpi / 96);
            // Red all over: the picture's middle, not a blank or the placeholder.
            for (int y = 1; y < device.height(); y += device.height() / 7) {
                for (int x = 1; x < device.width(); x += device.width() / 7) {
                    const QColor pixel = shown.pixelColor(x, y);
                    QVERIFY2(pixel.red() > 200 && pixel.green() < 60 && pixel.blue() < 60,
                             qPrintable(QStringLiteral("%1 at %2,%3 of %4x%5").arg(pixel.name()).arg(x).arg(y)
                                            .arg(device.width()).arg(device.height())));
                }
            }
        }
        // A show scales no more than the label's pixels, not the whole picture enlarged.
        const QSize device = (QSizeF(labels.first()->size()) * ratio).toSize();
        const qint64 scaled = PictureLabelBinder::scaledPixels() - before;
        QVERIFY2(scaled <= 2 * labels.size() * qint64(device.width()) * device.height(), qPrintable(QString::number(scaled)));
        QVERIFY(HostileHeads::settle());
    }
};

QTEST_MAIN(TestVoteThinCards)
#include "tst_votethincards.moc"
