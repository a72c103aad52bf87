/*
 * Runs the saved-login store, DBLoginInfo, against a real basicInfo.db in a fixture folder and
 * checks what it returns and what lies on disk. Most tests save accounts built by account(),
 * change them through DBLoginInfo or raw SQL, then read them back. Where secrets matter, the file
 * is also read from outside the API, as SQL output, as a dump and as raw bytes. Each test gets a
 * fresh fixture and an opened database, shared through m_fx and the current connection. A test
 * that closes the database must reopen it before it goes on using DBLoginInfo.
 */
#include "DBTestFixture.h"

#include "db/DBInstall.h"
#include "db/DBLoginInfo.h"
#include "db/DBSecretBox.h"
#include "db/DBSql.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <memory>

namespace {

// Builds a complete account whose texts derive from the id and password, so a value that lands in
// the wrong row or column can be told apart. For example account("u1", "pass-one", "1") gets
// password2 "pass-one-second", RemCookie "cookie-of-u1" and PasswordLength 8.
DBLoginData account(const QString& id, const QString& password, const QString& loginTime)
{
    DBLoginData data;
    data.trueAccount = id;
    data.password = password;
    data.password2 = password + QStringLiteral("-second");
    data.showType = 2;
    data.isSavePassword = 1;
    data.isAutoLogin = 1;
    data.photoUrl = QStringLiteral("https://img.example/") + id + QStringLiteral(".png");
    data.loginTime = loginTime;
    data.RemCookie = QStringLiteral("cookie-of-") + id;
    data.PasswordLength = password.size();
    data.DeviceNo = QStringLiteral("dev-") + id;
    return data;
}

// A file that cannot be opened gives an empty array. That lets a caller append a log file that may
// not exist, but a check that some text is absent then needs a separate proof that bytes were
// really read.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLoginInfo : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once, ahead of the first init(), so DBInstall() has run before a database
    // is opened.
    void initTestCase() { DBInstall(); }

    // Runs before each test function, so no test sees rows left by another. If the open fails,
    // QVERIFY fails here and QtTest skips the test body.
    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    }

    // Runs after a failed test too, so the fixture is released either way.
    void cleanup() { m_fx.reset(); }

    void secondSaveKeepsPhotoAndProfile();
    void forgettingPasswordKeepsAccount();
    void passwordChangeTouchesOneAccount();
    void listIsNewestFirstWithoutPasswords();
    void missingAccountAndClosedDatabase();
    void accountsWithApostrophes();
    void secretsAreNotStoredInClear();
    void sealedValuesStayInTheirPlace();

private:
    // Asked for anew at each use, since tests close and reopen the database and a handle kept from
    // before would be stale.
    QSqlDatabase db() const { return currentDatabase(); }
    QString file() const { return m_fx->userFolder() + QStringLiteral("/basicInfo.db"); }

    std::unique_ptr<DBTestFixture> m_fx;
};

// Saves the same account twice with nearly every field changed. The second save must update the
// row in place, replacing the login fields while the photo and the profile columns keep their
// earlier values.
void TestLoginInfo::secondSaveKeepsPhotoAndProfile()
{
    QVERIFY(DBLoginInfo::saveLoginAccount(account("u1", "first-pass", "20240101080000")));
    // account() leaves these two columns unset, so they are written by SQL. If the second save
    // replaced the whole row, they would be lost.
    QVERIFY(DBSql::exec(db(), "UPDATE loginInfo SET displayname = 'Zhang', empphonenum = '138' WHERE trueAccount = 'u1'"));

    DBLoginData again = account("u1", "second-pass", "20240102080000");
    again.photoUrl = QStringLiteral("https://img.example/other.png");
    again.showType = 5;
    again.isAutoLogin = 0;
    again.RemCookie = QStringLiteral("new-cookie");
    // Deliberately not the length of "second-pass", which is 11, so reading 42 back shows that the
    // given number is stored and not recounted.
    again.PasswordLength = 42;
    again.DeviceNo = QStringLiteral("dev-2");
    QVERIFY(DBLoginInfo::saveLoginAccount(again));

    QCOMPARE(DBTest::column(db(), "SELECT count(*) FROM loginInfo"), QStringList{"1"});
    const DBLoginData read = DBLoginInfo::getLoginAccount("u1");
    // The second save carried other.png, yet the address from the first save stays.
    QCOMPARE(read.photoUrl, QStringLiteral("https://img.example/u1.png"));
    QCOMPARE(read.password, QStringLiteral("second-pass"));
    QCOMPARE(read.password2, QStringLiteral("second-pass-second"));
    QCOMPARE(read.showType, 5);
    QCOMPARE(read.isSavePassword, 1);
    QCOMPARE(read.isAutoLogin, 0);
    QCOMPARE(read.loginTime, QStringLiteral("20240102080000"));
    QCOMPARE(read.RemCookie, QStringLiteral("new-cookie"));
    QCOMPARE(read.PasswordLength, 42);
    QCOMPARE(read.DeviceNo, QStringLiteral("dev-2"));
    QCOMPARE(read.displayname, QStringLiteral("Zhang"));
    QCOMPARE(read.empphonenum, QStringLiteral("138"));
    QCOMPARE(DBLoginInfo::getPhotoUrl("u1"), QStringLiteral("https://img.example/u1.png"));

    // Unlike a save, this call does replace a photo address that is already there.
    QVERIFY(DBLoginInfo::upDatePhotoUrl("u1", "https://img.example/new.png"));
    QVERIFY(DBLoginInfo::upDateAutoLogin("u1", 1));
    QCOMPARE(DBLoginInfo::getPhotoUrl("u1"), QStringLiteral("https://img.example/new.png"));
    QCOMPARE(DBLoginInfo::getLoginAccount("u1").isAutoLogin, 1);
}

