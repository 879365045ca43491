// The patch page on the offscreen platform, worked with mouse events on its
// grid: a fixture of four cells drawn at the universe's last channel, a row
// of them drawn over the patched fixtures, the counts the page shows, undo,
// redo, save and reopen, and the universe deleted while the page shows it,
// while the simulation plays and while it does not.

#include "array_tool_steps.h"
#include "editing_while_simulated_fixture.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/models/patch_universe_proxy_model.h"
#include "orbisk/widgets/patch_usage_widget.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"
#include "orbisk/widgets/plan/fixture_painter.h"

#include "lx_engine/programming/patch_cache.h"
#include "lx_gui/models/universe_model.h"

#include <QComboBox>

namespace editing_while_simulated {

namespace {

class PatchPageAtTheEnd : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        if (HasFatalFailure())
            return;
        const FixtureModelElement cell = element(FixtureModelElement::ColourMixing, {Cyan, Magenta, Yellow});
        fourCells = addModel(62, QStringLiteral("Four cells"), {cell, cell, cell, cell});
        page = std::make_unique<PatchWidget>(engine(), nullptr, engine()->universeModel());
        page->resize(900, 1700);
        page->show();
        QObject::connect(engine()->selectionManager(), &SelectionManager::selectionChanged, page.get(),
                         &PatchWidget::onSelectionChanged);
        view = page->patchView();
        showUniverse();
        ASSERT_GE(view->geometry().columns, 10);
    }
    void TearDown() override
    {
        page.reset();
        EditingWhileSimulated::TearDown();
    }
    void showUniverse()
    {
        engine()->selectionManager()->clear(Universe::ARRAY_ID);
        engine()->selectionManager()->selectUniverse(universe, SelectionManager::Replace);
        QCoreApplication::processEvents();
    }
    QPoint centreOf(int channel) const
    {
        const PatchView::Geometry &g = view->geometry();
        return QPoint((channel % g.columns) * g.cellWidth + g.cellWidth / 2,
                      (channel / g.columns) * g.cellHeight + g.cellHeight / 2);
    }
    void move(int channel, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent event(QEvent::MouseMove, centreOf(channel), Qt::NoButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    // A press on one channel, the pointer dragged to another and let go
    // there, as a user draws fixtures into the grid.
    void draw(int from, int to)
    {
        move(from);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(from));
        move(to, Qt::LeftButton);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(to));
        QCoreApplication::processEvents();
    }
    // Each record of the page as (first channel, channels).
    std::vector<std::pair<qint32, quint32>> records() const
    {
        std::vector<std::pair<qint32, quint32>> found;
        for (const PatchModel::PatchRecord &r : engine()->patchModel()->records())
            found.emplace_back(r.startChannel, r.channelCount);
        return found;
    }
    QString usage() const { return page->usageWidget()->text(); }
    void expectBytes(int from, const std::vector<int> &want, const std::string &step) const
    {
        const auto read = [&] {
            std::vector<int> out;
            for (int c = from; c < from + int(want.size()); ++c)
                out.push_back(channel(universe, c));
            return out;
        };
        within([&] { return read() == want; });
        EXPECT_EQ(read(), want) << step;
    }

    FixtureModelKey fourCells;
    std::unique_ptr<PatchWidget> page;
    PatchView *view = nullptr;
};

using Records = std::vector<std::pair<qint32, quint32>>;

// The hall's and foyer's fixtures take channels 0 to 17.
const Records Patched{{0, 2}, {2, 2}, {4, 6}, {10, 2}, {12, 6}};

