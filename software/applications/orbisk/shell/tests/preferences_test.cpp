/*
 * Checks the preferences from both ends: through the program's own objects, and through the
 * settings file as a separate Python process reads or writes it. The fixture points QSettings at a
 * temporary folder, so a preferences object has to be built after that and synced before Python
 * looks at the file. The tests go from defaults through stored changes and unreadable values to
 * the property model. The last test, on context switching, uses no settings and follows events
 * posted to a state machine.
 */
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/plan/tests/event_counter.h"

#include "tarnix_core/util/length_strategy.h"

#include <QAction>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test its own settings file, read and written as another program would.
class PreferencesTest : public ::testing::Test
{
protected:
    // QSettings::setPath affects only settings objects made afterwards, so this has to run before
    // a test builds its preferences. The folder member already exists when this body runs.
    PreferencesTest()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
    }
    // Puts the path back to the shared test root, or later tests in the same process would write
    // into a deleted folder. The body runs before the folder member is destroyed.
    ~PreferencesTest() override
    {
        const QString config = ShellTest::root() + QStringLiteral("/config");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    }
    // QSettings puts the file in a subfolder named after the organisation, with the application's
    // name and the .conf ending.
    QString file() const { return folder.path() + QStringLiteral("/Tirnel Controls/Orbisk.conf"); }

    // The stored texts of the version group, as python's configparser reads them.
    QMap<QString, QString> storedByPython(const QString &group)
    {
        // Setting optionxform to str keeps the case of the keys, which configparser would
        // otherwise lower. The raw parser leaves percent signs in values alone.
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import configparser,sys\n"
                                     "c=configparser.RawConfigParser()\nc.optionxform=str\nc.read(sys.argv[1])\n"
                                     "for k,v in c.items(sys.argv[2]): print(k+'='+v)\n"),
                      file(), group});
        EXPECT_TRUE(python.waitForFinished(30000));
        QMap<QString, QString> stored;
        for (const QString &line : QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            // Splits at the first equals sign, so a value may hold more of them. Empty lines and
            // lines without a key are dropped.
            const int at = line.indexOf(QLatin1Char('='));
            if (at > 0)
                stored.insert(line.left(at), line.mid(at + 1));
        }
        return stored;
    }
    // Replaces the whole file with one section holding the given key=value lines; whatever was
    // stored before is gone.
    void writeByPython(const QString &group, const QStringList &lines)
    {
        // Python's open creates the file but not its folder, which does not exist until settings
        // have been saved.
        QDir().mkpath(QFileInfo(file()).absolutePath());
        QProcess python;
        const QStringList arguments =
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import configparser,sys\n"
                                       "c=configparser.RawConfigParser()\nc.optionxform=str\nc.add_section(sys.argv[2])\n"
                                       "for l in sys.argv[3:]:\n k,v=l.split('=',1)\n c.set(sys.argv[2],k,v)\n"
                                       "c.write(open(sys.argv[1],'w'))\n"),
                        file(), group} +
            lines;
        python.start(QStringLiteral("python3"), arguments);
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    }

    // Googletest builds a new fixture object for each test, so each gets an empty folder, removed
    // with the object.
    QTemporaryDir folder;
};

} // namespace

