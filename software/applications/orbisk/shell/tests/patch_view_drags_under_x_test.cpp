// The patch page worked with a real pointer and real keys on a real X
// server while both static scenes play: one record dragged to free
// channels, one dragged over another (which it displaces), two copied with
// Ctrl held, and a row of new dimmers drawn into the grid while the
// library's dimmer is painted. Each is one project step; the patch it leaves
// and the bytes the engine sends for the universe follow it, and undo and
// redo take it back and bring it again.

#include "plan_under_x_fixture.h"

#include "lx_gui/models/universe_model.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/models/patch_universe_proxy_model.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"

#include <QComboBox>
#include <QScrollBar>
#include <QToolBar>
#include <QTimer>

namespace editing_while_simulated {

namespace {

class PatchViewByMouse : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        if (!RealXDrag::inChild(PlanByMouseMarker))
            return;
        EditingWhileSimulated::SetUp();
        if (HasFatalFailure())
            return;
        for (QWidget *window : QApplication::topLevelWidgets())
            window->hide();
        page = std::make_unique<PatchWidget>(engine(), nullptr, engine()->universeModel());
        page->resize(900, 420);
        ASSERT_TRUE(RealXDrag::showAt(page.get(), QPoint(0, 0)));
        // The selection reaches the page as the window hands it on.
        QObject::connect(engine()->selectionManager(), &SelectionManager::selectionChanged, page.get(),
                         &PatchWidget::onSelectionChanged);
        // The universe shown afresh, as the window's page saw it come.
        engine()->selectionManager()->clear(Universe::ARRAY_ID);
        engine()->selectionManager()->selectUniverse(universe, SelectionManager::Replace);
        QCoreApplication::processEvents();
        view = page->patchView();
        ASSERT_GE(view->geometry().columns, 10);
        QComboBox *chooser = page->universeChooser();
        ASSERT_EQ(chooser->itemData(chooser->currentIndex(), PatchUniverseProxyModel::ObjectIdRole).toUInt(),
                  uint(universe))
            << "the chooser shows the universe";
    }
    void TearDown() override
    {
        if (!RealXDrag::inChild(PlanByMouseMarker))
            return;
        page.reset();
        EditingWhileSimulated::TearDown();
    }
    // The middle of a channel's cell, on the screen, as the view is
    // scrolled; past the last channel, the blank place where it would be.
    QPoint cell(int channel) const
    {
        const PatchView::Geometry &g = view->geometry();
        const QPoint scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        const QPoint at = QPoint((channel % g.columns) * g.cellWidth + g.cellWidth / 2,
                                 (channel / g.columns) * g.cellHeight + g.cellHeight / 2) -
                          scrolled;
        EXPECT_TRUE(view->viewport()->rect().contains(at)) << "channel " << channel << " out of sight";
        return view->viewport()->mapToGlobal(at);
    }
    static QStringList moveTo(const QPoint &at)
    {
        return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
                QStringLiteral("0.1")};
    }
    void run(const QStringList &steps) { runPointer(engine(), steps); }
    // Real clicks on channels, the later ones with Ctrl held.
    void pick(const std::vector<int> &channels)
    {
        QStringList steps;
        for (size_t i = 0; i < channels.size(); ++i) {
            if (i == 1)
                steps << QStringLiteral("keydown") << QStringLiteral("ctrl");
            steps << moveTo(cell(channels[i])) << QStringLiteral("click") << QStringLiteral("1")
                  << QStringLiteral("sleep") << QStringLiteral("0.2");
        }
        if (channels.size() > 1)
            steps << QStringLiteral("keyup") << QStringLiteral("ctrl");
        run(steps);
    }
    // A DMX universe of that number, as the outputs add one; -1 when refused.
    ObjectId addUniverse(quint32 number)
    {
        UniverseKey key;
        key.kind = UniverseKey::Dmx;
        key.number = number;
        auto add = std::make_unique<AddUniverseCommand>(engine(), QList<UniverseKey>{key});
        AddUniverseCommand *added = add.get();
        if (!push(std::move(add)) || added->createdUniverses().size() != 1)
            return Archive::INVALID_OBJECT;
        return added->createdUniverses().front();
    }
    // One dimmer drawn into the grid at the address, on no plan; 0 when
    // refused.
    quint32 gridDimmer(quint32 address)
    {
        auto made = std::make_unique<CreateAndPatchFixturesCommand>(dimmerKey, 1, quint32(universe), address,
                                                                    PatchRecordContainer(), engine(), nullptr);
        CreateAndPatchFixturesCommand *creation = made.get();
        if (!push(std::move(made)) || creation->createdFixtures().size() != 1)
            return 0;
        return creation->createdFixtures().front();
    }
    // Both static scenes played, their levels read at a channel; the
    // project's step count from there on.
    int playBoth(int from, const std::vector<int> &want)
    {
        play({hallScene, foyerScene});
        expectBytes(from, want, "playing");
        return engine()->undoManager()->projectStack()->count();
    }
    void pressKey(const char *key)
    {
        run(QStringList{QStringLiteral("key"), QLatin1String(key), QStringLiteral("sleep"), QStringLiteral("0.3")});
    }
    void show(ObjectId shown)
    {
        engine()->selectionManager()->selectUniverse(shown, SelectionManager::Replace);
        QCoreApplication::processEvents();
    }
    // A press on one channel, a drag in steps to another, held still there
    // (a drag and drop needs that) and let go; Ctrl held throughout when
    // asked; a look at the view half way through the hold when named.
    void drag(int from, int to, bool ctrl, const QString &shotDuringHold = QString())
    {
        const QStringList steps = RealXDrag::heldDragSteps(cell(from), cell(to), ctrl, 0.6);
        if (!shotDuringHold.isEmpty())
            QTimer::singleShot(1300, page.get(), [this, shotDuringHold] {
                page->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) + QLatin1Char('/') +
                                  shotDuringHold);
            });
        run(steps);
    }
    // The patch shown: each record's fixture and first channel.
    std::map<quint32, qint32> patch() const
    {
        std::map<quint32, qint32> found;
        for (const PatchModel::PatchRecord &r : engine()->patchModel()->records())
            found.emplace(quint32(r.fixtureId), r.startChannel);
        return found;
    }
    std::multiset<qint32> starts() const
    {
        std::multiset<qint32> found;
        for (const PatchModel::PatchRecord &r : engine()->patchModel()->records())
            found.insert(r.startChannel);
        return found;
    }
    // The engine's bytes of the universe over channels [from, from + n).
    static std::vector<int> bytes(ObjectId universe, int from, int n)
    {
        std::vector<int> out;
        for (int c = from; c < from + n; ++c)
            out.push_back(channel(universe, c));
        return out;
    }
    // Waits for the bytes to read as expected.
    void expectBytes(int from, const std::vector<int> &want, const std::string &step) const
    {
        within([&] { return bytes(universe, from, int(want.size())) == want; });
        EXPECT_EQ(bytes(universe, from, int(want.size())), want) << step << " at channel " << from;
    }

    // What both scenes play, as 16-bit channels in the patch's order: the
    // hall's dimmers at full and half, its colour fixture red (C 0, M, Y
    // full), the foyer's dimmer full and its colour fixture blue.
    const std::vector<int> dimmerFull{255, 255}, dimmerHalf{128, 0}, redBytes{0, 0, 255, 255, 255, 255},
        blueBytes{255, 255, 255, 255, 0, 0}, unused2{0, 0}, unused6{0, 0, 0, 0, 0, 0};

    std::unique_ptr<PatchWidget> page;
    PatchView *view = nullptr;
};

