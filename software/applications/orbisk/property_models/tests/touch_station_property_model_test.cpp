/*
 * Drives TouchStationPropertyModel over stations kept in a project's archive. Each test builds a
 * model over a bitvector of station ids, puts pending values in with setValue, commits, and reads
 * the stations back through stored() to see what reached the archive. The undo stack is the second
 * witness: its count, texts and undo steps show which commands the commit really left behind.
 * Several tests delete stations, play the simulation or keep a panel open between building the
 * model and committing, so the order of the steps inside a test matters.
 */
#include "shell_project_fixture.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/property_models/touch_station_property_model.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "lx_objects/touch_station.h"

#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Two stations that agree in model class 2 and code "0042" but differ in skin, 1 against 3. A set
// over both therefore starts with one cell that has no common value, while the other cells have
// one.
class TouchStations : public ShellProject
{
protected:
    void SetUp() override
    {
        ShellProject::SetUp();
        commit([&] {
            first = add(Station::ARRAY_ID, station(1, QStringLiteral("0042")));
            second = add(Station::ARRAY_ID, station(3, QStringLiteral("0042")));
        });
        // A cleared bit makes a station a member of the set, so setBit(id, false) adds it.
        both = bitvector(100);
        both.setBit(first, false);
        both.setBit(second, false);
    }
    TouchStation *station(quint8 skin, const QString &code)
    {
        auto *s = new TouchStation;
        s->model.modelClass = 2;
        s->defaultSkin = skin;
        s->setAccessCodeText(code);
        return s;
    }
    // Reads the archive afresh on each call through db, so a result shows the state after the
    // latest commit, undo or redo. It is null once the station has been deleted.
    Archive::ObjectPtr<TouchStation> stored(Archive::ObjectId id) const
    {
        return Archive::getObject<TouchStation>(id, db);
    }
    Archive::ObjectId first = 0, second = 0;
    bitvector both;
};

} // namespace

TEST_F(TouchStations, CellsOverTheSetAndACommitOfFourCommandsInOrder)
{
    TouchStationPropertyModel model(both, engine());
    // The ids have a gap, 4 and 5 are not among them, so code that walks the properties must take
    // them from this list and not count upwards.
    EXPECT_EQ(model.properties(), (std::vector<int32_t>{0, 1, 2, 3, 6, 7, 8}));
    EXPECT_EQ(model.value(TouchStationPropertyModel::ModelClass).toUInt(), 2u);
    // Skins 1 and 3 have no common value, which the model reports as an invalid QVariant and not
    // as either number.
    EXPECT_FALSE(model.value(TouchStationPropertyModel::DefaultSkin).isValid());
    EXPECT_EQ(model.value(TouchStationPropertyModel::AccessCode).toString(), "0042");
    // Neither station requires a code yet, so the code row is enabled but lacks Visible.
    EXPECT_EQ(model.flags(TouchStationPropertyModel::AccessCode), AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled));
    // Model class and theme version can be read but not set: setValue refuses both, whatever the
    // value.
    EXPECT_FALSE(model.setValue(TouchStationPropertyModel::ModelClass, 3));
    EXPECT_FALSE(model.setValue(TouchStationPropertyModel::ThemeVersion, 3));
    // Agreeing stations and nothing set: nothing to commit.
    bitvector one(100);
    one.setBit(first, false);
    TouchStationPropertyModel untouched(one, engine());
    // With a single station each cell holds one value, so commit does build its four commands. The
    // false result and the empty stack come from push turning down commands that would change
    // nothing.
    EXPECT_FALSE(untouched.commit());
    EXPECT_EQ(stack()->count(), 0);

    QSignalSpy values(&model, &AbstractPropertyModel::valueChanged);
    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    EXPECT_TRUE(model.setValue(TouchStationPropertyModel::DefaultSkin, 5));
    // The cell already holds 5, so the repeated call returns false and emits nothing. That is why
    // the five setValue calls in this block give only four valueChanged signals.
    EXPECT_FALSE(model.setValue(TouchStationPropertyModel::DefaultSkin, 5));
    EXPECT_TRUE(model.setValue(TouchStationPropertyModel::WakeOnProximity, true));
    EXPECT_TRUE(model.setValue(TouchStationPropertyModel::AccessCodeRequired, true));
    // Only the access code requirement affects flags, and the signal carries 8, the id of the code
    // row whose visibility changes, not the id of the requirement.
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(flags.at(0).at(0).toInt(), 8);
    EXPECT_EQ(model.flags(8), AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    EXPECT_TRUE(model.setValue(TouchStationPropertyModel::AccessCode, QStringLiteral("0007")));
    EXPECT_EQ(values.count(), 4);
    // Nothing reaches the project before the commit.
    EXPECT_EQ(stack()->count(), 0);
    EXPECT_EQ(stored(first)->defaultSkin, 1);

    EXPECT_TRUE(model.commit());
    // One command for each edited cell, in the fixed order in which commit builds them.
    ASSERT_EQ(stack()->count(), 4);
    const char *const texts[] = {"Set Default Skin", "Set 'Wake on Proximity' On Touch Station",
                                 "Set Touch Station Access Code Required", "Set Touch Station Access Code"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stack()->text(i), texts[i]);
    for (Archive::ObjectId id : {first, second}) {
        EXPECT_EQ(stored(id)->defaultSkin, 5);
        EXPECT_TRUE(stored(id)->wakeOnProximity);
        EXPECT_TRUE(stored(id)->accessCodeRequired);
        // Leading zeros survive as the digit count.
        EXPECT_EQ(stored(id)->accessCodeText(), "0007");
        EXPECT_EQ(stored(id)->accessCodeDigits, 4);
    }
    // Each cell is a command of its own, so one undo takes back the access code alone, the last
    // one pushed.
    stack()->undo();
    EXPECT_EQ(stored(first)->accessCodeText(), "0042");
}

