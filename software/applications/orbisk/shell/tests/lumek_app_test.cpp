/*
 * Checks the one application object that the test program runs: its launch, search paths, fonts,
 * style and palettes, command line, theme override bundles and the way wheel turns are routed.
 * Most cases fetch that same object through ShellTest::app(), and the style, the palettes, the
 * QDir search paths and the registered resources are process wide, so what one case changes the
 * next one sees. Cases that switch the theme or add a bundle therefore put things back in their
 * last lines, because others compare the dark search paths exactly. The command line case works on
 * local parsers and static functions instead.
 */
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/shell/application_events.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"

#include "lumek_style/lumek_style.h"

#include "lx_objects/flavour_definition.h"

#include <QAction>
#include <QCommandLineParser>
#include <QResource>
#include <QDir>
#include <QFontDatabase>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

TEST(LumekApp, TheLaunchComesBeforeTheProjectAndBuildsTheWindow)
{
    // The list is compared whole and in order: one launch event, then one file opened event. An
    // extra event, a missing one or the two swapped fails here.
    EXPECT_EQ(ShellTest::postedAtConstruction(),
              (QList<QEvent::Type>{ApplicationLaunchedEvent::eventType(), FileOpenedEvent::eventType()}));
    LumekApp &app = ShellTest::app();
    EXPECT_EQ(LumekApp::instance(), &app);
    EXPECT_EQ(QCoreApplication::organizationName(), "Tirnel Controls");
    EXPECT_EQ(QCoreApplication::applicationName(), "Orbisk");
    EXPECT_TRUE(app.testAttribute(Qt::AA_UseHighDpiPixmaps));
    EXPECT_TRUE(app.isLaunched());
    // Stops the case on null, because the lines below call through engine().
    ASSERT_NE(app.engine(), nullptr);
    EXPECT_EQ(app.engine()->flavour(), app.flavour());
    // Edition 1 is also what the command line table further down expects when no arguments are
    // given.
    EXPECT_EQ(app.flavour()->edition(), 1);
    EXPECT_TRUE(app.engine()->gui()->isVisible());
    EXPECT_EQ(app.engine()->gui()->windowTitle(), "Orbisk");
    // Relative file names resolve against the executable's folder, whatever directory the run was
    // started in.
    EXPECT_EQ(QDir::currentPath(), QCoreApplication::applicationDirPath());
    EXPECT_NE(app.recentFiles(), nullptr);
    EXPECT_EQ(app.projectFileSuffix(), "kmproj");
}

// The start's downloads (the fixture library's list files, the cloud
// provider list) go where the run's settings point them: no outside name.
TEST(LumekApp, TheStartLooksUpNoOutsideName)
{
    // The replies start from the event loop.
    QCoreApplication::sendPostedEvents();
    // Joining the names puts each unexpected host into the failure message. An empty list joins to
    // an empty string, which is the passing value.
    EXPECT_EQ(ShellTest::outsideHostNames().join(QStringLiteral(", ")).toStdString(), "");
}

TEST(LumekApp, SearchPathsFontsStyleAndTranslation)
{
    LumekApp &app = ShellTest::app();
    // Qt tries the folders of a prefix in list order, so a tnrl: name is looked up in the theme's
    // folder first and then in the resource root.
    const QStringList expected{":/dark", ":/"};
    EXPECT_EQ(QDir::searchPaths(QStringLiteral("tnrl")), expected);
    EXPECT_EQ(QDir::searchPaths(QStringLiteral("tarnix")), expected);
    EXPECT_TRUE(QFontDatabase().families().contains(QStringLiteral("Noto Sans")));
    EXPECT_EQ(QApplication::font().family(), "Noto Sans");
    EXPECT_DOUBLE_EQ(QApplication::font().pointSizeF(), 9.975);
    // qobject_cast gives null for a style of another class, so this checks which class is
    // installed and not just that a style exists.
    EXPECT_NE(qobject_cast<LumekStyle *>(QApplication::style()), nullptr);
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateCombo));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/i18n/lumek_app_en-GB")));
    EXPECT_EQ(app.fileAction(TarnixApp::ExitAction)->text(), "Exit");
}

