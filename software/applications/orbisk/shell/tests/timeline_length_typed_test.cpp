// A timeline scene's length typed into the scene editor's properties while
// the simulation plays it: shorter than its element, down to the element,
// past the longest day, lengthened again, undone and redone. What is stored,
// what the field then shows, where the remembered view lies and what the
// engine plays are each worked out from the typed times.

#include "scrubbed_scene_editor.h"

#include "orbisk/commands/timeline_length_command.h"
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"
#include "orbisk/widgets/tests/timeline_input_support.h"

#include "lx_gui/tests/timeline_view_support.h"

#include "lx_objects/programming/cuelist.h"

#include "tarnix_widgets/input/natural_time_edit_widget.h"

namespace editing_while_simulated {

class TimelineLengthTyped : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        timeline = contentOf(timelineScene);
        ASSERT_NE(timeline, Archive::INVALID_OBJECT);
        ASSERT_TRUE(addWhite(timeline, white));
        ASSERT_TRUE(settled());
        engine()->undoManager()->projectStack()->clear();
        openEditor(timelineScene);
        properties = std::make_unique<SceneEditorPropertiesWidget>(engine());
        properties->resize(320, 200);
        properties->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        properties.reset();
        ScrubbedSceneEditor::TearDown();
    }

    qint32 storedLength() const { return Archive::getObject<Timeline>(timeline, db)->properties().getLength(); }
    qint32 lastCueTime() const
    {
        const auto cues = Archive::getObject<Cuelist>(timeline, db);
        return cues && !cues->cues().empty() ? qint32(cues->cues().back().time) : -1;
    }
    TimelineTransformData storedView() const { return OperationsTestSupport::timelineViewOf(timeline, db); }
    void storeView(qint32 start, qint32 end)
    {
        Archive::EditTransaction edit(db);
        OperationsTestSupport::storeTimelineView(timeline, start, end, db);
        edit.commit();
    }
    void typeLength(const char *text)
    {
        timeline_input::typeInto(properties->lengthEdit(), QString::fromLatin1(text));
        QCoreApplication::processEvents();
    }
    // The timeline ends where it is stored: its last cue stands at the
    // length, and the element plays as its times give up to there.
    void expectPlaysUpTo(qint32 length, const std::string &step)
    {
        ASSERT_TRUE(settled()) << step;
        EXPECT_TRUE(within([&] { return lastCueTime() == length / 10; })) << step << ": last cue " << lastCueTime();
        for (const qint64 t : telling(white)) {
            if (t >= length)
                continue;
            holdAt(t);
            EXPECT_NEAR(level(dimmerA.element), whiteAt(white, t), 1.5) << step << ": dimmer A at " << t;
        }
        letGo();
    }

    const Span white{1000, 4000, 1000, 1000};
    ObjectId timeline = Archive::INVALID_OBJECT;
    std::unique_ptr<SceneEditorPropertiesWidget> properties;
};

TEST_F(TimelineLengthTyped, ShortenedToItsElementLengthenedUndoneAndRedone)
{
    startPlaying();
    storeView(40000, 55000);
    QUndoStack *undo = steps();
    struct Step
    {
        const char *typed;
        qint32 length;   // stored after the step
        int newSteps;    // undo steps the typing made
        qint32 viewFrom; // the remembered view after the step
        qint32 viewTo;
    };
    const std::vector<Step> typed = {
        {"3s", 60000, 0, 40000, 55000},      // shorter than the element: refused, nothing pulled
        {"3.99s", 60000, 0, 40000, 55000},   // one step short of its end
        {"25h", 60000, 0, 40000, 55000},     // past the longest day
        {"5s", 5000, 1, 0, 5000},            // the view keeps its span and ends at the length
        {"5.004s", 5000, 0, 0, 5000},        // the same length once kept to 10 ms
        {"90s", 90000, 1, 0, 5000},          // lengthening never moves the view
        {"24h", 86400000, 1, 0, 5000},
        {"4s", 4000, 1, 0, 4000},            // down to the element's end
    };
    std::vector<qint32> lengths{storedLength()};
    for (const Step &s : typed) {
        const int before = undo->count();
        typeLength(s.typed);
        EXPECT_EQ(storedLength(), s.length) << s.typed;
        EXPECT_EQ(undo->count() - before, s.newSteps) << s.typed;
        EXPECT_EQ(properties->lengthEdit()->time(), s.length) << s.typed << ": the field shows what is stored";
        EXPECT_EQ(storedView().first, s.viewFrom) << s.typed;
        EXPECT_EQ(storedView().second, s.viewTo) << s.typed;
        if (s.newSteps)
            lengths.push_back(s.length);
    }
    shot(properties.get(), "timeline_length_typed");
    expectPlaysUpTo(4000, "down to the element");

    for (size_t i = lengths.size() - 1; i-- > 0;) {
        undo->undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(storedLength(), lengths[i]) << "undone to " << lengths[i];
        EXPECT_EQ(properties->lengthEdit()->time(), lengths[i]);
    }
    expectPlaysUpTo(60000, "all undone");
    EXPECT_EQ(storedView().second, 4000) << "undo lengthens, which leaves the view";
    for (size_t i = 1; i < lengths.size(); ++i) {
        undo->redo();
        QCoreApplication::processEvents();
        EXPECT_EQ(storedLength(), lengths[i]) << "redone to " << lengths[i];
    }
    expectPlaysUpTo(4000, "all redone");
}

// A command asked for a length that the timeline keeps as the one it has
// (a fraction of 10 ms, or past the longest day) makes no undo step.
TEST_F(TimelineLengthTyped, LengthsTheTimelineKeepsAsItsOwnMakeNoStep)
{
    ASSERT_EQ(storedLength(), 60000);
    for (const qint32 asked : {60005, 60009}) {
        SetTimelineLengthCommand command(quint32(timeline), asked);
        EXPECT_FALSE(command.canExecute()) << asked;
    }
    ASSERT_TRUE(push(std::make_unique<SetTimelineLengthCommand>(quint32(timeline), Timeline::MAX_LENGTH)));
    SetTimelineLengthCommand beyond(quint32(timeline), Timeline::MAX_LENGTH + 5000);
    EXPECT_FALSE(beyond.canExecute());
    SetTimelineLengthCommand shorter(quint32(timeline), 60005);
    EXPECT_TRUE(shorter.canExecute());
}

} // namespace editing_while_simulated

namespace editing_while_simulated {

// The view pulled inside a shorter length is part of the project: it comes
// back with the length when the project is saved and opened again.
TEST_F(TimelineLengthTyped, TheViewPulledInsideAShorterLengthIsSavedWithTheProject)
{
    storeView(40000, 55000);
    typeLength("30s");
    ASSERT_EQ(storedLength(), 30000);
    ASSERT_EQ(std::make_pair(storedView().first, storedView().second), std::make_pair(15000, 30000));
    engine()->sceneEditor()->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), Archive::INVALID_OBJECT);
    properties.reset();
    panel.reset();

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("show.kmproj"));
    ASSERT_TRUE(saveAsNew(file));
    ASSERT_TRUE(closeAndOpen(file));
    db = Archive::currentDatabaseId();
    EXPECT_EQ(storedLength(), 30000);
    EXPECT_EQ(std::make_pair(storedView().first, storedView().second), std::make_pair(15000, 30000));
}

} // namespace editing_while_simulated
