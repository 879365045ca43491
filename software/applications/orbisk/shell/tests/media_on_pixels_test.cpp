// A video clip played on a row of colour pixels through their space's
// fixture sampler by the running program: which colour each pixel takes at
// a given moment, worked out from the clip's own pixels and the sampler's
// grid, on the engine, on the plan and on the wire; and what edits of the
// sampler and of the pixels do to it while it plays.

#include "media_on_pixels_fixture.h"

#include "orbisk/commands/media_clip_commands.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/property_models/fixture_property_model.h"

#include "lx_objects/media_clip.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>

namespace editing_while_simulated {

// Without a stored grid the wall's sampler is two rows of four cells, one per
// pixel: each pixel plays its cell of the clip, frame by frame.
TEST_F(MediaOnPixels, EachPixelPlaysItsCellOfTheClipOverTime)
{
    addMediaScene();
    const FixtureSamplerGeometry grid = FixtureSamplers::geometry(wall);
    EXPECT_EQ(grid.centre, QPointF(160, 120));
    EXPECT_EQ(grid.size, QSizeF(160, 80));
    EXPECT_EQ(FixtureSamplers::resolution(wall).rows, 2);
    EXPECT_EQ(FixtureSamplers::resolution(wall).columns, 4);

    start();
    expectColours("played", asPlaced);
    ASSERT_TRUE(within([&] { const qint64 at = inLoop(); return at > 400 && at < 600; }, 4000));
    wallShot(QStringLiteral("media_on_pixels_first_second.png"));
    expectStoppedToEditLook("a media clip played on pixels", editLook);
}

// The grid turned, moved and stretched over the pixels while the clip plays:
// each pixel takes the cell of the changed grid under it, worked out from the
// grid's placement; undo gives back the grid of before, redo the change.
TEST_F(MediaOnPixels, EditingTheGridWhilePlayingResamplesThePixels)
{
    addMediaScene();
    start();
    expectColours("played", asPlaced);

    const auto column = [](size_t p) { return int(p % 4); };
    const auto row = [](size_t p) { return int(p / 4); };
    struct Edit
    {
        const char *what;
        std::function<std::unique_ptr<ArchiveCommand>()> command;
        Expected expected;
    };
    const Edit edits[] = {
        // Half a turn about its centre: the grid's first cell lies under the
        // last pixel.
        {"turned half round", [&] { return std::make_unique<SetFixtureSamplerAngleCommand>(bitsOf({quint32(wall)}), 180.0); },
         [&](int second, size_t p) { return clipColour(second, 3 - column(p), 1 - row(p)); }},
        // Two cells to the right: the first two columns of pixels lie left of
        // the grid and show nothing.
        {"moved two cells right",
         [&] { return std::make_unique<SetFixtureSamplerPositionCommand>(quint32(wall), QPointF(240, 120)); },
         [&](int second, size_t p) { return column(p) < 2 ? Unlit : clipColour(second, column(p) - 2, row(p)); }},
        // Twice as wide about the same centre: cells of 80, the pixels' centres
        // at 100, 140, 180 and 220 from the grid's left edge.
        {"stretched to twice its width",
         [&] { return std::make_unique<SetFixtureSamplerRectCommand>(quint32(wall), QPointF(160, 120), QSizeF(320, 80)); },
         [&](int second, size_t p) { return clipColour(second, column(p) < 2 ? 1 : 2, row(p)); }},
    };
    for (const Edit &edit : edits) {
        ASSERT_TRUE(push(edit.command())) << edit.what;
        expectColours(edit.what, edit.expected);
        undo();
        expectColours(std::string(edit.what) + ", undone", asPlaced);
        redo();
        expectColours(std::string(edit.what) + ", redone", edit.expected);
        undo();
    }
    wallShot(QStringLiteral("media_on_pixels_after_grid_edits.png"));
    expectStoppedToEditLook("the grid edited while a clip played", editLook);
}

// The pixels edited while the clip plays over a grid that is stored: a pixel
// taken away and one moved off the grid stop playing, one added on a cell
// plays that cell; undo brings each back as it was.
TEST_F(MediaOnPixels, EditingThePixelsWhilePlayingFollowsTheStoredGrid)
{
    addMediaScene();
    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerRowCountCommand>(quint32(wall), 2)));
    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerPositionCommand>(quint32(wall), QPointF(160, 120))));
    ASSERT_TRUE(built());
    start();
    expectColours("played over the stored grid", asPlaced);

    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(bitsOf({pixels[3].fixture}), engine())));
    expectColours("the last pixel of the top row deleted", asPlaced);
    EXPECT_EQ(engine()->planScene()->fixtureItem(pixels[3].instance), nullptr);
    undo();
    ASSERT_TRUE(within([&] { return bool(Archive::getObject<Fixture>(pixels[3].fixture, db)); }));
    expectColours("the deleted pixel back", asPlaced);

    ASSERT_TRUE(push(std::make_unique<SetFixtureInstanceLocationCommand>(bitsOf({pixels[0].instance}),
                                                                           QPointF(0, -80), engine())));
    expectColours("the first pixel moved above the grid",
                  [](int second, size_t p) { return p == 0 ? Unlit : asPlaced(second, p); });
    undo();
    expectColours("the moved pixel back", asPlaced);

    // One more pixel over the second cell of the bottom row.
    const std::vector<Placed> added = addFixtures(pixelKey, wall, {{140, 140}});
    ASSERT_EQ(added.size(), 1u);
    PatchRecordContainer records;
    records.patchFixture(added[0].fixture, 0, quint32(universe), PixelsAt + 8 * 8);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));
    pixels.push_back(added[0]);
    expectColours("a pixel added over a cell",
                  [](int second, size_t p) { return asPlaced(second, p == 8 ? 5 : p); });
    undo();
    undo();
    expectColours("the added pixel taken away again", asPlaced);
    wallShot(QStringLiteral("media_on_pixels_after_pixel_edits.png"));
    expectStoppedToEditLook("the pixels edited while a clip played", editLook);
}