// Forgetting keeps the account listed and leaves no sealed password in its row or in the
// file's freed bytes: the key that opens them lies in the same home.
void TestLoginInfo::forgettingPasswordKeepsAccount()
{
    // u2 is the control: its password and row must survive everything done to u1.
    QVERIFY(DBLoginInfo::saveLoginAccount(account("u1", "pass-one", "20240101080000")));
    QVERIFY(DBLoginInfo::saveLoginAccount(account("u2", "pass-two", "20240101080000")));
    // Taken before the forgetting, since these exact sealed texts are searched for in the file
    // afterwards. UNION ALL keeps one entry for each column even if the two were equal.
    const QStringList sealed = DBTest::column(db(), "SELECT password FROM loginInfo WHERE trueAccount = 'u1' "
                                                    "UNION ALL SELECT password2 FROM loginInfo WHERE trueAccount = 'u1'");
    QCOMPARE(sealed.size(), 2);
    // Into the file itself, as an earlier session would have left it.
    closeBasicInfoDatabase();
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    QVERIFY(DBLoginInfo::deleteLoginPassWord("u1"));

    const DBLoginData read = DBLoginInfo::getLoginAccount("u1");
    QCOMPARE(read.trueAccount, QStringLiteral("u1"));
    QCOMPARE(read.isSavePassword, 0);
    QCOMPARE(read.isAutoLogin, 0);
    QCOMPARE(read.RemCookie, QString());
    QCOMPARE(read.PasswordLength, 0);
    QCOMPARE(read.password, QString());
    QCOMPARE(read.password2, QString());
    QCOMPARE(DBLoginInfo::getLoginAccount("u2").password, QStringLiteral("pass-two"));
    QCOMPARE(DBLoginInfo::getAllLoginAccount().size(), 2);
    // Reads the column itself, so the 0 is known to be stored and not filled in while building the
    // struct.
    QCOMPARE(DBTest::column(db(), "SELECT PasswordLength FROM loginInfo WHERE trueAccount = 'u1'"), QStringList{"0"});
    // Read while the file is open: the secrets must not wait for a clean close.
    const QByteArray whileOpen = DBTest::bytesOnDisk(file());
    // Shows that the bytes were really read; with an empty array the absence checks below would
    // pass for nothing.
    QVERIFY(whileOpen.contains("u2"));
    for (const QString& value : sealed)
        QVERIFY2(!whileOpen.contains(value.toUtf8()), qPrintable(value));

    closeBasicInfoDatabase();
    // In SQL, joining with NULL gives NULL, so a lone "|" means that both columns hold empty text.
    QCOMPARE(DBTest::sqlite3(file(), "SELECT password || '|' || password2 FROM loginInfo WHERE trueAccount = 'u1';"),
             QStringLiteral("|"));
    const QByteArray raw = fileBytes(file());
    for (const QString& value : sealed)
        QVERIFY2(!raw.contains(value.toUtf8()), qPrintable(value));
    // The rest of the test goes through DBLoginInfo again and needs an open database.
    QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));

    QVERIFY(DBLoginInfo::delLoginAccount("u1"));
    QCOMPARE(DBLoginInfo::getAllLoginAccount().size(), 1);
    QVERIFY(DBLoginInfo::delLoginAccount("u1")); // no row: succeeds, changes nothing

    // A removed account takes its sealed password off the disk as well.
    const QStringList sealedTwo = DBTest::column(db(), "SELECT password FROM loginInfo WHERE trueAccount = 'u2'");
    QCOMPARE(sealedTwo.size(), 1);
    // The sealed text must be on disk before the delete, or its absence afterwards would prove
    // nothing.
    QVERIFY(DBTest::bytesOnDisk(file()).contains(sealedTwo.first().toUtf8()));
    QVERIFY(DBLoginInfo::delLoginAccount("u2"));
    QVERIFY(!DBTest::bytesOnDisk(file()).contains(sealedTwo.first().toUtf8()));
}

