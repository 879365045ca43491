// The patch page on a real X server: the page at 96 and 144 DPI as a person
// sees it (saved for a look, cells, selection and band colours probed), and
// real drags of patch records: the view's own records moved by a real
// QDrag, and a payload of the same format from another process, which the
// view refuses while a plain drop target of this process takes it. And the
// main window's page when the project closes.

#include "real_x_drag.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_record_container.h"
#include "lx_gui/operations/default_groups.h"
#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/universe_operations.h"
#include "lx_gui/tests/operations_project_support.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/space.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_widgets/dpi.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QUndoStack>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Archive::ObjectId;

// These two names are environment variables that tell a rerun of this program which role it plays.
// The page test's variable carries the DPI as its value. The drag test's carries the DPI in the
// process that shows the page and the word source in the one that starts the foreign drags.
constexpr const char *PatchPageMarker = "TIRNEL_PATCH_PAGE_X_CHILD";
constexpr const char *RecordDragMarker = "TIRNEL_PATCH_DRAG_X_CHILD";
// The foreign payload and the plain drop target both use this string. It has to equal the format
// of the view's own drags, or a refusal would say nothing about where the payload came from.
constexpr const char *PatchRecordsFormat = "application/x-com-tirnelcontrols-orbisk-patchrecords";

QString shotPath(const QString &name)
{
    // The folder is made on each call, which does no harm when it exists. A failure here shows up
    // later, when saving the picture fails.
    const QString folder = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// A DMX universe, a space of a known colour, and fixtures of 3 and 10
// channels in the running application's new project, each with an instance
// in the space; patched as the callers ask.
class PatchPageProject
{
public:
    // The project has to be made before the database id is read, since the id is that of the
    // project now open. Universe, space and both models then go in under one transaction, and the
    // test asserts ok itself after construction.
    PatchPageProject()
    {
        LumekApp &app = ShellTest::app();
        ok = app.newProject();
        engine = app.engine();
        db = Archive::currentDatabaseId();
        Archive::EditTransaction edit(db);
        UniverseKey key;
        key.kind = UniverseKey::Dmx;
        key.number = 1;
        universe = add(Universe::ARRAY_ID, new Universe(0, key));
        auto *hall = new Space;
        hall->id = UserObjectId(2, QStringLiteral("Hall"));
        hall->location.spaceId = 0;
        // Opaque, then red E0, green 40, blue 10. The page test looks for exactly this colour in
        // the band of a patched record, so the two places change together.
        hall->colour = 0xFFE04010;
        hall->outline = {QPointF(0, 0), QPointF(500, 0), QPointF(500, 500), QPointF(0, 500)};
        space = add(Space::ARRAY_ID, hall);
        UsageTracker::addSpace(*Archive::getLatestObject<Space>(space, db), db);
        // The first argument goes into the model's key and name and so has to differ between the
        // two. The second is the width of its patch record in channels.
        three = addModel(1, 3);
        ten = addModel(2, 10);
        edit.commit();
    }
    // Closes the project only if one is still open, and clears the modified flag first so that
    // closing finds no unsaved edits. The last test relies on this destructor as its way to close
    // the project in mid-test.
    ~PatchPageProject()
    {
        LumekApp &app = ShellTest::app();
        if (app.project() && app.project()->dbId() >= 0) {
            app.setProjectModified(false);
            app.closeProject();
        }
        QCoreApplication::processEvents();
    }
    // One fixture of the model patched from the address, in one step.
    ObjectId patched(ObjectId model, quint32 number, quint32 address)
    {
        // Creation, group, instance and patch share one transaction. Addresses count from 0, so a
        // three-channel model patched at 6 takes channels 6 to 8.
        Archive::EditTransaction edit(db);
        VastelOperations::PendingRebuild pending;
        const auto made = VastelOperations::newFixture(model);
        VastelOperations::setFixtureNumber(*made, number, true);
        VastelOperations::addFixtureToDefaultGroup(*made, pending);
        VastelOperations::FixtureInstanceTemplate shape;
        shape.spaceId = qint32(space);
        // The number spreads the instances out: fixtures 1, 2 and 3 stand at x 70, 90 and 110,
        // inside the hall's outline of 500 by 500.
        VastelOperations::createFixtureInstance(made->objectId(), QPointF(50 + 20 * number, 50), shape);
        PatchRecordContainer records;
        // The patch group is the first one of element 0, or 0 when there is none.
        records.patchFixture(made->objectId(), made->patchGroupIds(0).value(0, 0), universe, address);
        VastelOperations::restorePatchesWithUsers(records, nullptr, pending);
        // The id is taken while the transaction is still open, and the fixture's handle is not
        // used after the commit.
        const ObjectId id = made->objectId();
        edit.commit();
        // Lets the queued updates run, so that a caller can read starts() straight afterwards.
        QCoreApplication::processEvents();
        return id;
    }
    // First channels in the order in which the patch model holds its records. The tests compare
    // whole lists, so the order counts as well as the values.
    std::vector<qint32> starts() const
    {
        std::vector<qint32> found;
        for (const PatchModel::PatchRecord &record : engine->patchModel()->records())
            found.push_back(record.startChannel);
        return found;
    }

    bool ok = false;
    // Belongs to the application; this class only borrows it.
    LumekAppEngine *engine = nullptr;
    uint32_t db = 0;
    ObjectId universe = Archive::INVALID_OBJECT, space = Archive::INVALID_OBJECT;
    ObjectId three = Archive::INVALID_OBJECT, ten = Archive::INVALID_OBJECT;

private:
    // The new object is wrapped in a handle, and addObject fills in the id by reference. It has to
    // run inside the constructor's open transaction.
    ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        return id;
    }
    // Starts from the shared test model and changes its name and the channel count of the first
    // element's first patch point. That count decides how many cells a record covers in the grid.
    ObjectId addModel(quint16 number, quint16 channels)
    {
        FixtureModel model = OperationsTestSupport::projectTestModel(FixtureModelKey(9, number, 0), false, 1);
        model.spec.name = QStringLiteral("Model %1").arg(number);
        model.elements[0].patchPoints[0].channelCount = channels;
        return add(34, model.clone());
    }
};

