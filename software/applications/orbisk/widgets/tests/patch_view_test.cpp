// The patch view over a real project on the offscreen platform: the real
// patch model, patch cache and patch commands, mouse and key events on the
// viewport, synthesised drops, and the grid rendered into images.

#include "orbisk/appengine/dali_ballast_highlight_buffer.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/commands/tests/commands_test_support.h"
#include "orbisk/shell/drag_payloads.h"
#include "orbisk/widgets/patch_view.h"

#include "lumek_style/lumek_style.h"

#include "lx_objects/fixture_model.h"

#include "tarnix_core/tarnix_app/tests/command_test_support.h"
#include "tarnix_widgets/dpi_override.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;
using namespace CommandsTestSupport;

// Puts a view over a real patch model and selection manager, and replaces the services around
// them: pushed commands are counted, drags are recorded instead of started, and the test decides
// what counts as the drag source. Tests usually call makeView(), then show() a universe, then send
// events by channel number.
class PatchViewTest : public CommandsProject
{
protected:
    void SetUp() override
    {
        CommandsProject::SetUp();
        // A fixed density makes cell sizes, and so the channel positions below, independent of the
        // machine. TearDown sets it back to 0 for the tests that follow.
        Tarnix::setDpiOverride(96);
        manager = std::make_unique<LumekSelectionManager>(nullptr, &contexts);
        model = std::make_unique<PatchModel>(
            PatchModelServices{[this]() -> SelectionManager * { return manager.get(); }, nullptr});
        // Selecting a universe in the manager reaches the model through this signal, which is what
        // show() relies on. The view gets no such connection here.
        QObject::connect(manager.get(), &SelectionManager::selectionChanged, model.get(), &PatchModel::onSelectionChanged);
        ten = addChannelModel(30, {10});
        dali = addChannelModel(31, {1}, FixtureModel::Dali);
    }
    void TearDown() override
    {
        // The view holds a pointer to the model, and both reach the manager through callbacks, so
        // they go in this order, before the base class takes the project down.
        view.reset();
        model.reset();
        manager.reset();
        Tarnix::setDpiOverride(0);
        CommandsProject::TearDown();
    }
    void makeView(int width = 600, int height = 400)
    {
        PatchViewServices s;
        s.patchModel = model.get();
        s.selection = [this] { return manager.get(); };
        // The counter goes up before the push, so a command that the stack refuses counts as well.
        s.push = [this](std::unique_ptr<ArchiveCommand> command) {
            ++pushes;
            return CommandTestSupport::push(stack, std::move(command));
        };
        // No drag loop runs. The payload is kept as a plain pointer, and the test that causes a
        // drag has to delete it.
        s.startRecordsDrag = [this](QMimeData *payload, QObject *source) {
            drags.push_back(payload);
            dragSources.push_back(source);
        };
        s.dragSource = [this](const QDropEvent *) -> QObject * { return dragSource; };
        s.daliHighlights = [this] { return &daliBuffer; };
        // Searches three known models by key and returns null for any other key. The pointer leads
        // to one shared copy, so it holds the found model just until the next successful lookup.
        s.libraryModel = [this](const FixtureModelKey &key) -> const FixtureModel * {
            for (const ObjectId id : {ten, dali, models[0]}) {
                const Archive::ObjectPtr<FixtureModel> m = Archive::getObject<FixtureModel>(id, db);
                if (m->spec.key == key) {
                    libraryCopy = *m;
                    return &libraryCopy;
                }
            }
            return nullptr;
        };
        view = std::make_unique<PatchView>(s, nullptr);
        view->resize(width, height);
        view->show();
        QCoreApplication::processEvents();
    }
    void show(ObjectId universe) { manager->selectUniverse(universe, SelectionManager::Replace); }
    // Channels count from 0. With ten columns of 58 by 44, channel 21 is in column 1 of row 2, so
    // its centre is 87, 110. No scroll offset is added, so the view must not be scrolled, and high
    // channels give points below the visible part of the viewport.
    QPoint centreOf(int channel) const
    {
        const PatchView::Geometry &g = view->geometry();
        return QPoint((channel % g.columns) * g.cellWidth + g.cellWidth / 2,
                      (channel / g.columns) * g.cellHeight + g.cellHeight / 2);
    }
    void hover(int channel)
    {
        // No button is held in this move, which makes it a hover and not a drag.
        QMouseEvent move(QEvent::MouseMove, centreOf(channel), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
    }
    void click(int channel, Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseClick(view->viewport(), button, modifiers, centreOf(channel));
    }
    // Lists start channels in the order of the model's records, which is the order the expected
    // lists use.
    std::vector<qint32> selectedStarts() const
    {
        std::vector<qint32> starts;
        for (const PatchModel::PatchRecord &r : model->records())
            if (view->selectionHandler().isSelected(r.index))
                starts.push_back(r.startChannel);
        return starts;
    }
    // A bit's position is the fixture id, and walking the bits upwards gives the ids in ascending
    // order.
    std::vector<ObjectId> managerFixtures() const
    {
        std::vector<ObjectId> ids;
        const bitvector &bits = manager->selection(Fixture::ARRAY_ID);
        for (size_t i = bits.find_first(); i != bitvector::npos; i = bits.find_next(i))
            ids.push_back(ObjectId(i));
        return ids;
    }
    // Records of 3 channels at 0, 10, 20 and 30 on the DMX universe.
    std::vector<ObjectId> fourRecords()
    {
        // The result follows creation order, so index 1 is the fixture at channel 10 and index 3
        // the one at channel 30.
        std::vector<ObjectId> made;
        for (quint32 i = 0; i < 4; ++i)
            made.push_back(addFixture(models[0], i + 1, qint32(i * 10)));
        return made;
    }
    QImage paint(qreal ratio)
    {
        // The image is sized in device pixels, while the painter works in logical ones because of
        // the ratio set next. A logical point x, y is therefore found at x * ratio, y * ratio.
        QImage image(view->viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        QPainter painter(&image);
        // Draws straight into the image without a paint event, so the result holds what the view
        // would draw at this moment.
        view->paintContents(painter);
        return image;
    }

    // Declared before the manager, which gets its address, so it is destroyed later.
    LumekContextManager contexts{nullptr};
    std::unique_ptr<LumekSelectionManager> manager;
    std::unique_ptr<PatchModel> model;
    std::unique_ptr<PatchView> view;
    ObjectId ten = 0, dali = 0;
    FixtureModel libraryCopy;
    int pushes = 0;
    std::vector<QMimeData *> drags;
    std::vector<QObject *> dragSources;
    // What the drag manager would report as the running drag's source.
    QObject *dragSource = nullptr;
    DaliBallastHighlightBuffer daliBuffer;
};

TEST_F(PatchViewTest, GridGeometryAtTwoDensitiesAndANarrowViewport)
{
    // Columns are the whole cells that fit: 600 / 58 gives 10 and 600 / 88 gives 6, while a width
    // of 30 still gives 1. Rows round up, so 512 channels in 10 columns need 52. The cell width at
    // 144 dpi is 88, not one and a half times 58, so it is not a plain scaling.
    const struct
    {
        int dpi, width;
        int cellWidth, cellHeight, columns, rows;
    } cases[] = {{96, 600, 58, 44, 10, 52}, {144, 600, 88, 66, 6, 86}, {96, 30, 58, 44, 1, 512}};
    for (const auto &c : cases) {
        // The density is set before the view is built, so each row gets a view made for it.
        Tarnix::setDpiOverride(c.dpi);
        makeView(c.width);
        show(universes[0]);
        const PatchView::Geometry &g = view->geometry();
        EXPECT_EQ(g.cellWidth, c.cellWidth) << c.dpi;
        EXPECT_EQ(g.cellHeight, c.cellHeight) << c.dpi;
        EXPECT_EQ(g.columns, c.columns) << c.dpi << " " << c.width;
        EXPECT_EQ(g.rows(), c.rows) << c.dpi << " " << c.width;
        EXPECT_EQ(view->minimumSizeHint(), QSize(4 * c.cellWidth, 4 * c.cellHeight));
        // Leaves another universe selected, so show() in the next row is a change again.
        manager->selectUniverse(universes[1], SelectionManager::Replace);
        view.reset();
    }
    Tarnix::setDpiOverride(96);
    makeView();
    EXPECT_FALSE(view->channelAt(QPoint(-1, 5)));
    // Ten columns of 58 end at 580, so 590 lies in the strip to their right.
    EXPECT_FALSE(view->channelAt(QPoint(590, 5))) << "past the last column";
    show(universes[0]);
    // 60 is in column 1 and 50 in row 1, which gives 10 + 1.
    EXPECT_EQ(view->channelAt(QPoint(60, 50)), 11);
    // The 52 rows end at 52 * 44, so this point lies just below the grid.
    EXPECT_FALSE(view->channelAt(QPoint(60, 52 * 44 + 1)));
    view->retranslateUi();
    EXPECT_EQ(view->selectAllAction()->text(), QStringLiteral("Select all"));
    EXPECT_EQ(view->unpatchAction()->text(), QStringLiteral("Unpatch"));
}

TEST_F(PatchViewTest, ClicksShiftRangesCtrlTogglesAndThePendingClick)
{
    const std::vector<ObjectId> fixtures = fourRecords();
    makeView();
    show(universes[0]);
    // The steps run in sequence, each starting from the selection and anchor left by the one
    // before. Records cover three channels, so 31 hits the record at 30, and 5 is free. The Shift
    // steps all range from the record at 10: to 20, then back to 0, then on to 30, where Ctrl also
    // keeps 0.
    const struct
    {
        const char *what;
        int channel;
        Qt::KeyboardModifiers modifiers;
        std::vector<qint32> selected;
    } steps[] = {
        {"a record alone", 10, Qt::NoModifier, {10}},
        {"Ctrl adds", 31, Qt::ControlModifier, {10, 30}},
        {"a click on a selected record leaves it alone", 11, Qt::NoModifier, {10}},
        {"Shift from the anchor", 22, Qt::ShiftModifier, {10, 20}},
        {"Shift again starts from the anchor and drops the rest", 1, Qt::ShiftModifier, {0, 10}},
        {"Ctrl+Shift keeps what is selected", 30, Qt::ControlModifier | Qt::ShiftModifier, {0, 10, 20, 30}},
        {"Ctrl on a selected record deselects it", 20, Qt::ControlModifier, {0, 10, 30}},
        {"a free channel with Ctrl changes nothing", 5, Qt::ControlModifier, {0, 10, 30}},
        {"a free channel clears", 5, Qt::NoModifier, {}},
    };
    for (const auto &s : steps) {
        click(s.channel, s.modifiers);
        EXPECT_EQ(selectedStarts(), s.selected) << s.what;
        std::vector<ObjectId> expected;
        for (const PatchModel::PatchRecord &r : model->records())
            if (view->selectionHandler().isSelected(r.index))
                expected.push_back(r.fixtureId);
        // The manager's ids come back in ascending order, so the expected ones are sorted before
        // the comparison.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(managerFixtures(), expected) << s.what << ": published with the echo ignored";
        EXPECT_EQ(view->unpatchAction()->isEnabled(), !s.selected.empty()) << s.what;
    }

    // A selection made elsewhere comes up in the view; the view's own echo does not.
    bitvector two(2000);
    // The bits are fixture ids, here those of the records at 10 and 30. The vector has to be
    // longer than the highest id used.
    two.set(fixtures[1]);
    two.set(fixtures[3]);
    // The fixture connects the manager to the model alone, so the test adds the connection that
    // carries outside selections to the view.
    QObject::connect(manager.get(), &SelectionManager::selectionChanged, view.get(), &PatchView::onSelectionChanged);
    manager->selectFixtures(two, SelectionManager::Replace);
    EXPECT_EQ(selectedStarts(), (std::vector<qint32>{10, 30}));

    // Select All by key, then a right click on an unselected record selects it alone.
    QTest::keyClick(view.get(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedStarts(), (std::vector<qint32>{0, 10, 20, 30}));
    // An open menu may hold the click in its own event loop, so its closing is queued before the
    // click is sent.
    QTimer::singleShot(0, [] {
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
    });
    // Channel 0 belongs to a record that Select All has just selected, so the click has nothing to
    // change.
    click(0, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(selectedStarts(), (std::vector<qint32>{0, 10, 20, 30})) << "a right click on a selected record keeps it";
}

TEST_F(PatchViewTest, DeleteUnpatchesThroughTheUndoStackAndAPatchChangeEmptiesTheSelection)
{
    fourRecords();
    makeView();
    show(universes[0]);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(pushes, 0) << "nothing selected, no command";

    // A copy of the cache's records, compared after the undo.
    const PatchRecordContainer before = PatchCache::instance().records();
    click(10);
    click(20, Qt::ControlModifier);
    for (const Qt::Key key : {Qt::Key_Backspace, Qt::Key_Delete}) {
        // Qt sends this event ahead of shortcut matching. Accepting it makes the key arrive as an
        // ordinary key press, even if a shortcut uses the same key.
        QKeyEvent shortcut(QEvent::ShortcutOverride, key, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &shortcut);
        EXPECT_TRUE(shortcut.isAccepted()) << "the key reaches the view before any shortcut";
    }
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    // Both selected records go in one command, so a single undo brings them back.
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Unpatch Fixtures"));
    std::vector<qint32> left;
    for (const PatchModel::PatchRecord &r : model->records())
        left.push_back(r.startChannel);
    EXPECT_EQ(left, (std::vector<qint32>{0, 30}));
    EXPECT_TRUE(selectedStarts().empty()) << "the patch change empties the selection";
    EXPECT_FALSE(view->unpatchAction()->isEnabled());
    stack.undo();
    EXPECT_EQ(model->records().size(), 4u);
    EXPECT_TRUE(PatchCache::instance().records() == before) << "undo restores the patch exactly";
}

// A fixture selected elsewhere stays selected over a patch change that
// leaves its record; the change of universe that brings its record lights
// it with the new universe's kind only, never with the old one's.
TEST_F(PatchViewTest, APatchChangeKeepsWhatIsSelectedElsewhere)
{
    const std::vector<ObjectId> fixtures = fourRecords();
    // A second universe of the other kind, in which none of the four fixtures has a record.
    const ObjectId daliLine = addUniverse(0, UniverseKey::Dali, 0);
    // Clears the highlights before the model changes universe, so what is lit afterwards comes
    // from the new one.
    QObject::connect(model.get(), &PatchModel::universeAboutToChange, &daliBuffer, &DaliBallastHighlightBuffer::clear);
    makeView();
    show(daliLine);
    // The fixture is selected while its record is not on view. The record at 10 has to come up
    // selected when its universe is shown next.
    manager->selectFixture(fixtures[1], SelectionManager::Replace);
    show(universes[0]);
    EXPECT_EQ(selectedStarts(), (std::vector<qint32>{10}));
    for (int address = 0; address < 64; ++address)
        EXPECT_FALSE(daliBuffer.isHighlighted(address)) << "a DMX record is no ballast: " << address;

    // The command takes the new and the old records. The fixture moves from 30 to 40, and the undo
    // puts it back, while the selected one at 10 is in neither container.
    PatchRecordContainer moved, old;
    moved.patchFixture(fixtures[3], 0, universes[0], 40);
    old.patchFixture(fixtures[3], 0, universes[0], 30);
    ASSERT_TRUE(CommandTestSupport::push(stack, std::make_unique<PatchFixturesCommand>(moved, old, nullptr, nullptr)));
    EXPECT_EQ(selectedStarts(), (std::vector<qint32>{10})) << "another record's move";
    EXPECT_TRUE(view->unpatchAction()->isEnabled());
    stack.undo();
    EXPECT_EQ(selectedStarts(), (std::vector<qint32>{10})) << "and its undo";
}

TEST_F(PatchViewTest, NewFixturePainterGhostsRangesEscapeAndCommit)
{
    makeView();
    show(universes[0]);
    const FixtureModelKey key = keyOf(ten);
    view->activatePainter(&key, nullptr);
    PatchView::NewFixturePainter &painter = view->newFixturePainter();
    ASSERT_EQ(painter.state(), PatchView::NewFixturePainter::Hovering);
    // The size comes from the model found by key through libraryModel, here the one with ten
    // channels.
    EXPECT_EQ(painter.footprint(), 10u);
    // Reports no spans while the ghost is hidden, even if the painter still holds records.
    const auto ghost = [&] {
        std::vector<std::pair<qint32, quint32>> spans;
        for (const PatchModel::PatchRecord &r : painter.ghostRecords())
            spans.emplace_back(r.startChannel, r.channelCount);
        return painter.isGhostShown() ? spans : std::vector<std::pair<qint32, quint32>>{};
    };
    using Spans = std::vector<std::pair<qint32, quint32>>;
    // Ten channels from 507 would end at 516, past the last channel 511, so the ghost starts at
    // 502.
    hover(507);
    EXPECT_EQ(ghost(), (Spans{{502, 10}})) << "held inside the universe";

    // Each started block of ten gets a ghost: 0 to 25 needs three, the last reaching 29, and 0 to
    // 9 needs one. Dragging back from 100 to 50 leaves the one at 100.
    const struct
    {
        int press, drag;
        Spans expected;
    } ranges[] = {{0, 25, {{0, 10}, {10, 10}, {20, 10}}}, {0, 9, {{0, 10}}}, {100, 50, {{100, 10}}}};
    for (const auto &r : ranges) {
        hover(r.press);
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(r.press));
        QMouseEvent move(QEvent::MouseMove, centreOf(r.drag), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &move);
        EXPECT_EQ(ghost(), r.expected) << r.press << " to " << r.drag;
        // Escape cancels the range but not the painter. The state stays Cancelled until the button
        // is released and then returns to Hovering, so the next row can start without activating
        // the painter again.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        EXPECT_EQ(painter.state(), PatchView::NewFixturePainter::Cancelled);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(r.drag));
        EXPECT_EQ(pushes, 0) << "a release after Escape creates nothing";
        EXPECT_EQ(painter.state(), PatchView::NewFixturePainter::Hovering);
    }

    // A real range with a record in the way: it is displaced, the new ones selected.
    addFixture(models[0], 50, 15);
    ASSERT_EQ(model->records().size(), 1u);
    hover(0);
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
    QMouseEvent move(QEvent::MouseMove, centreOf(25), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    // Painted with the button still down, while the ghosts overlap the existing record.
    const QImage conflict = paint(1);
    conflict.save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QStringLiteral("patch_ghost_conflict.png")));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(25));
    // Creating three fixtures and displacing the old record count as one command.
    EXPECT_EQ(pushes, 1);
    EXPECT_EQ(stack.undoText(), QStringLiteral("Patch Fixtures"));
    std::vector<qint32> starts;
    for (const PatchModel::PatchRecord &r : model->records())
        starts.push_back(r.startChannel);
    EXPECT_EQ(starts, (std::vector<qint32>{0, 10, 20})) << "the record at 15 was displaced";
    EXPECT_EQ(selectedStarts(), (std::vector<qint32>{0, 10, 20})) << "the command's records come back selected";
    // The view marks the new records by itself, so its selection and the manager's differ here on
    // purpose.
    EXPECT_TRUE(managerFixtures().empty()) << "without telling the selection manager";
}

TEST_F(PatchViewTest, CompatibilityByModelClassAndUniverseKind)
{
    const ObjectId daliLine = addUniverse(0, UniverseKey::Dali, 0);
    makeView();
    const FixtureModelKey tenKey = keyOf(ten), daliKey = keyOf(dali);
    // A key that none of the three library models has, so the lookup returns null.
    const FixtureModelKey unknown(9, 77, 0);
    // A model fits when its class matches the kind of the universe. An unknown key and a default
    // one are refused even on a DMX universe.
    const struct
    {
        ObjectId universe;
        FixtureModelKey key;
        bool compatible;
    } cases[] = {{universes[0], tenKey, true},   {universes[0], daliKey, false}, {daliLine, daliKey, true},
                 {daliLine, tenKey, false},      {universes[1], unknown, false}, {universes[1], FixtureModelKey(), false}};
    for (const auto &c : cases) {
        show(c.universe);
        EXPECT_EQ(view->isFixtureModelCompatible(c.key), c.compatible) << c.universe << " " << c.key.word();
    }
    // A universe is selected first, so the clear that follows takes one away.
    manager->selectUniverse(universes[0], SelectionManager::Replace);
    manager->clear(Universe::ARRAY_ID);
    EXPECT_FALSE(view->isFixtureModelCompatible(tenKey)) << "no universe, nothing paints";

    // An unusable painter: no ghost, the grid at half opacity.
    show(universes[0]);
    // Sampled near the top of the first cell before a painter is active, for comparison with the
    // faded grid.
    const QColor cell = paint(1).pixelColor(view->geometry().cellWidth / 2, 8);
    // The Dali model does not fit the DMX universe, so the painter stays idle even when the
    // pointer hovers over a cell.
    view->activatePainter(&daliKey, nullptr);
    EXPECT_EQ(view->newFixturePainter().state(), PatchView::NewFixturePainter::Idle);
    hover(3);
    EXPECT_FALSE(view->newFixturePainter().isGhostShown());
    const QColor faded = paint(1).pixelColor(view->geometry().cellWidth / 2, 8);
    EXPECT_NE(faded, cell);
    // A null key ends painting and hands the mouse back to the selection handler.
    view->activatePainter(nullptr, nullptr);
    EXPECT_EQ(view->currentHandler(), static_cast<PatchView::AbstractMouseHandler *>(&view->selectionHandler()));
}

TEST_F(PatchViewTest, RecordDragsMoveOwnPayloadsAndRefuseForeignOnes)
{
    fourRecords();
    makeView();
    show(universes[0]);
    click(10);
    click(20, Qt::ControlModifier);
    // Pressing the second record and moving drags the selection, grabbed there.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(21));
    // The drag begins on a selected record, so both selected records go along. Thirty pixels is
    // more than Qt's default drag distance of ten.
    QMouseEvent move(QEvent::MouseMove, centreOf(21) + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &move);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(21));
    ASSERT_EQ(drags.size(), 1u);
    auto *payload = qobject_cast<PatchRecordsMimeData *>(drags[0]);
    ASSERT_TRUE(payload);
    // The grab at channel 21 minus the first selected channel, 10, gives 11. A drop uses this
    // offset to find the new start of the block.
    EXPECT_EQ(payload->tag, 11) << "grab offset from the first selected channel";
    EXPECT_EQ(payload->records.count(), 2u);
    EXPECT_EQ(dragSources[0], view.get());
    // Takes over the payload that the recording callback left undeleted. The typed pointer above
    // stays valid as long as this one lives.
    std::unique_ptr<QMimeData> own(drags[0]);

