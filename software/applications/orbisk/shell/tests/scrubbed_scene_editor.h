#pragma once

// A timeline scene open in the scene editor with its timeline panel shown,
// played by the editor's Play and held on chosen times by the ruler's
// cursor, as a designer scrubs it.

#include "editing_while_simulated_fixture.h"
#include "timeline_spans.h"

#include "orbisk/property_models/timescale_model.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"
#include "orbisk/widgets/tests/timeline_input_support.h"
#include "orbisk/widgets/timeline/time_position_mapper.h"
#include "orbisk/widgets/timeline/timeline_context_widget.h"
#include "orbisk/widgets/timeline/timeline_widget.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/widgets/create_timeline_elements_command.h"

#include "lx_engine/playback/playback_engine.h"
#include "lx_engine/programming/build_queue.h"

#include "lx_objects/programming/timeline.h"

#include <QUndoStack>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace editing_while_simulated {

template <class Base>
class ScrubbedSceneEditor : public Base
{
protected:
    void TearDown() override
    {
        closeEditor();
        Base::TearDown();
    }

    void openEditor(ObjectId scene, qint64 shownTo = 10000)
    {
        SceneEditor *editor = this->engine()->sceneEditor();
        editor->editScene(scene);
        flushQueuedCalls(this->engine()->stateMachine());
        ASSERT_EQ(editor->currentScene(), scene);
        edited = this->contentOf(scene);
        ASSERT_TRUE(within([&] { return PlaybackEngine::instance().cuelistPlayback(quint32(edited)) != nullptr; }));
        editor->timelineElementEditor()->snapAction()->setChecked(false);
        panel = std::make_unique<TimelineContextWidget>(this->engine());
        panel->resize(1400, 200);
        panel->show();
        QCoreApplication::processEvents();
        editor->timescale()->setRange(std::chrono::milliseconds(0), std::chrono::milliseconds(shownTo));
        QCoreApplication::processEvents();
    }
    void closeEditor()
    {
        stopPlaying();
        panel.reset();
        TimelineElementPainter *painter = this->engine()->timelineElementPainter();
        if (painter->mode() != TimelineElementPainter::Inactive)
            painter->finish();
        SceneEditor *editor = this->engine()->sceneEditor();
        if (editor->currentScene() != Archive::INVALID_OBJECT) {
            AppTestSupport::ModalScript script(2000);
            script.click(QStringLiteral("Discard"));
            editor->cancelAction()->trigger();
            flushQueuedCalls(this->engine()->stateMachine());
            QCoreApplication::processEvents();
        }
    }

    // Play, then the cursor held over the whole timeline and back to its
    // start, so that the edits meet the timeline where the test puts it.
    void startPlaying()
    {
        ASSERT_TRUE(ShellTest::pressPlay(this->engine())) << "Play is offered in the scene editor";
        holdAt(0);
        holdAt(Archive::getObject<Timeline>(edited, this->db)->properties().length - 100);
        holdAt(0);
    }
    void stopPlaying()
    {
        QAction *stop = this->engine()->simulationController()->actions().action(SimulatorActions::Stop);
        if (stop->isEnabled()) {
            stop->trigger();
            flushQueuedCalls(this->engine()->stateMachine());
            QCoreApplication::processEvents();
        }
    }

    // A full white element on the hall's row of the timeline, with the
    // span's times; false when the command is refused.
    bool addWhite(ObjectId timeline, const Span &s)
    {
        const quint16 white = this->engine()->presetLibrary()->indexOf(SingleColourPreset);
        if (white == 0xFFFF)
            return false;
        TimelineElementDescription made;
        if (!this->engine()->presetLibrary()->createTemplate(white)->apply(made.content.parameters))
            return false;
        made.content.targets.insert(FixOrGroupKey(LumekTimelineRowModel::spaceRowKey(quint32(this->hall))));
        made.start = qint32(s.start);
        made.end = qint32(s.end);
        made.fade = qint32(s.fade);
        made.release = qint32(s.release);
        return this->push(std::make_unique<CreateTimelineElementsCommand>(timeline, made));
    }

    // The scene editor's edits committed, the project saved to the path and
    // opened again: the scene's timeline, invalid when that failed.
    ObjectId committedSavedAndOpened(const QString &path)
    {
        this->engine()->sceneEditor()->commitAction()->trigger();
        flushQueuedCalls(this->engine()->stateMachine());
        QCoreApplication::processEvents();
        const ObjectId timeline = this->contentOf(this->timelineScene);
        if (!this->saveAsNew(path) || !this->closeAndOpen(path))
            return Archive::INVALID_OBJECT;
        this->db = Archive::currentDatabaseId();
        return timeline;
    }

