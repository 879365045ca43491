// Editing a project while the simulation plays it: every step goes through
// the program's own commands, and after each one (and after its undo and
// redo) the engine plays what the edited project gives, the plan draws it,
// no error box shows, and Stop brings back the edit look.

#include "editing_while_simulated_fixture.h"

namespace editing_while_simulated {

// The test deletes first one fixture, then a whole space. Each part ends on an undo, so the next
// starts with everything in place, and the closing comparison with the edit look needs every
// deletion to be taken back.
TEST_F(EditingWhileSimulated, DeletingFixturesAndSpacesWhilePlaying)
{
    play({hallScene, foyerScene});
    const std::vector<Expect> playing = bothScenesPlaying();
    expectPlaying(playing, "playing");
    // The channels hold eight bits: 100 percent of dimmerA is 0xFF on channel 0, and 50 percent of
    // dimmerB is 0x80, which is 128 of 255. Channel 0 is the one that the deletion below must
    // darken.
    EXPECT_EQ(channel(universe, 0), 0xFF);
    EXPECT_EQ(channel(universe, int(startOf[dimmerB.fixture])), 0x80);

    // The playing fixture: gone from the plan and its channels dark; back
    // with its level on undo.
    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(bitsOf({dimmerA.fixture}), engine())));
    EXPECT_EQ(engine()->planScene()->fixtureItem(dimmerA.instance), nullptr);
    // The output may follow an edit with some delay, so the channel is waited for instead of read
    // once. The text after << is evaluated only when the wait fails, and then shows the value the
    // channel was left with.
    EXPECT_TRUE(within([&] { return channel(universe, 0) == 0; })) << channel(universe, 0);
    expectPlaying({dimmer(dimmerB, 50), red(colourA), dimmer(dimmerF, 100), blue(colourF)},
                  "fixture deleted");
    // Stopping and playing again starts the scenes afresh from the edited project. A deletion that
    // had reached only the running playback would show in the check that follows.
    stopAndPlayAgain("fixture deleted", {hallScene, foyerScene});
    expectPlaying({dimmer(dimmerB, 50), red(colourA), dimmer(dimmerF, 100), blue(colourF)}, "played again");
    undo();
    expectPlaying(playing, "fixture deletion undone");
    EXPECT_TRUE(within([&] { return channel(universe, 0) == 0xFF; })) << channel(universe, 0);
    redo();
    EXPECT_TRUE(within([&] { return channel(universe, 0) == 0; })) << channel(universe, 0);
    undo();
    expectPlaying(playing, "fixture deletion undone again");

    // A whole space with its fixtures and its scene.
    ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(bitsOf({quint32(foyer)}), engine())));
    EXPECT_EQ(engine()->planScene()->spaceItem(foyer), nullptr);
    EXPECT_EQ(engine()->planScene()->fixtureItem(dimmerF.instance), nullptr);
    expectPlaying({dimmer(dimmerA, 100), dimmer(dimmerB, 50), red(colourA)}, "space deleted");
    stopAndPlayAgain("space deleted", {hallScene});
    EXPECT_TRUE(within([&] { return channel(universe, int(startOf[dimmerF.fixture])) == 0; }));
    undo();
    // The space's scene was released with it: its fixtures come back dark
    // until it plays again.
    PlaybackAPI::startScene(foyerScene, 0, PlaybackAPI::currentTime());
    expectPlaying(playing, "space deletion undone");
    redo();
    expectPlaying({dimmer(dimmerA, 100), dimmer(dimmerB, 50), red(colourA)}, "space deleted again");
    // No scene is started after this undo, unlike after the first one: the next step stops the
    // simulation and compares the edit look, which doesn't need the foyer's scene to play.
    undo();
    expectStoppedToEditLook("fixtures and spaces deleted and undone", editLook);
}

