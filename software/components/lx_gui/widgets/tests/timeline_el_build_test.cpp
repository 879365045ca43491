/*
 * Tests how timeline edits and background renders share an element's frame array. Creating or
 * editing rendered content queues a render on a worker, and an edit that removes or renews the
 * same frame array has to wait for a render under way, or one of the two commits would fail. Most
 * tests hold renders at a gate, start an edit on the GUI thread and let a timer open the gate
 * during the edit's wait; others let workers run freely through many undo and redo rounds.
 * Counters of started and finished renders show whether an edit waited.
 */
#include "lx_gui/widgets/create_timeline_elements_command.h"
#include "lx_gui/widgets/delete_timeline_el_command.h"
#include "lx_gui/widgets/modify_timeline_el_command.h"
#include "lx_gui/widgets/timeline_el_time_commands.h"

#include "lx_engine/programming/build_queue.h"
#include "lx_engine/tests/build_worker_support.h"

#include "lx_objects/frame_array.h"
#include "lx_objects/pixel_matrix.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/tarnix_app/tests/command_test_support.h"
#include "tarnix_core/tarnix_app/warning_box.h"

#include "widgets_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using Archive::ObjectId;
using CommandTestSupport::push;

namespace {

// Content of this kind goes to whichever renderer is registered under it, so a test can replace
// the gate by registering another.
constexpr qint32 buildTestKind = 207;

// A renderer that holds each render while the gate is closed (at most 20 s).
struct BuildTestGate
{
    // Runs on a worker while the test thread reads and sets the members, which is why they are
    // atomic. It leaves early when cancelled, and the deadline keeps a gate that is never opened
    // from hanging the test. Started less finished is the number of renders under way.
    int operator()(const std::atomic<bool> *cancel)
    {
        ++started;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (closed && !(cancel && cancel->load()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ++finished;
        return 0;
    }
    // Opens the gate from the GUI thread's event loop a little later; a
    // timer still pending when the gate goes (a test that stopped early) is
    // dropped with it.
    void openSoon()
    {
        // The edit blocks the test's own thread, so the gate cannot be opened by a later
        // statement, and opening it beforehand could let the render end before the edit begins.
        // The timer fires from the event loop that runs during the edit's wait.
        QTimer::singleShot(100, &timers, [this] { closed = false; });
    }

    // Closed from the start, so the first render of a test is held until the test opens the gate.
    std::atomic<bool> closed{true};
    std::atomic<int> started{0}, finished{0};
    QObject timers;
};

class TimelineElBuilds : public WidgetsTestSupport::TimelineProject
{
protected:
    void SetUp() override
    {
        TimelineProject::SetUp();
        // The renderer is registered before the builder is initialised, so that no render of this
        // kind can run without it.
        TimelineBuilder::setRenderer(
            buildTestKind, [this](const TimelineFragment &, const std::atomic<bool> *c) { return gate(c); });
        TimelineBuilder::initialise(workingFolder.path());
    }
    void TearDown() override
    {
        // The gate is opened first so that a held render can end and shutdown() need not wait for
        // its deadline. The renderer is removed only after the shutdown, because until then a
        // worker may still call it and it refers to this fixture.
        gate.closed = false;
        TimelineBuilder::shutdown();
        TimelineBuilder::setRenderer(buildTestKind, {});
        TimelineProject::TearDown();
    }

    TimelineElementDescription rendered() const
    {
        TimelineElementDescription description;
        description.content = effect(buildTestKind);
        description.end = 1000;
        return description;
    }
    // An element of rendered content made through the create command.
    quint32 createRendered()
    {
        auto command = std::make_unique<CreateTimelineElementsCommand>(timelineId, rendered());
        // The pointer stays valid after the move because the stack keeps the command, which holds
        // the new element's id.
        const auto *created = command.get();
        EXPECT_TRUE(push(stack, std::move(command)));
        return quint32(created->snapshots().front().elementId);
    }
    TimelineEl content(quint32 element) const
    {
        return Archive::getObject<Timeline>(timelineId, db)->elementContent(element);
    }
    // The content with a red colour list, which changes what is rendered.
    static TimelineEl inRed(TimelineEl content)
    {
        RGBData colour;
        colour.red = 255;
        content.parameters.setColourList({colour});
        return content;
    }
    static void renderLikeTheWorkers() { BuildWorkerSupport::renderLikeTheWorkers(buildTestKind); }
    // Undoes and redoes the top command up to the most times, or until an
    // edit fails; answers the rounds run.
    int undoAndRedoUntilAnEditFails(const CommandTestSupport::EditHookRecorder &hooks, int most = 300)
    {
        // A clash with a worker depends on timing, so one round proves little; each round gives
        // two commits that can meet one. The loop ends after a redo, so the edit is in force when
        // it returns.
        int rounds = 0;
        for (; rounds < most && hooks.archiveErrors.empty(); ++rounds) {
            stack.undo();
            stack.redo();
        }
        return rounds;
    }
    static bool waitFor(const std::function<bool()> &condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // Serving events here lets queued calls and timers run on the GUI thread while the
            // test waits. A condition that never comes true gives false after 20 s.
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    BuildTestGate gate;
};

TEST_F(TimelineElBuilds, EditsThatTakeFrameArraysAwayWaitForTheRenderUnderWay)
{
    auto command = std::make_unique<CreateTimelineElementsCommand>(timelineId, rendered());
    const auto *created = command.get();
    ASSERT_TRUE(push(stack, std::move(command)));
    // Once started is 1 the render is held at the closed gate, so the undo below is sure to meet
    // it.
    ASSERT_TRUE(waitFor([&] { return gate.started == 1; })) << "the new element is rendered";
    const quint32 element = quint32(created->snapshots().front().elementId);

    // Undoing the create removes the frame array: it waits for the render.
    gate.openSoon();
    stack.undo();
    // That the render has finished by the time undo() returns shows that the undo waited for it.
    EXPECT_EQ(gate.finished, 1);
    EXPECT_FALSE(Archive::getObject<Timeline>(timelineId, db)->hasElement(element));

    // Closed again before the redo, so that the render queued by the redo is held for the delete
    // to meet.
    gate.closed = true;
    stack.redo();
    ASSERT_TRUE(waitFor([&] { return gate.started == 2; })) << "the element came back and is rendered again";
    gate.openSoon();
    ASSERT_TRUE(
        push(stack, std::make_unique<DeleteTimelineElCommand>(timelineId, std::set<quint32>{element})));
    EXPECT_EQ(gate.finished, 2);
    EXPECT_FALSE(Archive::getObject<Timeline>(timelineId, db)->hasElement(element));
    ASSERT_TRUE(waitFor([] { return TimelineBuilder::pendingCount() == 0; }));
}

TEST_F(TimelineElBuilds, TheApplicationShowsARefusalAsAMessageBox)
{
    // What the shell installs at start.
    const WarningTextSink previous = setWarningSink(showWarningBox);
    const quint64 room = remainingCapacity(FrameArray::ARRAY_ID);
    // Uses up every free frame array in one committed edit. The next create then has no room,
    // which is why the message below says 0 more.
    committed([&] {
        for (quint64 i = 0; i < room; ++i)
            Archive::addNewObject<FrameArray>(db);
    });
    // A modal box blocks the push until it is closed, so the steps that inspect, picture and
    // dismiss it are set up beforehand.
    AppTestSupport::ModalScript script;
    QString shot;
    script.then([&](QWidget *box) {
        script.seen.push_back(AppTestSupport::describeModal(box));
        shot = QDir::tempPath() + QStringLiteral("/lx_gui_widgets_capacity_box.png");
        box->grab().save(shot);
        AppTestSupport::clickButton(box, QStringLiteral("OK"));
    });
    EXPECT_FALSE(push(stack, std::make_unique<CreateTimelineElementsCommand>(timelineId, rendered())));
    setWarningSink(previous);
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].text, "There is insufficient capacity to create these frame arrays.");
    EXPECT_EQ(script.seen[0].informative, "You can only create 0 more frame array(s) in this project.");
    EXPECT_EQ(script.seen[0].buttons, QStringList({"OK"}));
    EXPECT_TRUE(QFileInfo(shot).size() > 0);
    // A refused command does not stay on the stack.
    EXPECT_EQ(stack.count(), 0);
    EXPECT_TRUE(capture.warnings.empty()) << "the box, not the test's sink, showed it";
}

// Notes, as each edit begins, how many renders are still under way, and holds
// the render that the edit itself queues.
class RenderAtEditStart : public WidgetsTestSupport::EditCallbackRecorder
{
public:
    explicit RenderAtEditStart(BuildTestGate &gate) : m_gate(gate) {}
    void setEditInProgress(bool inProgress) override
    {
        if (inProgress) {
            // Counted before the gate closes: 0 means that the edit had waited for its renders
            // before it began, 1 that it went ahead beside one. Closing the gate now catches the
            // render this edit will queue, so the next run has one to meet.
            underWay.push_back(m_gate.started - m_gate.finished);
            m_gate.closed = true;
        }
        EditCallbackRecorder::setEditInProgress(inProgress);
    }