// Changes one of two accounts, so an update that missed its row condition would show up in u2's
// password.
void TestLoginInfo::passwordChangeTouchesOneAccount()
{
    QVERIFY(DBLoginInfo::saveLoginAccount(account("u1", "pass-one", "1")));
    QVERIFY(DBLoginInfo::saveLoginAccount(account("u2", "pass-two", "2")));
    QVERIFY(DBLoginInfo::updateLoginPassWord("u1", "changed"));
    QCOMPARE(DBLoginInfo::getLoginAccount("u1").password, QStringLiteral("changed"));
    QCOMPARE(DBLoginInfo::getLoginAccount("u2").password, QStringLiteral("pass-two"));
}

// Saves January, March and February in that order, so neither insertion order nor its reverse
// gives the expected u3, u2, u1. The list must also leave out the secrets while keeping the
// display fields.
void TestLoginInfo::listIsNewestFirstWithoutPasswords()
{
    QVERIFY(DBLoginInfo::getAllLoginAccount().isEmpty());
    QVERIFY(DBLoginInfo::saveLoginAccount(account("u1", "p1", "20240101080000")));
    QVERIFY(DBLoginInfo::saveLoginAccount(account("u3", "p3", "20240301080000")));
    QVERIFY(DBLoginInfo::saveLoginAccount(account("u2", "p2", "20240201080000")));

    const QVector<DBLoginData> list = DBLoginInfo::getAllLoginAccount();
    QStringList ids;
    for (const DBLoginData& data : list) {
        ids.append(data.trueAccount);
        QVERIFY(data.password.isEmpty());
        QVERIFY(data.password2.isEmpty());
        QVERIFY(data.RemCookie.isEmpty());
        // The flag stays set although the password is blank, so a list entry still tells that a
        // password is saved.
        QCOMPARE(data.isSavePassword, 1);
        QCOMPARE(data.showType, 2);
    }
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(ids, (QStringList{"u3", "u2", "u1"}));
    QCOMPARE(list.first().photoUrl, QStringLiteral("https://img.example/u3.png"));
}

// Fixes how absence is reported. Reads give an empty struct, text or list both for an unknown
// account and for a closed database, so only the result of a write tells the two apart.
void TestLoginInfo::missingAccountAndClosedDatabase()
{
    QVERIFY(DBLoginInfo::getLoginAccount("nobody").trueAccount.isEmpty());
    QVERIFY(DBLoginInfo::getPhotoUrl("nobody").isEmpty());
    // True means that the statement ran, not that a row changed.
    QVERIFY(DBLoginInfo::upDateAutoLogin("nobody", 1));

    closeAllDatabases();
    QVERIFY(!DBLoginInfo::saveLoginAccount(account("u1", "p", "1")));
    QVERIFY(!DBLoginInfo::deleteLoginPassWord("u1"));
    QVERIFY(DBLoginInfo::getAllLoginAccount().isEmpty());
    QVERIFY(DBLoginInfo::getLoginAccount("u1").trueAccount.isEmpty());
}

void TestLoginInfo::accountsWithApostrophes()
{
    // Pasted unescaped into a quoted SQL literal, this id would end the literal, drop the table
    // and comment out the rest. It has to travel through each call as plain data.
    const QString id = QStringLiteral("o'neil'); DROP TABLE loginInfo; --");
    QVERIFY(DBLoginInfo::saveLoginAccount(account(id, "it's-secret", "1")));
    // The same id again, so the path for an existing row meets the quotes as well as the path for
    // a new one.
    QVERIFY(DBLoginInfo::saveLoginAccount(account(id, "it's-newer", "2")));
    QCOMPARE(DBTest::column(db(), "SELECT trueAccount FROM loginInfo"), QStringList{id});
    QCOMPARE(DBLoginInfo::getLoginAccount(id).password, QStringLiteral("it's-newer"));
    QVERIFY(DBLoginInfo::upDatePhotoUrl(id, "https://img.example/o'neil.png"));
    QCOMPARE(DBLoginInfo::getPhotoUrl(id), QStringLiteral("https://img.example/o'neil.png"));
    QVERIFY(DBLoginInfo::delLoginAccount(id));
    QVERIFY(DBLoginInfo::getAllLoginAccount().isEmpty());
}

