/*
 * Checks LumekStyle at three levels: the text format and roles of its Palette, the lengths and
 * rectangles it answers, and the pixels it paints. Palette tests parse text in memory or load a
 * theme's resources. The style tests first call installTheme, which points the "tnrl:" search path
 * at a theme and then makes the style and its palette current for the whole application. Search
 * path, style and palette are process-wide and stay set after a test, so each test that depends on
 * them installs its own theme. Expected numbers are lengths at 96 DPI, except in the one test that
 * overrides the density.
 */
#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/dpi_override.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOption>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace {

// QApplication keeps a reference to argc and the argv pointer for its whole life, so these have
// static storage, and argv ends with a null entry as in main.
int g_styleArgc = 1;
char g_styleName[] = "lumek_style_tests";
char* g_styleArgv[] = {g_styleName, nullptr};

// Makes the application on first use and hands out the same one afterwards. An existing
// QApplication, for example from the test runner, is taken over; one made here is not deleted, so
// it outlives all tests. The variable has to be set before the constructor runs, because Qt reads
// the font density while it starts up.
QApplication& styleTestApplication()
{
    // Sizes are lengths at 96 DPI; the offscreen screen reports 100.
    if (!QCoreApplication::instance())
        qputenv("QT_FONT_DPI", "96");
    static QApplication* application = qobject_cast<QApplication*>(QCoreApplication::instance())
                                           ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                           : new QApplication(g_styleArgc, g_styleArgv);
    return *application;
}

using Palette = LumekStyle::Palette;

// Parses palette text from memory into a fresh palette. Whatever read() reports is dropped on
// purpose of the malformed cases: they look at which colours came through.
Palette readPalette(const QByteArray& text)
{
    styleTestApplication();
    // QBuffer works on a byte array it does not own and wants a non-const pointer, so a local copy
    // is made, declared before the buffer to outlive it.
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Palette palette;
    palette.read(buffer);
    return palette;
}

// Makes "tnrl:" names resolve in the theme's resource folder first and in the resource root
// second, so a themed file hides a common one of the same name. The call replaces the earlier
// list: after "dark" then "light", nothing of dark is searched.
void useTheme(const char* theme)
{
    styleTestApplication();
    QDir::setSearchPaths(QStringLiteral("tnrl"), {QStringLiteral(":/") + QLatin1String(theme), QStringLiteral(":/")});
}

// Installs a style of the theme as the application does.
LumekStyle* installTheme(const char* theme)
{
    // The search path comes first, so that the style and its standard palette are made while
    // "tnrl:" already points at this theme.
    useTheme(theme);
    auto* style = new LumekStyle;
    // The application takes ownership and deletes the style it replaces, so a pointer returned by
    // installTheme is good only until the next call.
    QApplication::setStyle(style);
    QApplication::setPalette(style->standardPalette());
    return style;
}

} // namespace