// The wizard's commit while the project plays: a station deleted meanwhile
// is passed over, every step undoes and redoes, and the stations keep it all
// in the saved file.
TEST_F(TouchStations, ACommitWhilePlayingUndoesStepByStepAndIsSaved)
{
    Archive::ObjectId gone = 0;
    commit([&] { gone = add(Station::ARRAY_ID, station(1, QStringLiteral("0042"))); });
    QCoreApplication::processEvents();
    // A copy is extended so that both keeps naming just the two stations that survive; it is used
    // again after the project is reopened.
    bitvector three = both;
    three.setBit(gone, false);
    // The model must be built before the removal that follows: it reads its cells while the third
    // station exists and keeps that id in its set afterwards.
    TouchStationPropertyModel model(three, engine());
    commit([&] { Archive::removeObject(Station::ARRAY_ID, Archive::getObject(Station::ARRAY_ID, gone, db), db); });
    QCoreApplication::processEvents();

    QAction *play = engine()->simulationController()->actions().action(SimulatorActions::Play);
    ASSERT_TRUE(play->isEnabled());
    play->trigger();
    QCoreApplication::processEvents();

    const std::pair<int, QVariant> edits[] = {
        {TouchStationPropertyModel::DefaultSkin, 5},
        {TouchStationPropertyModel::WakeOnProximity, true},
        {TouchStationPropertyModel::AccessCodeRequired, true},
        {TouchStationPropertyModel::AccessCode, QStringLiteral("0007")},
    };
    for (const auto &edit : edits)
        ASSERT_TRUE(model.setValue(edit.first, edit.second)) << edit.first;
    ASSERT_TRUE(model.commit());
    QCoreApplication::processEvents();
    // The commit calls of the fixture leave no entry on this stack, so all four come from the
    // model. The deleted station adds none and does not make a command fail.
    ASSERT_EQ(stack()->count(), 4);
    EXPECT_FALSE(stored(gone));
    // The four fields that a commit can write, compared together, so that a value restored to the
    // wrong field or station is noticed.
    struct Kept
    {
        quint8 skin;
        bool wake, required;
        QString code;
        bool operator==(const Kept &o) const
        {
            return skin == o.skin && wake == o.wake && required == o.required && code == o.code;
        }
    };
    auto kept = [&](Archive::ObjectId id) {
        const auto s = stored(id);
        return Kept{s->defaultSkin, s->wakeOnProximity, s->accessCodeRequired, s->accessCodeText()};
    };
    const Kept committed{5, true, true, QStringLiteral("0007")};
    // The skins differed before the commit, so undo has to give back 1 and 3 separately and not
    // one value for the whole set.
    const Kept firstBefore{1, false, false, QStringLiteral("0042")};
    const Kept secondBefore{3, false, false, QStringLiteral("0042")};
    EXPECT_TRUE(kept(first) == committed);
    EXPECT_TRUE(kept(second) == committed);
    for (int i = 0; i < 4; ++i)
        stack()->undo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(kept(first) == firstBefore);
    EXPECT_TRUE(kept(second) == secondBefore);
    for (int i = 0; i < 4; ++i)
        stack()->redo();
    QCoreApplication::processEvents();
    EXPECT_TRUE(kept(second) == committed);
    engine()->simulationController()->actions().action(SimulatorActions::Stop)->trigger();
    QCoreApplication::processEvents();

    QTemporaryDir folder;
    ASSERT_TRUE(AppTestSupport::saveCloseAndReopen(app, folder.filePath(QStringLiteral("panels.kmproj"))));
    QCoreApplication::processEvents();
    // stored() looks stations up through db, so the id is taken again from the project that is
    // open now.
    db = uint32_t(app.project()->dbId());
    // The bitvector from before saving is used again, so this also relies on the stations keeping
    // their object ids in the saved file.
    TouchStationPropertyModel reopened(both, engine());
    EXPECT_EQ(reopened.value(TouchStationPropertyModel::DefaultSkin).toUInt(), 5u);
    EXPECT_TRUE(reopened.value(TouchStationPropertyModel::WakeOnProximity).toBool());
    EXPECT_EQ(reopened.value(TouchStationPropertyModel::AccessCode).toString(), "0007");
    EXPECT_EQ(reopened.flags(TouchStationPropertyModel::AccessCode),
              AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    EXPECT_FALSE(reopened.commit()) << "nothing differs";
    EXPECT_EQ(stack()->count(), 0);
}

// An open panel reloads on every step of the commit, its undo and its redo
// while the project plays, and the delayed first load of the panel lands in
// between.
TEST_F(TouchStations, AnOpenPanelReloadsThroughACommitItsUndoAndRedoWhilePlaying)
{
    StationSimulationManager &manager = *engine()->stationSimulationManager();
    manager.openStation(first);
    // A QPointer turns null when its widget is destroyed, so the later checks can tell a panel
    // that reloaded in place from one that was torn down.
    QPointer<StationSimulationWidget> panel = manager.window(first);
    ASSERT_TRUE(panel);
    engine()->simulationController()->actions().action(SimulatorActions::Play)->trigger();
    QCoreApplication::processEvents();

    TouchStationPropertyModel model(both, engine());
    ASSERT_TRUE(model.setValue(TouchStationPropertyModel::DefaultSkin, 5));
    ASSERT_TRUE(model.setValue(TouchStationPropertyModel::WakeOnProximity, true));
    ASSERT_TRUE(model.setValue(TouchStationPropertyModel::AccessCode, QStringLiteral("0007")));
    ASSERT_TRUE(model.commit());
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel);
    // The count so far becomes the baseline; the steps below look for growth beyond it and not for
    // an exact number of reloads.
    int reloads = panel->reloads();
    EXPECT_GT(reloads, 0);

    // Runs one undo or redo, delivers the events it queued, and expects the reload count to have
    // grown before taking it as the new baseline. The lambda has to return void, because
    // ASSERT_TRUE leaves it with a plain return when it fails.
    auto step = [&](bool undo, int i) {
        undo ? stack()->undo() : stack()->redo();
        QCoreApplication::processEvents();
        ASSERT_TRUE(panel) << (undo ? "undo " : "redo ") << i;
        EXPECT_GT(panel->reloads(), reloads) << (undo ? "undo " : "redo ") << i;
        reloads = panel->reloads();
    };
    // Taken from the stack and not written as a number: the unchanged access code requirement also
    // holds a common value, but its command is turned down.
    const int steps = stack()->count();
    step(true, 0);
    // The panel's own first load, due a while after it opened.
    QElapsedTimer waited;
    waited.start();
    // Events are pumped for the load delay plus 200 ms, in slices of up to 20 ms. A plain sleep
    // would keep the timer of the delayed load from firing.
    while (waited.elapsed() < StationSimulationWidget::LOAD_DELAY_MS + 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 1; i < steps; ++i)
        step(true, i);
    EXPECT_EQ(stored(first)->defaultSkin, 1);
    for (int i = 0; i < steps; ++i)
        step(false, i);
    EXPECT_EQ(stored(first)->accessCodeText(), "0007");

    engine()->simulationController()->actions().action(SimulatorActions::Stop)->trigger();
    QCoreApplication::processEvents();
    panel->close();
    // Deferred deletions have to be delivered explicitly, since processEvents called outside a
    // running event loop leaves them pending and the QPointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(panel);
    EXPECT_EQ(manager.window(first), nullptr);
}

