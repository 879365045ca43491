/*
 * Exercises the walkthroughs at three depths: the library and sequences on their own, single runs
 * driven by keys sent to a line edit, and whole runs on a real X server measured in pixels. Runs
 * mostly begin with a StartWalkthroughEvent posted to the engine; the executor then holds the
 * current sequence and step, and the overlay draws the hole and places the tip from them. The
 * tests share one application, so each must leave the project closed and the panel preferences as
 * it found them. The tests under X run twice: the parent process starts the same test again as a
 * child on its own server and judges the child's output, and only the child touches the window.
 */
#include "shell_test_support.h"
#include "engine_edit_steps.h"
#include "real_x_drag.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/widgets/walkthroughs/walkthrough_catalogue.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/shell/browser.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "tarnix_widgets/plan_view.h"
#include "orbisk/shell/widgets/walkthrough_overlay.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/walkthrough_tool_tip.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QAction>
#include <QDir>
#include <QShowEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The same engine serves every test here, so a walkthrough still running, a changed preference or
// an open project would carry over into the next test.
LumekAppEngine &engine() { return *ShellTest::app().engine(); }

// Parsing a QUuid ignores case, so this equals the lower-case id in the table below, while
// toString() gives lower case. Text compared with a printed id, or with a settings key built from
// one, must therefore be written in lower case.
const QUuid tourUuid(QStringLiteral("{9D1F2A2D-F578-429B-8C94-90E72396DBF6}"));

// Each walkthrough is looked at from two sides. The library is asked for its row, and must refuse
// to create anything while no project is open; the sequence is then built directly through the
// table's maker, since the library hands none out in this state.
TEST(WalkthroughLibraryTest, HoldsTheEightWalkthroughsInOrder)
{
    using MakeSequence = std::unique_ptr<WalkthroughSequence> (*)(LumekAppEngine *);
    struct Row
    {
        const char *uuid;
        const char *title;
        qint64 steps;
        int mode;
        // A plain function pointer, so the lambdas must capture nothing and must spell out the
        // base type as their return type. Without that they would return a unique_ptr to the
        // derived sequence, and a lambda converts only to a function pointer with exactly its own
        // return type.
        MakeSequence sequence;
    };
    const Row rows[] = {
        {"{77aa0e0d-5e1f-4de5-89fa-1ee2db263b10}", "Add a fixture", 5, 0,
         [](LumekAppEngine *e) -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<AddFixtureWalkthrough::Sequence>(e); }},
        {"{db6b7a89-1d48-4533-82ea-e20586f520dc}", "Add a scene", 4, 0,
         [](LumekAppEngine *e) -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<AddSceneWalkthrough::Sequence>(e); }},
        {"{146f029f-8eb6-4b64-8ea4-b993ce54c1ab}", "Add a space", 4, 0,
         [](LumekAppEngine *e) -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<AddSpaceWalkthrough::Sequence>(e); }},
        {"{bf616192-1d3c-48df-a9ab-65ec83de732b}", "Add a tag set", 5, 0,
         [](LumekAppEngine *e) -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<AddTagWalkthrough::Sequence>(e); }},
        {"{9d1f2a2d-f578-429b-8c94-90e72396dbf6}", "Tour the UI", 6, 1,
         [](LumekAppEngine *e) -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<GuiTourWalkthrough::Sequence>(e); }},
        {"{6bb33b3e-13dc-4ab2-be8a-475d75e75bc0}", "Patch a fixture", 2, 0,
         [](LumekAppEngine *e) -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<PatchFixtureWalkthrough::Sequence>(e); }},
        {"{6c036c85-071a-4b45-83f0-e13db1ff9b9a}", "Schedule an event", 3, 0,
         [](LumekAppEngine *e) -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<ScheduleEventWalkthrough::Sequence>(e); }},
        {"{e35361a4-ecd3-41c7-911f-3ec449ba4193}", "Tag scenes", 4, 0,
         [](LumekAppEngine *e) -> std::unique_ptr<WalkthroughSequence> { return std::make_unique<TagSceneWalkthrough::Sequence>(e); }},
    };
    // With no project open nothing can be started.
    ShellTest::closeProjectUnsaved();
    WalkthroughLibrary &library = *engine().walkthroughLibrary();
    // The loop runs to the library's row count but also indexes the table, so a difference has to
    // stop the test here, before it reads past the end of the table.
    ASSERT_EQ(library.rowCount(), int(std::size(rows)));
    for (int row = 0; row < library.rowCount(); ++row) {
        SCOPED_TRACE(rows[row].title);
        const QModelIndex index = library.index(row);
        const QUuid uuid = index.data(WalkthroughLibrary::UuidRole).toUuid();
        EXPECT_EQ(uuid.toString(QUuid::WithBraces), QLatin1String(rows[row].uuid));
        EXPECT_EQ(index.data().toString(), QLatin1String(rows[row].title));
        EXPECT_EQ(library.flags(index), Qt::ItemNeverHasChildren);
        EXPECT_FALSE(library.isAvailable(uuid));
        // Creation is refused together with availability: with no project a known id yields a null
        // sequence, just as an unknown one does further down.
        EXPECT_EQ(library.createSequence(uuid), nullptr);
        const std::unique_ptr<WalkthroughSequence> sequence = rows[row].sequence(&engine());
        EXPECT_EQ(sequence->stepCount(), rows[row].steps);
        EXPECT_EQ(sequence->navigationMode(), rows[row].mode);
        EXPECT_EQ(sequence->title(), QLatin1String(rows[row].title));
        // Steps count from zero, so the step count is itself the first index past the end. "Add a
        // fixture" has 5 steps, 0 to 4, and createStep(5) must return null.
        EXPECT_EQ(sequence->createStep(rows[row].steps), nullptr) << "no step beyond the last";
    }
    EXPECT_EQ(library.flags(QModelIndex()), Qt::ItemNeverHasChildren);
    // With eight rows, 0 to 7, row 8 is the first one past the end and must give an invalid
    // QVariant, not a title.
    EXPECT_EQ(library.data(library.index(8), Qt::DisplayRole), QVariant());
    EXPECT_FALSE(library.isAvailable(QUuid::createUuid()));
    EXPECT_EQ(library.createSequence(QUuid::createUuid()), nullptr);

    // sort() is not called here, so the order by title has to come from the model itself. The tour
    // shows the difference: it is the fifth row of the library but the last one here.
    WalkthroughSortFilterModel sorted;
    sorted.setSourceModel(&library);
    QStringList titles;
    for (int row = 0; row < sorted.rowCount(); ++row)
        titles << sorted.index(row, 0).data().toString();
    EXPECT_EQ(titles.join(QLatin1Char('|')),
              QStringLiteral("Add a fixture|Add a scene|Add a space|Add a tag set|Patch a fixture|Schedule an "
                             "event|Tag scenes|Tour the UI"));
}