// The pixels moved over the stored grid while the clip plays, as the user
// moves them: one nudged a cell along by the arrow keys (the run of
// presses one step), one placed by its X on the fixture page, the top row
// mirrored about its middle. Each plays the cell it is moved onto, and one
// undo of each puts the pixels back on their own cells.
TEST_F(MediaOnPixels, PixelsNudgedPlacedAndMirroredWhilePlayingTakeTheirNewCells)
{
    addMediaScene();
    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerRowCountCommand>(quint32(wall), 2)));
    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerPositionCommand>(quint32(wall), QPointF(160, 120))));
    // Steps of a centimetre: Shift steps past the grid.
    engine()->projectCanvasPropertyModel()->setValue(CanvasPropertyModel::Units,
                                                     QVariant::fromValue(Tarnix::UnitCentimeters));
    ASSERT_TRUE(built());
    start();
    expectColours("played over the stored grid", asPlaced);
    const auto selectPixels = [&](std::initializer_list<size_t> which) {
        bitvector fixtures(2000);
        for (size_t p : which)
            fixtures.setBit(pixels[p].fixture, true);
        engine()->selectionManager()->selectFixtures(fixtures, SelectionManager::Replace);
        QCoreApplication::processEvents();
    };
    const auto steps = [&] { return engine()->undoManager()->projectStack()->index(); };
    const int before = steps();

    // Four presses of a centimetre: the first pixel over the second cell.
    selectPixels({0});
    for (int press = 0; press < 4; ++press) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
        QCoreApplication::sendEvent(engine()->planScene(), &down);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::ShiftModifier);
        QCoreApplication::sendEvent(engine()->planScene(), &up);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(Archive::getObject<FixtureInstance>(pixels[0].instance, db)->location.position, QPointF(140, 100));
    EXPECT_EQ(steps(), before + 1);
    expectColours("the first pixel nudged a cell right",
                  [](int second, size_t p) { return asPlaced(second, p == 0 ? 1 : p); });
    undo();
    expectColours("the nudge undone", asPlaced);

    // The first of the bottom row typed to the last one's X.
    selectPixels({4});
    ASSERT_TRUE(engine()->fixturePropertyModel()->setValue(FixturePropertyModel::X, 220.0));
    expectColours("the bottom row's first pixel placed at its end",
                  [](int second, size_t p) { return asPlaced(second, p == 4 ? 7 : p); });
    undo();
    expectColours("the placing undone", asPlaced);

    selectPixels({0, 1, 2, 3});
    QAction *mirror = engine()->fixturePropertyModel()->action(FixturePropertyModel::ReflectHorizontallyAction);
    ASSERT_TRUE(mirror->isEnabled());
    mirror->trigger();
    expectColours("the top row mirrored",
                  [](int second, size_t p) { return asPlaced(second, p < 4 ? 3 - p : p); });
    undo();
    expectColours("the mirror undone", asPlaced);
    EXPECT_EQ(steps(), before);
    expectStoppedToEditLook("the pixels moved while a clip played", editLook);
}