// The address of the style object stands for a rebuild: the same pointer after the grid spacing
// changes means the style was kept, and another one after the theme changes means a new style was
// installed.
TEST(LumekApp, OnlyTheThemePreferenceRebuildsTheStyle)
{
    LumekApp &app = ShellTest::app();
    LumekPreferences *preferences = app.engine()->preferences();
    // Kept for comparing addresses only. Qt can delete a replaced style when the next is
    // installed, so this pointer must not be dereferenced once the theme has changed.
    const QStyle *before = QApplication::style();
    preferences->setValue(LumekPreferences::CanvasGridSpacing, 120);
    EXPECT_EQ(QApplication::style(), before);
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("light"));
    EXPECT_NE(QApplication::style(), before);
    // Read straight after setValue with no turn of the event loop between, so the search paths
    // have to follow the preference at once.
    EXPECT_EQ(QDir::searchPaths(QStringLiteral("tnrl")), (QStringList{":/light", ":/"}));
    EXPECT_EQ(QApplication::font().family(), "Noto Sans");
    preferences->setValue(LumekPreferences::Theme, QStringLiteral("dark"));
    preferences->setValue(LumekPreferences::CanvasGridSpacing, 100);
    EXPECT_EQ(QDir::searchPaths(QStringLiteral("tnrl")), (QStringList{":/dark", ":/"}));
}