// A code is one to nine digits. The refused rows cover letters, an empty text, twelve digits, a
// sign, a leading blank and an invalid QVariant, which toString turns into an empty text.
TEST_F(TouchStations, AccessCodesThatTheStationCannotHoldAreRefused)
{
    TouchStationPropertyModel model(both, engine());
    struct Case
    {
        QVariant text;
        bool taken;
    };
    const Case cases[] = {
        {QStringLiteral("12ab"), false}, {QString(), false},          {QStringLiteral("123456789012"), false},
        {QStringLiteral("-123"), false}, {QStringLiteral(" 12"), false}, {QVariant(), false},
        {QStringLiteral("0007"), true},  {QStringLiteral("123456789"), true},
    };
    for (const Case &c : cases) {
        // Read again for each case, because a taken code stays pending: a refused text must leave
        // whatever is held at that moment.
        const QString before = model.value(TouchStationPropertyModel::AccessCode).toString();
        EXPECT_EQ(model.setValue(TouchStationPropertyModel::AccessCode, c.text), c.taken) << c.text.toString().toStdString();
        if (!c.taken) {
            EXPECT_EQ(model.value(TouchStationPropertyModel::AccessCode).toString(), before);
        }
    }
    // Both accepted texts went into the same cell, so only the later one, "123456789", is
    // committed.
    EXPECT_TRUE(model.commit());
    EXPECT_EQ(stored(first)->accessCodeText(), "123456789");
}