// One record pressed on its second cell and dragged: it lands with that
// cell under the pointer, and its levels leave the old channels for the new
// ones.
TEST_F(PatchViewByMouse, OneRecordDraggedToFreeChannelsAndOntoAnother)
{
    if (!runsHere())
        return;
    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = playBoth(2, dimmerHalf);

    pick({2});
    drag(3, 41, false);
    ASSERT_EQ(project->count(), steps + 1) << "one step for the drag";
    EXPECT_EQ(project->text(steps), QStringLiteral("Patch Fixtures"));
    EXPECT_EQ(patch().at(dimmerB.fixture), 40);
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 4, 10, 12, 40}));
    expectBytes(40, dimmerHalf, "moved");
    expectBytes(2, unused2, "moved away");
    expectBytes(0, dimmerFull, "the neighbour stays");
    undo();
    EXPECT_EQ(patch().at(dimmerB.fixture), 2);
    expectBytes(2, dimmerHalf, "undone");
    expectBytes(40, unused2, "undone");
    redo();
    EXPECT_EQ(patch().at(dimmerB.fixture), 40);
    expectBytes(40, dimmerHalf, "redone");
    undo();

    // The foyer's dimmer dragged by its first cell onto the second channel
    // of the foyer's colour fixture: that one is displaced, unpatched.
    pick({10});
    drag(10, 13, false, QStringLiteral("patch_record_over_another.png"));
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Patch Fixtures"));
    EXPECT_EQ(patch().at(dimmerF.fixture), 13);
    EXPECT_EQ(patch().count(colourF.fixture), 0u) << "the record in the way is removed";
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 13}));
    expectBytes(10, std::vector<int>{0, 0, 0, 255, 255, 0, 0, 0}, "only the moved dimmer over 10 to 17");
    undo();
    EXPECT_EQ(patch().at(dimmerF.fixture), 10);
    EXPECT_EQ(patch().at(colourF.fixture), 12) << "undo patches the displaced one again";
    expectBytes(10, std::vector<int>{255, 255, 255, 255, 255, 255, 0, 0}, "undone");
    redo();
    EXPECT_EQ(patch().count(colourF.fixture), 0u);
    undo();
}

