// A short timeline scene worked at its ends by mouse while the simulation
// plays it: an element dragged past the end and before the start, its
// edges trimmed past both ends, the view zoomed in the middle of a drag, a
// new element drawn out past the end. Each gesture is one step to undo and
// redo, and what the engine plays follows the element's times.

#include "scrubbed_scene_editor.h"

#include "orbisk/commands/timeline_length_command.h"
#include "orbisk/widgets/tests/timeline_input_support.h"
#include "orbisk/widgets/timeline/time_position_mapper.h"
#include "orbisk/widgets/timeline/timeline_element_time_widget.h"
#include "orbisk/widgets/timeline/timeline_widget.h"

#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QUndoStack>

namespace editing_while_simulated {

class TimelineEndsByMouse : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        timeline = contentOf(timelineScene);
        ASSERT_NE(timeline, Archive::INVALID_OBJECT);
        ASSERT_TRUE(push(std::make_unique<SetTimelineLengthCommand>(quint32(timeline), Length)));
        ASSERT_TRUE(addWhite(timeline, made));
        ASSERT_TRUE(settled());
        element = quint32(Archive::getObject<Timeline>(timeline, db)->elementIds().find_first());
        engine()->undoManager()->projectStack()->clear();
        openEditor(timelineScene, Length);
        ASSERT_EQ(area()->mapper().timeEnd, Length);
    }

    qint32 length() const { return Archive::getObject<Timeline>(timeline, db)->properties().getLength(); }

    // Pressed at a time, dragged to a pixel (which may lie outside the
    // area), and let go there.
    void drag(qint64 from, int toX)
    {
        using namespace timeline_input;
        hoverAt(area(), at(from));
        ASSERT_TRUE(area()->hover().has_value()) << "over the element at " << from;
        press(area(), at(from));
        const int far = QApplication::startDragDistance();
        dragTo(area(), {x(from) + (toX > x(from) ? far : -far), y()});
        ASSERT_TRUE(elements()->isDragActive());
        dragTo(area(), {toX, y()});
        release(area(), {toX, y()});
        QCoreApplication::processEvents();
    }

    void expectPlays(const Span &s, const std::string &step)
    {
        ASSERT_TRUE(settled()) << step;
        EXPECT_EQ(describe(span(element)), describe(s)) << step;
        for (qint64 t : telling(s)) {
            if (t >= length())
                continue;
            holdAt(t);
            EXPECT_NEAR(level(dimmerA.element), whiteAt(s, t), 1.5) << step << ": dimmer A at " << t;
        }
        letGo();
    }

    static constexpr qint32 Length = 10000;
    const Span made{4000, 7000, 500, 500};
    ObjectId timeline = Archive::INVALID_OBJECT;
    quint32 element = 0;
};

TEST_F(TimelineEndsByMouse, DraggedAndTrimmedPastBothEndsStaysInsideTheTimeline)
{
    startPlaying();
    struct Gesture
    {
        const char *what;
        std::function<void()> run;
        Span then;
    };
    const int right = area()->width() + 200;
    const int left = -200;
    const std::vector<Gesture> gestures = {
        {"moved past the end", [&] { drag(5000, right); }, {7000, 10000, 500, 500}},
        {"moved before the start", [&] { drag(8000, left); }, {0, 3000, 500, 500}},
        {"end trimmed past the end", [&] { drag(3000 - 10, right); }, {0, 10000, 500, 500}},
        {"start trimmed past the end", [&] { drag(10, right); }, {9900, 10000, 500, 500}},
        {"start trimmed before the start", [&] { drag(9900 + 10, left); }, {0, 10000, 500, 500}},
    };
    QUndoStack *undo = steps();
    std::vector<Span> spans{made};
    for (const Gesture &g : gestures) {
        // A fresh selection each time, or gestures of one kind within a few
        // seconds merge into one step.
        elements()->clearSelection();
        const int before = undo->index();
        g.run();
        EXPECT_EQ(undo->index(), before + 1) << g.what;
        EXPECT_EQ(length(), Length) << g.what;
        expectPlays(g.then, g.what);
        spans.push_back(span(element));
    }
    shot(panel.get(), "timeline_ends_by_mouse");
    for (size_t i = gestures.size(); i-- > 0;) {
        undo->undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(describe(span(element)), describe(spans[i])) << gestures[i].what << " undone";
    }
    expectPlays(made, "all undone");
    for (size_t i = 0; i < gestures.size(); ++i) {
        undo->redo();
        QCoreApplication::processEvents();
        EXPECT_EQ(describe(span(element)), describe(spans[i + 1])) << gestures[i].what << " redone";
    }
}