QString runUnderX(const QString &test, const char *marker, int dpi)
{
    // The server lives as long as this function, which covers the child's whole run. Its screen
    // has to hold the largest page: at 144 DPI that is 1500 x 720, within 1600 x 900.
    WidgetTestSupport::TestXServer server({QStringLiteral("-dpi"), QString::number(dpi), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("1600x900x24")});
    // The callers look for the word FAILED at the start, so a server that does not come up fails
    // the test and is not taken for a run.
    if (server.display().isEmpty())
        return QStringLiteral("FAILED\nXvfb did not start");
    return server.runChild(test, QString::fromLatin1(marker), QString::number(dpi));
}

} // namespace

// What a person sees at two densities: mixed records, one selected, one
// crossing a row break; cells 58 x 44 at 96 DPI and 88 x 66 at 144.
TEST(PatchPageUnderX, ThePageAt96And144Dpi)
{
    // The test runs in two roles. Without the marker it starts an X server for each density,
    // reruns itself there and judges the printed result. With the marker it goes on to the body
    // below, which needs that server.
    if (!RealXDrag::inChild(PatchPageMarker)) {
        const QString missing = RealXDrag::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "a real X run needs " << missing.toStdString();
        for (const int dpi : {96, 144}) {
            const QString output =
                runUnderX(QStringLiteral("PatchPageUnderX.ThePageAt96And144Dpi"), PatchPageMarker, dpi);
            EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << dpi << "\n" << output.toStdString();
            // This line also catches a child that crashed, skipped or matched no test, since none
            // of these prints one passed test.
            EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << dpi << "\n" << output.toStdString();
        }
        return;
    }
    const int dpi = qEnvironmentVariableIntValue(PatchPageMarker);
    // At 144 DPI this expects 66, at 96 it expects 44. The sizes and probe points below are scaled
    // the same way, so the test stops here if the density is wrong.
    ASSERT_EQ(dpiScaled(44), 44 * dpi / 96) << "the server's density reaches the program";
    PatchPageProject project;
    ASSERT_TRUE(project.ok);
    PatchWidget page(project.engine, nullptr);
    page.resize(dpi * 1000 / 96, dpi * 480 / 96);
    ASSERT_TRUE(RealXDrag::showAt(&page, QPoint(0, 0)));
    // starts() reads the engine's patch model, which shows the selected universe, so the selection
    // comes before the fixtures are patched.
    project.engine->selectionManager()->selectUniverse(project.universe, SelectionManager::Replace);
    QCoreApplication::processEvents();
    PatchView *view = page.patchView();
    const PatchView::Geometry &g = view->geometry();
    EXPECT_EQ(g.cellWidth, dpi == 96 ? 58 : 88);
    EXPECT_EQ(g.cellHeight, dpi == 96 ? 44 : 66);
    ASSERT_GE(g.columns, 8);
    // A three-channel record at 0, another at 3, and a ten-channel one that
    // starts four cells before the first row's end.
    project.patched(project.three, 1, 0);
    project.patched(project.three, 2, 3);
    // With 16 columns this is channel 12: the record covers 12 to 21, four cells on the first row
    // and six on the second.
    const quint32 crossing = quint32(g.columns - 4);
    project.patched(project.ten, 3, crossing);
    ASSERT_EQ(project.starts(), (std::vector<qint32>{0, 3, qint32(crossing)}));
    // Channel 4 is the middle cell of the record that covers 3 to 5, so this also shows that a
    // click anywhere on a record takes the whole of it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4 * g.cellWidth + g.cellWidth / 2, g.cellHeight / 2));
    QTest::qWait(100);
    EXPECT_TRUE(view->unpatchAction()->isEnabled()) << "the record at 3 is selected";

    const QImage shot = page.grab().toImage();
    EXPECT_TRUE(shot.save(shotPath(QStringLiteral("orbisk_patch_page_%1dpi.png").arg(dpi))));
    // The viewport is grabbed apart from the page, so that cell positions can be used as pixel
    // positions without the offset of the widgets around the grid.
    const QImage grid = view->viewport()->grab().toImage();
    const QPalette palette = view->palette();
    const auto at = [&](int x, int y) { return grid.pixelColor(x, y); };
    const int middle = g.cellHeight / 2;
    // One row height, another one and half a cell lead to the third row. The ten-channel record
    // ends at the sixth cell of the second row, so the last cell here is free.
    EXPECT_EQ(at((g.columns - 1) * g.cellWidth + dpiScaled(9), g.cellHeight + middle + g.cellHeight),
              palette.color(QPalette::AlternateBase))
        << "a free cell on the third row";
    // Channel 5 is the record's last cell. The point lies near its right edge, away from the band,
    // which is drawn at the left of a record's first cell.
    EXPECT_EQ(at(5 * g.cellWidth + g.cellWidth - dpiScaled(12), middle), palette.color(QPalette::Highlight))
        << "the selected record's body";
    EXPECT_EQ(at(int(crossing) * g.cellWidth + dpiScaled(8), middle), QColor(0xE0, 0x40, 0x10))
        << "the band of the record that crosses the row break";
    // The same distance from the cell's left edge as in the band probe above, so the two differ
    // only in the segment they look at.
    EXPECT_EQ(at(dpiScaled(8), g.cellHeight + middle), palette.color(QPalette::Base))
        << "its second segment has no band";
}