// Saved with a turned grid and opened again: the clip, the stored grid and
// the element come back, and the pixels play as they did before the save.
TEST_F(MediaOnPixels, SavedAndOpenedAgainItPlaysTheSame)
{
    addMediaScene();
    ASSERT_TRUE(push(std::make_unique<SetFixtureSamplerAngleCommand>(bitsOf({quint32(wall)}), 180.0)));
    const Expected turned = [](int second, size_t p) { return clipColour(second, 3 - int(p % 4), 1 - int(p / 4)); };
    start();
    expectColours("turned", turned);

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("wall.kmproj"));
    {
        AppTestSupport::ModalScript script;
        script.pick(path);
        app.saveProjectAsNew();
        EXPECT_TRUE(script.finished());
    }
    ASSERT_EQ(app.projectPath(), path);
    stop();
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    // The clip's own file is not needed any more: the project holds a copy.
    ASSERT_TRUE(QFile::remove(clipPath));
    ASSERT_TRUE(app.openProjectFile(path));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();

    EXPECT_EQ(FixtureSamplers::geometry(wall).rotation, 180.0);
    ASSERT_TRUE(Archive::getObject<MediaClip>(clip, db)) << "the clip";
    ASSERT_TRUE(built());
    ASSERT_TRUE(within([&] { return PlaybackEngine::instance().cuelistPlayback(quint32(contentOf(scene))); }));
    start();
    expectColours("opened again", turned);
    stop();
}

// The project's copy of the clip damaged, then gone, while it plays: the
// next build cannot read it, nothing breaks and no box stops the user; with
// the file back the next render plays the clip again.
TEST_F(MediaOnPixels, ADamagedOrMissingClipFileBreaksNothingAndPlaysAgainWhenBack)
{
    addMediaScene();
    start();
    expectColours("played", asPlaced);
    const auto resources =
        Archive::getObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
    ASSERT_TRUE(resources);
    const QString copy = resources->filePath(Archive::getObject<MediaClip>(clip, db)->resourceId);
    ASSERT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();

    const auto rewrite = [&](const QByteArray &bytes) {
        QFile out(copy);
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    };
    const auto stretch = [&](double width) {
        return push(std::make_unique<SetFixtureSamplerRectCommand>(quint32(wall), QPointF(160, 120), QSizeF(width, 80)));
    };
    // Cut to its first bytes, then gone: each time a grid change asks for a
    // new render.
    ASSERT_TRUE(rewrite(whole.left(64)));
    ASSERT_TRUE(stretch(320));
    ASSERT_TRUE(built());
    ShellTest::engineFrames(8);
    EXPECT_TRUE(simulating()) << "damaged";
    ASSERT_TRUE(QFile::remove(copy));
    ASSERT_TRUE(stretch(480));
    ASSERT_TRUE(built());
    ShellTest::engineFrames(8);
    EXPECT_TRUE(simulating()) << "missing";

    // Back as it was, and the grid back to one cell per pixel: the next
    // render reads the clip again.
    ASSERT_TRUE(rewrite(whole));
    ASSERT_TRUE(stretch(160));
    ASSERT_TRUE(built());
    expectColours("the file back", asPlaced);
    stop();
}

} // namespace editing_while_simulated