// The tour, started as the engine starts it, driven with keys through the
// application's own event delivery.
class WalkthroughRun : public ::testing::Test
{
protected:
    // If the project can't be opened, the ASSERT skips the test body but TearDown() still runs.
    // `panels` is then still empty, so nothing is written back to the preferences.
    void SetUp() override
    {
        // Walkthroughs start only over an open project.
        ASSERT_TRUE(ShellTest::app().newProject());
        // The values are read before a test can start the tour, because starting it switches these
        // three preferences on and the earlier state could not be read afterwards.
        for (unsigned id : {LumekPreferences::BrowserVisible, LumekPreferences::PropertiesVisible,
                            LumekPreferences::ToolsVisible})
            panels.emplace_back(id, engine().preferences()->value(id));
        // The field has no parent, so it is a window of its own outside the main window. Keys sent
        // to it show that a walkthrough catches them across the application, and its text shows
        // which of them got through.
        field.show();
        field.setFocus();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The run is ended before the panels are restored, so that no step is still pointing at
        // them when they hide. Tests that have already ended their walkthrough come through here
        // too, so finish() has to accept having nothing to end.
        engine().walkthroughExecutor()->finish();
        // The tour shows the panels; later tests find them as they were.
        for (const auto &[id, value] : panels)
            engine().preferences()->setValue(id, value);
        QCoreApplication::processEvents();
        ShellTest::closeProjectUnsaved();
    }
    void start(const QUuid &uuid)
    {
        // postEvent() takes ownership of the event, which is why it is allocated with new.
        // sendPostedEvents() with type 0 then delivers everything pending for the engine at once,
        // so callers can look at the executor as soon as this returns without running the whole
        // event loop.
        QCoreApplication::postEvent(&engine(), new StartWalkthroughEvent(uuid));
        QCoreApplication::sendPostedEvents(&engine(), 0);
    }
    WalkthroughExecutor &executor() { return *engine().walkthroughExecutor(); }
    QLineEdit field;
    std::vector<std::pair<unsigned, QVariant>> panels;
};

// Follows the step index through 0, 0, 2, 1 and 5 to the end: Shift+Tab at the first step stays
// there, Tab moves forward, and Tab at the last step finishes instead of stopping or wrapping
// round.
TEST_F(WalkthroughRun, TabAndShiftTabStepTheTourAndTheLastStepFinishes)
{
    // The seen flag is cleared first, so that finding it set after the start proves that starting
    // the tour sets it, whatever earlier runs left in the settings.
    engine().versionedSettings()->remove(LumekAppEngine::walkthroughSeenKey(tourUuid), true);
    start(tourUuid);
    ASSERT_NE(executor().sequence(), nullptr);
    EXPECT_TRUE(walkthroughSeen(*engine().versionedSettings(), tourUuid));
    QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
    EXPECT_EQ(executor().sequence()->stepIndex(), 0);
    QTest::keyClick(&field, Qt::Key_Backtab);
    EXPECT_EQ(executor().sequence()->stepIndex(), 0) << "nothing before the first step";
    QTest::keyClick(&field, Qt::Key_Tab);
    QTest::keyClick(&field, Qt::Key_Tab);
    EXPECT_EQ(executor().sequence()->stepIndex(), 2);
    QTest::keyClick(&field, Qt::Key_Backtab);
    EXPECT_EQ(executor().sequence()->stepIndex(), 1);
    // Four presses, for step 1 to 4, take the index from 1 to 5, the last of the six steps. The
    // tour must still be running there; one more Tab ends it.
    for (int step = 1; step < 5; ++step)
        QTest::keyClick(&field, Qt::Key_Tab);
    EXPECT_EQ(executor().sequence()->stepIndex(), 5);
    EXPECT_EQ(finished.count(), 0);
    QTest::keyClick(&field, Qt::Key_Tab);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(executor().sequence(), nullptr);
    EXPECT_TRUE(field.text().isEmpty()) << "the tour's keys never reached the field";
}

TEST_F(WalkthroughRun, EscapeEndsTheWalkthroughAndStillReachesItsReceiver)
{
    // Counts the Escape presses that arrive at the field. As a filter it sees them before the
    // field does, and it needs no Q_OBJECT because it only overrides a virtual method.
    struct EscapeSeen : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The type is tested first because the cast to QKeyEvent is valid only for key events,
            // and the filter sees every event of the field.
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
                ++count;
            // Returning false passes the event on, so counting does not change what the field
            // receives; the "a" typed later still has to arrive.
            return false;
        }
        int count = 0;
    } seen;
    field.installEventFilter(&seen);
    start(tourUuid);
    QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
    QTest::keyClick(&field, Qt::Key_Escape);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(executor().sequence(), nullptr);
    // Exactly one: the walkthrough ends on the key without swallowing it, unlike Tab, which the
    // field does not get to see during a run.
    EXPECT_EQ(seen.count, 1);
    // Without a walkthrough keys are left alone.
    QTest::keyClick(&field, Qt::Key_A);
    EXPECT_EQ(field.text(), QStringLiteral("a"));
}