// Pins the names and the numeric order of the extra roles, and the separate lookup for the roles
// of QPalette.
TEST(VastelPalette, RolesAreTheColourRoleEnumeration)
{
    // fromType compiles only for an enumeration registered with Qt's meta-object system, so the
    // registration is tested along with the name.
    const QMetaEnum roles = QMetaEnum::fromType<LumekStyle::ColourRole>();
    EXPECT_STREQ(roles.name(), "ColourRole");
    const Palette palette;
    // Listed in the order of the enumeration values, since the loop uses the index as the expected
    // value: "Negative" at index 2 must give ColourRole(2).
    const char* names[] = {"Positive", "PositiveText", "Negative", "NegativeText", "Back", "BackText"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(palette.roleFromName(QLatin1String(names[i])), std::optional<LumekStyle::ColourRole>(LumekStyle::ColourRole(i)));
    // Lookup is case sensitive, and a standard role such as Window is not found among the extra
    // ones.
    EXPECT_FALSE(palette.roleFromName(QStringLiteral("positive")));
    EXPECT_FALSE(palette.roleFromName(QStringLiteral("Window")));
    EXPECT_EQ(Palette::standardRoleFromName(QStringLiteral("LinkVisited")), int(QPalette::LinkVisited));
    // NColorRoles is the count at the end of Qt's enumeration, not a colour role, so it has to be
    // refused with -1 although the name exists there.
    EXPECT_EQ(Palette::standardRoleFromName(QStringLiteral("NColorRoles")), -1);
}

// Each case is a small palette text with a check of the colours it leads to. A line "#0080ff,
// accent" defines a variable; a line "Button, accent, nearblack" sets a role, with the optional
// third part for the Disabled group.
TEST(VastelPalette, LinesAndTheirEffects)
{
    const QColor accent(0x00, 0x80, 0xff), near(0x14, 0x14, 0x14);
    // One row of the table: a name for failure messages, the text to parse and the check to run on
    // the result.
    struct Case
    {
        const char* name;
        QByteArray text;
        std::function<void(const Palette&)> check;
    };
    const Case cases[] = {
        {"a role with its Disabled colour", "#0080ff, accent\n#141414, nearblack\nButton, accent, nearblack\n",
         [&](const Palette& p) {
             // The second part goes to both Active and Inactive (#0080ff), the third to Disabled
             // only (#141414).
             EXPECT_EQ(p.color(QPalette::Active, QPalette::Button), accent);
             EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Button), accent);
             EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Button), near);
         }},
        {"an extra role for all groups", "#36dd42, green\nPositive, green, #010203\n",
         [](const Palette& p) {
             EXPECT_EQ(p.groupColour(QPalette::Active, LumekStyle::Positive), QColor(0x36, 0xdd, 0x42));
             EXPECT_EQ(p.groupColour(QPalette::Inactive, LumekStyle::Positive), QColor(0x36, 0xdd, 0x42));
             EXPECT_EQ(p.groupColour(QPalette::Disabled, LumekStyle::Positive), QColor(1, 2, 3));
             // An extra role that no line sets has to stay an invalid colour, which is how a
             // caller can tell it from a defined one.
             EXPECT_FALSE(p.groupColour(QPalette::Active, LumekStyle::Negative).isValid());
         }},
        {"a role name alone changes nothing; a colour text is used directly", "Base\nText, #102030\n",
         [](const Palette& p) {
             // A default QColor is invalid, so this says that Base still holds some valid colour
             // after a line without a value.
             EXPECT_NE(p.color(QPalette::Base), QColor());
             EXPECT_EQ(p.color(QPalette::Text), QColor(0x10, 0x20, 0x30));
         }},
        {"a comma without a blank makes one part", "#405060,slate\nButton,#405060\n",
         [](const Palette& p) { EXPECT_NE(p.color(QPalette::Button), QColor(0x40, 0x50, 0x60)); }},
        {"the first definition of a variable wins", "#111111, ink\n#222222, ink\nText, ink\n",
         [](const Palette& p) { EXPECT_EQ(p.color(QPalette::Text), QColor(0x11, 0x11, 0x11)); }},
        {"a later role line wins", "Text, #111111\nText, #333333\n",
         [](const Palette& p) { EXPECT_EQ(p.color(QPalette::Text), QColor(0x33, 0x33, 0x33)); }},
        {"unknown roles, variables and colours are skipped; the rest applies",
         "NoSuchRole, #111111\nText, nosuchcolour\n#zzzzzz, bad\nBase, bad\nLink, early\n#445566, early\nWindow, #445566\n",
         [](const Palette& p) {
             // Text names a variable that does not exist, so it must keep a valid colour and not
             // be overwritten with an invalid one.
             EXPECT_NE(p.color(QPalette::Text), QColor());
             // Lines take effect in reading order: "Link, early" comes before the line that
             // defines early, and the definition does not reach back.
             EXPECT_NE(p.color(QPalette::Link), QColor(0x44, 0x55, 0x66)) << "used before it was defined";
             EXPECT_EQ(p.color(QPalette::Window), QColor(0x44, 0x55, 0x66));
         }},
        {"a line of 1 MB is skipped whole", "Text, #" + QByteArray(1 << 20, 'a') + "\nWindow, #445566\n",
         [](const Palette& p) { EXPECT_EQ(p.color(QPalette::Window), QColor(0x44, 0x55, 0x66)); }},
        {"binary junk", QByteArray("\0\xff\xfe, \x01\r\n\0\0, \0", 14) + "\nWindow, #445566\r\n",
         [](const Palette& p) { EXPECT_EQ(p.color(QPalette::Window), QColor(0x44, 0x55, 0x66)); }},
    };
    // Every case gets its own palette from readPalette, so no colour leaks from one row into the
    // next. The large and the binary case both end in a good Window line, which proves that
    // reading goes on after the bad input.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(readPalette(c.text));
    }
}

