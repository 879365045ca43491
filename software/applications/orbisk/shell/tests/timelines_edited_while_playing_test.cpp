// A timeline scene edited in the scene editor's timeline panel while the
// simulation plays it, as a designer does: times typed into the timing
// column, elements dragged, trimmed, drawn and deleted, undone and redone,
// and the project saved and opened again. What the engine plays after each
// step is worked out from the element's times and fades.

#include "scrubbed_scene_editor.h"

#include "orbisk/commands/timeline_length_command.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"
#include "orbisk/widgets/tests/timeline_input_support.h"
#include "orbisk/widgets/timeline/time_position_mapper.h"
#include "orbisk/widgets/timeline/timeline_context_widget.h"
#include "orbisk/widgets/timeline/timeline_element_time_widget.h"
#include "orbisk/widgets/timeline/timeline_widget.h"
#include "orbisk/property_models/timescale_model.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/widgets/create_timeline_elements_command.h"

#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/programming/build_queue.h"

#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/timeline.h"

#include <QTemporaryDir>
#include <QUndoStack>

#include <chrono>
#include <cmath>

namespace editing_while_simulated {

class TimelinesEditedWhilePlaying : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        timeline = contentOf(timelineScene);
        ASSERT_NE(timeline, Archive::INVALID_OBJECT);
        singleColour = engine()->presetLibrary()->indexOf(SingleColourPreset);
        ASSERT_NE(singleColour, 0xFFFF);
        ASSERT_TRUE(addWhite(timeline, {1000, 4000, 1000, 1000}));
        ASSERT_TRUE(settled());
        const bitvector ids = Archive::getObject<Timeline>(timeline, db)->elementIds();
        ASSERT_EQ(ids.count(), 1u);
        element = quint32(ids.find_first());
        engine()->undoManager()->projectStack()->clear();
        openPanel();
    }

    void openPanel()
    {
        openEditor(timelineScene);
    }

    // The cursor held on a time: dimmer A's level there.
    double heldAt(qint64 t)
    {
        holdAt(t);
        return level(dimmerA.element);
    }

    // The element holds the times, and the engine plays them on both hall
    // dimmers at times that tell them apart from any other.
    void expectPlays(const std::vector<Span> &spans, const std::vector<quint32> &ids, const std::string &step)
    {
        ASSERT_TRUE(settled()) << step;
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(describe(span(ids[i])), describe(spans[i])) << step << ": element " << ids[i];
        std::vector<qint64> times;
        for (const Span &s : spans)
            for (qint64 t : telling(s))
                times.push_back(t);
        for (qint64 t : times) {
            double wanted = 0;
            for (const Span &s : spans)
                wanted = std::max(wanted, whiteAt(s, t));
            const double a = heldAt(t);
            EXPECT_NEAR(a, wanted, 1.5) << step << ": dimmer A at " << t;
            EXPECT_NEAR(level(dimmerB.element), wanted, 1.5) << step << ": dimmer B at " << t;
        }
        letGo();
    }
    void expectPlays(const Span &s, const std::string &step) { expectPlays({s}, {element}, step); }

    TimelineElementTimeWidget *column() const { return panel->elementTimeWidget(); }

    void shot(const char *name) { ScrubbedSceneEditor::shot(panel.get(), name); }

    ObjectId timeline = Archive::INVALID_OBJECT;
    quint32 element = 0;
    quint16 singleColour = 0xFFFF;
};

// Times typed into the timing column of the selected element while it
// plays: each plays at once, and undo and redo play each step again.
TEST_F(TimelinesEditedWhilePlaying, TypedTimesPlayAtOnceAndUndoStepByStep)
{
    using timeline_input::typeInto;
    elements()->select(element, 5);
    QCoreApplication::processEvents();
    startPlaying();
    const Span first{1000, 4000, 1000, 1000};
    expectPlays(first, "as made");

    struct Step
    {
        const char *what;
        int row;
        const char *typed;
        Span then;
    };
    const std::vector<Step> steps = {
        {"start typed", 0, "2s", {2000, 4000, 1000, 1000}},
        {"length typed", 2, "1.5s", {2000, 3500, 1000, 1000}},
        {"release typed", 4, "2s", {2000, 3500, 1000, 2000}},
        {"fade typed", 3, "0.5s", {2000, 3500, 500, 2000}},
        {"end typed", 1, "6s", {2000, 6000, 500, 2000}},
    };
    QUndoStack *stack = engine()->sceneEditor()->undoStack();
    const int before = stack->index();
    for (const Step &s : steps) {
        typeInto(column()->timeEdit(s.row), QString::fromLatin1(s.typed));
        QCoreApplication::processEvents();
        expectPlays(s.then, s.what);
        // Kinds differ, so each is its own step whatever the time between.
    }
    EXPECT_EQ(stack->index(), before + int(steps.size()));
    shot("timeline_typed_while_playing");

    for (size_t i = steps.size(); i-- > 0;) {
        undo();
        expectPlays(i == 0 ? first : steps[i - 1].then, std::string(steps[i].what) + " undone");
    }
    for (const Step &s : steps) {
        redo();
        expectPlays(s.then, std::string(s.what) + " redone");
    }

    // Let go, it plays on from the held time and the view's cursor follows.
    TimeCursor *cursor = engine()->timeCursor();
    const qint64 from = position();
    EXPECT_TRUE(within([&] {
        return position() > from + 700 && cursor->isVisible() && std::abs(cursor->time().count() - position()) < 250;
    })) << "cursor at " << cursor->time().count() << ", timeline at " << position();
    shot("timeline_playing_on");
}