// A sequence with navigation mode 0 keeps Tab from the receiver but does not act on it; its steps
// move on when the user does what they ask. The second half starts one walkthrough over another
// and then asks for an id nobody knows.
TEST_F(WalkthroughRun, StepModeZeroConsumesTabWithoutMovingAndAReplacedRunNeverFinishes)
{
    const QUuid addFixture(QStringLiteral("{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"));
    // "Add a fixture" needs a fixture type in the project.
    ShellTest::addProjectFixtureModel(FixtureModel(), Archive::currentDatabaseId());
    start(addFixture);
    ASSERT_NE(executor().sequence(), nullptr);
    // The spy is attached once the first run is up and stays for both later starts, so a count of
    // 0 covers the replacement of that run.
    QSignalSpy finished(&executor(), &WalkthroughExecutor::finished);
    QTest::keyClick(&field, Qt::Key_Tab);
    EXPECT_EQ(executor().sequence()->stepIndex(), 0);
    EXPECT_TRUE(field.text().isEmpty());

    // The first step points at the painter button below its tip.
    EXPECT_EQ(executor().prompt(), QStringLiteral("Click to open the library."));
    EXPECT_EQ(executor().tipAnchor(), 0x0001);
    EXPECT_EQ(executor().targetAnchor(), 0x0201);
    QWidget *button = engine().gui()->findChild<QWidget *>(QStringLiteral("painterToolButton"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(executor().target(), button);
    // The highlight is given in the target's own coordinates, so a button lit as a whole has its
    // origin at (0, 0) wherever it sits in the window.
    EXPECT_EQ(executor().highlightRect(), QRect(QPoint(0, 0), button->size()));

    start(tourUuid);
    EXPECT_EQ(finished.count(), 0) << "a replaced walkthrough ends without finished";
    EXPECT_EQ(executor().sequence()->stepCount(), 6);
    // A start that fails must leave the current run alone; the six steps are those of the tour
    // started just before.
    start(QUuid::createUuid());
    EXPECT_EQ(executor().sequence()->stepCount(), 6) << "an unknown walkthrough starts nothing";
}

// A walkthrough of one step that points at a given widget, for the rules
// that hold whatever the steps are.
struct OneWidgetStep : WalkthroughStep
{
    // A QPointer turns null when the widget is deleted, so target() then returns null and not a
    // dangling pointer. The tests that delete the target in the middle of a step depend on this.
    QPointer<QWidget> widget;
    QString text;
    QWidget *target() const override { return widget; }
    // A null rectangle stands for the whole target: for a widget of 30 by 20 the executor reports
    // (0, 0, 30, 20).
    QRect highlightRect() const override { return QRect(); }
    QString prompt() const override { return text; }
    QString detail() const override { return QString(); }
    WalkthroughAnchor tipAnchor() const override { return 0x0102; }
    WalkthroughAnchor targetAnchor() const override { return 0x0100; }
    // The step takes no event and nothing in it emits completed, so it stays up until finish() or
    // another start ends it.
    bool observeEvent(QObject *, QEvent *) override { return false; }
};
struct OneWidgetWalkthrough : WalkthroughSequence
{
    // A raw pointer, handed to the step's QPointer in createStep(). The widget must therefore
    // still be alive when the step is created; from then on it may be deleted.
    QWidget *widget;
    QString text;
    OneWidgetWalkthrough(QWidget *widget, QString text) : WalkthroughSequence(1, 0), widget(widget), text(std::move(text)) {}
    QString title() const override { return QStringLiteral("t"); }
    std::unique_ptr<WalkthroughStep> createStep(qint64) override
    {
        auto step = std::make_unique<OneWidgetStep>();
        step->widget = widget;
        step->text = text;
        return step;
    }
};

// Losing the target must clear the highlight without ending the walkthrough: the tip anchor still
// comes from the step after the delete, and falls back to 0 only once finish() is called.
TEST_F(WalkthroughRun, ATargetDeletedMidStepLeavesNoHighlight)
{
    auto *target = new QWidget;
    target->resize(30, 20);
    // The sequence goes straight to the executor, which takes ownership of it. This route needs
    // neither an entry in the library nor an available id.
    executor().start(std::make_unique<OneWidgetWalkthrough>(target, QStringLiteral("p")));
    EXPECT_EQ(executor().highlightRect(), QRect(0, 0, 30, 20));
    delete target;
    EXPECT_EQ(executor().target(), nullptr);
    EXPECT_TRUE(executor().highlightRect().isNull());
    EXPECT_EQ(executor().tipAnchor(), 0x0102);
    executor().finish();
    EXPECT_EQ(executor().tipAnchor(), 0);
    EXPECT_TRUE(executor().prompt().isEmpty());
}

// Translation files look the tour's texts up under each stop's class, the
// last stop's under the tools stop's.
TEST(TourStops, TextsAreTranslatedUnderTheirClassesAndTheHomeStopUnderTools)
{
    // Answers each lookup with the context and the source text joined by a colon. Comparing a
    // step's text then shows which class name it was looked up under, which an ordinary
    // translation would hide.
    struct Recorder : QTranslator
    {
        // A QTranslator with no file loaded calls itself empty, and installTranslator() then
        // returns false and sends no LanguageChange event. Overriding this makes the recorder
        // count as a real translator.
        bool isEmpty() const override { return false; }
        QString translate(const char *context, const char *source, const char *, int) const override
        {
            return QLatin1String(context) + QLatin1Char(':') + QString::fromUtf8(source);
        }
    } recorder;
    QCoreApplication::installTranslator(&recorder);
    struct Row
    {
        // std::function converts the result of the call, so these lambdas may return a unique_ptr
        // to their own step class without naming the base type, unlike the function pointers in
        // the library test.
        std::function<std::unique_ptr<WalkthroughStep>()> make;
        const char *prompt;
        const char *detail;
    };
    const Row rows[] = {
        {[] { return std::make_unique<HighlightProperties>(&engine()); }, "HighlightProperties:Properties",
         "HighlightProperties:Adjust settings and perform actions for the selected item."},
        {[] { return std::make_unique<HighlightTools>(&engine()); }, "HighlightTools:Tools",
         "HighlightTools:Patch fixtures, adjust control parameters and associate networked devices."},
        {[] { return std::make_unique<HighlightSimulation>(&engine()); }, "HighlightSimulation:Simulation",
         "HighlightSimulation:Simulate your project."},
        {[] { return std::make_unique<HighlightHome>(&engine()); }, "HighlightTools:Walkthroughs and help",
         "HighlightTools:Access help, suggestions and walkthroughs. Try clicking a suggestion to get started."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.prompt);
        const std::unique_ptr<WalkthroughStep> step = row.make();
        EXPECT_EQ(step->prompt(), QString::fromUtf8(row.prompt));
        EXPECT_EQ(step->detail(), QString::fromUtf8(row.detail));
    }
    // While installed, the recorder changes every text the application translates. The checks
    // above are all EXPECTs, so a mismatch does not return early and the removal is reached.
    QCoreApplication::removeTranslator(&recorder);
}

// Without the control page the control-tab stop lights the whole tab bar and
// never completes by itself.
TEST(TourStops, TheControlTabStopWithoutTheControlPageLightsTheWholeTabBar)
{
    QWidget *control = engine().gui()->findChild<QWidget *>(QStringLiteral("controlContextWidget"));
    ASSERT_NE(control, nullptr);
    // The page is found by its object name, so renaming it makes it look absent while the step is
    // constructed. The name goes back on the next line but one, before any ASSERT can leave the
    // test and before the step is asked anything; the step must therefore have done its lookup in
    // its constructor.
    control->setObjectName(QStringLiteral("renamedForTheTest"));
    RaiseControlTab step(&engine());
    control->setObjectName(QStringLiteral("controlContextWidget"));
    ASSERT_NE(step.target(), nullptr);
    EXPECT_TRUE(step.target()->inherits("QTabBar"));
    EXPECT_TRUE(step.highlightRect().isNull());
    QSignalSpy completed(&step, &WalkthroughStep::completed);
    QShowEvent shown;
    // The event is handed to the step directly, with no executor in between. It is a show event of
    // the real control page, the one that would complete the stop if the step knew the page.
    step.observeEvent(control, &shown);
    EXPECT_EQ(completed.count(), 0);
}

// Sets the flag under 2.0.0, reads it through 2.1.0, resets it there and reads it again under
// 2.0.0. The scopes end one settings object before the next opens, so values pass between them
// through the stored settings.
TEST(WalkthroughSeenTest, FlagsAreKeptPerVersionAndResetAcrossVersions)
{
    QTemporaryDir folder;
    const QString config = ShellTest::root() + QStringLiteral("/config");
    // setPath() affects only QSettings objects created afterwards, so it has to come before the
    // first VersionedSettings. It is set for the whole process, and the last line of the test
    // points it back at the configuration folder of the test run.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    {
        VersionedSettings older(SoftwareVersion(2, 0, 0));
        EXPECT_FALSE(walkthroughSeen(older, tourUuid));
        setWalkthroughSeen(older, tourUuid);
        older.settings().sync();
    }
    // A bare QSettings shows the stored layout: the version comes first in the key, then the
    // walkthrough's id in braces and lower case. sync() above has written the value out before
    // this reads it.
    EXPECT_TRUE(QSettings().value(QStringLiteral("2.0.0/Walkthrough/{9d1f2a2d-f578-429b-8c94-90e72396dbf6}/Seen")).toBool());
    {
        VersionedSettings newer(SoftwareVersion(2, 1, 0));
        EXPECT_TRUE(walkthroughSeen(newer, tourUuid)) << "read through from the older version";
        resetWalkthroughsSeen(newer);
        // Clearing the flag under 2.1.0 alone would not be enough, because that version held none
        // of its own and read the one of 2.0.0.
        EXPECT_FALSE(walkthroughSeen(newer, tourUuid));
        newer.settings().sync();
    }
    EXPECT_FALSE(walkthroughSeen(*std::make_unique<VersionedSettings>(SoftwareVersion(2, 0, 0)), tourUuid))
        << "the reset reaches the older versions";
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
}

} // namespace