// Loads both shipped themes through the search path, then checks that a failed load leaves a
// filled palette as it was.
TEST(VastelPalette, TheThemeFilesAsResourcesAndAMissingFile)
{
    useTheme("dark");
    Palette dark;
    // Without a path, load() depends on the search path that useTheme has just set. A failure ends
    // the test here, since the colours below would say nothing.
    ASSERT_TRUE(dark.load());
    EXPECT_EQ(dark.color(QPalette::Window), QColor(0x1e, 0x21, 0x24));
    EXPECT_EQ(dark.color(QPalette::Active, QPalette::Button), QColor(0x00, 0x80, 0xff));
    // The dark Button differs by group, #0080ff when active and #141414 when disabled; the drawing
    // test further down relies on these same two colours.
    EXPECT_EQ(dark.color(QPalette::Disabled, QPalette::Button), QColor(0x14, 0x14, 0x14));
    EXPECT_EQ(dark.color(QPalette::Disabled, QPalette::Text), QColor(0x58, 0x57, 0x5b));
    EXPECT_EQ(dark.groupColour(QPalette::Disabled, LumekStyle::PositiveText), QColor(0x58, 0x57, 0x5b));
    EXPECT_EQ(dark.groupColour(QPalette::Active, LumekStyle::Negative), QColor(0xe8, 0x34, 0x34));
    EXPECT_EQ(dark.color(QPalette::Shadow), QColor(0xFF, 0x00, 0xFF));

    useTheme("light");
    Palette light;
    ASSERT_TRUE(light.load());
    EXPECT_EQ(light.color(QPalette::Window), QColor(0xF7, 0xF7, 0xF7));
    EXPECT_EQ(light.color(QPalette::Disabled, QPalette::Button), QColor(0xEA, 0xEB, 0xED));
    EXPECT_EQ(light.color(QPalette::Disabled, QPalette::LinkVisited), QColor(0xE6, 0xE6, 0xE6));
    EXPECT_EQ(light.groupColour(QPalette::Active, LumekStyle::BackText), QColor(0xFC, 0xFC, 0xFC));

    // A new temporary folder is empty, so the file asked for in it cannot exist.
    QTemporaryDir folder;
    // Starts from a loaded palette instead of an empty one: only then would a load that clears
    // first and fails later be noticed.
    Palette missing = light;
    EXPECT_FALSE(missing.load(folder.filePath(QStringLiteral("none.csv"))));
    EXPECT_EQ(missing, light);
    // The extra role is checked by itself, so the test holds whichever colours the comparison
    // above covers.
    EXPECT_EQ(missing.groupColour(QPalette::Active, LumekStyle::BackText), QColor(0xFC, 0xFC, 0xFC));
}

// Covers the static helpers that other code can use without a widget: colours, brushes, icons,
// button palettes, the pill path and fonts.
TEST(LumekStyle, LookFunctions)
{
    installTheme("dark");
    // Guards the pixel sizes below: 16 stays 16 only at 96 DPI, and a 16 by 16 texture or icon is
    // expected.
    EXPECT_EQ(dpiScaled(16), 16.0) << "the tests draw at 96 DPI";
    // Three kinds of input: an invalid colour stays invalid, the transparent one is replaced by
    // #414141, and any other comes back unchanged.
    EXPECT_FALSE(LumekStyle::resolveColour(QColor()).isValid());
    EXPECT_EQ(LumekStyle::resolveColour(QColor(Qt::transparent)), QColor(0x41, 0x41, 0x41));
    EXPECT_EQ(LumekStyle::resolveColour(QColor(1, 2, 3)), QColor(1, 2, 3));
    // States 0 and 4 lie on either side of the ones tested with a brush and must paint nothing; 1
    // is a plain colour and 2 a striped texture.
    EXPECT_EQ(LumekStyle::sceneStateBrush(0, 1).style(), Qt::NoBrush);
    EXPECT_EQ(LumekStyle::sceneStateBrush(4, 1).style(), Qt::NoBrush);
    EXPECT_EQ(LumekStyle::sceneStateBrush(1, 1).color(), QColor(0x36, 0xdd, 0x42));
    const QImage stripes = LumekStyle::sceneStateBrush(2, 1).texture().toImage();
    // The size must be certain before single pixels are read, hence an assertion that stops the
    // test.
    ASSERT_EQ(stripes.size(), QSize(16, 16));
    EXPECT_EQ(QColor(stripes.pixel(12, 1)), QColor(0x41, 0x41, 0x41)) << "a stripe";
    EXPECT_EQ(QColor(stripes.pixel(1, 1)), QColor(0x36, 0xdd, 0x42)) << "the ground";

    const QIcon swatch = LumekStyle::colourIcon(Qt::red, 16);
    ASSERT_EQ(swatch.availableSizes(), QList<QSize>{QSize(16, 16)});
    const QImage circle = swatch.pixmap(16).toImage();
    EXPECT_EQ(QColor(circle.pixel(8, 8)), QColor(Qt::red));
    // The swatch is a circle of radius 8 in a 16 pixel square. The middle of the corner pixel is
    // about 10.6 from the centre, so it must stay fully transparent.
    EXPECT_EQ(qAlpha(circle.pixel(0, 0)), 0);

    const QPalette positive = LumekStyle::positiveButtonPalette();
    EXPECT_EQ(positive.color(QPalette::Active, QPalette::Button), QColor(0x36, 0xdd, 0x42));
    EXPECT_EQ(positive.color(QPalette::Disabled, QPalette::Button), QColor(0x14, 0x14, 0x14));
    EXPECT_EQ(LumekStyle::negativeButtonPalette().color(QPalette::Active, QPalette::ButtonText), QColor(0xfd, 0xfd, 0xfd));

    // With a height of 20 the ends are half circles of radius 10. The point (1, 1) is about 12.7
    // away from the left centre (10, 10) and so lies outside, while the centre itself lies inside.
    const QPainterPath pill = LumekStyle::pillPath(QRectF(0, 0, 100, 20));
    EXPECT_TRUE(pill.contains(QPointF(50, 10)));
    EXPECT_TRUE(pill.contains(QPointF(10, 10)));
    EXPECT_FALSE(pill.contains(QPointF(1, 1))) << "the ends are round";
    // The rounding takes nothing off the overall extent: the path still touches all four sides of
    // the rectangle.
    EXPECT_EQ(pill.boundingRect(), QRectF(0, 0, 100, 20));

    // Point sizes that come out as whole pixels at 96 DPI: 11.25 * 96 / 72 is 15 and 18 * 96 / 72
    // is 24.
    EXPECT_DOUBLE_EQ(LumekStyle::bodyFont().pointSizeF(), 11.25);
    // 25 is Light on QFont's weight scale from 0 to 99.
    EXPECT_EQ(LumekStyle::titleFont().weight(), 25);
    EXPECT_DOUBLE_EQ(LumekStyle::titleFont().pointSizeF(), 18);
    EXPECT_FALSE(LumekStyle::isEffectEnabled(QApplication::style(), Qt::UI_AnimateCombo));
}

