/*
 * Encrypts single texts with AES-256-GCM under a key kept in a file in the data folder. Sealing
 * takes the key and a fresh nonce and yields a prefix followed by Base64 of nonce, ciphertext and
 * tag; unsealing cuts these apart again and checks the tag. The label is authenticated but not
 * stored, so both calls must pass the same one. The key is loaded or created on first use and then
 * cached per path, and failures come back as empty values.
 */
#include "db/DBSecretBox.h"

#include "common/CommonFun.h"
#include "db/DBConnectionSlot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int kKeySize = 32;
// 12 bytes is OpenSSL's default nonce length for GCM, which is why no call below sets it.
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
const QLatin1String kPrefix("gcm1:");

struct CipherFree { void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); } };
using CipherPtr = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

// Empty when the generator fails; callers must test for that before using the bytes.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), size) != 1)
        return QByteArray();
    return bytes;
}

// Creates the file readable by the user only, from the first byte on; false when it exists.
bool createPrivateFile(const QString& path, const QByteArray& content)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes creation fail when anything, even a link, has the name, so a key another
    // process just wrote is not overwritten.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    // A short write counts as a failure, and the partial file is removed so that it is not left
    // behind as a key of the wrong size.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        QFile::remove(path);
        return false;
    }
    return true;
}

QByteArray readKeyFile(const QString& path)
{
    QFile file(path);
    if (QFileInfo(path).isSymLink() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    // A key others could read is taken back to the user alone.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (file.permissions() & others)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Asks for one byte more than a key has: a longer file yields 33 bytes and is rejected, where
    // reading 32 would accept its beginning.
    const QByteArray key = file.read(kKeySize + 1);
    return key.size() == kKeySize ? key : QByteArray();
}

QByteArray loadOrCreateKey(const QString& path)
{
    // The key's folder is the user's alone, whoever made it first.
    DBFiles::makePrivateFolder(QFileInfo(path).path());
    QByteArray key = readKeyFile(path);
    if (!key.isEmpty())
        return key;
    const QFileInfo info(path);
    if (info.exists()) {
        // A key of the wrong size seals nothing that could be read back: start afresh. One
        // that cannot be read at all is left alone.
        if (info.isSymLink() || !info.isFile() || !info.isReadable() || !QFile::remove(path))
            return QByteArray();
    }
    key = randomBytes(kKeySize);
    if (key.isEmpty() || !DBFiles::makePrivateFolder(info.path()))
        return QByteArray();
    // The new key is handed out only once it is on disk; a text sealed with an unsaved key could
    // not be read after a restart.
    if (createPrivateFile(path, key))
        return key;
    // Another process made it first.
    return readKeyFile(path);
}

} // namespace

QString DBSecretBox::keyFilePath()
{
    const QString folder = CommonFun::getDataLocation();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/dbsecret.key");
}

QByteArray DBSecretBox::key()
{
    static QMutex mutex;
    static QHash<QString, QByteArray> keys;
    const QString path = keyFilePath();
    if (path.isEmpty())
        return QByteArray();
    // Held through loading as well, so two threads cannot both create the key file.
    QMutexLocker locker(&mutex);
    auto found = keys.constFind(path);
    if (found != keys.constEnd())
        return found.value();
    const QByteArray loaded = loadOrCreateKey(path);
    // A failure is not cached, so the next call tries the file again.
    if (!loaded.isEmpty())
        keys.insert(path, loaded);
    return loaded;
}

bool DBSecretBox::isSealed(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

QString DBSecretBox::seal(const QString& plain, const QString& label)
{
    if (plain.isEmpty())
        return QString();
    const QByteArray secretKey = key();
    // GCM must not meet the same nonce twice under one key, hence a new one for each text, even
    // for equal texts.
    const QByteArray nonce = randomBytes(kNonceSize);
    if (secretKey.isEmpty() || nonce.isEmpty())
        return QString();
    const QByteArray data = plain.toUtf8();
    const QByteArray aad = label.toUtf8();
    QByteArray cipher(data.size(), '\0');
    QByteArray tag(kTagSize, '\0');
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(secretKey.constData());
    const auto* nonceBytes = reinterpret_cast<const unsigned char*>(nonce.constData());
    // The order is fixed: the update without an output buffer feeds in the label and has to
    // precede the text, and the tag exists only after the final step.
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, keyBytes, nonceBytes) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.constData()),
                             aad.size()) == 1
        && EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &length,
                             reinterpret_cast<const unsigned char*>(data.constData()), data.size()) == 1
        && EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + length, &length) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, tag.data()) == 1;
    if (!ok)
        return QString();
    // A text of 5 UTF-8 bytes gives 12 + 5 + 16 = 33 bytes, so 44 Base64 characters after the 5 of
    // the prefix.
    return kPrefix + QString::fromLatin1((nonce + cipher + tag).toBase64());
}

QString DBSecretBox::unseal(const QString& stored, const QString& label)
{
    // Text without the prefix was not sealed here and passes through unchanged, with no need for
    // the key.
    if (!isSealed(stored))
        return stored;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(kPrefix.size()).toLatin1());
    // Anything under 28 bytes cannot hold both nonce and tag; the check also keeps the ciphertext
    // length below from going negative.
    if (raw.size() < kNonceSize + kTagSize)
        return QString();
    const QByteArray secretKey = key();
    if (secretKey.isEmpty())
        return QString();
    const QByteArray nonce = raw.left(kNonceSize);
    const QByteArray cipher = raw.mid(kNonceSize, raw.size() - kNonceSize - kTagSize);
    QByteArray tag = raw.right(kTagSize);
    const QByteArray aad = label.toUtf8();
    QByteArray plain(cipher.size(), '\0');
    CipherPtr ctx(EVP_CIPHER_CTX_new());
    int length = 0;
    // The tag is handed over before the final step, which compares it. Until that succeeds the
    // decrypted bytes are unproven, so a changed text, another label or another key gives an empty
    // result.
    const bool ok = ctx
        && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr,
                              reinterpret_cast<const unsigned char*>(secretKey.constData()),
                              reinterpret_cast<const unsigned char*>(nonce.constData())) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(aad.constData()),
                             aad.size()) == 1
        && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &length,
                             reinterpret_cast<const unsigned char*>(cipher.constData()), cipher.size()) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + length, &length) == 1;
    return ok ? QString::fromUtf8(plain) : QString();
}