TEST_F(PatchPageAtTheEnd, FourCellFixturesDrawnAtTheEndAndOverThePatch)
{
    ASSERT_TRUE(addToTheLibrary(engine(), fourCells, db));
    const QString folder = QDir(ShellTest::root()).filePath(QStringLiteral("patch_at_the_end"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        if (playing) {
            play({hallScene});
            expectBytes(0, {255, 255}, "the hall plays");
        }
        engine()->fixturePainter()->paintFromLibrary(fourCells, false);
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        ASSERT_EQ(view->newFixturePainter().footprint(), 24u);
        QUndoStack *project = engine()->undoManager()->projectStack();
        const int steps = project->count();
        ASSERT_EQ(records(), Patched);
        EXPECT_EQ(usage(), QStringLiteral("Used 18 channels"));

        // Pointing at the last channel draws one that ends there.
        draw(511, 511);
        ASSERT_EQ(project->count(), steps + 1);
        Records atTheEnd = Patched;
        atTheEnd.emplace_back(488, 24);
        EXPECT_EQ(records(), atTheEnd);
        EXPECT_EQ(usage(), QStringLiteral("Used 42 channels"));

        // Two more drawn from channel 0 take the place of the whole patch.
        draw(0, 30);
        ASSERT_EQ(project->count(), steps + 2);
        const Records drawnOver{{0, 24}, {24, 24}, {488, 24}};
        EXPECT_EQ(records(), drawnOver);
        EXPECT_EQ(usage(), QStringLiteral("Used 72 channels"));
        if (playing)
            expectBytes(0, std::vector<int>(12, 0), "the hall's dimmers are gone from the wire");
        page->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                          (playing ? QStringLiteral("/patch_drawn_at_the_end_playing.png")
                                   : QStringLiteral("/patch_drawn_at_the_end.png")));

        undo();
        EXPECT_EQ(records(), atTheEnd);
        EXPECT_EQ(usage(), QStringLiteral("Used 42 channels"));
        if (playing)
            expectBytes(0, {255, 255}, "back on the wire");
        redo();
        EXPECT_EQ(records(), drawnOver);
        EXPECT_EQ(usage(), QStringLiteral("Used 72 channels"));

        // The universe deleted while the page shows it.
        bitvector gone(16384);
        gone.set(size_t(universe));
        ASSERT_TRUE(push(std::make_unique<DeleteUniversesCommand>(engine(), gone)));
        EXPECT_EQ(engine()->patchModel()->universeId(), Archive::INVALID_OBJECT);
        EXPECT_TRUE(records().empty());
        EXPECT_EQ(page->universeChooser()->currentIndex(), -1);
        EXPECT_EQ(usage(), QStringLiteral("Used 0 channels"));
        undo();
        showUniverse();
        EXPECT_EQ(records(), drawnOver);
        EXPECT_EQ(usage(), QStringLiteral("Used 72 channels"));

        // A right press leaves the painter, as a user ends it.
        QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, centreOf(200));
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        EXPECT_EQ(view->currentHandler(), static_cast<PatchView::AbstractMouseHandler *>(&view->selectionHandler()));
        if (playing)
            stop();
        const QString path = QDir(folder).filePath(playing ? QStringLiteral("playing.kmproj")
                                                           : QStringLiteral("stopped.kmproj"));
        ASSERT_TRUE(saveAsNew(path));
        ASSERT_TRUE(closeAndOpen(path));
        showUniverse();
        EXPECT_EQ(records(), drawnOver);
        EXPECT_EQ(usage(), QStringLiteral("Used 72 channels"));
        // Back to the patch of the fixture's set-up for the next round.
        ASSERT_TRUE(push(std::make_unique<UnpatchFixturesCommand>(engine()->patchCache()->records(), engine())));
        PatchRecordContainer again;
        for (const Placed &p : all())
            again.patchFixture(p.fixture, 0, quint32(universe), startOf[p.fixture]);
        ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(again, PatchRecordContainer(), engine(), nullptr)));
        ASSERT_EQ(records(), Patched);
    }
}

// Fixtures drawn over the patch at once after Play, before the hall's scene
// has played a frame, and undone. Painting ends the simulation, so the hall
// stays as it was before Play; played again, it plays its patch as before.
TEST_F(PatchPageAtTheEnd, DrawnOverAsTheSceneStartsAndUndone)
{
    ASSERT_TRUE(addToTheLibrary(engine(), fourCells, db));
    play({hallScene});
    engine()->fixturePainter()->paintFromLibrary(fourCells, false);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_FALSE(simulating()) << "painting ends the simulation";
    draw(0, 30);
    ASSERT_EQ(records(), (Records{{0, 24}, {24, 24}}));
    undo();
    ASSERT_EQ(records(), Patched);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, centreOf(200));
    flushQueuedCalls(engine()->stateMachine());
    play({hallScene});
    expectBytes(0, {255, 255, 128, 0}, "played again");
}

} // namespace

} // namespace editing_while_simulated
