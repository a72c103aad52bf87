/*
 * Checks the two pure choices behind the application's look: which font family is picked from the
 * installed ones, and how the style sheet is put together. Both functions get their inputs as
 * arguments, so the result doesn't depend on the machine's fonts or on sheet files.
 */
#include "app/AppLook.h"
#include "constants/StyleConstants.h"
#include "records/SysUIData.h"

#include <QtTest>

class TestAppLook : public QObject
{
    Q_OBJECT

private slots:
    void applicationFontFamily_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none installed") << QStringList{"Noto Sans"} << "SimSun";
        QTest::newRow("Chinese name only") << QStringList{"SimSun", "微软雅黑"} << "微软雅黑";
        // The Chinese name comes first in the list, yet the English one is expected: preference
        // decides, not list position.
        QTest::newRow("both names") << QStringList{"微软雅黑", "Microsoft YaHei"} << "Microsoft YaHei";
        QTest::newRow("case matters") << QStringList{"microsoft yahei"} << "SimSun";
    }

    void applicationFontFamily()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        QCOMPARE(AppLook::applicationFontFamily(installed), expected);
    }

    // Sheet texts, then the idle scroll bar, then the five check-box fragments in order;
    // the radio-button fragments stay out.
    void styleSheetOrder()
    {
        SysUIData skin;
        skin.setCheckBoxStyle(QStringLiteral("[a]"));
        skin.setCheckBoxUncheckedHoverStyle(QStringLiteral("[b]"));
        skin.setCheckBoxCheckedStyle(QStringLiteral("[c]"));
        skin.setCheckBoxCheckedHoverStyle(QStringLiteral("[d]"));
        skin.setCheckBoxDisabledStyle(QStringLiteral("[e]"));
        skin.setRadioButtonStyle(QStringLiteral("[radio]"));
        const QString sheet = AppLook::applicationStyleSheet({"A{}", "B{}"}, skin);
        // The exact comparison also pins the separators: a newline between the two sheets, and
        // none before the scroll bar.
        QCOMPARE(sheet, QStringLiteral("A{}\nB{}") + QSS_SCROLLBAR_IDLE + QStringLiteral("[a][b][c][d][e]"));
        // An unreadable sheet file still gives the scroll bar and the check boxes.
        QCOMPARE(AppLook::applicationStyleSheet({QString()}, skin),
                 QSS_SCROLLBAR_IDLE + QStringLiteral("[a][b][c][d][e]"));
    }
};

QTEST_MAIN(TestAppLook)
#include "tst_applook.moc"