// Two records picked with real clicks (the second with Ctrl) and dragged
// with Ctrl held: copies land at the same distance from the pointer, the
// sources stay and both addresses carry the fixtures' levels. Then one
// record copied the same way.
TEST_F(PatchViewByMouse, TwoRecordsCopiedWithCtrlPlayAtBothAddresses)
{
    if (!runsHere())
        return;
    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = playBoth(4, redBytes);

    pick({0, 5});
    ASSERT_EQ(view->selectionHandler().selected().count(), 2u);
    // Grabbed on the colour fixture's second channel (5), let go on 105.
    drag(5, 105, true);
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Patch Fixtures"));
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 10, 12, 100, 104}));
    expectBytes(0, dimmerFull, "the source");
    expectBytes(4, redBytes, "the source");
    expectBytes(100, dimmerFull, "the copy");
    expectBytes(104, redBytes, "the copy");
    undo();
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 10, 12}));
    expectBytes(100, std::vector<int>(10, 0), "undone");
    expectBytes(4, redBytes, "undone, the source");
    redo();
    expectBytes(104, redBytes, "redone");
    undo();

    // One record goes through the fixture painter's drag, as the plan would
    // take it; with Ctrl held the view copies it all the same.
    pick({2});
    drag(2, 60, true);
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 10, 12, 60}));
    expectBytes(2, dimmerHalf, "the source");
    expectBytes(60, dimmerHalf, "the copy");
    EXPECT_EQ(view->currentHandler(), static_cast<PatchView::AbstractMouseHandler *>(&view->selectionHandler()))
        << "the view is back to plain selection";
}