TEST_F(EditingWhileSimulated, TheOpenScenesFixtureDeletedWhilePlaying)
{
    play({hallScene});
    SceneEditor *editor = engine()->sceneEditor();
    editor->editScene(hallScene);
    // The editor takes up the scene through calls queued on the state machine. They have to be
    // delivered before currentScene is read, and before a command is pushed that should land in
    // the editor's own stack.
    flushQueuedCalls(engine()->stateMachine());
    ASSERT_EQ(editor->currentScene(), hallScene);
    expectPlaying({dimmer(dimmerA, 100), dimmer(dimmerB, 50), red(colourA)}, "editing the playing scene",
                  false);

    // Deleting a fixture while the scene is open: the editor's own stack.
    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(bitsOf({dimmerB.fixture}), engine())));
    EXPECT_EQ(engine()->planScene()->fixtureItem(dimmerB.instance), nullptr);
    EXPECT_TRUE(within([&] { return channel(universe, int(startOf[dimmerB.fixture])) == 0; }));
    undo();
    EXPECT_NE(engine()->planScene()->fixtureItem(dimmerB.instance), nullptr);
    expectPlaying({dimmer(dimmerA, 100), dimmer(dimmerB, 50), red(colourA)}, "deletion in the editor undone",
                  false);
    // The undo above took the deletion back, so it is redone to give the commit something to keep.
    // Without it the fixture would still be valid after the commit.
    redo();
    editor->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    EXPECT_FALSE(Archive::getObject<Fixture>(dimmerB.fixture, db).isValid());
    undo();
    EXPECT_TRUE(Archive::getObject<Fixture>(dimmerB.fixture, db).isValid())
        << "the committed edit undoes whole";
    // The scene is started by hand, so the comparison doesn't rest on it having kept playing
    // through the commit and the undo.
    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    expectPlaying({dimmer(dimmerA, 100), dimmer(dimmerB, 50), red(colourA)}, "committed deletion undone");
    expectStoppedToEditLook("the open scene's fixture deleted and undone", editLook);
}