// Dragged in the element area while it plays: moved, its end trimmed, and a
// drag abandoned with Escape; a second element drawn with the painter plays
// with the default fade, and deleting and undoing take both away and back.
TEST_F(TimelinesEditedWhilePlaying, DraggedDrawnAndDeletedElementsPlayAsTheyLie)
{
    using namespace timeline_input;
    startPlaying();
    const int far = QApplication::startDragDistance();

    hoverAt(area(), at(2500));
    ASSERT_TRUE(area()->hover().has_value());
    press(area(), at(2500));
    dragTo(area(), {x(2500) + far, y()});
    ASSERT_TRUE(elements()->isDragActive());
    dragTo(area(), at(4500));
    shot("timeline_dragged_while_playing");
    release(area(), at(4500));
    const Span moved = span(element);
    EXPECT_NEAR(double(moved.start), 3000, 50);
    EXPECT_EQ(moved.end - moved.start, 3000);
    expectPlays(moved, "moved by a drag");

    hoverAt(area(), {x(moved.end) - 2, y()});
    ASSERT_TRUE(area()->hover().has_value());
    ASSERT_EQ(area()->hover()->part, 2);
    press(area(), {x(moved.end) - 2, y()});
    dragTo(area(), {x(moved.end) + far, y()});
    dragTo(area(), at(moved.end - 1000));
    release(area(), at(moved.end - 1000));
    Span trimmed = span(element);
    EXPECT_EQ(trimmed.start, moved.start);
    EXPECT_NEAR(double(trimmed.end), double(moved.end - 1000), 50);
    expectPlays(trimmed, "end trimmed by a drag");

    hoverAt(area(), at(trimmed.start + 500));
    press(area(), at(trimmed.start + 500));
    dragTo(area(), {x(trimmed.start + 500) + far, y()});
    dragTo(area(), at(trimmed.start + 3000));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(area(), &escape);
    release(area(), at(trimmed.start + 3000));
    expectPlays(trimmed, "a drag abandoned");

    // Drawn out with the painter after it, on the same row.
    const qint64 made = drawOut(7000, x(9500));
    EXPECT_EQ(engine()->simulationController()->stateMachine().state(), SimulatorState::Stopped)
        << "drawing stops the simulation";
    startPlaying();
    ASSERT_EQ(Archive::getObject<Timeline>(timeline, db)->elementIds().count(), 2u);
    ASSERT_GE(made, 0);
    const quint32 drawn = quint32(made);
    const Span painted = span(drawn);
    EXPECT_NEAR(double(painted.start), 7000, 50);
    EXPECT_NEAR(double(painted.end), 9500, 50);
    EXPECT_EQ(painted.fade, 2000) << "the preferences' default fade";
    EXPECT_EQ(painted.release, 0);
    expectPlays({trimmed, painted}, {element, drawn}, "a second element drawn");
    shot("timeline_two_elements_while_playing");

    elements()->selectAll();
    elements()->deleteAction()->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(settled());
    EXPECT_EQ(Archive::getObject<Timeline>(timeline, db)->elementIds().count(), 0u);
    for (qint64 t : {trimmed.start + trimmed.fade + 100, painted.start + 2100}) {
        EXPECT_NEAR(heldAt(t), 0, 1.5) << "deleted, at " << t;
    }
    letGo();
    undo();
    expectPlays({trimmed, painted}, {element, drawn}, "deleting undone");
    redo();
    ASSERT_TRUE(settled());
    EXPECT_NEAR(heldAt(trimmed.start + trimmed.fade + 100), 0, 1.5) << "deleting redone";
    letGo();
    undo();
    undo();
    expectPlays(trimmed, "drawing undone");
}