// The foyer's two records, moved near the end of the universe in a step of
// their own, picked with real clicks in the view scrolled to its end and
// dragged by the colour fixture's third cell onto the last channel and on
// into the blank past it: the pair stops with its last channel on the
// universe's last, the levels follow, and the move survives a save and a
// fresh opening of the file.
TEST_F(PatchViewByMouse, SeveralRecordsDraggedPastTheEndStopAtTheLastChannel)
{
    if (!runsHere())
        return;
    PatchRecordContainer nearTheEnd, before;
    nearTheEnd.patchFixture(dimmerF.fixture, 0, quint32(universe), 480);
    nearTheEnd.patchFixture(colourF.fixture, 0, quint32(universe), 482);
    before.patchFixture(dimmerF.fixture, 0, quint32(universe), 10);
    before.patchFixture(colourF.fixture, 0, quint32(universe), 12);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(nearTheEnd, before, engine(), nullptr)));
    ASSERT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 480, 482}));
    play({hallScene, foyerScene});
    std::vector<int> foyerBytes = dimmerFull;
    foyerBytes.insert(foyerBytes.end(), blueBytes.begin(), blueBytes.end());
    expectBytes(480, foyerBytes, "playing near the end");
    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = project->count();

    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    const int last = view->geometry().channelCount - 1;
    ASSERT_EQ(last, 511);
    pick({480, 482});
    ASSERT_EQ(view->selectionHandler().selected().count(), 2u);
    QStringList steps1 = moveTo(cell(484));
    steps1 << QStringLiteral("mousedown") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.2");
    for (int c : {490, 500, 505, last})
        steps1 << moveTo(cell(c));
    // Held on the last channel, then in the blank past it, where the look
    // is taken half way through.
    steps1 << QStringLiteral("sleep") << QStringLiteral("1.0") << moveTo(cell(last + 4)) << QStringLiteral("sleep")
           << QStringLiteral("1.0") << moveTo(cell(last + 5));
    int ghostOffset = 0;
    bool faded = false;
    QTimer::singleShot(2500, page.get(), [&] {
        ghostOffset = view->dragHandler().offset();
        faded = view->dragHandler().dropAction() == Qt::MoveAction;
        page->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                          QStringLiteral("/patch_records_past_the_end.png"));
    });
    steps1 << QStringLiteral("mouseup") << QStringLiteral("1") << QStringLiteral("sleep") << QStringLiteral("0.3");
    run(steps1);
    EXPECT_EQ(ghostOffset, 24) << "the ghost stays on the last channels while the pointer is past them";
    EXPECT_TRUE(faded) << "a move, not a copy";
    ASSERT_EQ(project->count(), steps + 1) << "one step for the drag";
    EXPECT_EQ(project->text(steps), QStringLiteral("Patch Fixtures"));
    EXPECT_EQ(patch().at(dimmerF.fixture), 504);
    EXPECT_EQ(patch().at(colourF.fixture), 506);
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 504, 506}));
    expectBytes(504, foyerBytes, "moved to the end");
    expectBytes(480, std::vector<int>(8, 0), "moved away");
    undo();
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 480, 482}));
    expectBytes(480, foyerBytes, "undone");
    expectBytes(504, std::vector<int>(8, 0), "undone");
    redo();
    expectBytes(504, foyerBytes, "redone");

    stop();
    const QString path = QDir(ShellTest::root()).filePath(QStringLiteral("patch_past_the_end.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    show(universe);
    ASSERT_EQ(engine()->patchModel()->universeId(), universe);
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 504, 506}));
    EXPECT_EQ(view->geometry().channelCount, 512);
    play({hallScene, foyerScene});
    expectBytes(504, foyerBytes, "played from the opened file");
    expectBytes(480, std::vector<int>(8, 0), "played from the opened file");
}