TEST_F(EditingWhileSimulated, AddingFixturesChangingModelsAndPatchWhilePlaying)
{
    play({hallScene, foyerScene});
    // Every part below compares with this list once its edit is undone. The patch parts compare
    // with it while their edits stand too, because they change channels and not what the fixtures
    // play.
    const std::vector<Expect> playing = bothScenesPlaying();
    expectPlaying(playing, "playing");

    // A new fixture: drawn dark (no scene has it), the others keep playing.
    // It stands clear of the glow of the playing scene's item.
    const auto added = addFixtures(dimmerKey, hall, {{400, 100}});
    ASSERT_EQ(added.size(), 1u);
    std::vector<Expect> withNew = playing;
    withNew.push_back(dimmer(added[0], 0));
    expectPlaying(withNew, "fixture added");
    undo();
    EXPECT_EQ(engine()->planScene()->fixtureItem(added[0].instance), nullptr);
    expectPlaying(playing, "fixture added and undone");
    redo();
    expectPlaying(withNew, "fixture added again");
    undo();

    // A dimmer becomes a colour fixture: the scene has no colour levels for
    // it, so it goes dark, and with more channels it leaves the patch, the
    // neighbour's channels untouched; undo brings its level back.
    const int dimmerAt = int(startOf[dimmerF.fixture]), colourAt = int(startOf[colourF.fixture]);
    EXPECT_TRUE(within([&] { return channel(universe, dimmerAt) == 0xFF; })) << channel(universe, dimmerAt);
    ASSERT_TRUE(push(std::make_unique<ChangeFixtureTypeCommand>(dimmerF.fixture, colourKey, engine())));
    EXPECT_TRUE(within([&] { return channel(universe, dimmerAt) == 0; })) << channel(universe, dimmerAt);
    // Six channels from the neighbour's start are read: offsets 0 to 3 must be at 0xFF, offsets 4
    // and 5 at 0. They are read without a wait, since the model change must not have touched them
    // at all.
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(channel(universe, colourAt + c), c < 4 ? 0xFF : 0) << "the neighbour's channel " << c;
    // The change of model can give the fixture another element, so the element is looked up again.
    // This is done in a copy, because dimmerF has to go on describing the fixture as it is after
    // the undo.
    Placed changed = dimmerF;
    changed.element = elementOf(dimmerF.fixture);
    expectPlaying(
        {dimmer(dimmerA, 100), dimmer(dimmerB, 50), red(colourA), dark(changed, true), blue(colourF)},
        "model changed");
    stopAndPlayAgain("model changed", {hallScene, foyerScene});
    undo();
    expectPlaying(playing, "model change undone");
    EXPECT_TRUE(within([&] { return channel(universe, dimmerAt) == 0xFF; })) << channel(universe, dimmerAt);
    redo();
    undo();
    expectPlaying(playing, "model change redone and undone");

    // Unpatched: the plan still shows the level (the simulation plays
    // fixtures, not channels), the channels go dark.
    const int at = int(startOf[dimmerB.fixture]);
    PatchRecordContainer records;
    records.patchFixture(dimmerB.fixture, 0, quint32(universe), quint32(at));
    ASSERT_TRUE(push(std::make_unique<UnpatchFixturesCommand>(records, engine())));
    EXPECT_TRUE(within([&] { return channel(universe, at) == 0; })) << channel(universe, at);
    expectPlaying(playing, "unpatched");
    stopAndPlayAgain("unpatched", {hallScene, foyerScene});
    expectPlaying(playing, "unpatched, played again");
    undo();
    EXPECT_TRUE(within([&] { return channel(universe, at) == 0x80; })) << channel(universe, at);
    // The unpatching is in force again after this redo, and the next part begins from there. The
    // level that returns at this address when the move is undone comes from the old record given
    // to that command.
    redo();
    EXPECT_TRUE(within([&] { return channel(universe, at) == 0; })) << channel(universe, at);

    // Its patch dragged to other channels, as the patch view moves it.
    PatchRecordContainer old;
    old.patchFixture(dimmerB.fixture, 0, quint32(universe), quint32(at));
    PatchRecordContainer moved;
    // Channel 400 has to be free of the other fixtures: after the undo below it is expected at 0.
    moved.patchFixture(dimmerB.fixture, 0, quint32(universe), 400);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(moved, old, engine(), nullptr)));
    // Both channels are tested in one condition, so they must be right at the same moment: the
    // level at the new place and nothing left at the old one.
    EXPECT_TRUE(within([&] { return channel(universe, 400) == 0x80 && channel(universe, at) == 0; }))
        << channel(universe, 400) << " " << channel(universe, at);
    expectPlaying(playing, "patch moved");
    stopAndPlayAgain("patch moved", {hallScene, foyerScene});
    undo();
    EXPECT_TRUE(within([&] { return channel(universe, 400) == 0 && channel(universe, at) == 0x80; }))
        << channel(universe, 400) << " " << channel(universe, at);
    redo();
    EXPECT_TRUE(within([&] { return channel(universe, 400) == 0x80; })) << channel(universe, 400);
    undo();

    // A fixture drawn into the patch, then placed from the patch onto a
    // placed dimmer: its channels now carry that dimmer's level.
    auto create = std::make_unique<CreateAndPatchFixturesCommand>(dimmerKey, 1, quint32(universe), 450,
                                                                  PatchRecordContainer(), engine(), nullptr);
    // push takes over the command, so a plain pointer is kept to ask it for the fixture it
    // creates, whose id is read only after the push. The id is copied out at once and the pointer
    // isn't used later.
    CreateAndPatchFixturesCommand *created = create.get();
    ASSERT_TRUE(push(std::move(create)));
    ASSERT_EQ(created->createdFixtures().size(), 1u);
    const quint32 unplaced = created->createdFixtures().front();
    EXPECT_TRUE(within([&] { return channel(universe, 450) == 0; })) << channel(universe, 450);
    ASSERT_TRUE(push(std::make_unique<MovePatchToFixtureCommand>(unplaced, dimmerB.fixture, engine())));
    EXPECT_FALSE(Archive::getObject<Fixture>(unplaced, db).isValid());
    // dimmerB now drives two places, 450 and its own address, and both carry its 0x80. The fixture
    // drawn into the patch is gone, as its patch has passed to dimmerB.
    EXPECT_TRUE(within([&] { return channel(universe, 450) == 0x80 && channel(universe, at) == 0x80; }))
        << channel(universe, 450) << " " << channel(universe, at);
    expectPlaying(playing, "patch placed onto a fixture");
    undo();
    EXPECT_TRUE(within([&] { return channel(universe, 450) == 0; })) << channel(universe, 450);
    redo();
    EXPECT_TRUE(within([&] { return channel(universe, 450) == 0x80; })) << channel(universe, 450);
    // Two undos answer two commands: the first takes back the placing and leaves the unplaced
    // fixture on its own again, the second takes back its creation, after which its id must be
    // invalid.
    undo();
    undo();
    EXPECT_FALSE(Archive::getObject<Fixture>(unplaced, db).isValid());
    expectPlaying(playing, "patch edits undone");
    expectStoppedToEditLook("fixtures added, models changed, patch edited and undone", editLook);
}