// Each theme as the running program installs it from its preference: the
// application palette, the tool-tip palette and the style's extra roles,
// role by role and group by group.
TEST(LumekApp, EachThemeGivesItsPaletteToTheApplicationAndItsToolTips)
{
    LumekApp &app = ShellTest::app();
    LumekPreferences *preferences = app.engine()->preferences();
    const QVariant before = preferences->value(LumekPreferences::Theme);
    // One row holds a role's colours in both themes. The "All" colour is expected for the Active
    // and Inactive groups, and for Disabled too unless that has its own. Base, for example, is
    // #FFFFFF in light and #EAEBED when disabled, while in dark its null leaves #141414 for all
    // three groups.
    struct Role
    {
        const char *name;
        const char *darkAll, *darkDisabled, *lightAll, *lightDisabled;
    };
    // A null Disabled colour: the file gives none, so the colour of all groups.
    const Role roles[] = {
        {"Window", "#1e2124", nullptr, "#F7F7F7", nullptr},
        {"Button", "#0080ff", "#141414", "#0080ff", "#EAEBED"},
        {"Base", "#141414", nullptr, "#FFFFFF", "#EAEBED"},
        {"AlternateBase", "#414141", nullptr, "#E6E6E6", "#EAEBED"},
        {"Text", "#c9c9c9", "#58575b", "#000000", "#C0C0C0"},
        {"WindowText", "#fcfcfc", "#58575b", "#0F0F0F", "#C0C0C0"},
        {"ButtonText", "#fdfdfd", "#58575b", "#FCFCFC", "#C0C0C0"},
        {"Highlight", "#0080ff", "#58575b", "#0080ff", "#C0C0C0"},
        {"HighlightedText", "#c9c9c9", nullptr, "#FCFCFC", "#FCFCFC"},
        {"Positive", "#36dd42", "#141414", "#36dd42", "#EAEBED"},
        {"PositiveText", "#141414", "#58575b", "#0F0F0F", "#C0C0C0"},
        {"Negative", "#e83434", "#141414", "#e83434", "#EAEBED"},
        {"NegativeText", "#fdfdfd", "#58575b", "#FCFCFC", "#C0C0C0"},
        {"Back", "#0080ff", "#141414", "#0080ff", "#EAEBED"},
        {"BackText", "#fdfdfd", "#58575b", "#FCFCFC", "#C0C0C0"},
        {"Link", "#0080ff", "#58575b", "#0080ff", "#C0C0C0"},
        {"LinkVisited", "#2c6899", "#58575b", "#2C6899", "#E6E6E6"},
        {"ToolTipBase", "#414141", nullptr, "#E6E6E6", nullptr},
        {"ToolTipText", "#c9c9c9", nullptr, "#4D4D4D", nullptr},
        {"Light", "#FF00FF", nullptr, "#FF00FF", nullptr},
        {"Midlight", "#FF00FF", nullptr, "#FF00FF", nullptr},
        {"Mid", "#FF00FF", nullptr, "#FF00FF", nullptr},
        {"Dark", "#FF00FF", nullptr, "#FF00FF", nullptr},
        {"Shadow", "#FF00FF", nullptr, "#FF00FF", nullptr},
        {"BrightText", "#FF00FF", "#FF00FF", "#FF00FF", "#FF00FF"},
    };
    // The role names in the table come from two enumerations. Those found in this one are read
    // from the style's own palette, and the rest must be standard QPalette roles.
    const QMetaEnum extraRoles = QMetaEnum::fromType<LumekStyle::ColourRole>();
    // Both themes are set in turn, so the second pass is a real change whichever theme was in
    // force before.
    for (const bool dark : {false, true}) {
        const char *theme = dark ? "dark" : "light";
        preferences->setValue(LumekPreferences::Theme, QString::fromLatin1(theme));
        QCoreApplication::processEvents();
        // Fetched anew in each pass, since a change of theme replaces the style object.
        const auto *style = qobject_cast<const LumekStyle *>(QApplication::style());
        ASSERT_NE(style, nullptr) << theme;
        const QPalette application = QApplication::palette();
        const QPalette toolTips = QToolTip::palette();
        for (const Role &role : roles) {
            const QColor all(QLatin1String(dark ? role.darkAll : role.lightAll));
            const char *disabledName = dark ? role.darkDisabled : role.lightDisabled;
            const QColor disabled = disabledName ? QColor(QLatin1String(disabledName)) : all;
            bool isExtra = false;
            // The flag, not the returned number, tells whether the name was found. A name known to
            // both enumerations is checked as an extra role only.
            const int extra = extraRoles.keyToValue(role.name, &isExtra);
            const int standard = LumekStyle::Palette::standardRoleFromName(QLatin1String(role.name));
            // Catches a misspelt name in the table, which would otherwise reach the cast to
            // QPalette::ColorRole below as a negative number.
            ASSERT_TRUE(isExtra || standard >= 0) << role.name;
            for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
                const QColor expected = group == QPalette::Disabled ? disabled : all;
                // The group is printed as its QPalette number: 0 is Active, 1 is Disabled and 2 is
                // Inactive.
                const std::string where = std::string(theme) + " " + role.name + " group " + std::to_string(group);
                if (isExtra) {
                    EXPECT_EQ(style->palette().groupColour(group, LumekStyle::ColourRole(extra)), expected) << where;
                } else {
                    const auto colourRole = QPalette::ColorRole(standard);
                    EXPECT_EQ(application.color(group, colourRole), expected) << where;
                    EXPECT_EQ(toolTips.color(group, colourRole), expected) << where << " (tool tips)";
                }
            }
        }
        // The shared look functions read the installed theme.
        EXPECT_EQ(LumekStyle::positiveButtonPalette().color(QPalette::Disabled, QPalette::Button),
                  QColor(dark ? 0x141414 : 0xEAEBED))
            << theme;
        // Full transparency resolves to the theme's AlternateBase, which by the table is #414141
        // in dark and #E6E6E6 in light.
        EXPECT_EQ(LumekStyle::resolveColour(Qt::transparent), application.color(QPalette::AlternateBase)) << theme;
        EXPECT_EQ(LumekStyle::bodyFont().family(), QStringLiteral("Noto Sans")) << theme;
        EXPECT_DOUBLE_EQ(LumekStyle::bodyFont().pointSizeF(), 11.25) << theme;
        EXPECT_EQ(LumekStyle::titleFont().family(), QStringLiteral("Noto Sans")) << theme;
        EXPECT_EQ(LumekStyle::titleFont().weight(), int(QFont::Light)) << theme;
        EXPECT_DOUBLE_EQ(LumekStyle::titleFont().pointSizeF(), 18) << theme;
    }
    // Goes back to the theme found on entry rather than a fixed one, then lets pending events run
    // so that the next case starts settled.
    preferences->setValue(LumekPreferences::Theme, before);
    QCoreApplication::processEvents();
}