void TestLoginInfo::secretsAreNotStoredInClear()
{
    const QString password = QStringLiteral("Cle4r-Pa55word");
    DBLoginData data = account("u1", password, "1");
    // Given a text of its own, because the derived value would contain the first password and the
    // two searches would overlap.
    data.password2 = QStringLiteral("Sec0nd-Pa55word");
    data.RemCookie = QStringLiteral("Rem3mbered-C00kie");
    QVERIFY(DBLoginInfo::saveLoginAccount(data));
    // No such account exists: the call succeeds and must not create a row, which the query on the
    // whole table below confirms.
    QVERIFY(DBLoginInfo::updateLoginPassWord("u2-missing", password));

    // What another program reads from the file, and the raw bytes of the file and its log.
    const QString dump = DBTest::dump(file());
    // Proves that the dump holds the row, so the searches for clear text have something to look
    // through.
    QVERIFY2(dump.contains("INSERT INTO loginInfo"), qPrintable(dump));
    // The database is still open, so recent pages may so far be only in the -wal file; the main
    // file alone would not be enough.
    const QByteArray raw = fileBytes(file()) + fileBytes(file() + "-wal");
    for (const QString& secret : {password, data.password2, data.RemCookie}) {
        QVERIFY2(!dump.contains(secret), qPrintable(secret));
        QVERIFY(!raw.contains(secret.toUtf8()));
    }
    // Five characters from each column give the doubled prefix. There is no WHERE, so a second row
    // would add a second line and fail the comparison.
    QCOMPARE(DBTest::sqlite3(file(), "SELECT substr(password, 1, 5) || substr(RemCookie, 1, 5) FROM loginInfo;"),
             QStringLiteral("gcm1:gcm1:"));
    QCOMPARE(DBLoginInfo::getLoginAccount("u1").RemCookie, data.RemCookie);

    // The key is readable by the user alone.
    const QFileInfo key(DBSecretBox::keyFilePath());
    QVERIFY(key.exists());
    QCOMPARE(key.size(), 32);
    // Masks out the owner's bits and demands that no group or other read or write bit remains. The
    // cast gives both sides of QCOMPARE the same type.
    QCOMPARE(int(key.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther)),
             0);
}

void TestLoginInfo::sealedValuesStayInTheirPlace()
{
    QVERIFY(DBLoginInfo::saveLoginAccount(account("u1", "pass-one", "1")));
    QVERIFY(DBLoginInfo::saveLoginAccount(account("u2", "pass-two", "2")));
    // A sealed text moved to another row or column, or altered, opens to nothing.
    QVERIFY(DBSql::exec(db(), "UPDATE loginInfo SET password = (SELECT password FROM loginInfo WHERE "
                              "trueAccount = 'u1'), RemCookie = (SELECT password2 FROM loginInfo WHERE "
                              "trueAccount = 'u2') WHERE trueAccount = 'u2'"));
    // Alters the eleventh character only: the first ten stay, an A becomes B and anything else
    // becomes A, so the text is sure to differ while its length stays the same.
    QVERIFY(DBSql::exec(db(), "UPDATE loginInfo SET password2 = substr(password2, 1, 10) || CASE substr(password2, "
                              "11, 1) WHEN 'A' THEN 'B' ELSE 'A' END || substr(password2, 12) WHERE "
                              "trueAccount = 'u1'"));
    const DBLoginData moved = DBLoginInfo::getLoginAccount("u2");
    // The right column but the wrong row: this text was sealed for u1.
    QCOMPARE(moved.password, QString());
    // The right row but the wrong column: this text was sealed as u2's password2.
    QCOMPARE(moved.RemCookie, QString());
    // A value that fails to open does not spoil the others in its row.
    QCOMPARE(moved.password2, QStringLiteral("pass-two-second"));
    QCOMPARE(DBLoginInfo::getLoginAccount("u1").password2, QString());

    // A row written in clear by an older version still reads.
    QVERIFY(DBSql::exec(db(), "UPDATE loginInfo SET password = 'old-clear' WHERE trueAccount = 'u1'"));
    QCOMPARE(DBLoginInfo::getLoginAccount("u1").password, QStringLiteral("old-clear"));
}

QTEST_GUILESS_MAIN(TestLoginInfo)
#include "tst_logininfo.moc"