// Two records picked with real clicks and unpatched with the Delete key:
// their channels fall dark, their fixtures (on the plan) stay. A dimmer
// made in the grid and on no plan, unpatched with the page's Unpatch
// button, goes with its patch; undo brings it back where it was.
TEST_F(PatchViewByMouse, RecordsUnpatchedFromThePageByKeyAndButton)
{
    if (!runsHere())
        return;
    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = playBoth(2, dimmerHalf);

    pick({2, 4});
    ASSERT_TRUE(view->unpatchAction()->isEnabled());
    pressKey("Delete");
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Unpatch Fixtures"));
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 10, 12}));
    EXPECT_TRUE(Archive::getObject<Fixture>(dimmerB.fixture, db)) << "placed fixtures stay";
    EXPECT_TRUE(Archive::getObject<Fixture>(colourA.fixture, db));
    EXPECT_FALSE(view->unpatchAction()->isEnabled()) << "nothing left selected";
    expectBytes(2, std::vector<int>(8, 0), "unpatched");
    expectBytes(0, dimmerFull, "the neighbour plays on");
    undo();
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 10, 12}));
    expectBytes(2, std::vector<int>{128, 0, 0, 0, 255, 255, 255, 255}, "undone");
    redo();
    expectBytes(2, std::vector<int>(8, 0), "redone");
    undo();

    const quint32 spare = gridDimmer(100);
    ASSERT_NE(spare, 0u);
    const int afterMade = project->count();
    pick({100});
    QToolBar *bar = page->findChild<QToolBar *>();
    ASSERT_TRUE(bar);
    QWidget *button = bar->widgetForAction(view->unpatchAction());
    ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
    run(RealXDrag::clickSteps(button, button->rect().center()));
    ASSERT_EQ(project->count(), afterMade + 1);
    EXPECT_EQ(project->text(afterMade), QStringLiteral("Unpatch Fixtures"));
    EXPECT_FALSE(Archive::getObject<Fixture>(spare, db)) << "a fixture on no plan goes with its patch";
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 10, 12}));
    undo();
    EXPECT_TRUE(Archive::getObject<Fixture>(spare, db));
    EXPECT_EQ(patch().count(spare), 1u);
    EXPECT_EQ(patch().at(spare), 100);
    redo();
    EXPECT_FALSE(Archive::getObject<Fixture>(spare, db));
}

// A dimmer made in the grid (on no plan) and patched on a second universe
// as well: unpatching it there with the Delete key keeps
// the fixture and its patch on the first; only when its last patch goes
// does it go too.
TEST_F(PatchViewByMouse, AFixturePatchedOnTwoUniversesStaysUntilItsLastPatchGoes)
{
    if (!runsHere())
        return;
    const ObjectId second = addUniverse(3);
    ASSERT_NE(second, Archive::INVALID_OBJECT);
    const quint32 spare = gridDimmer(100);
    ASSERT_NE(spare, 0u);
    PatchRecordContainer there;
    there.patchFixture(spare, 0, quint32(second), 30);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(there, PatchRecordContainer(), engine(), nullptr)));
    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = project->count();

    show(second);
    ASSERT_EQ(engine()->patchModel()->universeId(), second);
    ASSERT_EQ(patch(), (std::map<quint32, qint32>{{spare, 30}}));
    pick({30});
    pressKey("Delete");
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_TRUE(patch().empty());
    ASSERT_TRUE(Archive::getObject<Fixture>(spare, db)) << "still patched on the first universe";

    show(universe);
    EXPECT_EQ(patch().at(spare), 100);
    pick({100});
    pressKey("Delete");
    ASSERT_EQ(project->count(), steps + 2);
    EXPECT_FALSE(Archive::getObject<Fixture>(spare, db)) << "its last patch gone, it goes";
    undo();
    EXPECT_EQ(patch().at(spare), 100);
    undo();
    show(second);
    EXPECT_EQ(patch(), (std::map<quint32, qint32>{{spare, 30}}));
}

// The library's dimmer painted: a press on a free channel and a drag over
// five more draws three dimmers of two channels each, one after the other.
TEST_F(PatchViewByMouse, ARowOfNewDimmersDrawnIntoTheGrid)
{
    if (!runsHere())
        return;
    ASSERT_TRUE(addToTheLibrary(engine(), dimmerKey, db));
    engine()->fixturePainter()->paintFromLibrary(dimmerKey, false);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(view->newFixturePainter().footprint(), 2u);
    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = project->count();
    const size_t fixturesBefore = patch().size();

    // Press on 100, drag to 105: three footprints reach the pointer's one.
    QStringList steps1 = moveTo(cell(100));
    steps1 << QStringLiteral("sleep") << QStringLiteral("0.2") << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int c = 101; c <= 105; ++c)
        steps1 << moveTo(cell(c));
    steps1 << QStringLiteral("sleep") << QStringLiteral("0.2");
    bool shown = false;
    QTimer::singleShot(1400, page.get(), [&] {
        page->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                          QStringLiteral("/patch_new_dimmers_drawn.png"));
        shown = view->newFixturePainter().isGhostShown();
    });
    steps1 << QStringLiteral("sleep") << QStringLiteral("0.4") << QStringLiteral("mouseup") << QStringLiteral("1")
           << QStringLiteral("sleep") << QStringLiteral("0.3");
    run(steps1);
    EXPECT_TRUE(shown);
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Patch Fixtures"));
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 10, 12, 100, 102, 104}));
    EXPECT_EQ(patch().size(), fixturesBefore + 3) << "three new fixtures";
    undo();
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 10, 12}));
    redo();
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 10, 12, 100, 102, 104}));
    // Leaving the painter with a right press hands the view back to the
    // selection.
    run(moveTo(cell(60)) << QStringLiteral("click") << QStringLiteral("3") << QStringLiteral("sleep")
                          << QStringLiteral("0.3"));
    EXPECT_FALSE(engine()->stateMachine()->state(QStringLiteral("FixturePainter"))->active());
    EXPECT_EQ(view->currentHandler(), static_cast<PatchView::AbstractMouseHandler *>(&view->selectionHandler()));
}

