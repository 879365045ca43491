// The action and icon helpers: the tool tip's exact text, the texts of an
// action, theme icons from a theme folder of small SVG files, and arrows.

#include "orbisk/models/action_helpers.h"

#include "lx_gui/tests/command_round_trip.h"

#include "tarnix_widgets/dpi_override.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Compares whole strings, since the tool tip is rich text whose markup and spacing are part of the
// result.
TEST(ActionHelpers, ToolTipsAndTexts)
{
    OperationsTestSupport::widgetApplication();
    struct Case
    {
        const char *title;
        QKeySequence shortcut;
        const char *description;
        const char *tip;
    };
    // The three cases cover a title with shortcut and description, a bare title, and markup
    // characters. Without a shortcut the brackets go, and an empty description drops the second
    // table row instead of leaving an empty one.
    const Case cases[] = {
        {"Delete", QKeySequence(Qt::Key_Delete), "Delete the selected fixtures",
         "<table cellpadding = \"4\"><tr><td><b>Delete (Del)</b></td></tr><tr><td>Delete the selected "
         "fixtures</td></tr></table>"},
        {"Clone", QKeySequence(), "", "<table cellpadding = \"4\"><tr><td><b>Clone</b></td></tr></table>"},
        {"A & <B>", QKeySequence(), "x < y",
         "<table cellpadding = \"4\"><tr><td><b>A & <B></b></td></tr><tr><td>x < y</td></tr></table>"},
    };
    // The padding depends on the density, so it is pinned first; at 96 it is the 4 seen in the
    // expected texts.
    Tarnix::setDpiOverride(96);
    for (const Case &c : cases)
        EXPECT_EQ(actionToolTip(QString::fromUtf8(c.title), c.shortcut, QString::fromUtf8(c.description)),
                  QString::fromUtf8(c.tip));
    // The padding follows the screen's density, in six significant digits.
    for (const auto &density : {std::make_pair(120, "5"), std::make_pair(144, "6"), std::make_pair(100, "4.16667")}) {
        // The padding is 4 times density over 96: 120 gives 5, 144 gives 6, and 100 gives
        // 4.1666..., printed as 4.16667.
        Tarnix::setDpiOverride(density.first);
        EXPECT_TRUE(actionToolTip(QStringLiteral("T"), QKeySequence(), QString())
                        .startsWith(QStringLiteral("<table cellpadding = \"%1\">").arg(QLatin1String(density.second))))
            << density.first;
    }
    Tarnix::setDpiOverride(96);

    QAction action;
    // A marker value, so that a call which leaves the icon text alone can be told from one that
    // sets it.
    action.setIconText(QStringLiteral("keep"));
    setActionTexts(&action, QStringLiteral("Unpatch"), QString());
    EXPECT_EQ(action.text(), QStringLiteral("Unpatch"));
    EXPECT_EQ(action.iconText(), QStringLiteral("keep")) << "no dots, no icon text";
    setActionTexts(&action, QStringLiteral("Edit..."), QString());
    // QAction strips the dots when it derives an icon text itself, so a title ending in dots needs
    // its icon text set explicitly to keep them.
    EXPECT_EQ(action.iconText(), QStringLiteral("Edit..."));
    // No shortcut is set yet, so the tip has no bracket.
    EXPECT_FALSE(action.toolTip().contains(QLatin1Char('(')));
    // setActionTexts takes no shortcut argument and finds it on the action, so the texts are set
    // again once the shortcut is there.
    action.setShortcut(QKeySequence(Qt::Key_Backspace));
    setActionTexts(&action, QStringLiteral("Edit..."), QString());
    EXPECT_TRUE(action.toolTip().contains(QStringLiteral("<b>Edit... (Backspace)</b>")));
}

TEST(ActionHelpers, ThemeIconsComeFromUpToFourFiles)
{
    OperationsTestSupport::widgetApplication();
    QTemporaryDir theme;
    ASSERT_TRUE(theme.isValid());
    ASSERT_TRUE(QDir(theme.path()).mkpath(QStringLiteral("icons")));
    // Writes a 16 by 16 square in one colour as an icon file, so a single pixel from the middle
    // tells which file an icon's picture came from.
    auto write = [&](const QString &name, const char *colour) {
        QFile file(theme.path() + QStringLiteral("/icons/") + name + QStringLiteral(".svg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                              "<rect width=\"16\" height=\"16\" fill=\"") +
                   colour + "\"/></svg>");
    };
    // "delete" gets a normal and a disabled file, while "toggle" gets only an active one; the
    // files left out show what a partly filled set yields.
    write(QStringLiteral("delete"), "#ff0000");
    write(QStringLiteral("delete_disabled"), "#808080");
    write(QStringLiteral("toggle_active"), "#00ff00");
    // Search paths are global to the process, so the old list is kept and put back at the end for
    // the tests that follow.
    const QStringList before = QDir::searchPaths(QStringLiteral("tnrl"));
    QDir::setSearchPaths(QStringLiteral("tnrl"), {theme.path()});

    EXPECT_EQ(themeIconPath(QStringLiteral("delete")), QStringLiteral("tnrl:/icons/delete.svg"));
    const QIcon icon = themeIcon(QStringLiteral("delete"));
    ASSERT_FALSE(icon.isNull());
    // Without the SVG image plugin the pixmap would be null.
    const QImage normal = icon.pixmap(16, 16).toImage();
    ASSERT_FALSE(normal.isNull());
    EXPECT_EQ(normal.pixelColor(8, 8), QColor(Qt::red));
    // Qt would grey the normal picture by itself if no disabled one were given; the exact grey of
    // the file shows that the file was used.
    EXPECT_EQ(icon.pixmap(16, 16, QIcon::Disabled).toImage().pixelColor(8, 8), QColor(0x80, 0x80, 0x80));

    EXPECT_TRUE(themeIcon(QStringLiteral("missing")).isNull());
    // There is no toggle.svg, yet the icon is not null: the active file alone is enough and fills
    // the checked (On) state.
    const QIcon checked = themeIcon(QStringLiteral("toggle"));
    ASSERT_FALSE(checked.isNull());
    EXPECT_EQ(checked.pixmap(16, 16, QIcon::Normal, QIcon::On).toImage().pixelColor(8, 8), QColor(Qt::green));
    EXPECT_TRUE(checked.availableSizes(QIcon::Normal, QIcon::Off).isEmpty()) << "only the checked state";
    QDir::setSearchPaths(QStringLiteral("tnrl"), before);
}

