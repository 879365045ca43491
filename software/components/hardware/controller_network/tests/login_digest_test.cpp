// The login digests against an independent SHA-256, the login constants from
// the settings, and the pacing and answer rules of transfers.

#include "hardware/controller_network/login_digest.h"
#include "hardware/controller_network/transfer_rules.h"

#include "found_node.h"

#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// SHA-256 by openssl over the bytes, written to a file first.
QByteArray opensslSha256(const QByteArray &bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("input");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    // Closing flushes the buffered bytes; openssl opens the file by its path and would otherwise
    // find it incomplete.
    file.close();
    QProcess openssl;
    // With -binary the output is the 32 raw bytes, which compare directly with bytesOf(); the
    // default is hex text.
    openssl.start("openssl", {"dgst", "-sha256", "-binary", path});
    // If openssl doesn't run, the output stays empty and the comparison with 32 bytes fails.
    openssl.waitForFinished(10000);
    return openssl.readAllStandardOutput();
}

QByteArray bytesOf(const LoginDigest &d)
{
    return QByteArray(reinterpret_cast<const char *>(d.data()), int(d.size()));
}

} // namespace

// Two hashes are chained. The password digest covers prefix, password and suffix; the login digest
// covers suffix, password digest, key and prefix, with the constants in swapped places.
TEST(LoginDigest, MatchesAnIndependentSha256)
{
    const LoginConstants c = NetTest::testLoginConstants();
    const QByteArray prefix = QByteArray::fromHex(NetTest::TEST_PREFIX);
    const QByteArray suffix = QByteArray::fromHex(NetTest::TEST_SUFFIX);
    // An empty password is hashed like another one, over the two constants alone. The last
    // password has a letter of two UTF-8 bytes, which would differ in a Latin-1 encoding.
    for (const QString &password : {QString(), QStringLiteral("secret"), QString::fromUtf8("p\xc3\xa4sswort")}) {
        const LoginDigest d = passwordDigest(c, password);
        EXPECT_EQ(bytesOf(d), opensslSha256(prefix + password.toUtf8() + suffix)) << password.toStdString();
        struct Key
        {
            uint32_t key;
            const char *text;
        };
        // The key in decimal without sign or leading zeros: 0 is the single digit.
        for (const Key k : {Key{0, "0"}, Key{4660, "4660"}, Key{4294967295u, "4294967295"}}) {
            // The password digest goes in as its 32 raw bytes, the key as text.
            EXPECT_EQ(bytesOf(loginDigest(c, d, k.key)), opensslSha256(suffix + bytesOf(d) + k.text + prefix))
                << k.text;
        }
    }
    // Other constants, other digests.
    EXPECT_NE(passwordDigest(LoginConstants::builtIn(), "secret"), passwordDigest(c, "secret"));
}

TEST(LoginDigest, ConstantsFromTheSettingsOrBuiltIn)
{
    QTemporaryDir dir;
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    // No value is set yet, so the built-in constant is used.
    EXPECT_EQ(LoginConstants::fromSettings(settings).prefix, LoginConstants::builtIn().prefix);
    settings.setValue("ControllerNetwork/LoginPrefix", NetTest::TEST_PREFIX);
    settings.setValue("ControllerNetwork/LoginSuffix", "f0e1d2c3b4a5968778695a4b3c2d1"); // one digit short
    // Each constant falls back by itself: 30 hex digits give the 15 bytes of the prefix, while the
    // 29 digits of the suffix are refused as a whole and not padded.
    LoginConstants read = LoginConstants::fromSettings(settings);
    EXPECT_EQ(read.prefix, NetTest::testLoginConstants().prefix);
    EXPECT_EQ(read.suffix, LoginConstants::builtIn().suffix);
    // 31 characters, the first two not hex digits, fall back as well.
    settings.setValue("ControllerNetwork/LoginSuffix", "zz0e1d2c3b4a5968778695a4b3c2d1e");
    EXPECT_EQ(LoginConstants::fromSettings(settings).suffix, LoginConstants::builtIn().suffix);
}