TEST(LumekApp, CommandLineAndEdition)
{
    struct Case
    {
        QStringList arguments;
        bool developer;
        int edition;
        bool theme;
        const char *project;
    };
    // The flavour and the theme bundle count only together with the developer option: "-f hadrel"
    // alone stays at edition 1, with "-d" it gives 3, and "--theme_rcc" without "-d" reads as
    // empty. An unknown flavour gives edition 1. Of several positional arguments the first is the
    // project, so "a" "b" gives "a".
    const Case cases[] = {
        {{}, false, 1, false, ""},
        {{"-f", "hadrel"}, false, 1, false, ""},
        {{"-d", "-f", "hadrel"}, true, 3, false, ""},
        {{"--developer", "--flavour", "hadrel", "p.kmproj"}, true, 3, false, "p.kmproj"},
        {{"-d", "-f", "tirnel"}, true, 1, false, ""},
        {{"-d", "-f", "other"}, true, 1, false, ""},
        {{"--theme_rcc", "t.rcc"}, false, 1, false, ""},
        {{"-d", "--theme_rcc", "t.rcc", "a", "b"}, true, 1, true, "a"},
    };
    for (const Case &c : cases) {
        QCommandLineParser parser;
        LumekApp::defineOptions(parser);
        // The parser takes the first item as the program name and skips it. parse() reports an
        // error through its result, where process() would end the whole test program.
        ASSERT_TRUE(parser.parse(QStringList{"tirnel_orbisk"} + c.arguments)) << parser.errorText().toStdString();
        const LumekApp::CommandLine read = LumekApp::readCommandLine(parser);
        const QString line = c.arguments.join(' ');
        EXPECT_EQ(read.developer, c.developer) << line.toStdString();
        // The edition is checked through create() because it gets both the flavour name and the
        // developer flag, so the pair is tested as it is used together.
        EXPECT_EQ(FlavourDefinition::create(read.flavourName, read.developer)->edition(), c.edition)
            << line.toStdString();
        EXPECT_EQ(read.themeOverrideFile, c.theme ? "t.rcc" : "") << line.toStdString();
        EXPECT_EQ(read.projectPath, c.project) << line.toStdString();
    }
    QCommandLineParser parser;
    LumekApp::defineOptions(parser);
    // An unknown option and an "-f" with no value after it are both refused by the parser itself,
    // before readCommandLine has a part in it.
    EXPECT_FALSE(parser.parse({"tirnel_orbisk", "--bogus"}));
    EXPECT_FALSE(parser.parse({"tirnel_orbisk", "-f"}));
}