// Asks the style for its numbers at 96 DPI, with hand-filled options instead of widgets, so that
// each rectangle follows from the option alone.
TEST(LumekStyle, MetricsRectanglesAndHints)
{
    LumekStyle* style = installTheme("dark");
    // The style is a proxy, and what it does not answer itself goes to Fusion, so the base matters
    // for the rest of the look.
    EXPECT_EQ(style->baseStyle()->objectName().toLower(), QStringLiteral("fusion"));
    EXPECT_EQ(style->pixelMetric(QStyle::PM_DefaultFrameWidth), 2);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ScrollBarExtent), 16);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_IndicatorWidth), 20);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_TabBarBaseOverlap), 0);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ToolBarItemMargin), 4);
    // 8226 is U+2022, the bullet.
    EXPECT_EQ(style->styleHint(QStyle::SH_LineEdit_PasswordCharacter), 8226);
    EXPECT_EQ(style->styleHint(QStyle::SH_ComboBox_Popup), 0);
    EXPECT_EQ(style->styleHint(QStyle::SH_SpinBox_ButtonsInsideFrame), 1);

    QStyleOptionSpinBox spin;
    spin.rect = QRect(0, 0, 120, 40);
    // Without buttons both button rectangles must be empty and the edit field gets the full width;
    // otherwise a gap would stay at the right.
    spin.buttonSymbols = QAbstractSpinBox::NoButtons;
    EXPECT_TRUE(style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxUp).isEmpty());
    EXPECT_TRUE(style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxDown).isEmpty());
    EXPECT_EQ(style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxEditField), spin.rect);
    spin.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    // The left edge is 120 - 1 - 11 - 10 = 98 and the width 13. Up and down share that column,
    // each with half of the height of 40.
    EXPECT_EQ(style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxUp), QRect(120 - 1 - 11 - 10, 0, 13, 20));
    EXPECT_EQ(style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxDown), QRect(98, 20, 13, 20));
    // The field is 120 - 11 - 10 = 99 wide, so its last column, 98, is also the first column of
    // the buttons.
    EXPECT_EQ(style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxEditField), QRect(0, 0, 99, 40));
    // A bare option with no spin box type, used further down to see that the size computation
    // checks the kind of option it gets.
    QStyleOption plain;
    plain.rect = spin.rect;
    EXPECT_EQ(style->subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxFrame), spin.rect);

    QStyleOptionComboBox combo;
    combo.rect = QRect(0, 0, 200, 40);
    // The same formula as for the spin box, 200 - 1 - 11 - 10 = 178, but over the full height.
    EXPECT_EQ(style->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow), QRect(178, 0, 13, 40));
    EXPECT_EQ(style->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxListBoxPopup), QRect(0, 6, 200, 40));

    QStyleOptionSlider bar;
    bar.orientation = Qt::Horizontal;
    bar.state |= QStyle::State_Horizontal;
    bar.rect = QRect(0, 0, 200, 16);
    bar.minimum = 0;
    bar.maximum = 100;
    // The slider's share is page / (range + page): 100 / 200 of 200 pixels gives 100. Across the
    // bar it is inset by 2 on both sides, so 16 becomes 12.
    bar.pageStep = 100;
    bar.sliderPosition = 0;
    // The bar has no arrow buttons, so both line rectangles are empty and the groove takes the
    // whole length.
    EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarAddLine).isEmpty());
    EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSubLine).isEmpty());
    EXPECT_EQ(style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider), QRect(0, 2, 100, 12));
    EXPECT_EQ(style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarAddPage), QRect(100, 0, 100, 16));
    // At the maximum the slider sits in the right half, which leaves the left 100 pixels as the
    // page before it.
    bar.sliderPosition = 100;
    EXPECT_EQ(style->subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSubPage), QRect(0, 0, 100, 16));
    // A spin box option passed for a scroll bar must be recognised by its type and give an empty
    // rectangle, not be read as a slider.
    EXPECT_TRUE(style->subControlRect(QStyle::CC_ScrollBar, &spin, QStyle::SC_ScrollBarSlider).isEmpty())
        << "another option kind";

    // Most sizes need no option. A button adds 28 both ways (50 + 28, 10 + 28), a check box 28 + 4
    // to the width, a line edit 20 both ways; a progress bar sets only its height.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, nullptr, QSize(50, 10)), QSize(78, 38));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_CheckBox, nullptr, QSize(50, 10)), QSize(82, 28));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_LineEdit, nullptr, QSize(50, 10)), QSize(70, 30));
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_ProgressBar, nullptr, QSize(50, 10)), QSize(50, 18));
    // The spin box does need its own option; with the bare one the contents size is returned as it
    // came.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_SpinBox, &plain, QSize(50, 10)), QSize(50, 10));

    EXPECT_EQ(style->standardIcon(QStyle::SP_ArrowUp).availableSizes(), QList<QSize>{QSize(16, 16)})
        << "device pixel ratio 1 without a widget";
}

