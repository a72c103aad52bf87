/*
 * Pins down constant texts and checks where the program's secret values come from. The two lists
 * are compared by length, by number of entries and by content, so a lost or added character shows.
 * The tests of CBuiltinSecrets build it on a path in a temporary folder, where the file is absent,
 * filled in or unreadable, and compare the result with the class's own static defaults.
 */
#include "constants/BuiltinSecrets.h"
#include "constants/ConstDefine.h"
#include "constants/Constants.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestConstants : public QObject
{
    Q_OBJECT

private:
    // Returns an empty string when the file cannot be opened. The callers check that first,
    // because an empty path also gives the defaults and unreadableFileGivesDefaults would then
    // pass without reading its file.
    static QString writeIni(const QTemporaryDir& dir, const QByteArray& text)
    {
        const QString path = dir.filePath(QStringLiteral("secrets.ini"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        // The destructor of file flushes and closes it on return, before a caller opens the path
        // again.
        file.write(text);
        return path;
    }

private slots:
    void forbiddenFileNameChars()
    {
        // Nine characters and eight commas make 17.
        QCOMPARE(FORBIDDEN_FILE_NAME_CHARS.size(), 17);
        const QStringList parts = FORBIDDEN_FILE_NAME_CHARS.split(QLatin1Char(','));
        QCOMPARE(parts, (QStringList{"\\", "/", ":", "*", "?", "\"", "<", ">", "|"}));
    }

    void systemAvatarNames()
    {
        // Twenty names as long as 01.jpg, seven as long as kvtarn001.png and 26 commas: 120 + 91 +
        // 26 = 237.
        QCOMPARE(SYSTEM_AVATAR_NAMES.size(), 237);
        const QStringList names = SYSTEM_AVATAR_NAMES.split(QLatin1Char(','));
        QCOMPARE(names.size(), 27);
        QCOMPARE(names.first(), QStringLiteral("01.jpg"));
        QCOMPARE(names.at(19), QStringLiteral("20.jpg"));
        QCOMPARE(names.at(20), QStringLiteral("kvtarn001.png"));
        QCOMPARE(names.last(), QStringLiteral("kvtarn007.png"));
        // Callers search the whole text, so "1.jpg" is found inside "01.jpg".
        QVERIFY(SYSTEM_AVATAR_NAMES.contains(QStringLiteral("1.jpg")));
    }

    void namesMadeBeforeMainKeepTheirKeys()
    {
        QCOMPARE(GROUP_NAME_NEW_FRIEND, QStringLiteral("groupNameNewFriend"));
        QCOMPARE(EMOTION_SET_SELF_DEFINE, QStringLiteral("selfDefine"));
    }

    void serviceValuesHaveTheirForm()
    {
        // The anchors hold the whole value to 32 lowercase digits, so an uppercase letter or a
        // 33rd digit fails.
        const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
        // The list holds addresses, so nothing is copied. The secrets come from calls that must
        // return a reference, or taking their address would not compile.
        for (const QString* value : {&FACE_APP_ID_PRD, &FACE_APP_ID_SIT, &FACE_APP_ID_PRE,
                                     &FACE_GROUP_ID_PRD, &FACE_GROUP_ID_SIT, &FACE_GROUP_ID_PRE,
                                     &FACE_APP_SECRET_PRD(), &FACE_APP_SECRET_SIT(), &FACE_APP_SECRET_PRE()})
            QVERIFY2(hex32.match(*value).hasMatch(), qPrintable(*value));
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{9}$")).match(MONITOR_SIGN_SALT()).hasMatch());
    }

    // No secrets.ini lies beside the test program, so the defaults hold.
    void programSecretsWithoutAFile()
    {
        QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/secrets.ini")));
        QCOMPARE(MONITOR_SIGN_SALT(), CBuiltinSecrets::defaultMonitorSignSalt());
        QCOMPARE(FACE_APP_SECRET_SIT(), CBuiltinSecrets::defaultFaceAppSecret(1));
        // Compares addresses: both calls have to hand out one shared object.
        QCOMPARE(&CBuiltinSecrets::instance(), &CBuiltinSecrets::instance());
    }

    void missingFileGivesDefaults()
    {
        QTemporaryDir dir;
        const CBuiltinSecrets secrets(dir.filePath(QStringLiteral("secrets.ini")));
        // An environment outside 0 to 2, here 7, must still get the value that
        // defaultFaceAppSecret gives for the same number.
        for (int environment : {0, 1, 2, 7})
            QCOMPARE(secrets.faceAppSecret(environment), CBuiltinSecrets::defaultFaceAppSecret(environment));
        QCOMPARE(secrets.monitorSignSalt(), CBuiltinSecrets::defaultMonitorSignSalt());
        // An empty path is allowed and counts as no file.
        QCOMPARE(CBuiltinSecrets(QString()).monitorSignSalt(), CBuiltinSecrets::defaultMonitorSignSalt());
    }

    void fileOverridesDefaults()
    {
        QTemporaryDir dir;
        // Number 1 below reads appSecretSIT. The blanks around Salt12345 are part of the file and
        // have to be gone when the value is read back.
        const QString path = writeIni(dir,
            "[face]\n"
            "appSecretSIT=00112233445566778899aabbccddeeff\n"
            "appSecretPRE=\n"
            "[monitor]\n"
            "signSalt=  Salt12345  \n");
        QVERIFY(!path.isEmpty());
        const CBuiltinSecrets secrets(path);
        QCOMPARE(secrets.faceAppSecret(1), QStringLiteral("00112233445566778899aabbccddeeff"));
        QCOMPARE(secrets.monitorSignSalt(), QStringLiteral("Salt12345"));
        // Keys absent or left empty keep the built-in value.
        QCOMPARE(secrets.faceAppSecret(0), CBuiltinSecrets::defaultFaceAppSecret(0));
        QCOMPARE(secrets.faceAppSecret(2), CBuiltinSecrets::defaultFaceAppSecret(2));
    }

    void unreadableFileGivesDefaults()
    {
        QTemporaryDir dir;
        // The length is given because the data starts with a zero byte. Without it QByteArray
        // would stop there and the file would be empty, which is a different case.
        const QString path = writeIni(dir, QByteArray("\x00\xff[[[=\n", 7));
        QVERIFY(!path.isEmpty());
        const CBuiltinSecrets secrets(path);
        QCOMPARE(secrets.monitorSignSalt(), CBuiltinSecrets::defaultMonitorSignSalt());
        // A folder of that name is no settings file either.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.ini")));
        QCOMPARE(CBuiltinSecrets(dir.filePath(QStringLiteral("sub.ini"))).faceAppSecret(0),
                 CBuiltinSecrets::defaultFaceAppSecret(0));
    }
};

// No window is needed, but applicationDirPath in programSecretsWithoutAFile needs an application
// object.
QTEST_GUILESS_MAIN(TestConstants)
#include "tst_constants.moc"
