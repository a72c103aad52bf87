#include <QProcess>
#include <QtTest>

// Plugins resolve the shell's classes from the program's export table when they are loaded.
// Whatever main does not call itself must be there too, from every library a plugin uses.
class TestExports : public QObject
{
    Q_OBJECT

    QStringList m_exported;

private slots:
    void initTestCase()
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"), {"--dynamic", "--defined-only", "--demangle", "--format=just-symbols",
                                        QStringLiteral(VEMBRO_BIN_DIR "/VembroIM")});
        QVERIFY2(nm.waitForFinished(60000), qPrintable(nm.errorString()));
        QCOMPARE(nm.exitCode(), 0);
        m_exported = QString::fromUtf8(nm.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QVERIFY(!m_exported.isEmpty());
    }

    void libraryIsExported_data()
    {
        QTest::addColumn<QString>("symbol");
        QTest::newRow("platform") << "SystemProbe::macAddress()";
        QTest::newRow("foundation") << "CommonFun::getFileMd5(QString)";
        QTest::newRow("constants") << "CUrlConfig::defaultPluginList()";
        QTest::newRow("records") << "parseLinkContent(DynamicLinkContent&, QString const&)";
        QTest::newRow("widget library") << "CMenuEx::setMenuStyle(int)";
        QTest::newRow("event bus") << "EventManager::sendEvent(BaseEvent*)";
        QTest::newRow("plugin host") << "PluginManager::loadPluginDllInst(QString const&)";
        QTest::newRow("plugin data registry") << "PLuginData::registerName(QString const&)";
        QTest::newRow("sender") << "MainEventProcess::notifyExit()";
        QTest::newRow("signal hub") << "MainSignalSender::getInstance()";
        QTest::newRow("shell handler") << "MainEventHandler::instance()";
    }

    void libraryIsExported()
    {
        QFETCH(QString, symbol);
        QVERIFY2(m_exported.contains(symbol), qPrintable(symbol));
    }
};

QTEST_GUILESS_MAIN(TestExports)
#include "tst_exports.moc"
