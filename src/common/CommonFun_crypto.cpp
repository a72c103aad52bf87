/*
 * Encrypts and decrypts short texts with RSA keys given as PEM, and hashes texts with MD5 or
 * SHA-1. The QString methods turn text and key into bytes, call a byte-level function, and turn
 * its result into Base64 or text. The four byte-level functions share rsaOperate, which parses the
 * key and sets up an OpenSSL context for each call. A failure comes up as -1 and ends as an empty
 * QString. The state that outlives a call is OpenSSL's error queue for the thread, which the
 * QString methods empty after a failure.
 */
#include "common/CommonFun.h"
#include "common/RsaCrypto.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <cstdio>
#include <memory>

namespace {

// The service's public keys (1024-bit, SubjectPublicKeyInfo PEM).
const char PUBLIC_KEY_PRODUCTION[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQCkrjKI1SNpxKRyZXWfr/SIj5f4\n"
    "LF2D76Y47n1ucmqsMy921mMy9vJIQMNvdhGvub4mMwRIoGILJt8jelnRHedwptgg\n"
    "b0zvRw9hVEjcJBncZ7QikQ5SLdl7g70uF0OYLiJVyh7oPoU2uHw+gNMMc5b6WmZ7\n"
    "hqeP4sAQKMV67iZxNwIDAQAB\n"
    "-----END PUBLIC KEY-----\n";

// Used for environments 1 and 2; see rsaEncryptByPublicKey.
const char PUBLIC_KEY_TEST[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQC43MqMyRS0/QqIZ7PeVKAyjmIl\n"
    "9dSQEwc4lI2S9Ie1ESBS3VYddy8OtqC4VBxg/h2MpVdAMfePWsXEv7XQRFWRw53j\n"
    "nuoKGWkNFSFPtK6AdK3WX1MGO26tZ66WSWIiMncleXnpGuY3Wdll/jGFwzwr4djK\n"
    "hDtEtWEe7GYnH9DIjQIDAQAB\n"
    "-----END PUBLIC KEY-----\n";

// Longer texts are refused before OpenSSL sees them.
constexpr int MAX_PLAIN_TEXT_LENGTH = 127;

// Deleters for unique_ptr, so that the early returns below release what was created so far.
struct BioFree { void operator()(BIO* bio) const { BIO_free(bio); } };
struct KeyFree { void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); } };
struct CtxFree { void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); } };
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// Without a callback OpenSSL would ask for a password on the terminal.
int noPassword(char*, int, int, void*)
{
    // A negative length tells OpenSSL that there is no password, so loading an encrypted private
    // key fails.
    return -1;
}

// Takes ownership of the key: it is either handed back or freed here. PEM can hold other key
// types, such as EC, which the RSA padding set later does not fit.
EVP_PKEY* onlyRsa(EVP_PKEY* key)
{
    if (key && !EVP_PKEY_is_a(key, "RSA")) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}

void say(const char* text)
{
    std::fputs(text, stdout);
}

// PrivateEncrypt and PublicDecrypt are the signature direction: the private key writes and the
// public key reads back.
enum class Operation { PublicEncrypt, PrivateDecrypt, PrivateEncrypt, PublicDecrypt };

// Returns the number of bytes written to out, or -1. The caller's out must hold
// RSA_OUT_BUFFER_SIZE bytes whatever the length of the data, because that is the capacity OpenSSL
// is told.
int rsaOperate(Operation operation, const unsigned char* data, int length, const char* pem,
               unsigned char* out)
{
    // Null data is accepted only together with length 0.
    if (!pem || !out || length < 0 || (!data && length > 0))
        return -1;
    const bool isPublic = operation == Operation::PublicEncrypt || operation == Operation::PublicDecrypt;
    KeyPtr key(rsaKeyFromPemText(pem, isPublic));
    if (!key)
        return -1;
    // One RSA result can be as long as the key's modulus, 128 bytes for a 1024-bit key, so a key
    // larger than the buffer is refused before anything is written.
    if (EVP_PKEY_get_size(key.get()) > RSA_OUT_BUFFER_SIZE)
        return -1;

    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!ctx)
        return -1;
    int ready = 0;
    switch (operation) {
    case Operation::PublicEncrypt: ready = EVP_PKEY_encrypt_init(ctx.get()); break;
    case Operation::PrivateDecrypt: ready = EVP_PKEY_decrypt_init(ctx.get()); break;
    // No digest is set on the context, so sign pads the caller's bytes as they are, and
    // verify_recover gives the same bytes back.
    case Operation::PrivateEncrypt: ready = EVP_PKEY_sign_init(ctx.get()); break;
    case Operation::PublicDecrypt: ready = EVP_PKEY_verify_recover_init(ctx.get()); break;
    }
    // The padding belongs to an initialised operation, so it can only be set after the switch
    // above.
    if (ready <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0)
        return -1;

    // Goes in as the capacity of out and comes back as the length of the result.
    size_t written = RSA_OUT_BUFFER_SIZE;
    const size_t size = static_cast<size_t>(length);
    int done = 0;
    switch (operation) {
    case Operation::PublicEncrypt: done = EVP_PKEY_encrypt(ctx.get(), out, &written, data, size); break;
    case Operation::PrivateDecrypt: done = EVP_PKEY_decrypt(ctx.get(), out, &written, data, size); break;
    case Operation::PrivateEncrypt: done = EVP_PKEY_sign(ctx.get(), out, &written, data, size); break;
    case Operation::PublicDecrypt: done = EVP_PKEY_verify_recover(ctx.get(), out, &written, data, size); break;
    }
    return done > 0 ? static_cast<int>(written) : -1;
}

} // namespace