// Two of the hall's fixtures, picked in the fixture list in that order,
// dragged from the list (a stand-in row whose press starts the list's
// drag) onto the second universe, chosen in the page's chooser with real
// keys: they are patched there one after the other from the channel under
// the pointer and play there too, their first patch kept.
TEST_F(PatchViewByMouse, FixturesFromTheListPatchedOnAnotherUniverse)
{
    if (!runsHere())
        return;
    const ObjectId second = addUniverse(3);
    ASSERT_NE(second, Archive::INVALID_OBJECT);
    // The new universe comes up shown; the first one again, as the
    // universe list would show it.
    engine()->selectionManager()->selectUniverse(universe, SelectionManager::Replace);
    QCoreApplication::processEvents();
    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = playBoth(4, redBytes);

    QComboBox *chooser = page->universeChooser();
    // The chooser's rows from the shown one to universe 3's, by the keys.
    int from = -1, to = -1;
    for (int row = 0; row < chooser->count(); ++row) {
        const uint id = chooser->itemData(row, PatchUniverseProxyModel::ObjectIdRole).toUInt();
        if (id == uint(universe))
            from = row;
        if (id == uint(second))
            to = row;
    }
    ASSERT_EQ(chooser->currentIndex(), from) << "the chooser follows the shown universe";
    ASSERT_GE(to, 0);
    const QPoint onChooser = chooser->mapToGlobal(chooser->rect().center());
    QStringList keys = moveTo(onChooser) << QStringLiteral("click") << QStringLiteral("1") << QStringLiteral("sleep")
                                         << QStringLiteral("0.5");
    for (int row = from; row != to; row += to > from ? 1 : -1)
        keys << QStringLiteral("key") << QLatin1String(to > from ? "Down" : "Up") << QStringLiteral("sleep")
             << QStringLiteral("0.1");
    run(keys << QStringLiteral("key") << QStringLiteral("Return") << QStringLiteral("sleep") << QStringLiteral("0.3"));
    ASSERT_EQ(engine()->patchModel()->universeId(), second) << "the chooser's row of the new universe shows it";
    EXPECT_TRUE(patch().empty());

    engine()->selectionManager()->selectFixture(dimmerA.fixture, SelectionManager::Replace);
    engine()->selectionManager()->selectFixture(colourA.fixture, SelectionManager::Add);
    RealXDrag::PressSource list;
    list.resize(200, 80);
    ASSERT_TRUE(RealXDrag::showAt(&list, QPoint(0, 460)));
    bool started = false;
    list.pressed = [&] {
        engine()->fixturePainter()->startFixtureSelectionDrag(&list);
        started = true;
    };
    {
        RealXDrag::PointerRun pointer(list.mapToGlobal(QPoint(100, 40)), cell(20), 0.8);
        EXPECT_TRUE(pointer.finish());
    }
    QCoreApplication::processEvents();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    EXPECT_TRUE(started);
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Patch Fixtures"));
    EXPECT_EQ(patch(), (std::map<quint32, qint32>{{dimmerA.fixture, 20}, {colourA.fixture, 22}}));
    const auto onSecond = [&](int from, const std::vector<int> &want, const std::string &step) {
        within([&] { return bytes(second, from, int(want.size())) == want; });
        EXPECT_EQ(bytes(second, from, int(want.size())), want) << step;
    };
    onSecond(20, {255, 255, 0, 0, 255, 255, 255, 255}, "patched on universe 3");
    expectBytes(0, dimmerFull, "still on universe 2");
    expectBytes(4, redBytes, "still on universe 2");
    page->grab().save(qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath()) +
                      QStringLiteral("/patch_fixtures_from_the_list.png"));
    undo();
    EXPECT_TRUE(patch().empty());
    onSecond(20, std::vector<int>(8, 0), "undone");
    redo();
    EXPECT_EQ(patch(), (std::map<quint32, qint32>{{dimmerA.fixture, 20}, {colourA.fixture, 22}}));
}

