#include "tarnix_core/util/software_version.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase
{
    const char* text;
    uint8_t major, minor, build, release;
};

TEST(SoftwareVersion, ParsesAcceptedAndRejectsOtherTexts)
{
    const ParseCase cases[] = {
        {"1.2", 1, 2, 0, 0},
        {"1.2.3", 1, 2, 3, 0},
        {"1.2.3 RC4", 1, 2, 3, 0x44},
        {"1.2.3.BETA2", 1, 2, 3, 0x82},
        {"1.2 DEBUG7", 1, 2, 0, 0xC7},
        {"1.2.3 RC70", 1, 2, 3, 0x46}, // 0x40 | 70 spills into the kind bits
        {"300.2.1", 44, 2, 1, 0},      // low eight bits
        {"1", 0, 0, 0, 0},
        {"1.2.3 rc4", 0, 0, 0, 0},
        {"1.2.3-RC4", 0, 0, 0, 0},
        {"V1.2", 0, 0, 0, 0},
        {"1.2.3 RC", 0, 0, 0, 0},
        {" 1.2.3", 0, 0, 0, 0},
        {"1.2.3 ", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        const SoftwareVersion v = SoftwareVersion::fromString(QString::fromLatin1(c.text));
        EXPECT_EQ(v, SoftwareVersion(c.major, c.minor, c.build, c.release));
    }
    EXPECT_TRUE(SoftwareVersion::fromString("1.2.3-RC4").isNull());
    EXPECT_FALSE(SoftwareVersion::fromString("0.0.1").isNull());
}

TEST(SoftwareVersion, PrintsBlankAndDotForms)
{
    const SoftwareVersion rc4 = SoftwareVersion::fromString("1.2.3 RC4");
    EXPECT_EQ(rc4.toStdString(false), "1.2.3 RC4");
    EXPECT_EQ(rc4.toString(true), QStringLiteral("1.2.3.RC4"));
    EXPECT_EQ(SoftwareVersion::fromString("1.2").toString(false), QStringLiteral("1.2.0"));
    EXPECT_EQ(SoftwareVersion(4, 0, 1, 0xC3).toString(true), QStringLiteral("4.0.1.DEBUG3"));
}

TEST(SoftwareVersion, FormatsPatterns)
{
    struct Case
    {
        SoftwareVersion version;
        const char* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {SoftwareVersion(3, 2, 1), "M.m", "3.2"},
        {SoftwareVersion(3, 2, 1, 0x82), "M.m<.p>< B>", "3.2.1 BETA2"},
        {SoftwareVersion(3, 2, 0), "M.m<.p>< B>", "3.2"},
        {SoftwareVersion(3, 0, 0), "<%<M%>>", "<3>"},
        {SoftwareVersion(0, 0, 0), "<%<M%>>", ""},
        {SoftwareVersion(3, 2, 1, 0x82), "T t b n", "BETA B B2 2"},
        {SoftwareVersion(3, 2, 1), "[T][B]", "[][]"},
        {SoftwareVersion(3, 2, 1), "a>x<<p>", "a>x<1"}, // a stray > stays; < inside a group is literal
        {SoftwareVersion(3, 2, 1), "M<.p", "3"},        // an open group at the end is dropped
        {SoftwareVersion(3, 2, 1), "%M%%", "M%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(c.version.format(QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected));
    }
}

TEST(SoftwareVersion, BytesRoundTripAndShortInput)
{
    const SoftwareVersion v = SoftwareVersion::fromString("1.2.3 RC4");
    EXPECT_EQ(v.toByteArray(), QByteArray("\x01\x02\x03\x44", 4));
    EXPECT_EQ(SoftwareVersion::fromByteArray(v.toByteArray()), v);
    EXPECT_EQ(SoftwareVersion::fromByteArray(QByteArray("\x01\x02\x03\x05", 4)), SoftwareVersion(1, 2, 3, 0));
    EXPECT_EQ(SoftwareVersion::fromByteArray(QByteArray("\x01\x02", 2)), SoftwareVersion(1, 2, 0, 0));
    EXPECT_EQ(SoftwareVersion::fromByteArray(QByteArray()), SoftwareVersion());
}

TEST(SoftwareVersion, OrdersReleasesWithinABuild)
{
    auto v = [](const char* t) { return SoftwareVersion::fromString(QString::fromLatin1(t)); };
    // Oldest first.
    const char* ordered[] = {"1.2.3 DEBUG9", "1.2.3 BETA9", "1.2.3 RC1", "1.2.3 RC2", "1.2.3", "1.2.9", "1.2.10", "1.3", "2.0"};
    const size_t n = sizeof(ordered) / sizeof(ordered[0]);
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 0; j < n; ++j) {
            SCOPED_TRACE(std::string(ordered[i]) + " vs " + ordered[j]);
            EXPECT_EQ(v(ordered[i]) < v(ordered[j]), i < j);
        }
    }
}

TEST(SoftwareVersion, ReleaseKindNames)
{
    EXPECT_EQ(SoftwareVersion::releaseKindName(0x80, true), "BETA");
    EXPECT_EQ(SoftwareVersion::releaseKindName(0x80, false), "B");
    EXPECT_EQ(SoftwareVersion::releaseKindName(0x40, true), "RC");
    EXPECT_EQ(SoftwareVersion::releaseKindName(0x40, false), "RC");
    EXPECT_EQ(SoftwareVersion::releaseKindName(0xC0, false), "D");
    EXPECT_TRUE(SoftwareVersion::releaseKindName(0x00, true).empty());
    EXPECT_TRUE(SoftwareVersion::releaseKindName(0x41, true).empty());
}

} // namespace