TEST(LumekApp, ThemeOverrideBundlesComeFirstAndBadOnesAddNothing)
{
    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("bundle/icons"));
    QFile marker(folder.path() + QStringLiteral("/bundle/icons/browser.svg"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    marker.close();
    QFile qrc(folder.path() + QStringLiteral("/bundle/override.qrc"));
    ASSERT_TRUE(qrc.open(QIODevice::WriteOnly));
    qrc.write("<RCC><qresource prefix=\"/override\"><file>icons/browser.svg</file></qresource></RCC>\n");
    // Closing writes the buffered text out, which must happen before rcc reads the file from its
    // own process.
    qrc.close();
    const QString rcc = folder.path() + QStringLiteral("/override.v2.rcc");
    QProcess compiler;
    // override.qrc is passed by its bare name and resolves against this folder. The output path is
    // a full one, so the bundle lands one level up.
    compiler.setWorkingDirectory(folder.path() + QStringLiteral("/bundle"));
    compiler.start(QString::fromUtf8(TIRNEL_QT_RCC), {QStringLiteral("-binary"), QStringLiteral("override.qrc"),
                                                           QStringLiteral("-o"), rcc});
    // This is false when rcc cannot be started as well as when it takes over 30 seconds. A compile
    // that ran and failed shows in the exit code below.
    ASSERT_TRUE(compiler.waitForFinished(30000));
    ASSERT_EQ(compiler.exitCode(), 0) << compiler.readAllStandardError().toStdString();

    // The bundle's own prefix is /override and it is mounted under /theme, hence /theme/override.
    // The ".v2" of the file name does not appear in the root. The root has to match the prefix
    // inside the bundle, or the lookup of browser.svg through it finds nothing there.
    const QString root = LumekApp::registerThemeOverride(rcc);
    EXPECT_EQ(root, "/theme/override");
    // The root is set before the paths are applied, so that the list is built with the override
    // ahead of the theme's folder.
    app.setThemeOverrideRoot(root);
    app.applySearchPaths();
    EXPECT_EQ(QDir::searchPaths(QStringLiteral("tnrl")), (QStringList{":/theme/override", ":/dark", ":/"}));
    EXPECT_TRUE(QFile::exists(QStringLiteral("tnrl:/icons/browser.svg")));
    // The themed icon comes from the override.
    app.engine()->onThemeChanged();
    EXPECT_FALSE(app.engine()->preferences()->action(1)->icon().isNull());

    const QString text = folder.path() + QStringLiteral("/plain.rcc");
    QFile plain(text);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("not a resource bundle\n");
    plain.close();
    // One file exists but is no bundle, the other does not exist. The returned root is not
    // compared with a fixed value; it only must not name an existing resource folder.
    for (const QString &bad : {text, folder.path() + QStringLiteral("/missing.rcc")}) {
        const QString badRoot = LumekApp::registerThemeOverride(bad);
        EXPECT_FALSE(QDir(QLatin1Char(':') + badRoot).exists()) << bad.toStdString();
    }
    // Qt removes a bundle only when given the same file and mount point it was registered with.
    // The root, the search paths and the icons follow, so that nothing still refers to the bundle
    // once the temporary folder is gone.
    QResource::unregisterResource(rcc, QStringLiteral("/theme"));
    app.setThemeOverrideRoot(QString());
    app.applySearchPaths();
    app.engine()->onThemeChanged();
}

TEST(LumekApp, TheWheelStaysWithTheScrollAreaUntilTheMouseMoves)
{
    QScrollArea area;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    // The spin box sits about 300 pixels down, within the 400 pixel high area, and the 3000 pixels
    // after it leave the scroll bar room for several turns.
    layout->addSpacing(300);
    auto *spin = new QSpinBox;
    spin->setRange(0, 100);
    spin->setValue(50);
    layout->addWidget(spin);
    layout->addSpacing(3000);
    // The scroll area sizes the widget from its layout here, so the layout is filled first. It
    // also takes ownership, and the content goes when the area leaves scope.
    area.setWidget(content);
    area.resize(300, 400);
    area.show();
    QCoreApplication::processEvents();
    QWidget *viewport = area.viewport();
    QScrollBar *bar = area.verticalScrollBar();

    // Sends one notch downwards, a delta of -120, at the middle of the target. sendEvent passes
    // through the application object, so its routing of wheel events takes part although no real
    // mouse is used.
    auto wheel = [](QWidget *target) {
        const QPointF at(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(at, target->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    };
    // This turn has to come first: it gives the wheel to the scroll area, and the position it
    // reaches is the mark that the next turn must pass.
    wheel(viewport);
    const int scrolled = bar->value();
    EXPECT_GT(scrolled, 0);
    // Over the spin box the wheel still scrolls the list.
    wheel(spin);
    // The event was sent to the spin box itself, so an unchanged value together with a moved bar
    // shows that the turn was redirected and not just dropped.
    EXPECT_EQ(spin->value(), 50);
    EXPECT_GT(bar->value(), scrolled);
    // A mouse move ends it: the spin box takes the next turn.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(spin, &move);
    const int before = bar->value();
    wheel(spin);
    // One notch down is a single step, from 50 to 49. The bar standing still shows that the scroll
    // area did not take the same turn as well.
    EXPECT_EQ(spin->value(), 49);
    EXPECT_EQ(bar->value(), before);
}
