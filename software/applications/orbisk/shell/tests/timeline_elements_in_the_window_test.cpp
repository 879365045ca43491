// Timeline elements worked in the main window's own timeline panel, as a
// designer works them: an element clicked and taken away with the Delete
// key, and lengths typed into the timing column far past the longest day.

#include "scrubbed_scene_editor.h"

#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/widgets/scene/scene_editor_context_widget.h"
#include "orbisk/widgets/tests/timeline_input_support.h"
#include "orbisk/widgets/timeline/timeline_element_time_widget.h"

#include "lx_objects/scene.h"

#include <QStackedWidget>
#include <QUndoStack>

namespace editing_while_simulated {

class TimelineElementsInTheWindow : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        timeline = contentOf(timelineScene);
        ASSERT_NE(timeline, Archive::INVALID_OBJECT);
        ASSERT_TRUE(addWhite(timeline, made));
        ASSERT_TRUE(settled());
        element = quint32(Archive::getObject<Timeline>(timeline, db)->elementIds().find_first());
        engine()->undoManager()->projectStack()->clear();
        showTheWindow();
        SceneEditor *editor = engine()->sceneEditor();
        editor->editScene(timelineScene);
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        ASSERT_EQ(editor->currentScene(), timelineScene);
        edited = timeline;
        editor->timescale()->setRange(std::chrono::milliseconds(0), std::chrono::milliseconds(10000));
        QCoreApplication::processEvents();
        auto *context = qobject_cast<SceneEditorContextWidget *>(
            gui()->contextWidget()->page(ContextWidget::SceneEditorPage));
        ASSERT_NE(context, nullptr);
        window = context->timelinePage()->findChild<TimelineContextWidget *>();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->elementArea()->isVisible());
    }

    TimelineWidget *shown() const { return window->elementArea(); }
    QPoint shownAt(qint64 time) const
    {
        const int row = rows()->rowIndexOf(LumekTimelineRowModel::spaceRowKey(quint32(hall))).second;
        return {int(shown()->mapper().timeToPos(time)),
                row * window->rowHeight() + window->rowHeight() / 2 - shown()->scrollOffset()};
    }
    // A plain click on the element's body, let go where it was pressed.
    void clickOn(qint64 time)
    {
        using namespace timeline_input;
        hoverAt(shown(), shownAt(time));
        press(shown(), shownAt(time));
        release(shown(), shownAt(time));
        QCoreApplication::processEvents();
    }
    bool sceneExists() const { return bool(Archive::getObject<Scene>(timelineScene, db)); }

    const Span made{2000, 5000, 500, 500};
    ObjectId timeline = Archive::INVALID_OBJECT;
    quint32 element = 0;
    TimelineContextWidget *window = nullptr;
};