TEST_F(TouchStations, ThemeOrDefaultFallsBackToTheSmallestLibraryTheme)
{
    Touch::ThemeLibrary *library = engine()->themeLibrary();
    const QUuid low(QStringLiteral("{10000000-0000-0000-0000-000000000000}"));
    const QUuid high(QStringLiteral("{f0000000-0000-0000-0000-000000000000}"));
    library->clear();
    TouchStationPropertyModel model(both, engine());
    // The stations have no theme and the library is empty, so there is nothing to fall back on and
    // the result is a null id.
    EXPECT_TRUE(model.themeOrDefault().isNull());
    QTemporaryDir installed;
    ASSERT_TRUE(installed.isValid());
    // The higher id is written first, so the lower one cannot win merely by being created first.
    // Both files are closed, and so flushed, at the end of each pass, before loadThemes reads the
    // folder.
    for (const QUuid &uuid : {high, low}) {
        const QString folder = installed.filePath(uuid.toString(QUuid::WithoutBraces));
        QDir().mkpath(folder);
        QFile metadata(folder + "/theme.json");
        ASSERT_TRUE(metadata.open(QIODevice::WriteOnly));
        metadata.write("{\"uuid\": \"" + uuid.toString().toUtf8() + "\"}");
        // The resource file stays empty; the count of 2 below shows that this is enough for a
        // theme to be listed.
        QFile resources(folder + "/theme.rcc");
        ASSERT_TRUE(resources.open(QIODevice::WriteOnly));
    }
    library->loadThemes({installed.path()});
    ASSERT_EQ(library->count(), 2);
    EXPECT_EQ(model.themeOrDefault(), low);
    // A theme set in the model goes before the fallback, even though the library offers a smaller
    // id.
    EXPECT_TRUE(model.setValue(TouchStationPropertyModel::Theme, high));
    EXPECT_EQ(model.themeOrDefault(), high);
    EXPECT_FALSE(model.setValue(TouchStationPropertyModel::Theme, high));
    // The library is reached through the engine and not owned by the test, so it is emptied before
    // the temporary folder is removed at the end of the scope.
    library->clear();
}