// An end typed past the timeline's end lengthens the timeline, so
// that it plays to the new end before it loops; undoing the edit puts the
// length back with the end, and redoing lengthens it again.
TEST_F(TimelinesEditedWhilePlaying, EditsPastTheEndLengthenTheTimelineAndUndoShortensIt)
{
    using namespace timeline_input;
    const auto length = [&] { return Archive::getObject<Timeline>(timeline, db)->properties().length; };
    const auto lastCue = [&] {
        const auto cues = Archive::getObject<Cuelist>(timeline, db);
        return cues && !cues->cues().empty() ? cues->cues().back().time : -1;
    };
    ASSERT_EQ(length(), 60000);
    ASSERT_EQ(lastCue(), 6000);
    elements()->select(element, 5);
    QCoreApplication::processEvents();
    startPlaying();

    struct Step
    {
        const char *what;
        std::function<void()> edit;
        Span then;
    };
    const std::vector<Step> steps = {
        {"end typed past the end", [&] { typeInto(column()->timeEdit(1), QStringLiteral("70s")); },
         {1000, 70000, 1000, 1000}},
        {"length typed past the end", [&] { typeInto(column()->timeEdit(2), QStringLiteral("79s")); },
         {1000, 80000, 1000, 1000}},
    };
    std::vector<qint32> lengths = {length()};
    for (const Step &s : steps) {
        s.edit();
        QCoreApplication::processEvents();
        ASSERT_TRUE(settled()) << s.what;
        EXPECT_EQ(describe(span(element)), describe(s.then)) << s.what;
        EXPECT_EQ(length(), qint32(s.then.end)) << s.what;
        EXPECT_TRUE(within([&] { return lastCue() == qint32(s.then.end / 10); })) << s.what << ": " << lastCue();
        lengths.push_back(length());
    }
    for (size_t i = steps.size(); i-- > 0;) {
        undo();
        ASSERT_TRUE(settled());
        EXPECT_EQ(length(), lengths[i]) << steps[i].what << " undone";
        EXPECT_TRUE(within([&] { return lastCue() == lengths[i] / 10; }))
            << steps[i].what << " undone: the timeline ends at " << lastCue();
    }
    expectPlays({1000, 4000, 1000, 1000}, "all undone");
    for (size_t i = 0; i < steps.size(); ++i) {
        redo();
        ASSERT_TRUE(settled());
        EXPECT_EQ(length(), lengths[i + 1]) << steps[i].what << " redone";
    }
}

// The timeline's length cannot cut its element off; the edited times play
// after the edit is committed, the project saved, closed and opened again.
TEST_F(TimelinesEditedWhilePlaying, EditedTimesPlayAfterSavingAndOpeningAgain)
{
    using timeline_input::typeInto;
    elements()->select(element, 5);
    QCoreApplication::processEvents();
    typeInto(column()->timeEdit(0), QStringLiteral("2s"));
    typeInto(column()->timeEdit(4), QStringLiteral("3s"));
    QCoreApplication::processEvents();
    const Span typed{2000, 4000, 1000, 3000};
    ASSERT_TRUE(settled());
    EXPECT_EQ(describe(span(element)), describe(typed));

    const qint32 length = Archive::getObject<Timeline>(timeline, db)->properties().length;
    EXPECT_FALSE(push(std::make_unique<SetTimelineLengthCommand>(quint32(timeline), 3000)))
        << "shorter than the element's end";
    EXPECT_EQ(Archive::getObject<Timeline>(timeline, db)->properties().length, length);

    const std::vector<Cue> cues = Archive::getObject<Cuelist>(timeline, db)->cues();
    ASSERT_FALSE(cues.empty());
    engine()->sceneEditor()->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), Archive::INVALID_OBJECT);
    panel.reset();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("show.kmproj"));
    ASSERT_TRUE(saveAsNew(file));
    app.setProjectModified(false);
    ASSERT_TRUE(app.closeProject());
    ASSERT_TRUE(app.openProjectFile(file));
    db = Archive::currentDatabaseId();
    QCoreApplication::processEvents();
    ASSERT_TRUE(settled());
    EXPECT_EQ(describe(span(element)), describe(typed)) << "opened again";
    EXPECT_TRUE(Archive::getObject<Cuelist>(timeline, db)->cues() == cues) << "the same cues as saved";
    openPanel();
    startPlaying();
    // Before it, over its hold and its release.
    for (qint64 t : {1700, 3000, 5000, 5500, 7300}) {
        EXPECT_NEAR(heldAt(t), whiteAt(typed, t), 1.5) << "opened again, at " << t;
    }
    letGo();
}

} // namespace editing_while_simulated