// The caller owns the returned key and must release it with EVP_PKEY_free. Null means that the
// text was missing, unreadable or not an RSA key.
EVP_PKEY* rsaKeyFromPemText(const char* pem, bool isPublic)
{
    // Length -1 makes OpenSSL measure the text up to its NUL. The BIO reads the caller's memory
    // without copying it, so pem must stay valid until the key is parsed.
    std::unique_ptr<BIO, BioFree> bio(pem ? BIO_new_mem_buf(pem, -1) : nullptr);
    if (!bio) {
        say("Failed to create key BIO");
        return nullptr;
    }
    // The public reader expects the "BEGIN PUBLIC KEY" form, not "BEGIN RSA PUBLIC KEY".
    EVP_PKEY* key = isPublic ? PEM_read_bio_PUBKEY(bio.get(), nullptr, noPassword, nullptr)
                             : PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassword, nullptr);
    key = onlyRsa(key);
    if (!key)
        say("Failed to create RSA");
    return key;
}

// Same ownership as rsaKeyFromPemText; the file is closed before the key is checked, whether or
// not it parsed.
EVP_PKEY* rsaKeyFromPemFile(const char* path, bool isPublic)
{
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file) {
        std::printf("Unable to open file %s \n", path ? path : "");
        return nullptr;
    }
    EVP_PKEY* key = isPublic ? PEM_read_PUBKEY(file, nullptr, noPassword, nullptr)
                             : PEM_read_PrivateKey(file, nullptr, noPassword, nullptr);
    std::fclose(file);
    return onlyRsa(key);
}

int rsaPublicEncrypt(const unsigned char* data, int length, const char* pemPublicKey, unsigned char* out)
{
    return rsaOperate(Operation::PublicEncrypt, data, length, pemPublicKey, out);
}

int rsaPrivateDecrypt(const unsigned char* data, int length, const char* pemPrivateKey, unsigned char* out)
{
    return rsaOperate(Operation::PrivateDecrypt, data, length, pemPrivateKey, out);
}

int rsaPrivateEncrypt(const unsigned char* data, int length, const char* pemPrivateKey, unsigned char* out)
{
    return rsaOperate(Operation::PrivateEncrypt, data, length, pemPrivateKey, out);
}

int rsaPublicDecrypt(const unsigned char* data, int length, const char* pemPublicKey, unsigned char* out)
{
    return rsaOperate(Operation::PublicDecrypt, data, length, pemPublicKey, out);
}

// Takes the oldest entry off the error queue, so repeated calls walk through the errors in the
// order they arose.
void printOpenSslError(const char* text)
{
    char message[256] = {};
    ERR_error_string_n(ERR_get_error(), message, sizeof(message));
    std::printf("%s ERROR: %s\n", text ? text : "", message);
}

QString CommonFun::rsaEncryptByPublicKey(const QString& plainText)
{
    const int environment = currentEnvironment();
    const char* key = (environment == 1 || environment == 2) ? PUBLIC_KEY_TEST : PUBLIC_KEY_PRODUCTION;
    return rsaEncryptText(QString::fromLatin1(key), plainText);
}

QString CommonFun::rsaEncryptText(const QString& pemKey, const QString& plainText)
{
    // This limit counts UTF-16 units, while RSA gets UTF-8 bytes. With a 1024-bit key the padding
    // leaves 128 - 11 = 117 bytes, so a text that passes here can still fail below and come back
    // empty.
    if (plainText.size() > MAX_PLAIN_TEXT_LENGTH)
        return QString();
    const QByteArray data = plainText.toUtf8();
    const QByteArray key = pemKey.toUtf8();
    QByteArray out(RSA_OUT_BUFFER_SIZE, '\0');
    const int written = rsaPublicEncrypt(reinterpret_cast<const unsigned char*>(data.constData()), data.size(),
                                         key.constData(), reinterpret_cast<unsigned char*>(out.data()));
    if (written < 0) {
        // Nobody reads the reason here; a stale error would mislead later TLS calls.
        ERR_clear_error();
        return QString();
    }
    // Only the written bytes count, not the whole buffer: 128 bytes become 172 Base64 characters.
    return QString::fromLatin1(out.left(written).toBase64());
}

QString CommonFun::rsaDecryptText(const QString& pemPrivateKey, const QString& base64Cipher)
{
    const QByteArray cipher = QByteArray::fromBase64(base64Cipher.toUtf8());
    const QByteArray key = pemPrivateKey.toUtf8();
    QByteArray out(RSA_OUT_BUFFER_SIZE, '\0');
    const int written = rsaPrivateDecrypt(reinterpret_cast<const unsigned char*>(cipher.constData()),
                                          cipher.size(), key.constData(),
                                          reinterpret_cast<unsigned char*>(out.data()));
    if (written < 0) {
        ERR_clear_error();
        return QString();
    }
    // The explicit length keeps the buffer's zero filling out of the text.
    return QString::fromUtf8(out.constData(), written);
}

// Hashes the UTF-8 bytes and gives 32 upper-case hex digits. Empty text still has a digest,
// D41D8CD98F00B204E9800998ECF8427E.
QString CommonFun::getMd5(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString CommonFun::getSha1(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}