TEST_F(TouchStations, UnlockRequirementThatDiffersHidesTheCodeUntilItIsSet)
{
    // One station requires the code and the other does not, so the requirement has no common value
    // and the code row is not Visible.
    commit([&] { Archive::editObject<TouchStation>(second, db)->accessCodeRequired = true; });
    TouchStationPropertyModel model(both, engine());
    EXPECT_FALSE(model.value(TouchStationPropertyModel::AccessCodeRequired).isValid());
    EXPECT_EQ(model.flags(TouchStationPropertyModel::AccessCode),
              AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled));

    QSignalSpy flags(&model, &AbstractPropertyModel::flagsChanged);
    EXPECT_TRUE(model.setValue(TouchStationPropertyModel::AccessCodeRequired, true));
    ASSERT_EQ(flags.count(), 1);
    EXPECT_EQ(model.flags(TouchStationPropertyModel::AccessCode),
              AbstractPropertyModel::Flags(AbstractPropertyModel::Enabled | AbstractPropertyModel::Visible));
    EXPECT_TRUE(model.commit());
    EXPECT_TRUE(stored(first)->accessCodeRequired);
    EXPECT_TRUE(stored(second)->accessCodeRequired);
    // One undo gives each station its own former value, false for the first and true for the
    // second.
    stack()->undo();
    EXPECT_FALSE(stored(first)->accessCodeRequired);
    EXPECT_TRUE(stored(second)->accessCodeRequired);
}

// The wizard may be open while a station of its set is deleted: the commit
// reaches the stations that are left, and undoing the deletion gives back
// the station as it was, not with the pending values.
TEST_F(TouchStations, AStationDeletedWhileOpenKeepsItsOwnValues)
{
    TouchStationPropertyModel model(both, engine());
    bitvector gone(100);
    gone.setBit(second, false);
    // The deletion goes through the undo manager here, so it becomes a step on the stack that can
    // be undone below the model's own commands.
    ASSERT_TRUE(engine()->undoManager()->push(std::make_unique<DeleteStationCommand>(gone, engine())));
    ASSERT_FALSE(stored(second));
    const int steps = stack()->count();

    EXPECT_TRUE(model.setValue(TouchStationPropertyModel::DefaultSkin, 7));
    EXPECT_TRUE(model.setValue(TouchStationPropertyModel::AccessCode, QStringLiteral("98765432")));
    EXPECT_TRUE(model.commit());
    // The skin and the code add one command each. The other two cells are common but unchanged, so
    // they add none.
    EXPECT_EQ(stack()->count(), steps + 2);
    EXPECT_EQ(stored(first)->defaultSkin, 7);
    EXPECT_EQ(stored(first)->accessCodeText(), "98765432");
    EXPECT_FALSE(stored(second));

    // The index counts the commands in effect, so this stops when the two edits are undone and the
    // deletion still stands.
    while (stack()->index() > steps)
        stack()->undo();
    EXPECT_EQ(stored(first)->defaultSkin, 1);
    EXPECT_EQ(stored(first)->accessCodeText(), "0042");
    // This further undo takes back the deletion itself.
    stack()->undo();
    ASSERT_TRUE(stored(second));
    EXPECT_EQ(stored(second)->defaultSkin, 3);
    EXPECT_EQ(stored(second)->accessCodeText(), "0042");
    while (stack()->canRedo())
        stack()->redo();
    EXPECT_FALSE(stored(second));
    EXPECT_EQ(stored(first)->defaultSkin, 7);
}