namespace {

// Handed to runOnServer() by the parent and looked for by inChild(), which is how a process knows
// which of the two roles it has. Each test under X has a marker of its own.
const char TourUnderXMarker[] = "TIRNEL_TOUR_UNDER_X";

// The tip and the highlight in the overlay's coordinates.
QRect tipRect(const WalkthroughOverlay *overlay) { return overlay->toolTip()->geometry(); }
QRect panelRect(const WalkthroughOverlay *overlay, const QWidget *panel)
{
    // Goes up from the panel to its window and down again into the overlay. mapFrom() needs an
    // ancestor of the overlay, so the panel has to be in the same window as the overlay.
    return QRect(overlay->mapFrom(panel->window(), panel->mapTo(panel->window(), QPoint())), panel->size());
}

} // namespace

// The tour as a person sees it on a real X server: the first stop's bubble
// sits in the canvas's top-left corner, the second's beside the browser at
// its middle height; Tab moves on and Escape ends it. The screen is saved
// from the server at each stop.
TEST(WalkthroughUnderX, TheTourShowsItsFirstTwoStopsBesideTheirPanels)
{
    // The parent's half: it runs this test by name in a child, reads the result from the output,
    // and returns without touching a window. Empty output means the child did not finish, and a
    // leading FAILED that its checks did not hold. The name passed on must match the TEST line
    // exactly.
    if (!RealXDrag::inChild(TourUnderXMarker)) {
        const QString missing = RealXDrag::missingPrograms();
        if (!missing.isEmpty())
            GTEST_SKIP() << "the tour under X needs " << missing.toStdString();
        const QString output = RealXDrag::runOnServer(
            QStringLiteral("WalkthroughUnderX.TheTourShowsItsFirstTwoStopsBesideTheirPanels"), TourUnderXMarker,
            QStringLiteral("1600x900x24"));
        EXPECT_FALSE(output.isEmpty()) << "the child did not finish";
        EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
        return;
    }
    LumekApp &app = ShellTest::app();
    ASSERT_TRUE(app.newProject());
    QCoreApplication::processEvents();
    // Ends whatever run is already going, so the start below is the one that is measured.
    engine().walkthroughExecutor()->finish();
    LumekPreferences *preferences = engine().preferences();
    const QVariant browserShown = preferences->value(LumekPreferences::BrowserVisible);
    preferences->setValue(LumekPreferences::BrowserVisible, true);
    LumekGui *gui = engine().gui();
    gui->showNormal();
    gui->move(0, 0);
    // Positions and screenshots mean something only once the server shows the window, so the test
    // waits up to ten seconds for that, then another 300 ms for the layout to come to rest.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gui, 10000));
    QTest::qWait(300);
    WalkthroughOverlay *overlay = gui->walkthroughOverlay();
    ASSERT_NE(overlay, nullptr);
    const QString shots = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
    QDir().mkpath(shots);
    auto screen = [&](const char *name) {
        QCoreApplication::processEvents();
        QTest::qWait(300);
        // Window 0 is the whole screen, so the picture holds what the server really shows and not
        // what the widgets would paint into a pixmap.
        const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(shots + QLatin1Char('/') + QLatin1String(name))) << name;
    };

    QCoreApplication::postEvent(&engine(), new StartWalkthroughEvent(tourUuid));
    QCoreApplication::sendPostedEvents(&engine(), 0);
    ASSERT_NE(engine().walkthroughExecutor()->sequence(), nullptr);
    QCoreApplication::processEvents();
    ASSERT_TRUE(overlay->isVisible());
    const WalkthroughToolTip *tip = overlay->toolTip();
    ASSERT_TRUE(tip->isVisible());

    // Stop 1: the canvas, tip anchor top-left on the canvas's top-left.
    QWidget *canvas = engine().walkthroughExecutor()->target();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->inherits("Tarnix::PlanView")) << canvas->metaObject()->className();
    EXPECT_EQ(tip->title(), QStringLiteral("Tour the UI"));
    EXPECT_EQ(tip->prompt(), QStringLiteral("Canvas"));
    EXPECT_EQ(engine().walkthroughExecutor()->detail(),
              QStringLiteral("Most items in a project are present on the canvas, the overview of a project."));
    EXPECT_EQ(tip->stepIndex(), quint64(0));
    EXPECT_TRUE(tip->isNavigable());
    // The two top-left corners coincide, so this tip lies over the canvas; the stops after it have
    // their tip beside the target.
    EXPECT_EQ(tipRect(overlay).topLeft(), panelRect(overlay, canvas).topLeft());
    screen("orbisk_tour_step1.png");

    // Stop 2: the browser; the tip's middle height on the browser's, beside
    // it (on whichever side the window leaves room for) and inside the window.
    QTest::keyClick(gui, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_NE(engine().walkthroughExecutor()->sequence(), nullptr);
    EXPECT_EQ(engine().walkthroughExecutor()->sequence()->stepIndex(), 1);
    QWidget *browser = engine().walkthroughExecutor()->target();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->inherits("Browser"));
    ASSERT_TRUE(browser->isVisible());
    EXPECT_EQ(tip->prompt(), QStringLiteral("Browser"));
    EXPECT_EQ(engine().walkthroughExecutor()->detail(), QStringLiteral("A list view of the items in a project."));
    EXPECT_EQ(tip->stepIndex(), quint64(1));
    const QRect at = tipRect(overlay), panel = panelRect(overlay, browser);
    // One pixel of tolerance allows for rounding. A panel from y = 0 with height 100 has its
    // centre at (0 + 99) / 2 = 49; a tip 41 high would need its top at 29.5, and placed at 30 its
    // centre is 50.
    EXPECT_LE(std::abs(at.center().y() - panel.center().y()), 1) << at.y() << " " << panel.y();
    // QRect::right() is the last column inside the rectangle, so the strict comparisons still
    // accept a tip that touches the panel: right 299 next to left 300 passes.
    EXPECT_TRUE(at.right() < panel.left() || at.left() > panel.right())
        << "beside, not over the browser: " << at.x() << " " << panel.x();
    EXPECT_TRUE(overlay->rect().contains(at));
    screen("orbisk_tour_step2.png");

    QTest::keyClick(gui, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine().walkthroughExecutor()->sequence(), nullptr);
    EXPECT_FALSE(overlay->isVisible());
    preferences->setValue(LumekPreferences::BrowserVisible, browserShown);
    app.setProjectModified(false);
    EXPECT_TRUE(app.closeProject());
}