namespace {

// A drop target that takes any payload of the patch-records format.
class DropSink : public QWidget
{
public:
    // This is the control of the experiment: if it gets the foreign payload, the transfer between
    // the processes works, and a refusal by the view is the view's own decision.
    DropSink() { setAcceptDrops(true); }
    int drops = 0;
    int entered = 0;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        // Counted before the format is looked at, so that the failure message can tell a drag that
        // did not arrive from one that was turned down.
        ++entered;
        if (event->mimeData()->hasFormat(QString::fromLatin1(PatchRecordsFormat)))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent *event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent *event) override
    {
        ++drops;
        event->acceptProposedAction();
    }
};

// Counts the drags that reach a widget, whatever it answers.
class DragCounter : public QObject
{
public:
    int entered = 0;
    // Returning false passes each event on, so the view still gives its own answer to the drag.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::DragEnter)
            ++entered;
        return false;
    }
};

// In screen coordinates, used by both processes. The page ends at y 420, above this point, and the
// plain target starts at x 400, right of this 200 pixel wide window, so none covers another.
const QPoint SourceAt(0, 560);

// The other process: a window whose press starts a drag of a plain payload
// in the patch-records format naming records 0 and 1; it prints each
// drag's result and ends after two.
void runForeignSource()
{
    // This run's own main window would lie over the other process's windows.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    RealXDrag::PressSource source;
    source.resize(200, 100);
    ASSERT_TRUE(RealXDrag::showAt(&source, SourceAt));
    int drags = 0;
    // Runs inside the mouse press. The drag's exec() comes back only when the drag has ended, so
    // the line printed after it reports the final result.
    source.pressed = [&] {
        auto *payload = new QMimeData;
        payload->setData(QString::fromLatin1(PatchRecordsFormat), QByteArray("0 1"));
        auto *drag = new QDrag(&source);
        drag->setMimeData(payload);
        // Copy is the proposed action. A target that takes it makes this print 1, Qt's value for a
        // copy; a refused drag prints 0, the value for ignore.
        const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        std::printf("drop-result %d\n", int(result));
        // Standard output is a pipe here and would be buffered; without the flush the waiting
        // process could run into its time limit.
        std::fflush(stdout);
        ++drags;
    };
    // Printed only once the window is up and the press handler is set, because the other side
    // presses the button as soon as it reads this.
    std::printf("source-ready\n");
    std::fflush(stdout);
    QElapsedTimer waited;
    waited.start();
    // A refused drag counts as well. The limit of 40 seconds ends this process even if the other
    // side stops pressing.
    while (drags < 2 && waited.elapsed() < 40000)
        QTest::qWait(50);
    EXPECT_EQ(drags, 2);
}

