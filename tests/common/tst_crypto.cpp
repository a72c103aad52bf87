#include <QtTest>

#include <QTemporaryDir>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/RsaCrypto.h"

namespace {

QString bioText(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QString::fromLatin1(data, int(size));
}

enum class PemForm { Public, PrivatePkcs1, PrivatePkcs8, PrivateEncrypted };

QString pemOf(EVP_PKEY* key, PemForm form)
{
    BIO* bio = BIO_new(BIO_s_mem());
    char password[] = "secret";
    switch (form) {
    case PemForm::Public:
        PEM_write_bio_PUBKEY(bio, key);
        break;
    case PemForm::PrivatePkcs1:
        PEM_write_bio_PrivateKey_traditional(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        break;
    case PemForm::PrivatePkcs8:
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        break;
    case PemForm::PrivateEncrypted:
        PEM_write_bio_PrivateKey(bio, key, EVP_aes_128_cbc(), nullptr, 0, nullptr, password);
        break;
    }
    const QString text = bioText(bio);
    BIO_free(bio);
    return text;
}

QByteArray raw(const QString& base64)
{
    return QByteArray::fromBase64(base64.toLatin1());
}

} // namespace

class TestCrypto : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void digests_data();
    void digests();

    void roundTrip_data();
    void roundTrip();
    void plainTextLimits_data();
    void plainTextLimits();
    void unusableKeys_data();
    void unusableKeys();
    void privateKeyForms();
    void signingPair();
    void keyFromFile();
    void builtInKeys_data();
    void builtInKeys();

private:
    EVP_PKEY* m_key = nullptr;
    QString m_public;
    QString m_private;
};

void TestCrypto::initTestCase()
{
    m_key = EVP_RSA_gen(1024);
    QVERIFY(m_key);
    m_public = pemOf(m_key, PemForm::Public);
    m_private = pemOf(m_key, PemForm::PrivatePkcs1);
    QVERIFY(m_public.startsWith(QLatin1String("-----BEGIN PUBLIC KEY-----\n")));
    QCOMPARE(m_public.size(), 272);
    QVERIFY(m_private.startsWith(QLatin1String("-----BEGIN RSA PRIVATE KEY-----\n")));
}

void TestCrypto::cleanupTestCase()
{
    EVP_PKEY_free(m_key);
}

void TestCrypto::digests_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("md5");
    QTest::addColumn<QString>("sha1");

    QTest::newRow("empty") << QString() << "D41D8CD98F00B204E9800998ECF8427E"
                           << "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
    QTest::newRow("a") << "a" << "0CC175B9C0F1B6A831C399E269772661" << "86F7E437FAA5A7FCE15D1DDCB9EAEAEA377667B8";
    QTest::newRow("abc") << "abc" << "900150983CD24FB0D6963F7D28E17F72"
                         << "A9993E364706816ABA3E25717850C26C9CD0D89D";
    QTest::newRow("message digest") << "message digest" << "F96B697D7CB7938D525A2F31AAF161D0"
                                    << "C12252CEDA8BE8994D5FA0290A47231C1D16AAE3";
    QTest::newRow("two blocks") << "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"
                                << "8215EF0796A20BCAAAE116D3876C664A"
                                << "84983E441C3BD26EBAAE4AA1F95129E5E54670F1";
    // Digested in UTF-8, not Latin-1 or UTF-16.
    QTest::newRow("Chinese") << QStringLiteral("中文") << "A7BAC2239FCDCB3A067903D8077C4A07"
                             << "7BE2D2D20C106EEE0836C9BC2B939890A78E8FB3";
    QTest::newRow("accented") << QStringLiteral("é") << "66DDCD97CFDEABB2F6FB8A999B4BC76F"
                              << "BF15BE717AC1B080B4F1C456692825891FF5073D";
}

void TestCrypto::digests()
{
    QFETCH(QString, text);
    QFETCH(QString, md5);
    QFETCH(QString, sha1);
    QCOMPARE(CommonFun::getMd5(text), md5);
    QCOMPARE(CommonFun::getSha1(text), sha1);
}

void TestCrypto::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("password") << QStringLiteral("Pa55word!");
    QTest::newRow("Chinese") << QStringLiteral("密码123");
    QTest::newRow("empty") << QString();
    QTest::newRow("100 characters") << QString(100, QLatin1Char('x'));
}

void TestCrypto::roundTrip()
{
    QFETCH(QString, text);
    const QString first = CommonFun::rsaEncryptText(m_public, text);
    const QString second = CommonFun::rsaEncryptText(m_public, text);
    QCOMPARE(first.size(), 172);
    QCOMPARE(raw(first).size(), 128);
    QVERIFY(first != second);   // random padding
    QCOMPARE(CommonFun::rsaDecryptText(m_private, first), text);
    QCOMPARE(CommonFun::rsaDecryptText(m_private, second), text);
}

void TestCrypto::plainTextLimits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("encrypted");

    QTest::newRow("117 bytes, the PKCS #1 limit") << QString(117, QLatin1Char('a')) << true;
    QTest::newRow("118 bytes") << QString(118, QLatin1Char('a')) << false;
    QTest::newRow("127 characters") << QString(127, QLatin1Char('a')) << false;
    QTest::newRow("128 characters") << QString(128, QLatin1Char('a')) << false;
    QTest::newRow("39 Chinese, 117 bytes") << QString(39, QChar(0x4E2D)) << true;
    QTest::newRow("40 Chinese, 120 bytes") << QString(40, QChar(0x4E2D)) << false;
}