    std::vector<int> underWay;

private:
    BuildTestGate &m_gate;
};

TEST_F(TimelineElBuilds, ARenderedContentEditWaitsForTheRenderUnderWayOnEveryRun)
{
    CommandTestSupport::EditHookRecorder hooks;
    const quint32 element = createRendered();
    ASSERT_TRUE(waitFor([&] { return gate.started == 1; }));
    const TimelineEl before = content(element);
    const TimelineEl red = inRed(before);
    // Checks the premise that the new colour changes what is rendered; otherwise the edit would be
    // no test of a rendered change.
    ASSERT_TRUE(before.renderedParametersDiffer(red));

    // The render's commit of the frame array would fail the edit's own,
    // which renews the same frame array.
    RenderAtEditStart callback(gate);
    auto modify = std::make_unique<ModifyTimelineElCommand>(
        timelineId, std::map<quint32, TimelineEl>{{element, red}}, QStringLiteral("Set Colour"), -1);
    modify->setEditCallback(&callback);
    // Each of the three runs follows one pattern: a held render is known to have started, the gate
    // is set to open shortly, and the run waits. The callback closes the gate again as the run
    // begins, which holds the next render.
    gate.openSoon();
    ASSERT_TRUE(push(stack, std::move(modify)));
    ASSERT_TRUE(waitFor([&] { return gate.started == 2; }));
    gate.openSoon();
    stack.undo();
    EXPECT_EQ(content(element), before);
    ASSERT_TRUE(waitFor([&] { return gate.started == 3; }));
    gate.openSoon();
    stack.redo();
    EXPECT_EQ(content(element), red);

    EXPECT_EQ(callback.underWay, std::vector<int>({0, 0, 0}));
    EXPECT_TRUE(hooks.archiveErrors.empty());
    // The create, the edit, its undo and its redo.
    EXPECT_EQ(hooks.successes, 4);
    // The redo's own render is still held by the callback, so the gate is opened to let the queue
    // drain.
    gate.closed = false;
    ASSERT_TRUE(waitFor([] { return TimelineBuilder::pendingCount() == 0; }));
}

TEST_F(TimelineElBuilds, UndoAndRedoOfARenderedContentEditCommitBesideWorkersThatRenewItsFrameArray)
{
    // Set before the element is created, so that its very first render already goes through this
    // renderer and not the gate, which nothing here opens.
    renderLikeTheWorkers();
    CommandTestSupport::EditHookRecorder hooks;
    const quint32 element = createRendered();
    const TimelineEl red = inRed(content(element));
    ASSERT_TRUE(push(stack, std::make_unique<ModifyTimelineElCommand>(
                                timelineId, std::map<quint32, TimelineEl>{{element, red}},
                                QStringLiteral("Set Colour"), -1)));
    const int rounds = undoAndRedoUntilAnEditFails(hooks);
    EXPECT_TRUE(hooks.archiveErrors.empty()) << "an edit failed after " << rounds << " rounds";
    // The rounds end on a redo, so the red content is the one expected.
    EXPECT_EQ(content(element), red);
    ASSERT_TRUE(waitFor([] { return TimelineBuilder::pendingCount() == 0; }));
}

// A start or end edit renews the element's frame array whenever it has one;
// the cases run in turn on one element starting at 0 and ending at 1000.
struct EdgeEditCase
{
    const char *name;
    bool end;
    // The new time for the edge that the end flag picks; times is the start and end expected
    // afterwards.
    qint32 time;
    std::pair<qint32, qint32> times;
};

// The expected times build on each other: {0, 1000} becomes {400, 1000}, then {400, 2500}. The
// last case sets the start to the 400 it already has, to cover an edit that moves nothing.
// Changing the order would change the results.
const EdgeEditCase edgeEditCases[] = {
    {"start later", false, 400, {400, 1000}},
    {"end later", true, 2500, {400, 2500}},
    {"start unchanged", false, 400, {400, 2500}},
};

std::unique_ptr<TimelineElCommand> edgeEdit(ObjectId timeline, quint32 element, const EdgeEditCase &c)
{
    const std::map<quint32, qint32> times{{element, c.time}};
    if (c.end)
        return std::make_unique<SetTimelineElEndTimeCommand>(timeline, times, -1);
    return std::make_unique<SetTimelineElStartTimeCommand>(timeline, times, -1);
}

TEST_F(TimelineElBuilds, UndoAndRedoOfEdgeEditsCommitBesideWorkersThatRenewTheFrameArray)
{
    renderLikeTheWorkers();
    const quint32 element = createRendered();
    for (const EdgeEditCase &c : edgeEditCases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that an error in one does not stop the rounds of the next.
        CommandTestSupport::EditHookRecorder hooks;
        ASSERT_TRUE(push(stack, edgeEdit(timelineId, element, c)));
        const int rounds = undoAndRedoUntilAnEditFails(hooks, 100);
        EXPECT_TRUE(hooks.archiveErrors.empty()) << "an edit failed after " << rounds << " rounds";
        EXPECT_EQ(Archive::getObject<Timeline>(timelineId, db)->elementTimes(element), c.times);
        ASSERT_TRUE(waitFor([] { return TimelineBuilder::pendingCount() == 0; }));
    }
}

TEST_F(TimelineElBuilds, OnlyEdgeEditsOfElementsWithAFrameArrayWaitForTheRenderUnderWay)
{
    TimelineElementDescription description;
    description.start = 2000;
    description.end = 3000;
    auto create = std::make_unique<CreateTimelineElementsCommand>(timelineId, description);
    const auto *created = create.get();
    ASSERT_TRUE(push(stack, std::move(create)));
    const quint32 plain = quint32(created->snapshots().front().elementId);
    // With no rendered content the element has no frame array, given as -1, so no render can
    // concern it.
    ASSERT_EQ(Archive::getObject<Timeline>(timelineId, db)->elementFrameArray(plain), -1);
    const quint32 element = createRendered();
    ASSERT_TRUE(waitFor([&] { return gate.started == 1; }));

    // The plain element's edit goes ahead beside the render; the rendered
    // element's waits for it, on the first run and on undo and redo.
    RenderAtEditStart callback(gate);
    auto plainEdit = std::make_unique<SetTimelineElEndTimeCommand>(
        timelineId, std::map<quint32, qint32>{{plain, 3500}}, -1);
    plainEdit->setEditCallback(&callback);
    ASSERT_TRUE(push(stack, std::move(plainEdit)));
    // The unchanged start is left out, as the two moving edits are enough to show the waiting.
    for (const EdgeEditCase &c : {edgeEditCases[0], edgeEditCases[1]}) {
        SCOPED_TRACE(c.name);
        auto edit = edgeEdit(timelineId, element, c);
        edit->setEditCallback(&callback);
        // Each run queues a render of the renewed frame array for the next
        // run to meet.
        const auto rendersAgain = [&](const std::function<void()> &run) {
            // Read before the run, so that the render queued by the run itself is the one waited
            // for. Returning only when it has started makes sure the next run finds a render under
            // way.
            const int started = gate.started;
            gate.openSoon();
            run();
            return waitFor([&] { return gate.started > started; });
        };
        ASSERT_TRUE(rendersAgain([&] { ASSERT_TRUE(push(stack, std::move(edit))); }));
        ASSERT_TRUE(rendersAgain([&] { stack.undo(); }));
        ASSERT_TRUE(rendersAgain([&] { stack.redo(); }));
    }
    // The first entry is the plain edit, which began while one render was held. The six zeros are
    // two edge edits, each pushed, undone and redone after its wait.
    EXPECT_EQ(callback.underWay, std::vector<int>({1, 0, 0, 0, 0, 0, 0}));
    gate.closed = false;
    ASSERT_TRUE(waitFor([] { return TimelineBuilder::pendingCount() == 0; }));
}

// The reports outlive the workers (stopped in TearDown); one still queued
// when the receiver goes is dropped with it.
class TimelineElBuildsWithReports : public TimelineElBuilds
{
protected:
    std::atomic<int> posted{0}, served{0}, unserved{0};
    QObject receiver;
};

// If the edit waited without serving events, the GUI thread would wait for the worker and the
// worker for the GUI thread until the 30 s ran out. The unserved counter records such a render.
TEST_F(TimelineElBuildsWithReports, AnEditWaitingForTheWorkersServesAWorkerThatWaitsForTheGuiThread)
{
    // Each render hands a report to the GUI thread and waits for it to be
    // taken (at most 30 s), as a worker whose report is marshalled would.
    TimelineBuilder::setRenderer(buildTestKind, [this](const TimelineFragment &, const std::atomic<bool> *) {
        const int mine = ++posted;
        // A queued call runs in the receiver's thread, the GUI thread, and only when that thread
        // serves its events.
        QMetaObject::invokeMethod(&receiver, [this] { ++served; }, Qt::QueuedConnection);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (served < mine && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (served < mine)
            ++unserved;
        return 0;
    });
    CommandTestSupport::EditHookRecorder hooks;
    const quint32 element = createRendered();
    ASSERT_TRUE(push(stack, std::make_unique<SetTimelineElEndTimeCommand>(
                                timelineId, std::map<quint32, qint32>{{element, 3000}}, -1)));
    // Nothing serves events between the create and this edit, so the one report can only have been
    // taken during the edit's wait. The report of the render that this edit queues is still to
    // come.
    EXPECT_EQ(served, 1) << "the edit's wait took the first render's report";
    stack.undo();
    stack.redo();
    ASSERT_TRUE(waitFor([] { return TimelineBuilder::pendingCount() == 0; }));
    // Checked once the queue is empty, so that the renders queued by the edit, the undo and the
    // redo are counted too.
    EXPECT_EQ(unserved, 0);
    EXPECT_TRUE(hooks.archiveErrors.empty());
    EXPECT_EQ(Archive::getObject<Timeline>(timelineId, db)->elementTimes(element), std::make_pair(0, 3000));
}

} // namespace