// The Delete key over the timeline takes the selected element away, and
// only it: the scene it lies in, which the properties page could delete
// with the same key, stays. Undo brings the element back under its id.
TEST_F(TimelineElementsInTheWindow, TheDeleteKeyTakesTheClickedElementAwayAndUndoBringsItBack)
{
    clickOn(3500);
    ASSERT_TRUE(elements()->isSelected(element));
    ASSERT_TRUE(elements()->deleteAction()->isEnabled());
    shot(gui(), "timeline_element_clicked_in_the_window");
    // In the timing column the key edits the text only.
    Tarnix::NaturalTimeEditWidget *start = window->elementTimeWidget()->timeEdit(0);
    start->setFocus(Qt::MouseFocusReason);
    start->setCursorPosition(0);
    QTest::keyClick(start, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(start->text(), QStringLiteral(".00"));
    EXPECT_TRUE(elementIds().testBit(element)) << "Delete in the timing column keeps the element";
    QTest::keyClicks(start, QStringLiteral("2"));
    start->clearFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(describe(span(element)), describe(made));
    shown()->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    const int before = steps()->index();
    QTest::keyClick(shown(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(sceneExists()) << "the scene stays";
    EXPECT_EQ(engine()->sceneEditor()->currentScene(), timelineScene) << "and stays open";
    EXPECT_EQ(elementIds().count(), 0u) << "the element is gone";
    EXPECT_EQ(steps()->index(), before + 1);
    EXPECT_FALSE(elements()->deleteAction()->isEnabled()) << "nothing left to delete";
    steps()->undo();
    QCoreApplication::processEvents();
    ASSERT_TRUE(settled());
    ASSERT_TRUE(elementIds().testBit(element));
    EXPECT_EQ(describe(span(element)), describe(made));
}

// A length typed far past what the timeline holds gives the element the
// longest end the timeline takes, as an end typed there does; it never
// wraps round into a short element.
TEST_F(TimelineElementsInTheWindow, LengthsTypedFarPastTheLongestDayEndAtTheLongestDay)
{
    using timeline_input::typeInto;
    clickOn(3500);
    ASSERT_TRUE(elements()->isSelected(element));
    TimelineElementTimeWidget *column = window->elementTimeWidget();
    constexpr qint32 Day = Timeline::MAX_LENGTH;
    struct Typed
    {
        int row;
        const char *text;
        Span then;
    };
    const std::vector<Typed> typed = {
        {2, "1000h", {2000, Day, 500, 500}},
        {2, "3s", {2000, 5000, 500, 500}},
        {2, "999999999", {2000, Day, 500, 500}},
        {2, "3s", {2000, 5000, 500, 500}},
        {1, "1000h", {2000, Day, 500, 500}},
    };
    for (const Typed &t : typed) {
        typeInto(column->timeEdit(t.row), QString::fromLatin1(t.text));
        QCoreApplication::processEvents();
        ASSERT_TRUE(settled()) << t.text;
        EXPECT_EQ(describe(span(element)), describe(t.then)) << "typed " << t.text << " in row " << t.row;
    }
}

} // namespace editing_while_simulated

namespace editing_while_simulated {

class TimelineElementsOverDeletedTargets : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    // Dimmer B plays the span, dimmer A the span or nothing, at times that
    // tell the span apart.
    void expectPlays(const Span &s, bool onA, const std::string &step)
    {
        ASSERT_TRUE(settled()) << step;
        for (qint64 t : telling(s)) {
            holdAt(t);
            EXPECT_NEAR(level(dimmerB.element), whiteAt(s, t), 1.5) << step << ": dimmer B at " << t;
            if (onA)
                EXPECT_NEAR(level(dimmerA.element), whiteAt(s, t), 1.5) << step << ": dimmer A at " << t;
            else
                EXPECT_EQ(channel(universe, int(startOf[dimmerA.fixture])), 0) << step << ": dimmer A at " << t;
        }
        letGo();
    }
};

// A fixture of the row's space deleted while its timeline plays: the
// element stays on the row and plays on the fixtures left; undo and redo
// bring the fixture in and out of it, and the element's times hold.
TEST_F(TimelineElementsOverDeletedTargets, AFixtureOfTheRowDeletedWhileItPlays)
{
    const ObjectId timeline = contentOf(timelineScene);
    const Span made{1000, 4000, 1000, 1000};
    ASSERT_TRUE(addWhite(timeline, made));
    ASSERT_TRUE(settled());
    engine()->undoManager()->projectStack()->clear();
    openEditor(timelineScene);
    const quint32 element = quint32(elementIds().find_first());
    elements()->select(element, 5);
    startPlaying();
    expectPlays(made, true, "as made");
    ASSERT_TRUE(push(std::make_unique<DeleteFixturesCommand>(bitsOf({dimmerA.fixture}), engine())));
    QCoreApplication::processEvents();
    EXPECT_TRUE(elementIds().testBit(element));
    EXPECT_TRUE(elements()->isSelected(element)) << "the element stays selected";
    expectPlays(made, false, "dimmer A deleted");
    undo();
    expectPlays(made, true, "deletion undone");
    redo();
    expectPlays(made, false, "deletion redone");
    undo();
    expectPlays(made, true, "undone again");
    EXPECT_EQ(describe(span(element)), describe(made));
}

// The wing's timeline with an element on the hall's row: the hall deleted
// while the scene is open takes the element and its row away, the timing
// column shows nothing of it, and undo brings both back.
TEST_F(TimelineElementsOverDeletedTargets, TheRowsElementGoesWithTheSpaceAndComesBackOnUndo)
{
    const ObjectId wing = drawWing();
    const ObjectId wingScene = addScene(Scene::TimelineScene, wing, QPointF(1100, 600));
    const ObjectId timeline = contentOf(wingScene);
    ASSERT_TRUE(addWhite(timeline, Span{1000, 4000, 0, 0}));
    ASSERT_TRUE(settled());
    engine()->undoManager()->projectStack()->clear();
    openEditor(wingScene);
    ASSERT_EQ(rows()->rowCount(), 2);
    const quint32 onHall = quint32(elementIds().find_first());
    elements()->select(onHall, 5);
    QCoreApplication::processEvents();
    TimelineElementTimeWidget *column = panel->elementTimeWidget();
    ASSERT_TRUE(column->timeEdit(0)->isVisibleTo(column));
    EXPECT_EQ(column->timeEdit(0)->time(), 1000);

    ASSERT_TRUE(push(std::make_unique<DeleteSpacesCommand>(bitsOf({quint32(hall)}), engine())));
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_TRUE(settled());
    EXPECT_EQ(elementIds().count(), 0u);
    EXPECT_EQ(rows()->rowCount(), 1);
    EXPECT_FALSE(elements()->deleteAction()->isEnabled()) << "nothing is left to delete";
    EXPECT_FALSE(column->timeEdit(0)->isVisibleTo(column)) << "nor to time";
    shot(panel.get(), "timeline_rows_of_a_deleted_space");

    undo();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_TRUE(settled());
    EXPECT_TRUE(elementIds().testBit(onHall));
    EXPECT_EQ(rows()->rowCount(), 2);
    EXPECT_EQ(describe(span(onHall)), describe(Span{1000, 4000, 0, 0}));
}

} // namespace editing_while_simulated