// At 96 DPI a scaled length equals its number: only a denser screen shows
// which lengths scale. At 144 DPI S(n) is 1.5 n and iS(n) its whole part.
TEST(LumekStyle, LengthsScaleWithTheScreen)
{
    LumekStyle* style = installTheme("dark");
    // The override comes after the style was made, so the values below hold only if lengths are
    // worked out when they are asked for.
    Tarnix::setDpiOverride(144);
    // Puts the override back to 0 when the test ends, also when the assertion below returns early.
    // Without it the tests that follow would run at 144 DPI.
    struct DpiReset
    {
        ~DpiReset() { Tarnix::setDpiOverride(0); }
    } reset;
    ASSERT_EQ(dpiScaled(16), 24.0);

    // Expected values are 1.5 times those at 96 DPI, for example 16 to 24 for the scroll bar and 4
    // to 6 for the item margin; zero stays zero.
    const struct
    {
        QStyle::PixelMetric metric;
        int value;
    } metrics[] = {
        {QStyle::PM_DefaultFrameWidth, 3},     {QStyle::PM_ToolBarItemSpacing, 3},
        {QStyle::PM_ScrollBarExtent, 24},      {QStyle::PM_TabBarTabVSpace, 24},
        {QStyle::PM_TabBarTabHSpace, 30},      {QStyle::PM_IndicatorWidth, 30},
        {QStyle::PM_IndicatorHeight, 30},      {QStyle::PM_ExclusiveIndicatorWidth, 30},
        {QStyle::PM_ExclusiveIndicatorHeight, 30}, {QStyle::PM_TabBarBaseOverlap, 0},
        {QStyle::PM_ToolBarFrameWidth, 0},     {QStyle::PM_ToolBarItemMargin, 6},
    };
    for (const auto& m : metrics)
        EXPECT_EQ(style->pixelMetric(m.metric), m.value) << "metric " << int(m.metric);

    // Asked of the style instead of written as a number, because it is a part of the expected
    // combo box and spin box widths.
    const int cursor = style->pixelMetric(QStyle::PM_TextCursorWidth);
    QStyleOptionSpinBox spin;
    spin.rect = QRect(0, 0, 120, 40);
    QStyleOption plain;
    const QSize contents(50, 10);
    // The button's 28 grows to 42 and the progress bar's 18 to 27, while the line edit keeps the
    // 70 by 30 it has at 96 DPI: its margin does not scale. In the spin box row, 16 is the whole
    // part of 11 * 1.5 = 16.5.
    const struct
    {
        QStyle::ContentsType type;
        const QStyleOption* option;
        QSize size;
    } sizes[] = {
        {QStyle::CT_PushButton, nullptr, QSize(50 + 42, 10 + 42)},
        {QStyle::CT_CheckBox, nullptr, QSize(42 + 50 + 6, 42)},
        {QStyle::CT_RadioButton, nullptr, QSize(50, 42)},
        {QStyle::CT_ToolButton, nullptr, QSize(62, 22)},
        {QStyle::CT_ComboBox, nullptr, QSize(31 + cursor + 50 + 24, 30)},
        {QStyle::CT_ProgressBar, nullptr, QSize(50, 27)},
        {QStyle::CT_LineEdit, nullptr, QSize(70, 30)},
        {QStyle::CT_SpinBox, &spin, QSize(50 + 45 + 16 + cursor, 10)},
        {QStyle::CT_SpinBox, &plain, contents},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(style->sizeFromContents(c.type, c.option, contents), c.size) << "contents " << int(c.type);

    QStyleOptionButton button;
    button.rect = QRect(0, 0, 200, 60);
    QStyleOptionFrame field;
    field.rect = button.rect;
    // Worked from a rectangle of 200 by 60: the button contents lose 18 on each side (200 - 36 =
    // 164), an indicator of 30 is centred at (60 - 30) / 2 = 15, and the check box text starts at
    // 42 + 6 = 48 and runs to the right edge.
    const struct
    {
        QStyle::SubElement element;
        const QStyleOption* option;
        QRect rect;
    } elements[] = {
        {QStyle::SE_PushButtonContents, &button, QRect(18, 18, 164, 24)},
        {QStyle::SE_CheckBoxIndicator, &button, QRect(6, 15, 30, 30)},
        {QStyle::SE_RadioButtonIndicator, &button, QRect(6, 15, 30, 30)},
        {QStyle::SE_CheckBoxContents, &button, QRect(48, 0, 152, 60)},
        {QStyle::SE_CheckBoxFocusRect, &button, QRect(0, 9, 42, 42)},
        {QStyle::SE_LineEditContents, &field, QRect(15, 15, 170, 30)},
    };
    for (const auto& e : elements)
        EXPECT_EQ(style->subElementRect(e.element, e.option), e.rect) << "element " << int(e.element);

    QStyleOptionComboBox combo;
    combo.rect = QRect(0, 0, 200, 40);
    QStyleOptionSlider bar;
    bar.orientation = Qt::Horizontal;
    bar.rect = QRect(0, 0, 200, 24);
    // Minimum and slider position keep their default of 0, so the slider is again half the length
    // and at the left end.
    bar.maximum = 100;
    bar.pageStep = 100;
    // Cutting 16.5 to 16 shows in the results: the spin buttons start at 120 - 1 - 16 - 15 = 88
    // and are 3 + 16 = 19 wide. Rounding up would move them by one pixel.
    const struct
    {
        QStyle::ComplexControl control;
        const QStyleOptionComplex* option;
        QStyle::SubControl sub;
        QRect rect;
    } controls[] = {
        {QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxUp, QRect(120 - 1 - 16 - 15, 0, 3 + 16, 20)},
        {QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxDown, QRect(88, 20, 19, 20)},
        {QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxEditField, QRect(0, 0, 120 - 16 - 15, 40)},
        {QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow, QRect(200 - 1 - 16 - 15, 0, 19, 40)},
        {QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField, QRect(0, 0, 169, 40)},
        {QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxListBoxPopup, QRect(0, 9, 200, 40)},
        {QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider, QRect(0, 3, 100, 18)},
    };
    for (const auto& c : controls)
        EXPECT_EQ(style->subControlRect(c.control, c.option, c.sub), c.rect)
            << "control " << int(c.control) << " part " << int(c.sub);

    // The requested 16 is a length at 96 DPI, so the icon holds 24 pixel images, for the unchecked
    // and the checked state alike.
    const QIcon themed = LumekStyle::themedIcon(QStringLiteral(":/icons/add.svg"), QApplication::palette(), 16);
    EXPECT_EQ(themed.availableSizes(QIcon::Normal, QIcon::Off), QList<QSize>{QSize(24, 24)});
    EXPECT_EQ(themed.availableSizes(QIcon::Normal, QIcon::On), QList<QSize>{QSize(24, 24)});
}

// The title of a group box is drawn at its advance width; a label rectangle narrower than that
// cuts its end off (as the ink-sized rectangle of the base style does with hinted fonts, or
// with a title that ends in white space).
TEST(LumekStyle, GroupBoxTitlesGetTheirWholeWidth)
{
    installTheme("light");
    // initStyleOption is protected in QGroupBox; the using declaration makes it public, so the
    // test can ask the style with the very option the widget would use.
    struct Box : QGroupBox
    {
        using QGroupBox::QGroupBox;
        using QGroupBox::initStyleOption;
    };
    // Trailing blanks are the hard part, as they add to the advance width but leave no ink. The
    // last row adds right-to-left layout, where the label and check box swap sides.
    const struct
    {
        const char* title;
        bool checkable;
        Qt::LayoutDirection direction;
    } cases[] = {
        {"Tell Tirnel about this crash so we can fix it", true, Qt::LeftToRight},
        {"Tell Tirnel about this crash so we can fix it ", true, Qt::LeftToRight},
        {"Options   ", false, Qt::LeftToRight},
        {"Options   ", true, Qt::RightToLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Box box(QString::fromLatin1(c.title));
        box.setFlat(true);
        box.setCheckable(c.checkable);
        box.setLayoutDirection(c.direction);
        // Wide enough for the longest title, so a label that leaves the box is misplaced and not
        // just short of room.
        box.resize(500, 200);
        QStyleOptionGroupBox option;
        // Has to come after the setters above, because it copies the title, the checkable state
        // and the direction into the option.
        box.initStyleOption(&option);
        const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
        EXPECT_GE(label.width(), box.fontMetrics().horizontalAdvance(box.title()));
        // A wide rectangle alone would pass the check above even if it stuck out of the box, so
        // its position is tested too.
        EXPECT_TRUE(box.rect().contains(label)) << label.x() << "," << label.width();
        if (c.checkable) {
            const QRect check = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, &box);
            // Widening the label must not push it over the check box, on either side.
            EXPECT_FALSE(check.intersects(label));
        }
    }
}

// Paints single elements into an image and reads pixels in places where fill, border and ground
// are clearly apart, away from smoothed edges.
TEST(LumekStyle, DrawsPillsButtonsAndChecksAtKnownPixels)
{
    installTheme("dark");
    QStyle* style = QApplication::style();
    QImage image(200, 40, QImage::Format_ARGB32);
    const auto draw = [&](const std::function<void(QPainter&)>& paint) {
        // Every drawing starts on black, so a black pixel later means that nothing was painted
        // there.
        image.fill(Qt::black);
        // The painter ends with this lambda, so painting is finished before a pixel is read.
        QPainter painter(&image);
        paint(painter);
    };
    // Minimum 20, maximum 120, progress 70: half of (width - height) plus the height.
    QStyleOptionProgressBar bar;
    bar.rect = image.rect();
    bar.palette = QApplication::palette();
    bar.state = QStyle::State_Enabled;
    bar.minimum = 20;
    bar.maximum = 120;
    bar.progress = 70;
    draw([&](QPainter& p) { style->drawControl(QStyle::CE_ProgressBarContents, &bar, &p); });
    // Progress (70 - 20) / (120 - 20) is one half: 160 / 2 + 40 = 120. Pixel 99 must be filled and
    // pixel 122 must not.
    const int end = (200 - 40) / 2 + 40;
    EXPECT_EQ(QColor(image.pixel(end - 21, 20)), QColor(0x00, 0x80, 0xff));
    EXPECT_EQ(QColor(image.pixel(end + 2, 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(1, 1)), QColor(Qt::black)) << "a round end";

    // A busy bar: a quarter-width pill that moves with the progress.
    bar.minimum = bar.maximum = 0;
    // An equal minimum and maximum mean a busy bar. Its pill is 200 / 4 = 50 wide, so at progress
    // 0 its middle is at 25.
    bar.progress = 0;
    draw([&](QPainter& p) { style->drawControl(QStyle::CE_ProgressBarContents, &bar, &p); });
    EXPECT_EQ(QColor(image.pixel(25, 20)), QColor(0x00, 0x80, 0xff));
    EXPECT_EQ(QColor(image.pixel(100, 20)), QColor(Qt::black));
    // 150 is as far as a pill of 50 can go in a width of 200, which puts its middle at 175 and
    // clears the left end.
    bar.progress = 150;
    draw([&](QPainter& p) { style->drawControl(QStyle::CE_ProgressBarContents, &bar, &p); });
    EXPECT_EQ(QColor(image.pixel(25, 20)), QColor(Qt::black));
    EXPECT_EQ(QColor(image.pixel(175, 20)), QColor(0x00, 0x80, 0xff));

    // A disabled push button: fill and border in its Button colour.
    QStyleOptionButton button;
    button.rect = QRect(0, 0, 100, 40);
    button.palette = QApplication::palette();
    // Hovered but without State_Enabled: the mouse must not light up a disabled button.
    button.state = QStyle::State_MouseOver;
    draw([&](QPainter& p) { style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &p); });
    EXPECT_EQ(QColor(image.pixel(50, 20)), QColor(0x14, 0x14, 0x14));
    EXPECT_EQ(QColor(image.pixel(50, 0)), QColor(0x14, 0x14, 0x14));
    button.state = QStyle::State_Enabled | QStyle::State_HasFocus;
    draw([&](QPainter& p) { style->drawPrimitive(QStyle::PE_PanelButtonCommand, &button, &p); });
    EXPECT_EQ(QColor(image.pixel(50, 20)), QColor(0x00, 0x80, 0xff));
    // Only a difference from the fill is asked for here, not a certain ring colour.
    EXPECT_NE(QColor(image.pixel(50, 4)), QColor(0x00, 0x80, 0xff)) << "the focus ring 4 pixels inside";

    // NoChange: the inner square, no check mark.
    QStyleOptionButton check;
    check.rect = QRect(0, 0, 20, 20);
    check.palette = QApplication::palette();
    check.state = QStyle::State_Enabled | QStyle::State_NoChange;
    draw([&](QPainter& p) { style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &p); });
    // The middle of a partly checked box shows #1e2124, the Window colour of the dark theme.
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(0x1e, 0x21, 0x24));
    check.state = QStyle::State_Enabled | QStyle::State_On;
    draw([&](QPainter& p) { style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, &p); });
    EXPECT_EQ(QColor(image.pixel(4, 4)), QColor(0x00, 0x80, 0xff));
}