namespace {

const char TourStopsMarker[] = "TIRNEL_TOUR_STOPS_UNDER_X";
const char ControlTabMarker[] = "TIRNEL_CONTROL_TAB_UNDER_X";

// Runs the calling test again as a child on an X server of its own; true
// when this process is that child.
bool onOwnServer(const char *test, const char *marker)
{
    // False means the caller has to return at once, whether the child has run and been judged or
    // could not be started. Only true allows it to touch the window.
    if (RealXDrag::inChild(marker))
        return true;
    const QString missing = RealXDrag::missingPrograms();
    if (!missing.isEmpty()) {
        // Missing programs count as a failure in the tests that use this helper, while the test of
        // the first two stops skips itself in that case.
        ADD_FAILURE() << "the walkthrough under X needs " << missing.toStdString();
        return false;
    }
    const QString output = RealXDrag::runOnServer(QStringLiteral("WalkthroughUnderX.") + QLatin1String(test), marker,
                                                  QStringLiteral("1600x900x24"));
    EXPECT_FALSE(output.isEmpty()) << "the child did not finish";
    EXPECT_FALSE(output.startsWith(QStringLiteral("FAILED"))) << output.toStdString();
    return false;
}

// A new project in the shown main window, with no walkthrough running.
LumekGui *shownProjectWindow()
{
    LumekApp &app = ShellTest::app();
    // ASSERT macros work only in functions returning void, so failures come back as a null window,
    // which the callers check before using it.
    if (!app.newProject())
        return nullptr;
    QCoreApplication::processEvents();
    engine().walkthroughExecutor()->finish();
    LumekGui *gui = engine().gui();
    gui->showNormal();
    gui->move(0, 0);
    if (!QTest::qWaitForWindowExposed(gui, 10000))
        return nullptr;
    QTest::qWait(300);
    return gui;
}

void saveScreen(const char *name)
{
    QCoreApplication::processEvents();
    QTest::qWait(300);
    const QString shots = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
    QDir().mkpath(shots);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(shots + QLatin1Char('/') + QLatin1String(name))) << name;
}

// A press as the window system delivers it: to the window first, then to
// the widget under the pointer.
void pressAt(QWidget *widget, const QPoint &at)
{
    QWidget *window = widget->window();
    // The click goes to the native window, and Qt finds the receiver from what lies at that point.
    // `widget` only supplies the coordinates, so anything covering it gets the press, as it would
    // for a user. The window must have been shown, since windowHandle() is null before that.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(window, at));
    QCoreApplication::processEvents();
}

void pressOn(QWidget *widget) { pressAt(widget, widget->rect().center()); }

LumekTabWidget *contextTabs(LumekGui *gui)
{
    // Null if no child has that name or if it is of another class, since qobject_cast passes a
    // null pointer through.
    return qobject_cast<LumekTabWidget *>(gui->findChild<QWidget *>(QStringLiteral("selectionContextTabWidget")));
}

} // namespace