TEST_F(PreferencesTest, FirstStartHasTheDefaultsInTheirTypes)
{
    LumekPreferences preferences;
    struct Case
    {
        unsigned id;
        QVariant value;
    };
    // The types are part of what is checked: ids 1 to 3 hold the texts "true" and "false", while
    // ids 4, 6, 8 and 10 hold real booleans.
    const Case cases[] = {
        {0, QStringLiteral("dark")},
        {1, QStringLiteral("false")},
        {2, QStringLiteral("true")},
        {3, QStringLiteral("true")},
        {4, true},
        {5, QVariant::fromValue(Tarnix::UnitNone)},
        {6, false},
        {7, 100},
        {8, false},
        {9, QVariant(qlonglong(2000))},
        {10, true},
    };
    for (const Case &c : cases) {
        // QVariant's equality may convert between types, so an int 2000 equals a qlonglong 2000.
        // The type is therefore compared on its own first.
        EXPECT_EQ(preferences.value(c.id).userType(), c.value.userType()) << c.id;
        EXPECT_EQ(preferences.value(c.id), c.value) << c.id;
    }
    // One past the last id gives an invalid value, not a default.
    EXPECT_FALSE(preferences.value(11).isValid());
    // The unit type must be registered under its full name, so that a lookup by name finds the
    // same id as the compiler's.
    EXPECT_EQ(QMetaType::type("Tarnix::LengthUnit"), qMetaTypeId<Tarnix::LengthUnit>());

    struct ActionCase
    {
        unsigned id;
        const char *text;
        const char *description;
        bool checked;
    };
    // The checked states match the defaults above, including those kept as text: id 1 is "false"
    // and starts unchecked.
    const ActionCase actions[] = {{1, "Browser", "Show or hide the browser", false},
                                  {2, "Properties", "Show or hide the property editor", true},
                                  {3, "Tools", "Show or hide tools", true},
                                  {4, "Snap to grid", "Toggle item snapping to grid ", true}};
    for (const ActionCase &c : actions) {
        QAction *action = preferences.action(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        EXPECT_TRUE(action->isCheckable());
        EXPECT_EQ(action->isChecked(), c.checked) << c.id;
        EXPECT_EQ(action->text(), c.text);
        EXPECT_EQ(action->data().toUInt(), c.id);
        // The description is looked for in its HTML-escaped form, as it stands in a tool tip with
        // markup.
        EXPECT_TRUE(action->toolTip().contains(QString::fromLatin1(c.description).toHtmlEscaped())) << c.id;
    }
    // The remaining ids are values without a switch in the interface, and asking for their action
    // gives null.
    for (unsigned id : {0u, 5u, 6u, 7u, 8u, 9u, 10u})
        EXPECT_EQ(preferences.action(id), nullptr) << id;
}

TEST_F(PreferencesTest, ActionsStoreEachRealChangeOnce)
{
    // Declared outside the block because the section name is still needed once the first
    // preferences object is gone.
    QString group;
    {
        LumekPreferences preferences;
        group = preferences.settings().versionGroup();
        // Attached after construction, so only the changes made below are counted.
        QSignalSpy changed(&preferences, &Preferences::valueChanged);
        preferences.action(1)->setChecked(true);
        // The second identical call changes nothing and must not signal again.
        preferences.action(1)->setChecked(true);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toInt(), 1);
        EXPECT_EQ(changed.at(0).at(1), QVariant(true));
        preferences.action(4)->setChecked(false);
        preferences.setValue(7, 250);
        preferences.setValue(7, 250);
        // Larger than 32 bits can hold (at most 4294967295 unsigned), so a narrowing on the way to
        // the file or back would show.
        preferences.setValue(9, QVariant(qlonglong(9000000000LL)));
        preferences.setValue(5, QVariant::fromValue(Tarnix::UnitMeters));
        preferences.setValue(0, QStringLiteral("light"));
        // Six changes from eight calls: ids 1, 4, 7, 9, 5 and 0 once each, with the repeats for 1
        // and 7 not counted.
        EXPECT_EQ(changed.count(), 6);
        // Writes pending changes to disk before the other process reads the file.
        preferences.settings().settings().sync();
    }
    const QMap<QString, QString> stored = storedByPython(group);
    EXPECT_EQ(stored.value("Preference\\UI\\BrowserVisible"), "true");
    EXPECT_EQ(stored.value("Preference\\Canvas\\SnapToGrid"), "false");
    EXPECT_EQ(stored.value("Preference\\NewProject\\CanvasGridSpacing"), "250");
    EXPECT_EQ(stored.value("Preference\\Scenes\\DefaultFadeTime"), "9000000000");
    // The unit is stored as its number, not its name.
    EXPECT_EQ(stored.value("Preference\\NewProject\\CanvasUnits"), "3");
    EXPECT_EQ(stored.value("Preference\\System\\Theme"), "light");

    // A new object has to take its values from the file; ids 1 and 4 now show the opposite of
    // their defaults.
    LumekPreferences again;
    EXPECT_TRUE(again.action(1)->isChecked());
    EXPECT_FALSE(again.action(4)->isChecked());
    EXPECT_EQ(again.value(5), QVariant::fromValue(Tarnix::UnitMeters));
    EXPECT_EQ(again.value(9), QVariant(qlonglong(9000000000LL)));
    EXPECT_EQ(again.value(0), QVariant(QStringLiteral("light")));
    // Toggling back stores the old state again.
    again.action(1)->setChecked(false);
    again.settings().settings().sync();
    EXPECT_EQ(storedByPython(group).value("Preference\\UI\\BrowserVisible"), "false");
}