TEST_F(EditingWhileSimulated, EditingThePlayingScene)
{
    play({hallScene});
    const std::vector<Expect> playing = {dimmer(dimmerA, 100), dimmer(dimmerB, 50), red(colourA)};
    expectPlaying(playing, "playing");

    // Its levels, through the scene editor, committed as one step.
    SceneEditor *editor = engine()->sceneEditor();
    editor->editScene(hallScene);
    flushQueuedCalls(engine()->stateMachine());
    ASSERT_EQ(editor->currentScene(), hallScene);
    Editor *live = Editor::instance();
    ASSERT_NE(live, nullptr);
    ::Look edited;
    // Levels in a look have 16 bits: 0x8000 of 0xFFFF is about half, expected as 50 for dimmerA,
    // and 0xFFFF is 100 for dimmerB. The colours subtract: full cyan and magenta without yellow
    // leave blue, so colourA turns from red to blue.
    edited.appendElement(level(dimmerA.element, Intensity, 0x8000));
    edited.appendElement(level(dimmerB.element, Intensity, 0xFFFF));
    edited.appendElement(level(colourA.element, Cyan, 0xFFFF));
    edited.appendElement(level(colourA.element, Magenta, 0xFFFF));
    edited.appendElement(level(colourA.element, Yellow, 0));
    live->loadEditFromLook(edited);
    // The levels were loaded by code, so the test itself sends the signal that the look has
    // changed before it commits.
    emit live->lookModified(1);
    editor->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    const std::vector<Expect> after = {dimmer(dimmerA, 50), dimmer(dimmerB, 100), blue(colourA)};
    // Here and after each undo and redo of the levels the scene is started again, so that it plays
    // the levels as they are stored at that moment.
    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    expectPlaying(after, "levels edited");
    stopAndPlayAgain("levels edited", {hallScene});
    expectPlaying(after, "levels edited, played again");
    undo();
    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    expectPlaying(playing, "level edit undone");
    redo();
    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    expectPlaying(after, "level edit redone");
    undo();
    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    expectPlaying(playing, "level edit undone again");

    // Its timing, while it plays: the levels stay.
    ASSERT_TRUE(push(std::make_unique<SetSceneFadeTimeCommand>(bitsOf({quint32(hallScene)}),
                                                               std::chrono::milliseconds(4000))));
    expectPlaying(playing, "fade time set");
    // The fade time is stored in hundredths of a second, so 4000 milliseconds read back as 400. It
    // belongs to the look in the scene's content object, which is why contentOf is used and not
    // the Scene itself.
    EXPECT_EQ(Archive::getObject<StaticScene>(contentOf(hallScene), db)->look.fadeTime(), 400);
    undo();
    redo();
    undo();
    expectPlaying(playing, "fade time undone");

    // Renamed while it plays.
    push(std::make_unique<SetPropertyCommand<Scene, QString, const QString &>>(
        QStringLiteral("Set Scene Name"), std::vector<ObjectId>{hallScene}, QStringLiteral("Evening"),
        &Scene::setName, [](const Scene &s) { return s.name(); }, true, -1));
    EXPECT_EQ(Archive::getObject<Scene>(hallScene, db)->name(), QStringLiteral("Evening"));
    expectPlaying(playing, "renamed");
    undo();
    redo();
    expectPlaying(playing, "rename redone");
    undo();

    // Deleted while it plays: nothing plays its fixtures any more; undo
    // brings the scene back and it plays again when activated.
    ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(bitsOf({quint32(hallScene)}), engine())));
    EXPECT_FALSE(Archive::getObject<Scene>(hallScene, db).isValid());
    // Deleting a scene leaves its fixtures in the plan, so they are listed at 0 or dark, where a
    // deleted fixture would be left out of the list.
    expectPlaying({dimmer(dimmerA, 0), dimmer(dimmerB, 0), dark(colourA, true)}, "playing scene deleted");
    stopAndPlayAgain("playing scene deleted", {});
    undo();
    ASSERT_TRUE(Archive::getObject<Scene>(hallScene, db).isValid());
    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    expectPlaying(playing, "scene deletion undone");
    redo();
    expectPlaying({dimmer(dimmerA, 0), dimmer(dimmerB, 0), dark(colourA, true)}, "scene deleted again");
    undo();
    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    expectPlaying(playing, "scene deletion undone again");

    // The other kinds of scene, each deleted while it plays and back.
    for (ObjectId scene : {dynamicScene, timelineScene}) {
        PlaybackAPI::startScene(scene, 0, PlaybackAPI::currentTime());
        // Three engine frames let the scene get going, so that the deletion meets a scene in play.
        // For these two kinds no levels are compared, only that the scene returns and the
        // simulation still runs at the end.
        ShellTest::engineFrames(3);
        ASSERT_TRUE(push(std::make_unique<DeleteSceneCommand>(bitsOf({quint32(scene)}), engine())));
        ShellTest::engineFrames(3);
        undo();
        redo();
        undo();
        ASSERT_TRUE(Archive::getObject<Scene>(scene, db).isValid());
        PlaybackAPI::startScene(scene, 0, PlaybackAPI::currentTime());
        ShellTest::engineFrames(3);
        EXPECT_TRUE(simulating());
    }
    expectStoppedToEditLook("the playing scene edited and undone", editLook);
}