// A dimmer made in the patch grid (patched at 100, on no plan) has its
// record dragged from the page onto the hall's first dimmer on the plan:
// that dimmer takes the address as well as its own, the grid's dimmer is
// gone, and the hall's dimmer plays at both addresses.
TEST_F(PatchViewByMouse, ARecordDroppedOnAFixtureOfItsModelHandsItsAddressOver)
{
    if (!runsHere())
        return;
    const quint32 spare = gridDimmer(100);
    ASSERT_NE(spare, 0u);
    std::map<quint32, qint32> before = patch();
    ASSERT_EQ(before.size(), 6u);
    ASSERT_EQ(before.at(spare), 100);
    play({hallScene, foyerScene});
    expectBytes(0, dimmerFull, "playing");

    QGraphicsView plan(engine()->planScene());
    plan.setFrameShape(QFrame::NoFrame);
    plan.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plan.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plan.viewport()->setMouseTracking(true);
    plan.resize(1000, 340);
    ASSERT_TRUE(RealXDrag::showAt(&plan, QPoint(0, 450)));
    plan.setTransform(QTransform::fromScale(0.5, 0.5));
    plan.centerOn(QPointF(500, 300));
    QCoreApplication::processEvents();
    const QPointF target = engine()->planScene()->fixtureItem(dimmerA.instance)->sceneBoundingRect().center();
    ASSERT_TRUE(plan.viewport()->rect().contains(plan.mapFromScene(target)));
    QUndoStack *project = engine()->undoManager()->projectStack();
    const int steps = project->count();

    pick({100});
    {
        RealXDrag::PointerRun pointer(cell(100), plan.viewport()->mapToGlobal(plan.mapFromScene(target)), 0.8);
        EXPECT_TRUE(pointer.finish());
    }
    QCoreApplication::processEvents();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(project->count(), steps + 1);
    EXPECT_EQ(project->text(steps), QStringLiteral("Patch Fixture"));
    EXPECT_FALSE(Archive::getObject<Fixture>(spare, db)) << "the grid's dimmer is gone";
    EXPECT_EQ(starts(), (std::multiset<qint32>{0, 2, 4, 10, 12, 100}));
    std::multiset<qint32> hallDimmer;
    for (const PatchModel::PatchRecord &r : engine()->patchModel()->records())
        if (quint32(r.fixtureId) == dimmerA.fixture)
            hallDimmer.insert(r.startChannel);
    EXPECT_EQ(hallDimmer, (std::multiset<qint32>{0, 100})) << "its own address kept";
    expectBytes(100, dimmerFull, "the hall's dimmer at its new address");
    expectBytes(0, dimmerFull, "and at its own");
    undo();
    EXPECT_TRUE(Archive::getObject<Fixture>(spare, db));
    EXPECT_EQ(patch(), before);
    expectBytes(100, unused2, "undone: the grid's dimmer plays nothing");
    redo();
    EXPECT_FALSE(Archive::getObject<Fixture>(spare, db));
    expectBytes(100, dimmerFull, "redone");
}

} // namespace

} // namespace editing_while_simulated
