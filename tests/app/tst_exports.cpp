#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// Plugins resolve the shell's classes from the program's export table when they are loaded,
// or from the shell's own shared libraries that the program loads (the test build's layers).
// Whatever main does not call itself must be there too, from every library a plugin uses.
class TestExports : public QObject
{
    Q_OBJECT

    QStringList m_exported;

    static QString run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForFinished(TestWait::scaled(60000)) || process.exitCode() != 0)
            return QString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        const QDir bin(QStringLiteral(VEMBRO_BIN_DIR));
        QStringList files{bin.filePath(QStringLiteral("VembroIM"))};
        // Only the shell's own libraries beside the program: the system's are no plugin's API.
        const QString needed = run(QStringLiteral("objdump"), {"-p", files.first()});
        QVERIFY(!needed.isEmpty());
        const QRegularExpression neededLine(QStringLiteral("NEEDED\\s+(\\S+)"));
        for (auto it = neededLine.globalMatch(needed); it.hasNext();) {
            const QString library = bin.filePath(it.next().captured(1));
            if (QFileInfo::exists(library))
                files << library;
        }
        for (const QString& file : files) {
            const QString symbols = run(QStringLiteral("nm"), {"--dynamic", "--defined-only", "--demangle",
                                                               "--format=just-symbols", file});
            QVERIFY2(!symbols.isEmpty(), qPrintable(file));
            m_exported << symbols.split('\n', Qt::SkipEmptyParts);
        }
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