TEST_F(PreferencesTest, BadStoredValuesReadAsTheDefaults)
{
    // A short-lived object supplies the section name, so that the values land where the next
    // object looks for them.
    const QString group = LumekPreferences().settings().versionGroup();
    // Five values that do not fit their types and one good one. "2s" starts with a digit, yet must
    // not be read as 2.
    writeByPython(group, {"Preference\\Canvas\\SnapToGrid=maybe", "Preference\\NewProject\\CanvasGridSpacing=lots",
                          "Preference\\Scenes\\DefaultFadeTime=2s", "Preference\\NewProject\\CanvasUnits=metres",
                          "Preference\\NewProject\\CanvasGridVisible=yes please",
                          "Preference\\UI\\ToolsVisible=false"});
    const QByteArray before = [&] {
        QFile stored(file());
        return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
    }();
    LumekPreferences preferences;
    EXPECT_EQ(preferences.value(4), QVariant(true));
    EXPECT_EQ(preferences.value(7), QVariant(100));
    EXPECT_EQ(preferences.value(9), QVariant(qlonglong(2000)));
    EXPECT_EQ(preferences.value(5), QVariant::fromValue(Tarnix::UnitNone));
    EXPECT_EQ(preferences.value(6), QVariant(false));
    // The one valid entry still counts, against a default of true: bad neighbours do not discard
    // it.
    EXPECT_FALSE(preferences.action(3)->isChecked());
    // Forces out anything that reading might have queued, so that the comparison of the bytes
    // would catch it.
    preferences.settings().settings().sync();
    QFile after(file());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before) << "reading leaves the stored values as they were";
}

TEST_F(PreferencesTest, ThePropertyModelEditsThreePreferencesWithoutUndo)
{
    LumekPreferences preferences;
    PreferencesPropertyModel &model = preferences.propertyModel();
    // The model uses the same ids as the preferences, so 9 here is the value 9 read from them
    // below.
    EXPECT_EQ(model.properties(), (std::vector<int32_t>{0, 8, 9}));
    EXPECT_EQ(model.value(0), QVariant(QStringLiteral("dark")));
    EXPECT_TRUE(model.setValue(9, QVariant(qlonglong(3000))));
    EXPECT_EQ(preferences.value(9), QVariant(qlonglong(3000)));
    EXPECT_EQ(int(model.flags(0)), 3);
    // The address is static and outlives the model, so it is set explicitly for each check. The
    // flags of property 8 follow it, 1 without an address and 3 with one, while property 0 has 3
    // before one is set here.
    PreferencesPropertyModel::setReleaseFeedAddress(QString());
    EXPECT_EQ(int(model.flags(8)), 1);
    PreferencesPropertyModel::setReleaseFeedAddress(QStringLiteral("https://127.0.0.1:1/feed.xml"));
    EXPECT_EQ(int(model.flags(8)), 3);
    // Cleared again so that tests run later do not inherit the address.
    PreferencesPropertyModel::setReleaseFeedAddress(QString());
}

TEST(ContextManager, PostsOneSwitchEventPerRealChange)
{
    LumekStateMachine machine(nullptr);
    machine.start();
    // Lets the work queued by the start run before the counter is attached.
    flushQueuedCalls(&machine);
    LumekContextManager contexts(&machine);
    EventCounter switches(machine.projectClosed(), SwitchContextEvent::eventType());
    QSignalSpy changed(&contexts, &LumekContextManager::contextChanged);
    // With no context set yet, a reset is no change. Together with the repeated FixtureContext
    // below, that leaves two signals from four calls.
    contexts.resetContext();
    contexts.setContext(SceneContext);
    contexts.setContext(FixtureContext);
    contexts.setContext(FixtureContext);
    // Stops here if the count is wrong, because the next lines index into the recorded signals.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).value<LumekContext>(), SceneContext);
    EXPECT_EQ(changed.at(1).at(0).value<LumekContext>(), FixtureContext);
    // The machine sees them later, not within the call.
    EXPECT_EQ(switches.count, 0);
    // Type 0 delivers posted events of every type, but only those addressed to the machine.
    QCoreApplication::sendPostedEvents(&machine, 0);
    EXPECT_EQ(switches.count, 2);
    // This reset leaves FixtureContext, so it is a real change and brings both counts to 3.
    contexts.resetContext();
    EXPECT_EQ(contexts.context(), NoContext);
    QCoreApplication::sendPostedEvents(&machine, 0);
    EXPECT_EQ(switches.count, 3);
    EXPECT_EQ(changed.count(), 3);
    EXPECT_STREQ(SwitchContextEvent::name(), "SwitchContext");
    // The counter was given this type number, so an event made by default has to carry the same
    // one.
    EXPECT_EQ(SwitchContextEvent().type(), SwitchContextEvent::eventType());
}