// Reads the other process's lines until one starts with the prefix.
QString g_sourceLog;

// Gives back the trimmed line, or an empty string when the time runs out or the process has ended.
// Lines passed over are used up, but they stay in the log for failure messages.
QString waitForLine(QProcess &process, const char *prefix, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) {
        while (process.canReadLine()) {
            const QString line = QString::fromLocal8Bit(process.readLine()).trimmed();
            g_sourceLog += line + QLatin1Char('\n');
            if (line.startsWith(QLatin1String(prefix)))
                return line;
        }
        // An ended process may still have lines to read; those are taken on the next turn before
        // giving up.
        if (process.state() == QProcess::NotRunning && !process.canReadLine())
            return QString();
        // The wait keeps this process's events running. The drop targets live here, and they could
        // not answer the foreign drag if this blocked.
        QTest::qWait(50);
    }
    return QString();
}

} // namespace

// Three processes take part, all running this test. The first starts the X server and judges the
// output, the second shows the page and moves the pointer, and the third, started by the second,
// is the foreign source of the drags.
TEST(PatchRecordsUnderX, OwnRecordsMoveAndAnotherProcesssPayloadIsRefused)
{
    if (!RealXDrag::inChild(RecordDragMarker)) {
        const QString missing = RealXDrag::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "a real drag needs " << missing.toStdString();
        const QString output = runUnderX(QStringLiteral("PatchRecordsUnderX.OwnRecordsMoveAndAnotherProcesssPayloadIsRefused"),
                                         RecordDragMarker, 96);
        EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    // Has to come before the project is made: the source process needs only its own window.
    if (qEnvironmentVariable(RecordDragMarker) == QStringLiteral("source")) {
        runForeignSource();
        return;
    }
    PatchPageProject project;
    ASSERT_TRUE(project.ok);
    PatchWidget page(project.engine, nullptr);
    page.resize(900, 420);
    ASSERT_TRUE(RealXDrag::showAt(&page, QPoint(0, 0)));
    project.engine->selectionManager()->selectUniverse(project.universe, SelectionManager::Replace);
    project.patched(project.three, 1, 0);
    project.patched(project.three, 2, 6);
    ASSERT_EQ(project.starts(), (std::vector<qint32>{0, 6}));
    PatchView *view = page.patchView();
    const PatchView::Geometry &g = view->geometry();
    const auto centreOf = [&](int channel) {
        return QPoint((channel % g.columns) * g.cellWidth + g.cellWidth / 2,
                      (channel / g.columns) * g.cellHeight + g.cellHeight / 2);
    };
    QUndoStack *stack = project.engine->undoManager()->projectStack();
    const int before = stack->count();

    // The view's own two records, selected, then dragged by the real
    // pointer from channel 0 to channel 20.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(6));
    ASSERT_EQ(view->selectionHandler().selected().count(), 2u);
    {
        // The block ends the pointer run before the results are read. The press falls on a record
        // that is already selected, so the drag carries both.
        RealXDrag::PointerRun pointer(view->viewport(), centreOf(0), view->viewport(), centreOf(20), 0.3);
        EXPECT_TRUE(pointer.finish());
    }
    QTest::qWait(200);
    ASSERT_EQ(stack->count(), before + 1) << "one step for the move";
    EXPECT_EQ(stack->text(stack->count() - 1), QStringLiteral("Patch Fixtures"));
    // Both records shift by the 20 channels the pointer travelled, 0 to 20 and 6 to 26, and keep
    // their distance.
    EXPECT_EQ(project.starts(), (std::vector<qint32>{20, 26}));
    stack->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(project.starts(), (std::vector<qint32>{0, 6})) << "undo puts it back";

    // The same format from another process: a plain target here takes it,
    // the view does not.
    DropSink sink;
    sink.resize(200, 100);
    ASSERT_TRUE(RealXDrag::showAt(&sink, QPoint(400, 560)));
    DragCounter reached;
    // A result of 0 from the source could also mean that the pointer missed the view. The counter
    // rules that out.
    view->viewport()->installEventFilter(&reached);
    WidgetTestSupport::TiedProcess source;
    // Starting from this process's environment hands on the display, so both windows are on the
    // same X server. Only the marker's value is replaced.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(RecordDragMarker), QStringLiteral("source"));
    // Qt's messages about X drags join the source's output through the merged channels.
    // waitForLine passes over them by their prefix, and they are shown if the drop count is wrong.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.xdnd*=true"));
    source.setProcessEnvironment(environment);
    source.setProcessChannelMode(QProcess::MergedChannels);
    source.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=PatchRecordsUnderX.OwnRecordsMoveAndAnotherProcesssPayloadIsRefused")});
    ASSERT_TRUE(source.waitForStarted(10000));
    ASSERT_FALSE(waitForLine(source, "source-ready", 30000).isEmpty()) << "the other process showed its window";
    // The plain target comes first, so the way across is proven before the view is asked. The
    // results are the numbers the source prints.
    const struct
    {
        const char *what;
        QWidget *target;
        QPoint at;
        const char *result;
    } drags[] = {{"onto the plain target", &sink, QPoint(100, 50), "drop-result 1"},
                 {"onto the patch view", view->viewport(), centreOf(20), "drop-result 0"}};
    for (const auto &drag : drags) {
        // The other process's window lies where it put it.
        RealXDrag::PointerRun pointer(SourceAt + QPoint(100, 50), drag.target->mapToGlobal(drag.at), 0.4);
        EXPECT_TRUE(pointer.finish()) << drag.what;
        // Waiting for the result also keeps the drags apart: the second press comes only after the
        // first drag has ended.
        EXPECT_EQ(waitForLine(source, "drop-result", 10000), QString::fromLatin1(drag.result)) << drag.what;
    }
    EXPECT_EQ(sink.drops, 1) << "entered " << sink.entered << "\n" << g_sourceLog.toStdString();
    EXPECT_GE(reached.entered, 1) << "the foreign drag reached the view";
    EXPECT_EQ(stack->count(), before + 1) << "nothing pushed for the foreign payload (the undone move stays)";
    EXPECT_EQ(project.starts(), (std::vector<qint32>{0, 6}));
    source.waitForFinished(10000);
    view->viewport()->removeEventFilter(&reached);
}

// Closing the project ends a click the main window's patch page still holds
// back: the release that follows selects nothing, and Unpatch is off.
TEST(PatchPageOfTheWindow, ClosingTheProjectEndsAPendingClick)
{
    // Held by a pointer so that the test can close the project at a moment of its choosing. The
    // page and view belong to the main window and are used after that.
    auto project = std::make_unique<PatchPageProject>();
    ASSERT_TRUE(project->ok);
    LumekGui *gui = project->engine->gui();
    ASSERT_NE(gui, nullptr);
    auto *page = qobject_cast<PatchWidget *>(
        gui->contextWidget()->selectionContext()->page(SelectionContextWidget::PatchTab));
    ASSERT_NE(page, nullptr);
    PatchView *view = page->patchView();
    project->engine->selectionManager()->selectUniverse(project->universe, SelectionManager::Replace);
    project->patched(project->three, 1, 0);
    project->patched(project->three, 2, 6);
    const PatchView::Geometry &g = view->geometry();
    const auto centreOf = [&](int channel) {
        return QPoint((channel % g.columns) * g.cellWidth + g.cellWidth / 2,
                      (channel / g.columns) * g.cellHeight + g.cellHeight / 2);
    };
    // A plain press on one of several selected records may start a drag of them all or be a click
    // that selects just that one. The view therefore holds the click back until the release, and
    // this returns whether it does.
    const auto pressOnSelected = [&] {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, centreOf(6));
        QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
        return view->selectionHandler().hasPendingClick();
    };

    ASSERT_TRUE(pressOnSelected());
    ASSERT_TRUE(view->unpatchAction()->isEnabled());
    // The reset is called directly first, with the project still open, so that the selection can
    // still be counted afterwards.
    gui->contextWidget()->resetPatchView();
    EXPECT_FALSE(view->selectionHandler().hasPendingClick());
    EXPECT_FALSE(view->unpatchAction()->isEnabled());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
    // Had the click landed, only the record at channel 0 would be selected and the count would be
    // 1.
    EXPECT_EQ(view->selectionHandler().selected().count(), 2u) << "the held-back click did not land";

    // The window's own close step does the same.
    ASSERT_TRUE(pressOnSelected());
    // Runs the destructor, which closes the project and handles the waiting events while the mouse
    // button is still down.
    project.reset();
    EXPECT_FALSE(view->selectionHandler().hasPendingClick());
    EXPECT_FALSE(view->unpatchAction()->isEnabled());
    // Pairs with the press above and reaches the view when the project is already closed, so
    // handling it must not need the records.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier, centreOf(0));
}