TEST_F(EditingWhileSimulated, SavingAndClosingWhileSimulated)
{
    // The folder has to last to the end of the test, since the project file in it is opened again
    // after the close. QTemporaryDir removes it when it goes out of scope.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    play({hallScene, foyerScene});
    const std::vector<Expect> playing = bothScenesPlaying();
    expectPlaying(playing, "playing");

    const QString first = folder.filePath(QStringLiteral("site.kmproj"));
    {
        // The path is laid down before the save begins, because saveProjectAsNew asks for it in a
        // dialog. The inner block ends the script before the second save, which already has its
        // path.
        AppTestSupport::ModalScript script;
        script.pick(first);
        app.saveProjectAsNew();
        EXPECT_TRUE(script.finished());
    }
    EXPECT_EQ(app.projectPath(), first);
    expectPlaying(playing, "saved as new while simulating");
    app.setProjectModified(true);
    EXPECT_TRUE(app.saveProject());
    expectPlaying(playing, "saved while simulating");
    expectStoppedToEditLook("saved while simulating", editLook);

    // Closed while simulating; opened again, it starts in the edit look
    // and plays as before.
    play({hallScene});
    // With the flag cleared the close has no reason to ask about changes, so no script is set up
    // for it.
    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
    EXPECT_FALSE(app.project() && app.project()->dbId() >= 0);
    ASSERT_TRUE(app.openProjectFile(first));
    // The opened project can have another database id than before the close, so db is renewed
    // before any object is looked up with it.
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    EXPECT_FALSE(simulating());
    EXPECT_EQ(plan(), editLook) << "a project opened after one closed while simulating";
    // The scene ids from before the close are used again, so this also needs saving and opening to
    // keep object ids.
    play({hallScene, foyerScene});
    expectPlaying(playing, "playing after reopening");
    expectStoppedToEditLook("reopened", editLook);
}