void TestCrypto::plainTextLimits()
{
    QFETCH(QString, text);
    QFETCH(bool, encrypted);
    const QString cipher = CommonFun::rsaEncryptText(m_public, text);
    QCOMPARE(!cipher.isEmpty(), encrypted);
    if (encrypted)
        QCOMPARE(CommonFun::rsaDecryptText(m_private, cipher), text);
}

void TestCrypto::unusableKeys_data()
{
    QTest::addColumn<QString>("publicKey");

    EVP_PKEY* ec = EVP_EC_gen("P-256");
    QVERIFY(ec);
    const QString ecPublic = pemOf(ec, PemForm::Public);
    EVP_PKEY_free(ec);

    QTest::newRow("empty") << QString();
    QTest::newRow("garbage") << QStringLiteral("not a key");
    QTest::newRow("truncated") << m_public.left(120);
    QTest::newRow("private key as public") << m_private;
    QTest::newRow("not RSA") << ecPublic;
}

void TestCrypto::unusableKeys()
{
    QFETCH(QString, publicKey);
    QCOMPARE(CommonFun::rsaEncryptText(publicKey, QStringLiteral("pw")), QString());
}

void TestCrypto::privateKeyForms()
{
    const QString cipher = CommonFun::rsaEncryptText(m_public, QStringLiteral("pw"));
    QCOMPARE(CommonFun::rsaDecryptText(pemOf(m_key, PemForm::PrivatePkcs8), cipher), QStringLiteral("pw"));
    // No terminal prompt for a password: the key is simply unusable.
    QCOMPARE(CommonFun::rsaDecryptText(pemOf(m_key, PemForm::PrivateEncrypted), cipher), QString());
    QCOMPARE(CommonFun::rsaDecryptText(m_public, cipher), QString());
    QCOMPARE(CommonFun::rsaDecryptText(m_private, QStringLiteral("AAAA")), QString());
    QCOMPARE(CommonFun::rsaDecryptText(m_private, QString()), QString());
}

void TestCrypto::signingPair()
{
    const QByteArray data("digest to sign");
    const QByteArray privateKey = m_private.toLatin1();
    const QByteArray publicKey = m_public.toLatin1();
    QByteArray signature(RSA_OUT_BUFFER_SIZE, '\0');
    QByteArray recovered(RSA_OUT_BUFFER_SIZE, '\0');

    const int signedBytes = rsaPrivateEncrypt(reinterpret_cast<const unsigned char*>(data.constData()), data.size(),
                                              privateKey.constData(), reinterpret_cast<unsigned char*>(signature.data()));
    QCOMPARE(signedBytes, 128);
    const int recoveredBytes = rsaPublicDecrypt(reinterpret_cast<const unsigned char*>(signature.constData()),
                                                signedBytes, publicKey.constData(),
                                                reinterpret_cast<unsigned char*>(recovered.data()));
    QCOMPARE(recovered.left(recoveredBytes), data);

    signature[10] = char(signature.at(10) ^ 0x01);
    QCOMPARE(rsaPublicDecrypt(reinterpret_cast<const unsigned char*>(signature.constData()), signedBytes,
                              publicKey.constData(), reinterpret_cast<unsigned char*>(recovered.data())),
             -1);
    QCOMPARE(rsaPublicEncrypt(reinterpret_cast<const unsigned char*>(data.constData()), data.size(), nullptr,
                              reinterpret_cast<unsigned char*>(recovered.data())),
             -1);
}

void TestCrypto::keyFromFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString publicPath = dir.filePath(QStringLiteral("public.pem"));
    const QString privatePath = dir.filePath(QStringLiteral("private.pem"));
    for (const auto& [path, text] : {std::make_pair(publicPath, m_public), std::make_pair(privatePath, m_private)}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toLatin1());
    }

    EVP_PKEY* fromPublic = rsaKeyFromPemFile(QFile::encodeName(publicPath).constData(), true);
    QVERIFY(fromPublic);
    QCOMPARE(EVP_PKEY_get_bits(fromPublic), 1024);
    QCOMPARE(EVP_PKEY_eq(fromPublic, m_key), 1);
    EVP_PKEY_free(fromPublic);

    EVP_PKEY* fromPrivate = rsaKeyFromPemFile(QFile::encodeName(privatePath).constData(), false);
    QVERIFY(fromPrivate);
    EVP_PKEY_free(fromPrivate);

    QVERIFY(!rsaKeyFromPemFile(QFile::encodeName(publicPath).constData(), false));
    QVERIFY(!rsaKeyFromPemFile(QFile::encodeName(dir.filePath(QStringLiteral("missing.pem"))).constData(), true));

    EVP_PKEY* fromText = rsaKeyFromPemText(m_public.toLatin1().constData(), true);
    QVERIFY(fromText);
    EVP_PKEY_free(fromText);
}

void TestCrypto::builtInKeys_data()
{
    QTest::addColumn<int>("environment");
    QTest::newRow("production") << 0;
    QTest::newRow("SIT") << 1;
    QTest::newRow("PRE") << 2;
    QTest::newRow("unknown value") << 7;
}

// Both built-in keys are readable 1024-bit keys in every environment.
void TestCrypto::builtInKeys()
{
    QFETCH(int, environment);
    CGlobalData context;
    context.setEnvironment(environment);
    CommonFun::setGlobalData(&context);
    const QString first = CommonFun::rsaEncryptByPublicKey(QStringLiteral("password"));
    const QString second = CommonFun::rsaEncryptByPublicKey(QStringLiteral("password"));
    const QString tooLong = CommonFun::rsaEncryptByPublicKey(QString(127, QLatin1Char('a')));
    CommonFun::setGlobalData(nullptr);

    QCOMPARE(first.size(), 172);
    QCOMPARE(second.size(), 172);
    QVERIFY(first != second);
    QCOMPARE(tooLong, QString());
}

QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