// Zooming with Control and the wheel in the middle of a drag: the element
// follows the pointer in the zoomed view and lands under it.
TEST_F(TimelineEndsByMouse, AZoomInTheMiddleOfADragLandsTheElementUnderThePointer)
{
    using namespace timeline_input;
    startPlaying();
    hoverAt(area(), at(5000));
    press(area(), at(5000));
    const int far = QApplication::startDragDistance();
    dragTo(area(), {x(5000) + far, y()});
    ASSERT_TRUE(elements()->isDragActive());
    dragTo(area(), at(6000));
    EXPECT_TRUE(wheel(area(), at(6000), 240, Qt::ControlModifier));
    const auto window = std::make_pair(area()->mapper().timeStart, area()->mapper().timeEnd);
    EXPECT_LT(window.second - window.first, Length) << "zoomed in";
    dragTo(area(), at(5500));
    shot(panel.get(), "timeline_zoomed_mid_drag");
    release(area(), at(5500));
    QCoreApplication::processEvents();
    const Span moved = span(element);
    EXPECT_NEAR(double(moved.start), 4500, 60);
    EXPECT_EQ(moved.end - moved.start, 3000);
    expectPlays(moved, "moved in a zoomed view");
}

// A new element drawn out from inside the timeline to past its end.
TEST_F(TimelineEndsByMouse, AnElementDrawnOutPastTheEnd)
{
    const qint64 drawn = drawOut(8000, area()->width() + 300, "timeline_drawn_past_the_end");
    ASSERT_TRUE(settled());
    ASSERT_EQ(elementIds().count(), 2u);
    ASSERT_GE(drawn, 0);
    const Span painted = span(quint32(drawn));
    EXPECT_NEAR(double(painted.start), 8000, 60);
    EXPECT_EQ(painted.end, Length) << "drawn up to the end";
    EXPECT_EQ(length(), Length);
}

// Times typed into the timing column for an element at the timeline's end:
// past the end (the timeline grows), past the longest day (the timeline
// stops there), before the start; the column shows what is stored, and
// undoing every step gives the ten seconds back.
TEST_F(TimelineEndsByMouse, TimesTypedPastTheEndsInTheTimingColumn)
{
    using timeline_input::typeInto;
    showTheWindow();
    startPlaying();
    drag(5000, area()->width() + 200);
    elements()->select(element, 5);
    QCoreApplication::processEvents();
    TimelineElementTimeWidget *column = panel->elementTimeWidget();
    constexpr qint32 Day = Timeline::MAX_LENGTH;
    struct Typed
    {
        int row;
        const char *text;
        Span then;
        qint32 length;
    };
    const std::vector<Typed> typed = {
        {2, "5s", {7000, 12000, 500, 500}, 12000},
        {1, "25h", {7000, Day, 500, 500}, Day},
        {0, "24h", {Day - 100, Day, 500, 500}, Day}, // the shortest element, at the end
        {0, "0", {0, Day, 500, 500}, Day},
        {3, "30h", {0, Day, 0, 500}, Day}, // a fade past the longest day is none
        {2, "1h", {0, 3600000, 0, 500}, Day},
    };
    QUndoStack *undo = steps();
    const int before = undo->index();
    for (const Typed &t : typed) {
        typeInto(column->timeEdit(t.row), QString::fromLatin1(t.text));
        QCoreApplication::processEvents();
        ASSERT_TRUE(settled()) << t.text;
        const Span now = span(element);
        EXPECT_EQ(describe(now), describe(t.then)) << t.text;
        EXPECT_EQ(length(), t.length) << t.text;
        EXPECT_EQ(area()->mapper().timeEnd, t.length) << t.text << ": the view shows the whole timeline";
        const qint64 shown[] = {now.start, now.end, now.end - now.start, now.fade, now.release};
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(column->timeEdit(r)->time(), shown[r]) << t.text << ", row " << r;
    }
    // The two starts, typed within a few seconds, are one step.
    EXPECT_EQ(undo->index(), before + int(typed.size()) - 1);
    holdAt(3000);
    shot(gui(), "timeline_typed_past_the_ends");
    letGo();
    while (undo->index() > before)
        undo->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(length(), Length);
    expectPlays({7000, 10000, 500, 500}, "all undone");
}

} // namespace editing_while_simulated