// The scene editor holds a scene while the scene itself, or its whole
// space, is deleted through the scene page or the space page.
TEST_F(EditingWhileSimulated, TheOpenSceneOrItsSpaceDeletedUnderTheEditor)
{
    play({hallScene, foyerScene});
    SceneEditor *editor = engine()->sceneEditor();
    // A row holds a function that makes the command, not the command itself: filling a vector from
    // a braced list copies its elements, and a unique_ptr can't be copied. It also means that each
    // deletion is built only when its row runs.
    struct Row
    {
        const char *name;
        std::function<std::unique_ptr<ArchiveCommand>()> command;
    };
    const std::vector<Row> rows = {
        {"the open scene deleted",
         [&] { return std::make_unique<DeleteSceneCommand>(bitsOf({quint32(foyerScene)}), engine()); }},
        {"the open scene's space deleted",
         [&] { return std::make_unique<DeleteSpacesCommand>(bitsOf({quint32(foyer)}), engine()); }},
    };
    // Each row has to end with the scene and the space restored and both scenes playing, because
    // the next row opens foyerScene in the editor again.
    for (const Row &row : rows) {
        editor->editScene(foyerScene);
        flushQueuedCalls(engine()->stateMachine());
        ASSERT_EQ(editor->currentScene(), foyerScene) << row.name;
        ASSERT_TRUE(push(row.command())) << row.name;
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        EXPECT_FALSE(Archive::getObject<Scene>(foyerScene, db).isValid()) << row.name;
        // Leaving the editor, whichever way it is still open, keeps the
        // deletion as one step that undoes whole.
        if (editor->currentScene() != Archive::INVALID_OBJECT) {
            // This runs only if the deletion left the editor open. The commit then makes one step
            // of what was done in the editor, so the single undo below is enough in either case.
            editor->commitAction()->trigger();
            flushQueuedCalls(engine()->stateMachine());
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT) << row.name;
        EXPECT_FALSE(Archive::getObject<Scene>(foyerScene, db).isValid()) << row.name;
        undo();
        flushQueuedCalls(engine()->stateMachine());
        EXPECT_TRUE(Archive::getObject<Scene>(foyerScene, db).isValid()) << row.name;
        EXPECT_TRUE(Archive::getObject<Space>(foyer, db).isValid()) << row.name;
        redo();
        undo();
        // The steps above may have ended the simulation. play with no scenes then starts it, and
        // the two starts below bring up both scenes whether it was restarted or still running.
        if (!simulating())
            play({});
        PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
        PlaybackAPI::startScene(foyerScene, 0, PlaybackAPI::currentTime());
        expectPlaying(bothScenesPlaying(), row.name);
    }
    expectStoppedToEditLook("the open scene and its space deleted and undone", editLook);
}

// Closing the project while the scene editor holds the playing scene.
TEST_F(EditingWhileSimulated, ClosingWhileTheSceneEditorHoldsThePlayingScene)
{
    play({hallScene});
    SceneEditor *editor = engine()->sceneEditor();
    editor->editScene(hallScene);
    flushQueuedCalls(engine()->stateMachine());
    ASSERT_EQ(editor->currentScene(), hallScene);
    // The deletion leaves the editor with an edit that hasn't been committed, and the close has to
    // deal with it although the project's own flag is cleared next.
    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(bitsOf({dimmerB.fixture}), engine())));
    app.setProjectModified(false);
    {
        AppTestSupport::ModalScript script;
        // Discard is ready in case the close asks. The loop below accepts that no question came,
        // but any box that did show must be the one about unsaved changes.
        script.click(QStringLiteral("Discard"));
        EXPECT_TRUE(app.closeProject());
        for (const auto &seen : script.seen)
            EXPECT_EQ(seen.title, QStringLiteral("Unsaved changes")) << seen.text.toStdString();
    }
    // The editor belongs to the engine and outlives the project, so the same pointer is read after
    // the close and again in the new project, to see that the old scene's id wasn't kept.
    EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    EXPECT_FALSE(app.project() && app.project()->dbId() >= 0);
    EXPECT_TRUE(engine()->simulationController()->stateMachine().isStopped()) << "after the close";
    ASSERT_TRUE(app.newProject());
    QCoreApplication::processEvents();
    EXPECT_FALSE(simulating()) << "a new project opens in the edit look";
    EXPECT_TRUE(engine()->simulationController()->stateMachine().isStopped()) << "and stopped";
    EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
}

} // namespace editing_while_simulated