// The widgets of the application in both themes, saved for a person to look at.
TEST(LumekStyle, GalleryInBothThemes)
{
    // The gallery is a local that owns its widgets, so those of one theme are gone before the next
    // style is installed.
    for (const char* theme : {"dark", "light"}) {
        SCOPED_TRACE(theme);
        installTheme(theme);
        QWidget gallery;
        gallery.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&gallery);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(new QPushButton(QStringLiteral("Button")));
        auto* disabled = new QPushButton(QStringLiteral("Disabled"));
        disabled->setEnabled(false);
        buttons->addWidget(disabled);
        auto* on = new QCheckBox(QStringLiteral("Checked"));
        on->setChecked(true);
        buttons->addWidget(on);
        auto* partly = new QCheckBox(QStringLiteral("Partly"));
        partly->setTristate(true);
        partly->setCheckState(Qt::PartiallyChecked);
        buttons->addWidget(partly);
        buttons->addWidget(new QCheckBox(QStringLiteral("Off")));
        auto* radio = new QRadioButton(QStringLiteral("Radio"));
        radio->setChecked(true);
        buttons->addWidget(radio);
        // The widgets were added to a layout without a parent; joining the column hands them to
        // the gallery, which then deletes them.
        column->addLayout(buttons);
        auto* fields = new QHBoxLayout;
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("Combo box"), QStringLiteral("Other")});
        fields->addWidget(combo);
        auto* spin = new QSpinBox;
        spin->setValue(42);
        fields->addWidget(spin);
        column->addLayout(fields);
        auto* progress = new QProgressBar;
        // The same half-filled range as in the pixel test above.
        progress->setRange(20, 120);
        progress->setValue(70);
        column->addWidget(progress);
        auto* scroll = new QScrollBar(Qt::Horizontal);
        scroll->setRange(0, 100);
        scroll->setPageStep(50);
        scroll->setValue(30);
        column->addWidget(scroll);
        auto* tabs = new QTabBar;
        tabs->addTab(QStringLiteral("Fixtures"));
        tabs->addTab(QStringLiteral("Scenes"));
        tabs->addTab(QStringLiteral("Spaces"));
        column->addWidget(tabs);
        auto* tools = new QToolBar;
        tools->addAction(QStringLiteral("Undo"));
        tools->addSeparator();
        QAction* checked = tools->addAction(QStringLiteral("Snap"));
        checked->setCheckable(true);
        checked->setChecked(true);
        column->addWidget(tools);
        gallery.resize(640, 300);
        gallery.ensurePolished();
        // grab() paints the widget without showing it and settles the layout first, so geometry
        // read after this line is final.
        const QImage shot = gallery.grab().toImage();
        // The theme is part of the file name, or the light picture would overwrite the dark one.
        const QString path = QStringLiteral(TIRNEL_BINARY_DIR "/lumek_style_gallery_") + QLatin1String(theme) +
                             QStringLiteral(".png");
        EXPECT_TRUE(shot.save(path));
        const QColor window = QApplication::palette().color(QPalette::Window);
        // Two pixels from the corner lies in the layout's margin, where no child paints and the
        // plain ground shows.
        EXPECT_EQ(QColor(shot.pixel(shot.width() - 2, shot.height() - 2)), window);
        // The progress pill in the accent colour at its start.
        const QRect bar = progress->geometry();
        // One bar height from the left is past the round end, and the half-filled pill is at least
        // that long. The bar is a direct child, so its geometry is already in picture coordinates.
        EXPECT_EQ(QColor(shot.pixel(bar.left() + bar.height(), bar.center().y())), QColor(0x00, 0x80, 0xff));
    }
}