// Stops 3 to 6 of the tour on a real X server: each tip beside its target
// at the stop's anchors, its texts and progress; the start shows hidden
// panels and selects the first space; stop 6 turns the tools panel home, and
// leaving that page ends the tour.
TEST(WalkthroughUnderX, TheTourStopsThreeToSixSitBesideTheirTargets)
{
    if (!onOwnServer("TheTourStopsThreeToSixSitBesideTheirTargets", TourStopsMarker))
        return;
    LumekGui *gui = shownProjectWindow();
    ASSERT_NE(gui, nullptr);
    LumekPreferences *preferences = engine().preferences();
    // The panels are hidden and the selection cleared first, so that finding them shown and one
    // space selected after the start can only be the work of the tour.
    for (unsigned id : {LumekPreferences::BrowserVisible, LumekPreferences::PropertiesVisible,
                        LumekPreferences::ToolsVisible})
        preferences->setValue(id, false);
    engine().selectionManager()->clearSelection(45);
    QCoreApplication::processEvents();
    ASSERT_FALSE(gui->propertiesWidget()->isVisible());
    ASSERT_FALSE(gui->contextWidget()->isVisible());
    WalkthroughOverlay *overlay = gui->walkthroughOverlay();
    WalkthroughToolTip *tip = overlay->toolTip();
    WalkthroughExecutor &executor = *engine().walkthroughExecutor();
    QSignalSpy finished(&executor, &WalkthroughExecutor::finished);

    QCoreApplication::postEvent(&engine(), new StartWalkthroughEvent(tourUuid));
    QCoreApplication::sendPostedEvents(&engine(), 0);
    QCoreApplication::processEvents();
    ASSERT_NE(executor.sequence(), nullptr);
    for (unsigned id : {LumekPreferences::BrowserVisible, LumekPreferences::PropertiesVisible,
                        LumekPreferences::ToolsVisible})
        EXPECT_TRUE(preferences->value(id).toBool()) << id;
    EXPECT_TRUE(gui->browser()->isVisible());
    EXPECT_TRUE(gui->propertiesWidget()->isVisible());
    EXPECT_TRUE(gui->contextWidget()->isVisible());
    const bitvector &spaces = engine().selectionManager()->selection(45);
    EXPECT_EQ(spaces.count(), 1u);
    // The selection holds one bit for each item. A count of 1 together with bit 0 set means the
    // first space and no other; the size is checked first so that test(0) is not asked of an empty
    // vector.
    EXPECT_TRUE(spaces.size() > 0 && spaces.test(0)) << "the first space alone";

    // Next on the tip and Tab both move on.
    pressAt(tip, tip->nextRect().center().toPoint());
    ASSERT_NE(executor.sequence(), nullptr);
    EXPECT_EQ(executor.sequence()->stepIndex(), 1);
    QTest::keyClick(gui, Qt::Key_Tab);
    QCoreApplication::processEvents();

    struct Stop
    {
        const char *prompt;
        const char *detail;
        quint64 index;
        const char *shot;
    };
    // Checks what the stops have in common, then saves the screen. `index` counts from zero, so
    // stop 3 has index 2. A failed ASSERT in here leaves only the lambda, and the test itself
    // carries on.
    auto expectStop = [&](const Stop &stop) {
        SCOPED_TRACE(stop.prompt);
        ASSERT_NE(executor.sequence(), nullptr);
        EXPECT_EQ(tip->title(), QStringLiteral("Tour the UI"));
        EXPECT_EQ(tip->prompt(), QLatin1String(stop.prompt));
        EXPECT_EQ(executor.detail(), QLatin1String(stop.detail));
        EXPECT_EQ(tip->stepIndex(), stop.index);
        EXPECT_EQ(tip->stepCount(), quint64(6));
        EXPECT_TRUE(tip->isNavigable());
        EXPECT_TRUE(overlay->rect().contains(tipRect(overlay)));
        // The overlay gives the tip the whole size it asks for.
        EXPECT_EQ(tip->size(), tip->sizeHint());
        saveScreen(stop.shot);
    };

    // Stop 3: the properties, the tip's right middle on their left middle.
    expectStop({"Properties", "Adjust settings and perform actions for the selected item.", 2,
                "orbisk_tour_step3.png"});
    EXPECT_EQ(executor.target(), gui->propertiesWidget());
    QRect at = tipRect(overlay), panel = panelRect(overlay, gui->propertiesWidget());
    // right() is the last column of the tip, so adding 1 gives the first free one: a tip at x =
    // 100 and 200 wide ends at 299 and touches a panel that starts at 300. The checks with
    // bottom() + 1 work the same way for tips standing on their target.
    EXPECT_EQ(at.right() + 1, panel.left());
    EXPECT_LE(std::abs(at.center().y() - panel.center().y()), 1);
    EXPECT_EQ(overlay->highlightedRect(), panel);

    // Stop 4: the tools panel, the tip centred above it.
    QTest::keyClick(gui, Qt::Key_Tab);
    QCoreApplication::processEvents();
    expectStop({"Tools", "Patch fixtures, adjust control parameters and associate networked devices.", 3,
                "orbisk_tour_step4.png"});
    EXPECT_EQ(executor.target(), gui->contextWidget());
    at = tipRect(overlay);
    panel = panelRect(overlay, gui->contextWidget());
    EXPECT_EQ(at.bottom() + 1, panel.top());
    EXPECT_LE(std::abs(at.center().x() - panel.center().x()), 1);

    // Stop 5: the simulation buttons, Play to Stop, of the tab bar's tool bar.
    QTest::keyClick(gui, Qt::Key_Tab);
    QCoreApplication::processEvents();
    expectStop({"Simulation", "Simulate your project.", 4, "orbisk_tour_step5.png"});
    QToolBar *bar = contextTabs(gui)->toolBar();
    EXPECT_EQ(executor.target(), bar);
    QWidget *play = engine().simulationController()->widgetForAction(SimulatorActions::Play, bar);
    QWidget *stop = engine().simulationController()->widgetForAction(SimulatorActions::Stop, bar);
    ASSERT_TRUE(play && stop);
    // Built from two corners, and QRect counts both as inside. The second lies one past Stop's
    // last pixel: with Play at (10, 4) and Stop at (74, 4), each 32 by 24, the corners (10, 4) and
    // (106, 28) give 97 by 25. The step's rectangle has to match this exactly.
    const QRect buttons(play->mapTo(bar, QPoint()), stop->mapTo(bar, QPoint(stop->width(), stop->height())));
    EXPECT_EQ(executor.highlightRect(), buttons);
    EXPECT_LT(buttons.width(), bar->width()) << "part of the tool bar";
    const QRect lit = overlay->highlightedRect();
    // The highlight is in the tool bar's coordinates, so its corner is taken to the window and
    // from there into the overlay, while its size stays the same.
    EXPECT_EQ(lit, QRect(overlay->mapFrom(gui, bar->mapTo(gui, buttons.topLeft())), buttons.size()));
    at = tipRect(overlay);
    EXPECT_EQ(at.bottom() + 1, lit.top());
    EXPECT_LE(std::abs(at.center().x() - lit.center().x()), 1);

    // Shift+Tab goes back a stop; Next on the tip comes forward again.
    QTest::keyClick(gui, Qt::Key_Backtab);
    QCoreApplication::processEvents();
    EXPECT_EQ(tip->stepIndex(), quint64(3));
    EXPECT_EQ(executor.target(), gui->contextWidget());
    pressAt(tip, tip->nextRect().center().toPoint());
    EXPECT_EQ(tip->stepIndex(), quint64(4));

    // Stop 6: the tools panel on its home page, the tip above its left end.
    SelectionContextWidget *context = gui->contextWidget()->selectionContext();
    // Brings another page to the front first. Without this the home page might already be showing,
    // and stop 6 would not prove that it turns the panel there itself.
    context->tabWidget()->setCurrentIndex(SelectionContextWidget::ControlTab);
    QCoreApplication::processEvents();
    ASSERT_FALSE(context->page(SelectionContextWidget::HomeTab)->isVisible());
    pressAt(tip, tip->nextRect().center().toPoint());
    expectStop({"Walkthroughs and help",
                "Access help, suggestions and walkthroughs. Try clicking a suggestion to get started.", 5,
                "orbisk_tour_step6.png"});
    EXPECT_EQ(executor.target(), gui->contextWidget());
    EXPECT_EQ(engine().contextManager()->context(), NoContext);
    EXPECT_EQ(context->tabWidget()->currentIndex(), int(SelectionContextWidget::HomeTab));
    EXPECT_TRUE(context->page(SelectionContextWidget::HomeTab)->isVisible());
    at = tipRect(overlay);
    panel = panelRect(overlay, gui->contextWidget());
    // Aligned at the left edge, whereas stop 4 centres its tip above the same panel; this is what
    // tells the two stops' positions apart.
    EXPECT_EQ(at.left(), panel.left());
    EXPECT_EQ(at.bottom() + 1, panel.top());

    // Back and Next again; then a press on the Patch tab, inside the lit
    // panel, hides the home page and so ends the tour.
    pressAt(tip, tip->backRect().center().toPoint());
    EXPECT_EQ(tip->stepIndex(), quint64(4));
    pressAt(tip, tip->nextRect().center().toPoint());
    EXPECT_EQ(tip->stepIndex(), quint64(5));
    // Going back from stop 6 and returning to it must not count as leaving the home page; only the
    // press on the Patch tab that follows may end the tour.
    EXPECT_EQ(finished.count(), 0);
    QTabBar *tabs = context->tabWidget()->tabBar();
    pressAt(tabs, tabs->tabRect(SelectionContextWidget::PatchTab).center());
    EXPECT_EQ(context->tabWidget()->currentIndex(), int(SelectionContextWidget::PatchTab)) << "the press got through";
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(executor.sequence(), nullptr);
    EXPECT_FALSE(overlay->isVisible());

    // A second run: a panel hidden mid-stop leaves the tour running; a press
    // on the canvas, outside the lit panel and the tip, ends it and still
    // reaches the canvas.
    QCoreApplication::postEvent(&engine(), new StartWalkthroughEvent(tourUuid));
    QCoreApplication::sendPostedEvents(&engine(), 0);
    QTest::keyClick(gui, Qt::Key_Tab);
    QTest::keyClick(gui, Qt::Key_Tab);
    QCoreApplication::processEvents();
    ASSERT_EQ(tip->stepIndex(), quint64(2));
    // Hiding the target ends nothing here: the step index stays at 2. At stop 6 the tour does end
    // when its page hides, so the two cases must not be treated alike.
    preferences->setValue(LumekPreferences::PropertiesVisible, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(gui->propertiesWidget()->isVisible());
    ASSERT_NE(executor.sequence(), nullptr);
    EXPECT_EQ(tip->stepIndex(), quint64(2));
    preferences->setValue(LumekPreferences::PropertiesVisible, true);
    QCoreApplication::processEvents();
    struct PressSeen : QObject
    {
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::MouseButtonPress;
            return false;
        }
        int count = 0;
    } seen;
    // A scroll area receives its mouse events on the viewport, so both the filter and the press
    // have to go there and not to the view itself.
    QWidget *canvas = gui->findChild<Tarnix::PlanView *>()->viewport();
    canvas->installEventFilter(&seen);
    pressAt(canvas, QPoint(canvas->width() / 4, canvas->height() / 2));
    // The spy has been counting since before the first run, so the second run brings it to 2.
    EXPECT_EQ(finished.count(), 2);
    EXPECT_EQ(executor.sequence(), nullptr);
    EXPECT_EQ(seen.count, 1);
    canvas->removeEventFilter(&seen);

    // Without the simulation buttons in the tool bar, stop 5 lights the
    // whole tools panel.
    QAction *stopAction = engine().simulationController()->actions().action(SimulatorActions::Stop);
    const QList<QAction *> actions = bar->actions();
    const int stopAt = actions.indexOf(stopAction);
    ASSERT_GE(stopAt, 0);
    bar->removeAction(stopAction);
    {
        HighlightSimulation bare(&engine());
        EXPECT_EQ(bare.target(), gui->contextWidget());
        EXPECT_TRUE(bare.highlightRect().isNull());
    }
    // `actions` was copied before the removal, so stopAt + 1 still names the action that followed
    // Stop, and inserting before it restores the order. If Stop was the last, value() returns null
    // for the index past the end, and insertAction() then appends.
    bar->insertAction(actions.value(stopAt + 1), stopAction);

    ShellTest::app().setProjectModified(false);
    EXPECT_TRUE(ShellTest::app().closeProject());
}