// Icons are kept once read; a theme switch must still show the new theme's.
TEST(ActionHelpers, ThemeIconsFollowASwitchedTheme)
{
    OperationsTestSupport::widgetApplication();
    QTemporaryDir light, dark;
    ASSERT_TRUE(light.isValid() && dark.isValid());
    // Both themes get the same icon name with different colours, so a kept icon looked up by name
    // alone would show the wrong theme's colour.
    const auto write = [](const QTemporaryDir &theme, const char *colour) {
        ASSERT_TRUE(QDir(theme.path()).mkpath(QStringLiteral("icons")));
        QFile file(theme.path() + QStringLiteral("/icons/switch_probe.svg"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\">"
                              "<rect width=\"16\" height=\"16\" fill=\"") +
                   colour + "\"/></svg>");
    };
    write(light, "#ff0000");
    write(dark, "#0000ff");
    const QStringList before = QDir::searchPaths(QStringLiteral("tnrl"));
    // Switches the search path first and only then asks for the icon, as a theme change in the
    // running program would.
    const auto colourIn = [](const QTemporaryDir &theme) {
        QDir::setSearchPaths(QStringLiteral("tnrl"), {theme.path()});
        return themeIcon(QStringLiteral("switch_probe")).pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(colourIn(light), QColor(Qt::red));
    EXPECT_EQ(colourIn(dark), QColor(Qt::blue));
    EXPECT_EQ(colourIn(light), QColor(Qt::red)) << "back to the first theme";
    QDir::setSearchPaths(QStringLiteral("tnrl"), before);
    // With the old paths back the name resolves to no file, so an icon kept from either folder
    // must not be returned.
    EXPECT_TRUE(themeIcon(QStringLiteral("switch_probe")).isNull()) << "no theme of the program has it";
}

TEST(ActionHelpers, ArrowsDrawAChevronInTheirBox)
{
    OperationsTestSupport::widgetApplication();
    Tarnix::setDpiOverride(96);
    // Black for active and red for disabled make the colour group used for drawing visible in the
    // pixels.
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::red);
    const QImage left = arrowPixmap(Qt::LeftArrow, QPalette::Active, 16, 1.0, palette).toImage();
    ASSERT_EQ(left.size(), QSize(16, 16));
    // The box is (4.5, 1, 7, 14): the tip at the left middle, the arms at the right.
    EXPECT_GT(qAlpha(left.pixel(5, 8)), 128);
    // The end of an arm is only partly covered by the antialiased stroke, hence the lower limit
    // than at the tip.
    EXPECT_GT(qAlpha(left.pixel(11, 1)), 64);
    // Columns 1 and 14 lie outside the box, which spans x from 4.5 to 11.5, so nothing may be
    // drawn there.
    EXPECT_EQ(qAlpha(left.pixel(1, 8)), 0);
    EXPECT_EQ(qAlpha(left.pixel(14, 8)), 0);
    // No arrow still gives a pixmap, but one in which no pixel is painted.
    const QImage none = arrowPixmap(Qt::NoArrow, QPalette::Active, 16, 1.0, palette).toImage();
    bool blank = true;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            blank = blank && qAlpha(none.pixel(x, y)) == 0;
    EXPECT_TRUE(blank);
    // The size is in logical pixels: 16 at a ratio of 2 makes a pixmap of 32 by 32.
    EXPECT_EQ(arrowPixmap(Qt::UpArrow, QPalette::Active, 16, 2.0, palette).size(), QSize(32, 32));

    const QIcon icon = arrowIcon(Qt::RightArrow, 16, 1.0, palette);
    const QImage disabled = icon.pixmap(16, 16, QIcon::Disabled).toImage();
    // The right arrow's tip is near (10, 8). rgb() leaves out the alpha, so a partly covered edge
    // pixel still compares equal to pure red.
    EXPECT_EQ(disabled.pixelColor(10, 8).rgb(), QColor(Qt::red).rgb()) << "arrowIcon uses the disabled group";

    QStyle *style = QApplication::style();
    const QIcon multi = multiSizeArrowIcon(Qt::DownArrow, 1.0, style);
    const int size = style->pixelMetric(QStyle::PM_SmallIconSize);
    // Unlike arrowIcon, this one must not switch to the disabled group, so the pictures of both
    // modes are compared whole.
    EXPECT_EQ(multi.pixmap(size, size, QIcon::Disabled).toImage(), multi.pixmap(size, size).toImage())
        << "disabled arrows look like the normal ones";
    Tarnix::setDpiOverride(0);
    const auto pair = makeArrowIconPair(QStyle::PM_ToolBarIconSize, 1.0, style);
    EXPECT_FALSE(pair.first.isNull());
    // The two icons of a pair must differ in picture, or a button switching between them would
    // show no change.
    EXPECT_NE(pair.first.pixmap(16).toImage(), pair.second.pixmap(16).toImage());
}

} // namespace
