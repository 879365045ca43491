#include "hardware/controller_network/login_digest.h"

#include <QCryptographicHash>
#include <QSettings>

namespace {

const QString PREFIX_KEY = QStringLiteral("ControllerNetwork/LoginPrefix");
const QString SUFFIX_KEY = QStringLiteral("ControllerNetwork/LoginSuffix");

void addBytes(QCryptographicHash &hash, const LoginConstants::Bytes &bytes)
{
    hash.addData(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

LoginDigest result(const QCryptographicHash &hash)
{
    const QByteArray bytes = hash.result();
    LoginDigest digest{};
    std::copy(bytes.begin(), bytes.begin() + int(digest.size()), digest.begin());
    return digest;
}

void readSetting(const QSettings &settings, const QString &key, LoginConstants::Bytes &bytes)
{
    const QString text = settings.value(key).toString();
    if (text.size() != int(bytes.size()) * 2)
        return;
    for (const QChar c : text) {
        if (!QStringLiteral("0123456789abcdefABCDEF").contains(c))
            return;
    }
    const QByteArray raw = QByteArray::fromHex(text.toLatin1());
    std::copy(raw.begin(), raw.end(), bytes.begin());
}

} // namespace

LoginConstants LoginConstants::builtIn()
{
    LoginConstants c;
    c.prefix = {{0x5C, 0x1E, 0xA7, 0x39, 0xF2, 0x06, 0x8B, 0xD4, 0x71, 0x2A, 0xE5, 0x90, 0x3F, 0xC8, 0x67}};
    c.suffix = {{0xB3, 0x48, 0x0D, 0xE9, 0x76, 0x21, 0xAC, 0x5F, 0x94, 0x3B, 0xD0, 0x1C, 0x87, 0x62, 0xFA}};
    return c;
}

LoginConstants LoginConstants::fromSettings(const QSettings &settings)
{
    LoginConstants c = builtIn();
    readSetting(settings, PREFIX_KEY, c.prefix);
    readSetting(settings, SUFFIX_KEY, c.suffix);
    return c;
}

LoginDigest passwordDigest(const LoginConstants &constants, const QString &password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addBytes(hash, constants.prefix);
    hash.addData(password.toUtf8());
    addBytes(hash, constants.suffix);
    return result(hash);
}

LoginDigest loginDigest(const LoginConstants &constants, const LoginDigest &password, uint32_t key)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    addBytes(hash, constants.suffix);
    hash.addData(reinterpret_cast<const char *>(password.data()), int(password.size()));
    hash.addData(QByteArray::number(key));
    addBytes(hash, constants.prefix);
    return result(hash);
}