// The control-tab and painter stops against the real panels: each lights its
// tab or button, with its tip beside it, and completes when the page it
// opens shows. A target deleted while its step shows takes the hole in the
// shade with it.
TEST(WalkthroughUnderX, TheControlTabAndPainterStopsLightTheirButtonsAndAGoneTargetLeavesNoHole)
{
    if (!onOwnServer("TheControlTabAndPainterStopsLightTheirButtonsAndAGoneTargetLeavesNoHole", ControlTabMarker))
        return;
    LumekGui *gui = shownProjectWindow();
    ASSERT_NE(gui, nullptr);
    WalkthroughExecutor &executor = *engine().walkthroughExecutor();
    WalkthroughOverlay *overlay = gui->walkthroughOverlay();
    SelectionContextWidget *context = gui->contextWidget()->selectionContext();
    // The step completes when the control page shows, so another page has to be in front before
    // the walkthrough starts; otherwise the press would change nothing.
    context->tabWidget()->setCurrentIndex(SelectionContextWidget::HomeTab);
    QCoreApplication::processEvents();

    const QUuid addTagSet(QStringLiteral("{BF616192-1D3C-48DF-A9AB-65EC83DE732B}"));
    QCoreApplication::postEvent(&engine(), new StartWalkthroughEvent(addTagSet));
    QCoreApplication::sendPostedEvents(&engine(), 0);
    QCoreApplication::processEvents();
    ASSERT_NE(executor.sequence(), nullptr);
    QTabBar *tabs = context->tabWidget()->tabBar();
    EXPECT_EQ(executor.target(), tabs);
    EXPECT_EQ(executor.prompt(), QStringLiteral("Click Control."));
    EXPECT_EQ(executor.tipAnchor(), 0x0201);
    EXPECT_EQ(executor.targetAnchor(), 0x0001);
    const QRect controlTab = tabs->tabRect(SelectionContextWidget::ControlTab);
    EXPECT_EQ(executor.highlightRect(), controlTab);
    const QRect lit = overlay->highlightedRect();
    EXPECT_EQ(lit, QRect(overlay->mapFrom(gui, tabs->mapTo(gui, controlTab.topLeft())), controlTab.size()));
    const QRect at = tipRect(overlay);
    // With tip anchor 0x0201 on target anchor 0x0001, the tip's lower edge touches the top of the
    // tab and the two are centred on each other.
    EXPECT_EQ(at.bottom() + 1, lit.top()) << "the tip stands on the tab";
    EXPECT_LE(std::abs(at.center().x() - lit.center().x()), 1);
    saveScreen("orbisk_walkthrough_control_tab.png");

    pressAt(tabs, controlTab.center());
    EXPECT_EQ(context->tabWidget()->currentIndex(), int(SelectionContextWidget::ControlTab));
    ASSERT_NE(executor.sequence(), nullptr);
    // This walkthrough has navigation mode 0, so the step moved because the press reached the tab
    // bar through the shade and opened the page, not because of a key.
    EXPECT_EQ(executor.sequence()->stepIndex(), 1) << "the control page showed";
    executor.finish();
    QCoreApplication::processEvents();

    // "Add a fixture": the painter button, then the fixtures button of the
    // painter panel, each completed by a press on it.
    const QUuid addFixture(QStringLiteral("{77AA0E0D-5E1F-4DE5-89FA-1EE2DB263B10}"));
    // The walkthrough can start only with a fixture type in the project, so one is added when the
    // new project has none yet.
    if (Archive::arrayObjectCount(34, Archive::currentDatabaseId()) == 0)
        ShellTest::addProjectFixtureModel(FixtureModel(), Archive::currentDatabaseId());
    QCoreApplication::postEvent(&engine(), new StartWalkthroughEvent(addFixture));
    QCoreApplication::sendPostedEvents(&engine(), 0);
    QCoreApplication::processEvents();
    ASSERT_NE(executor.sequence(), nullptr);
    QWidget *painterButton = gui->findChild<QWidget *>(QStringLiteral("painterToolButton"));
    ASSERT_EQ(executor.target(), painterButton);
    pressOn(painterButton);
    QTest::qWait(100);
    ASSERT_NE(executor.sequence(), nullptr);
    ASSERT_EQ(executor.sequence()->stepIndex(), 1) << "the painter panel showed";
    // Read again after the press, because the executor now holds the second step and with it a
    // different target.
    QWidget *fixtures = executor.target();
    ASSERT_NE(fixtures, nullptr);
    EXPECT_EQ(fixtures->objectName(), QStringLiteral("fixturePainterButton"));
    EXPECT_EQ(executor.prompt(), QStringLiteral("Click Fixtures."));
    EXPECT_EQ(executor.tipAnchor(), 0x0102);
    EXPECT_EQ(executor.targetAnchor(), 0x0100);
    const QRect button = overlay->highlightedRect();
    EXPECT_EQ(button, panelRect(overlay, fixtures));
    const QRect beside = tipRect(overlay);
    EXPECT_LE(std::abs(beside.center().y() - button.center().y()), 1);
    EXPECT_FALSE(beside.intersects(button)) << "beside the button, not over it";
    saveScreen("orbisk_walkthrough_fixture_library.png");
    pressOn(fixtures);
    QTest::qWait(100);
    ASSERT_NE(executor.sequence(), nullptr);
    EXPECT_EQ(executor.sequence()->stepIndex(), 2) << "the fixture library showed";
    executor.finish();
    QCoreApplication::processEvents();

    // A walkthrough of one step pointing at a widget of the window.
    auto *spot = new QWidget(gui);
    spot->setGeometry(700, 300, 80, 40);
    spot->show();
    executor.start(std::make_unique<OneWidgetWalkthrough>(spot, QStringLiteral("Here.")));
    QCoreApplication::processEvents();
    EXPECT_EQ(overlay->highlightedRect(), QRect(overlay->mapFrom(gui, QPoint(700, 300)), QSize(80, 40)));
    delete spot;
    QCoreApplication::processEvents();
    EXPECT_TRUE(overlay->highlightedRect().isNull());
    // The run outlives its target, so it has to be ended explicitly before the project is closed.
    EXPECT_NE(executor.sequence(), nullptr);
    saveScreen("orbisk_walkthrough_target_gone.png");
    executor.finish();
    QCoreApplication::processEvents();

    ShellTest::app().setProjectModified(false);
    EXPECT_TRUE(ShellTest::app().closeProject());
}