    // Foreign payloads of the same format, and payloads without a source,
    // are not taken: no crash, no command.
    QMimeData foreign;
    // The format name matches, but the object is plain mime data, so the format alone must not be
    // enough.
    foreign.setData(DragFormats::format("patchrecords"), QByteArray("\x01\x02", 2));
    PatchRecordsMimeData missing(400, Archive::INVALID_OBJECT, 0);
    // The third payload really came from this view, yet it is refused too, because no drag source
    // is reported at this point.
    for (QMimeData *data : {&foreign, static_cast<QMimeData *>(&missing), own.get()}) {
        QDragEnterEvent enter(centreOf(40), Qt::CopyAction | Qt::MoveAction, data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        EXPECT_FALSE(enter.isAccepted());
        // The drop is sent although the enter was refused, which checks that the drop handler
        // refuses by itself.
        QDropEvent drop(centreOf(40), Qt::MoveAction, data, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &drop);
    }
    EXPECT_EQ(pushes, 0);
    QWidget otherView;
    dragSource = &otherView;
    QDragEnterEvent elsewhere(centreOf(40), Qt::MoveAction, own.get(), Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view->viewport(), &elsewhere);
    EXPECT_FALSE(elsewhere.isAccepted()) << "records of another view";
    dragSource = nullptr;

    // The view's own drag: the drag manager names the view as its source.
    const auto dragOver = [&](int channel, Qt::KeyboardModifiers modifiers) {
        // Carries the same two records and the grab offset 11, so each call repeats the drag
        // recorded above.
        PatchRecordsMimeData data(1, Archive::INVALID_OBJECT, 11);
        data.records = payload->records;
        dragSource = view.get();
        // Enter, move and drop follow in the order Qt uses. The proposed action is read before the
        // drop, and it must be a copy with Ctrl and a move without.
        QDragEnterEvent enter(centreOf(channel), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        QDragMoveEvent over(centreOf(channel), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(view->viewport(), &over);
        const bool taken = enter.isAccepted() && over.isAccepted() &&
                           over.dropAction() == ((modifiers & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction);
        QDropEvent drop(centreOf(channel), Qt::CopyAction | Qt::MoveAction, &data, Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        // The source is cleared again, so a later event does not pass for a drag of this view.
        dragSource = nullptr;
        return taken;
    };
    const auto starts = [&] {
        std::vector<qint32> out;
        for (const PatchModel::PatchRecord &r : model->records())
            out.push_back(r.startChannel);
        return out;
    };
    // Grabbed at channel 21 and dropped at 45: the block moves by 24.
    EXPECT_TRUE(dragOver(45, Qt::NoModifier));
    EXPECT_EQ(pushes, 1);
    // Channel 45 minus the offset 11 puts the first record at 34 and the second at 44. The record
    // at 30 ends at 32, so nothing overlaps.
    EXPECT_EQ(starts(), (std::vector<qint32>{0, 30, 34, 44})) << "moved, the record at 30 left in place";
    stack.undo();
    EXPECT_EQ(starts(), (std::vector<qint32>{0, 10, 20, 30}));
    // Near the end the block stops at the last channel; Ctrl copies.
    click(10);
    // The move and its undo changed the patch, so both records are selected anew before the copy.
    click(20, Qt::ControlModifier);
    EXPECT_TRUE(dragOver(510, Qt::ControlModifier));
    // 510 minus 11 is 499, and the second record, ten further on, covers 509 to 511, the last
    // channel of the universe. The originals stay.
    EXPECT_EQ(starts(), (std::vector<qint32>{0, 10, 20, 30, 499, 509})) << "copied to the end";
}

TEST_F(PatchViewTest, RenderedCellsSelectionAndColourBand)
{
    // The colour is opaque red in ARGB order, and the placed fixture gets it through its instance
    // in this space.
    committed([&] { Archive::editObject<Space>(spaces[0], db)->colour = 0xFFFF0000; });
    // It covers channels 8 to 11: two cells at the end of the first row and two at the start of
    // the next.
    const ObjectId placed = addFixture(models[1], 1, 8); // four channels across the row break at 10
    addInstance(placed, spaces[0]);
    addFixture(models[0], 2, 30);
    makeView();
    show(universes[0]);
    click(30);
    const QPalette palette = view->palette();
    for (const qreal ratio : {1.0, 2.0}) {
        const QImage image = paint(ratio);
        image.save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR))
                       .filePath(QStringLiteral("patch_view_dpr%1.png").arg(int(ratio))));
        // Takes logical coordinates, so the same points are checked at both pixel ratios.
        const auto at = [&](int x, int y) { return image.pixelColor(int(x * ratio), int(y * ratio)); };
        const PatchView::Geometry &g = view->geometry();
        // A free cell's body, left of its number.
        EXPECT_EQ(at(5 * g.cellWidth + 9, g.cellHeight / 2), palette.color(QPalette::AlternateBase)) << ratio;
        // The selected record's body at its end, away from the texts.
        EXPECT_EQ(at(2 * g.cellWidth + g.cellWidth - 12, 3 * g.cellHeight + g.cellHeight / 2),
                  palette.color(QPalette::Highlight))
            << ratio;
        // The colour band at the start of the record that crosses the row break.
        EXPECT_EQ(at(8 * g.cellWidth + 8, g.cellHeight / 2), QColor(255, 0, 0)) << ratio;
        // Its second segment on the next row has no band.
        EXPECT_EQ(at(8, g.cellHeight + g.cellHeight / 2), palette.color(QPalette::Base)) << ratio;
    }
}

// The grid of cells is drawn when painted: what changed before a paint,
// the width, the palette or the universe, is what that paint shows.
TEST_F(PatchViewTest, TheGridFollowsWhatChangedBeforeEachPaint)
{
    // At a width of 300 just five columns of 58 fit, so column 7 does not exist yet.
    makeView(300);
    show(universes[0]);
    // A reference to the view's own geometry, so the later checks read the values after the resize
    // and after the clear.
    const PatchView::Geometry &g = view->geometry();
    const auto cellBody = [&](const QImage &image, int column) {
        return image.pixelColor(column * g.cellWidth + 9, g.cellHeight / 2);
    };
    const QColor free = view->palette().color(QPalette::AlternateBase);
    EXPECT_EQ(cellBody(paint(1), 0), free);
    ASSERT_LT(g.columns, 8);

    view->resize(600, 400);
    // Lets pending resize and layout events through before the column count is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(g.columns, 10);
    EXPECT_EQ(cellBody(paint(1), 7), free) << "a column the narrower grid did not have";

    QPalette palette = view->palette();
    palette.setColor(QPalette::AlternateBase, QColor(1, 2, 3));
    view->setPalette(palette);
    // The event is sent by hand, so the view has been told of the change before it paints.
    QEvent styleChange(QEvent::StyleChange);
    QCoreApplication::sendEvent(view.get(), &styleChange);
    EXPECT_EQ(cellBody(paint(1), 7), QColor(1, 2, 3));

    manager->clear(Universe::ARRAY_ID);
    ASSERT_EQ(g.channelCount, 0);
    // The point that showed a cell a moment ago now has the window colour, so no old grid is left
    // behind.
    EXPECT_EQ(cellBody(paint(1), 7), palette.color(QPalette::Window)) << "no universe, no cells";
}

} // namespace

namespace {

TEST_F(PatchViewTest, AUniverseDeletedWhileShown)
{
    fourRecords();
    makeView();
    show(universes[0]);
    click(10);
    // The universe is removed directly in the project and not by a command, so the push counter
    // stays at 0, and the manager is not told by the test.
    committed([&] {
        Archive::removeObject(Universe::ARRAY_ID, Archive::getObject(Universe::ARRAY_ID, universes[0], db), db);
    });
    EXPECT_TRUE(model->records().empty()) << "the cache no longer patches it";
    EXPECT_TRUE(selectedStarts().empty());
    EXPECT_FALSE(view->selectAllAction()->isEnabled());
    // Clicking and deleting in the emptied view must find no record and push nothing.
    click(10);
    QTest::keyClick(view.get(), Qt::Key_Delete);
    EXPECT_EQ(pushes, 0);
    // Painting has no result to compare here. It must get through with the universe deleted, and
    // once more below after the manager's universe selection is cleared.
    paint(1);
    manager->clear(Universe::ARRAY_ID);
    EXPECT_EQ(view->geometry().channelCount, 0);
    paint(1);
}

} // namespace