TEST(TransferRules, PacingByDeviceTypeAndFirmware)
{
    using TransferRules::pacingFor;
    struct Case
    {
        uint8_t type;
        SoftwareVersion version;
        int block;
        int64_t window;
        int first;
        int later;
    };
    const uint8_t BETA = SoftwareVersion::BETA, DEBUG = SoftwareVersion::DEBUG, RC = SoftwareVersion::RC;
    // Types 101, 105 and 110 get small blocks, a window of 1024 and a long first timeout. Among
    // them the rows up to 1.0.0 beta 1, with the debug build, have blocks of 256, and the rows
    // from beta 2 on have 512. The other types share block and window and differ in the later
    // timeout alone.
    const Case cases[] = {
        {7, {1, 0, 1}, 1024, 32768, 5000, 1000},
        {100, {1, 0, 1}, 1024, 32768, 5000, 1000},
        {3, {1, 0, 1}, 1024, 32768, 5000, 2500},
        {6, {1, 0, 1}, 1024, 32768, 5000, 2500},
        {8, {0, 9, 0}, 1024, 32768, 5000, 2500},
        {9, {1, 0, 1}, 1024, 32768, 5000, 2500},
        {101, {1, 0, 0, uint8_t(BETA | 2)}, 512, 1024, 15000, 2500},
        {110, {1, 0, 0, uint8_t(BETA | 1)}, 256, 1024, 15000, 2500},
        {105, {1, 0, 0, DEBUG}, 256, 1024, 15000, 2500},
        {105, {0, 9, 9}, 256, 1024, 15000, 2500},
        {105, {1, 0, 0, uint8_t(RC | 1)}, 512, 1024, 15000, 2500},
        {105, {1, 0, 0}, 512, 1024, 15000, 2500},
        {111, {0, 1, 0}, 1024, 32768, 5000, 1000},
    };
    for (const Case &c : cases) {
        // The cast makes the trace print a number; a uint8_t would print as a character.
        SCOPED_TRACE(int(c.type));
        SCOPED_TRACE(c.version.toStdString(false));
        const TransferRules::Pacing p = pacingFor(c.type, c.version);
        EXPECT_EQ(p.block, c.block);
        EXPECT_EQ(p.window, c.window);
        EXPECT_EQ(p.firstTimeoutMs, c.first);
        EXPECT_EQ(p.laterTimeoutMs, c.later);
    }
    EXPECT_TRUE(TransferRules::firmwareCarriesDigest(7));
    EXPECT_TRUE(TransferRules::firmwareCarriesDigest(111));
    EXPECT_FALSE(TransferRules::firmwareCarriesDigest(101));
    EXPECT_FALSE(TransferRules::firmwareCarriesDigest(110));
}

TEST(TransferRules, AcknowledgementCodesAndProgress)
{
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    struct Case
    {
        int64_t value;
        int error;
    };
    // The top 101 values of the range, from top - 100 to top, are error codes and not byte counts.
    // Two of them have their own error, 6 and 4, and the others tried here give 3. From top - 101
    // down, negative values included, the result is -1 for no error.
    const Case cases[] = {{top - 2, 6}, {top - 1, 4}, {top, 3},      {top - 100, 3}, {top - 3, 3},
                          {top - 101, -1}, {1024, -1}, {0, -1}, {-5, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(TransferRules::ackError(c.value), c.error) << c.value;

    const int64_t total = 3 << 20;
    auto p = TransferRules::ackProgress(7, 1 << 20, total);
    // Progress is given in units of 1024 bytes: 1048576 bytes are 1024 of 3072.
    EXPECT_EQ(p.value, 1024);
    EXPECT_EQ(p.total, 3072);
    // Types 109 and 110 count the writing as the second half.
    p = TransferRules::ackProgress(109, 1 << 20, total);
    // The total doubles to 6144 and the first half counts as done: 3072 + 1024 = 4096.
    EXPECT_EQ(p.value, 4096);
    EXPECT_EQ(p.total, 6144);
    p = TransferRules::preparingProgress(-(1 << 20), total);
    // Preparing reports a negative value that is added to the total: 3072 - 1024 = 2048, still
    // within the first half.
    EXPECT_EQ(p.value, 2048);
    EXPECT_EQ(p.total, 6144);
}

TEST(TransferRules, OldLoginFirmware)
{
    const uint8_t BETA = SoftwareVersion::BETA, DEBUG = SoftwareVersion::DEBUG, RC = SoftwareVersion::RC;
    struct Case
    {
        SoftwareVersion version;
        bool old;
    };
    // The change lies between beta 25 and beta 26 of 0.1.0, and a debug build of 0.1.0 counts as
    // old. The number comes before the release byte, so beta 1 of 0.1.1 is already new.
    const Case cases[] = {
        {{0, 0, 9}, true},
        {{0, 1, 0, uint8_t(BETA | 25)}, true},
        {{0, 1, 0, uint8_t(BETA | 26)}, false},
        {{0, 1, 0, DEBUG}, true},
        {{0, 1, 0, uint8_t(RC | 1)}, false},
        {{0, 1, 0}, false},
        {{0, 1, 1, uint8_t(BETA | 1)}, false},
        {{0, 2, 0}, false},
        {{1, 0, 0, uint8_t(BETA | 1)}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransferRules::usesOldLogin(c.version), c.old) << c.version.toStdString(false);
}
