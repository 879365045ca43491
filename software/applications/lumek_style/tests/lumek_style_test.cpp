#include "lumek_style/lumek_style.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>

namespace {

int g_styleArgc = 1;
char g_styleName[] = "lumek_style_tests";
char* g_styleArgv[] = {g_styleName, nullptr};

QApplication& styleTestApplication()
{
    static QApplication* application = qobject_cast<QApplication*>(QCoreApplication::instance())
                                           ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                           : new QApplication(g_styleArgc, g_styleArgv);
    return *application;
}

} // namespace

TEST(VastelPalette, ReadsNamedColoursThenRolesWithTheirDisabledColour)
{
    VastelPalette palette;
    ASSERT_TRUE(palette.load(QStringLiteral(TIRNEL_TEST_DATA_DIR "/palette.csv")));
    EXPECT_EQ(palette.colour(QPalette::Window, QPalette::Active), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(palette.colour(QPalette::Window, QPalette::Disabled), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(palette.colour(QPalette::Text, QPalette::Inactive), QColor(0, 0, 0));
    EXPECT_EQ(palette.colour(QPalette::Text, QPalette::Disabled), QColor(0xe8, 0x34, 0x34));
    EXPECT_EQ(palette.colour(LumekStyle::Positive, QPalette::Active), QColor(0x36, 0xdd, 0x42));
    EXPECT_EQ(palette.colour(LumekStyle::Positive, QPalette::Disabled), QColor(0xFF, 0xFF, 0xFF));
    // Unknown colour and role names change nothing.
    EXPECT_FALSE(palette.colour(QPalette::Shadow).isValid());
    EXPECT_FALSE(palette.colour(QPalette::Base).isValid());

    const QPalette standard = palette.palette();
    EXPECT_EQ(standard.color(QPalette::Disabled, QPalette::Text), QColor(0xe8, 0x34, 0x34));
}

TEST(VastelPalette, SplitsOnlyAtACommaFollowedByWhiteSpace)
{
    QByteArray text("#102030,grey\n#405060,\tslate\nBase,slate\nButton, slate\n");
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    VastelPalette palette;
    palette.read(buffer);
    EXPECT_FALSE(palette.colour(QPalette::Base).isValid());
    EXPECT_EQ(palette.colour(QPalette::Button), QColor(0x40, 0x50, 0x60));
}

TEST(VastelPalette, RoleNamesAreThePaletteRolesAndTheSixExtraOnes)
{
    EXPECT_EQ(VastelPalette::roleNamed(QStringLiteral("HighlightedText")), int(QPalette::HighlightedText));
    EXPECT_EQ(VastelPalette::roleNamed(QStringLiteral("LinkVisited")), int(QPalette::LinkVisited));
    EXPECT_EQ(VastelPalette::roleNamed(QStringLiteral("BackText")), int(LumekStyle::BackText));
    EXPECT_EQ(VastelPalette::roleNamed(QStringLiteral("NColorRoles")), -1);
    EXPECT_EQ(VastelPalette::roleNamed(QStringLiteral("window")), -1);
}

TEST(LumekStyle, IsFusionWithoutAPaletteFileAndScalesBy96Dpi)
{
    styleTestApplication();
    LumekStyle style;
    ASSERT_NE(style.baseStyle(), nullptr);
    EXPECT_EQ(style.baseStyle()->objectName().toLower(), QStringLiteral("fusion"));
    EXPECT_GT(screenLogicalDpi(), 0);
    EXPECT_DOUBLE_EQ(dpiScaled(96), qreal(screenLogicalDpi()));
}