    qint64 position() const { return PlaybackAPI::timelinePosition(quint32(edited)); }
    // The playing timeline stands on the time, as when a person holds the
    // ruler's cursor there, and its output settles: the edits made before
    // are built and taken by the engine, the position reads the time, and
    // it and the levels read the same two frames apart (the scrubber seeks
    // again on its own beat).
    void holdAt(qint64 t)
    {
        // A build's commit reaches the engine through this thread's events,
        // and the engine takes it at its next frame.
        settled();
        QCoreApplication::processEvents();
        within([] { return PlaybackEngine::instance().changeFlags() == 0; });
        TimeCursor *cursor = this->engine()->timeCursor();
        cursor->setScrubbing(true);
        cursor->setTime(std::chrono::milliseconds(t));
        EXPECT_TRUE(within([&] { return position() == t; })) << "held at " << t << ", at " << position();
        const auto shown = [this] {
            std::vector<double> now{double(position())};
            for (const auto &p : this->all())
                now.push_back(level(p.element));
            return now;
        };
        EXPECT_TRUE(ShellTest::standsStill(shown)) << "held at " << t << ", never stood still";
    }
    void letGo()
    {
        this->engine()->timeCursor()->setScrubbing(false);
        QCoreApplication::processEvents();
    }

    // A dimmer's intensity in percent, as the engine plays it.
    static double level(quint32 element)
    {
        ::PlanFeedback record;
        PlaybackAPI::feedbackState(element, Intensity, record);
        return record.value / 65536.0;
    }
    Span span(quint32 id) const
    {
        const auto t = Archive::getObject<Timeline>(edited, this->db);
        if (!t)
            return {-1, -1, -1, -1};
        const auto times = t->elementTimes(id);
        const auto fades = t->elementFadeAndRelease(id);
        return {times.first, times.second, fades.first, fades.second};
    }

    // The panel's element area, and where a time of the hall's row lies on it.
    TimelineWidget *area() const { return panel ? panel->elementArea() : nullptr; }
    LumekTimelineRowModel *rows() const { return this->engine()->sceneEditor()->rowModel(); }
    int x(qint64 time) const { return int(area()->mapper().timeToPos(time)); }
    int y() const
    {
        const int row = rows()->rowIndexOf(LumekTimelineRowModel::spaceRowKey(quint32(this->hall))).second;
        return row * panel->rowHeight() + panel->rowHeight() / 2 - area()->scrollOffset();
    }
    QPoint at(qint64 time) const { return {x(time), y()}; }

    // A white element drawn out with the element painter on the hall's row,
    // from a time to a pixel of the area (which may lie past its edge),
    // with a picture before the release when named; the new element's id,
    // or -1 when none was made.
    qint64 drawOut(qint64 from, int toX, const char *picture = nullptr)
    {
        using namespace timeline_input;
        TimelineElementPainter *painter = this->engine()->timelineElementPainter();
        painter->parameters()->setPresetTemplate(this->engine()->presetLibrary()->indexOf(SingleColourPreset));
        painter->setModifierSource([] { return Qt::KeyboardModifiers(Qt::ControlModifier); });
        painter->addAction()->setChecked(true);
        QCoreApplication::processEvents();
        EXPECT_EQ(painter->mode(), TimelineElementPainter::Waiting);
        const bitvector before = elementIds();
        hoverAt(area(), at(from));
        press(area(), at(from));
        dragTo(area(), {x(from) + QApplication::startDragDistance(), y()});
        dragTo(area(), {toX, y()});
        if (picture)
            shot(panel.get(), picture);
        release(area(), {toX, y()});
        painter->finish();
        QCoreApplication::processEvents();
        const bitvector after = elementIds();
        for (quint32 id = 0; id < after.size(); ++id)
            if (after.testBit(id) && (id >= before.size() || !before.testBit(id)))
                return id;
        return -1;
    }

    LumekTimelineElEditor *elements() const { return this->engine()->sceneEditor()->timelineElementEditor(); }
    QUndoStack *steps() const { return this->engine()->sceneEditor()->undoStack(); }
    bitvector elementIds() const { return Archive::getObject<Timeline>(edited, this->db)->elementIds(); }
    static bool settled() { return within([] { return TimelineBuilder::pendingCount() == 0; }, 20000); }

    void shot(QWidget *widget, const char *name) const
    {
        QCoreApplication::processEvents();
        const QString folder = qEnvironmentVariable("TIRNEL_SHOTS_DIR", QDir::tempPath());
        widget->grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }

    // The frames a held cursor shows are those of its time at any frame
    // rate: the holds wait on frames, not on time.
    ShellTest::FasterFrames fasterFrames;
    ObjectId edited = Archive::INVALID_OBJECT;
    std::unique_ptr<TimelineContextWidget> panel;
};

} // namespace editing_while_simulated
