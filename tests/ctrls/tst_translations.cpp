/*
 * Checks that the translation files cover the texts used in the source code and that installed
 * translators change what is shown. The first test scans the source tree with regular expressions
 * and looks up each context and text it finds in one language's .qm file. The second installs the
 * translators, reads texts back through a message box and QCoreApplication, then removes them and
 * expects the bare key again. The scan sees only keys written as a string literal directly in the
 * call.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "ctrls/AppTranslations.h"
#include "ctrls/ErrorMessage.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// The trailing slash is needed because the file name is simply appended, giving for example
// Resources/Language/IM_en.qm.
const QString kLanguageFolder = QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/");

// One text to look up: context and text are what the translator is asked for, while where is a
// bare file name used only in the failure message.
struct Key
{
    QString context;
    QString text;
    QString where;
};

// Every translation key the program's code hands to the translation system.
QList<Key> keysInCode(const QString& sourceRoot)
{
    // Group 1 is the context and group 2 the text. A backslash is taken together with the
    // character after it, so an escaped quote doesn't end the key.
    const QRegularExpression explicitContext(
        R"re(QCoreApplication::translate\(\s*"([^"]+)"\s*,\s*"((?:[^"\\]|\\.)*)")re");
    const QRegularExpression objectTr(R"re(QObject::tr\(\s*"((?:[^"\\]|\\.)*)")re");
    // The lookbehind refuses a tr( that follows a colon or a word character, so QObject::tr( isn't
    // counted a second time and a name such as attr( doesn't match.
    const QRegularExpression classTr(R"re((?<![:\w])tr\(\s*"((?:[^"\\]|\\.)*)")re");
    QList<Key> keys;
    QDirIterator files(sourceRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString code = QString::fromUtf8(file.readAll());
        const QString where = QFileInfo(path).fileName();
        // One class per file: a plain tr() speaks in the context of the file's class. A class
        // spread over "<Class>_<area>.cpp" files speaks as <Class> in each of them.
        QString fileClass = QFileInfo(path).baseName();
        // The name is cut only when no header of the same name lies beside it: Chat_menu.cpp alone
        // speaks as Chat, but with a Chat_menu.h it remains Chat_menu.
        if (fileClass.contains(QLatin1Char('_')) && !QFileInfo::exists(QFileInfo(path).path() + QLatin1Char('/') + fileClass + QStringLiteral(".h")))
            fileClass = fileClass.section(QLatin1Char('_'), 0, 0);
        for (auto it = explicitContext.globalMatch(code); it.hasNext();) {
            const auto m = it.next();
            keys.append({m.captured(1), m.captured(2), where});
        }
        for (auto it = objectTr.globalMatch(code); it.hasNext();)
            keys.append({QStringLiteral("QObject"), it.next().captured(1), where});
        for (auto it = classTr.globalMatch(code); it.hasNext();)
            keys.append({fileClass, it.next().captured(1), where});
    }
    return keys;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    // A key the code uses without a text in a language shows the bare key to the user.
    void everyKeyHasItsTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh_CN") << "zh_CN";
        QTest::newRow("en") << "en";
    }

    void everyKeyHasItsTexts()
    {
        QFETCH(QString, language);

        // Anchored on a source file: a bare "src" would find the build folder's.
        const QString anchor = QFINDTESTDATA("../../src/ctrls/BaseDialogEx.cpp");
        // One step up from src/ctrls, so that the scan takes in the whole src tree.
        const QString source = anchor.isEmpty() ? QString() : QFileInfo(anchor).absolutePath() + QStringLiteral("/..");
        QVERIFY(!source.isEmpty());
        const QList<Key> keys = keysInCode(source);
        // With no keys nothing could be missing, and the test would pass without having checked a
        // thing.
        QVERIFY(keys.size() > 50);

        QTranslator translator;
        QVERIFY(translator.load(kLanguageFolder + QStringLiteral("IM_") + language + QStringLiteral(".qm")));
        QStringList missing;
        for (const Key& key : keys) {
            // The translator is asked directly because it answers an unknown key with an empty
            // string; QCoreApplication::translate would return the key itself and hide the gap.
            if (translator.translate(key.context.toUtf8().constData(), key.text.toUtf8().constData()).isEmpty())
                missing << QStringLiteral("%1 \"%2\" (%3)").arg(key.context, key.text, key.where);
        }
        // A key used twice in one file gives the same line twice; used in two files it remains
        // listed for both.
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    // As the program loads them at start: the chosen language's texts reach the widgets.
    void installedTextsReachTheWidgets_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("okText");
        QTest::addColumn<QString>("cancelText");
        QTest::addColumn<QString>("closeTip");
        QTest::newRow("zh_CN") << "zh_CN" << "确定" << "取消" << "关闭";
        QTest::newRow("en") << "en" << "OK" << "Cancel" << "Close";
        QTest::newRow("en_US falls back to en") << "en_US" << "OK" << "Cancel" << "Close";
        // No file for the language: the keys stay as written.
        QTest::newRow("unknown language") << "xx" << "sure" << "取消" << "close";
    }

    void installedTextsReachTheWidgets()
    {
        QFETCH(QString, language);
        QFETCH(QString, okText);
        QFETCH(QString, cancelText);
        QFETCH(QString, closeTip);

        CGlobalData context;
        CommonFun::setGlobalData(&context);
        const QList<QObject*> translators =
            AppTranslations::install(QStringLiteral(VEMBRO_BIN_DIR), language);
        // The same number is expected for the unknown language, so it doesn't tell whether a file
        // was found; the texts below do.
        QCOMPARE(translators.size(), 3);
        {
            // Built after install() and destroyed before remove(), so its texts are looked up
            // while the translators are in place.
            ErrorMessage box(QString(), QStringLiteral("取消"));
            box.showHotKeyConflict(QStringLiteral("t"), 0);
            box.hide();
            // Two steps, because the named widget is a wrapper and the text sits on the
            // QPushButton inside it.
            auto* close = box.findChild<QWidget*>(QStringLiteral("closeBtn"))->findChild<QPushButton*>();
            QCOMPARE(close->text(), okText);
            QCOMPARE(QCoreApplication::translate("BaseDialogEx", "取消"), cancelText);
            QCOMPARE(QCoreApplication::translate("BaseDialogEx", "close"), closeTip);
        }
        AppTranslations::remove(translators);
        // Carries out pending deleteLater() calls now, so that no translator lingers into the
        // check below or the next row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(QCoreApplication::translate("BaseDialogEx", "close"), QStringLiteral("close"));
        CommonFun::setGlobalData(nullptr);
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
