/*
 * Runs a test inside an application held by reference: SetUp() opens a project, commits the
 * spaces, the timeline and its scene, and shows a panel on them; TearDown() discards the scene
 * edit and closes the project. Objects go in through add() within committed(), in the order parent
 * space, child spaces, timeline, scene, because the later ones store ids of the earlier. Tests
 * turn times and spaces into element area pixels with x(), y() and at(), and read element times
 * back from the row model.
 */
#pragma once

// The timeline panel over the application's own scene editor and a new
// project: spaces A (holding B and C and four rooms), a timeline scene in A
// of 60 s with one element on B's row (10 s to 20 s) and one on A's (30 s to
// 40 s), opened for editing with the whole timeline in view.

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/property_models/timescale_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"
#include "orbisk/widgets/timeline/timeline_context_widget.h"
#include "orbisk/widgets/timeline/timeline_widget.h"

#include "lx_gui/presets/lumek_preset_library.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include <QAction>
#include <QApplication>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace timeline_panel {

using Archive::ObjectId;
using std::chrono::milliseconds;

class TimelinePanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        QCoreApplication::processEvents();
        db = uint32_t(app.project()->dbId());
        editor = engine()->sceneEditor();
        painter = engine()->timelineElementPainter();
        PresetTemplates::LumekPresetLibrary *library = engine()->presetLibrary();
        committed([&] { library->assignNewTemplateIndexes(); });
        library->addMediaTemplates();
        painter->reloadTemplate();
        // A holds the dependent B (red) and C, whose name is too long for its row.
        a = space(Archive::INVALID_OBJECT, QString(), 0);
        b = space(a, QStringLiteral("Balcony"), 0xFFFF0000u);
        c = space(a, QStringLiteral("A very long space name that the row must shorten in the middle"), 0);
        // Enough rows to scroll in a short panel.
        for (int i = 0; i < 4; ++i)
            space(a, QStringLiteral("Room %1").arg(i + 1), 0);
        committed([&] {
            auto *timeline = new Timeline;
            timeline->setLength(60000);
            timeline->allocateRowId();
            TimelineChangeSet changes;
            TimelineEl content;
            content.parameters = painter->parameters()->block();
            // An element finds its row by the key of a space, so the spaces must have their ids
            // before the timeline is built.
            content.targets = {FixOrGroupKey(LumekTimelineRowModel::spaceRowKey(b))};
            first = timeline->createElement(content, 10000, 20000, 0, 0, -1, -1, changes);
            content.targets = {FixOrGroupKey(LumekTimelineRowModel::spaceRowKey(a))};
            second = timeline->createElement(content, 30000, 40000, 0, 0, -1, -1, changes);
            timelineId = add(Timeline::ARRAY_ID, timeline);
        });
        timelineScene = scene(a, timelineId);
        committed([&] { UsageTracker::registerUsageTypes(db); });
        editor->editScene(timelineScene);
        // With snapping on, a dragged edge could land on another time than the one under the
        // pointer.
        editor->timelineElementEditor()->snapAction()->setChecked(false);
        panel = std::make_unique<TimelineContextWidget>(engine());
        panel->resize(1400, 300);
        panel->show();
        QCoreApplication::processEvents();
        // Borrowed from the panel, and dangling once the panel is reset.
        area = panel->elementArea();
        editor->timescale()->setRange(milliseconds(0), milliseconds(60000));
    }
    void TearDown() override
    {
        // The panel goes first, while the engine and the scene editor it was built on still have
        // their project.
        panel.reset();
        if (painter->mode() != TimelineElementPainter::Inactive)
            painter->finish();
        if (editor->currentScene() != Archive::INVALID_OBJECT) {
            // The script has to exist before the trigger, which may not return until its dialog is
            // answered.
            AppTestSupport::ModalScript script(2000);
            script.click(QStringLiteral("Discard"));
            editor->cancelAction()->trigger();
        }
        // The fixture's own commits are not work to keep, so the flag is cleared before the
        // project closes.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }

    LumekAppEngine *engine() const { return app.engine(); }
    // The edit runs at once, so a lambda can capture locals by reference and leave an id in them.
    // A return inside it, as from a failed ASSERT, leaves only the lambda, and the commit still
    // follows.
    template <class Edit> void committed(Edit &&edit)
    {
        Archive::EditTransaction transaction(db);
        edit();
        transaction.commit();
    }
    // Opens no transaction itself, so call it inside committed(). The object is handed to a
    // handle, and the new id comes back through the reference argument.
    ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(array, id, handle, db);
        return id;
    }
    // Commits in a transaction of its own, so the returned id can serve as the next space's
    // parent. The spaces share one 100 by 100 outline.
    ObjectId space(ObjectId parent, const QString &name, quint32 colour)
    {
        auto *made = new Space;
        made->location.spaceId = parent;
        made->setName(name);
        made->colour = colour;
        made->outline = {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)};
        ObjectId id = 0;
        committed([&] { id = add(Space::ARRAY_ID, made); });
        return id;
    }
    ObjectId scene(ObjectId where, ObjectId content)
    {
        auto *made = new Scene;
        made->type = Scene::TimelineScene;
        made->location.spaceId = where;
        made->contentId = content;
        made->setName(QStringLiteral("Show"));
        ObjectId id = 0;
        committed([&] { id = add(Scene::ARRAY_ID, made); });
        return id;
    }
    LumekTimelineElEditor *elements() const { return editor->timelineElementEditor(); }
    LumekTimelineRowModel *rows() const { return editor->rowModel(); }
    QUndoStack *steps() const { return editor->undoStack(); }
    int rowOf(ObjectId spaceId) const { return rows()->rowIndexOf(LumekTimelineRowModel::spaceRowKey(spaceId)).second; }
    int x(qint64 time) const { return int(area->mapper().timeToPos(time)); }
    // The middle of a row, less what is scrolled away: with rows 20 high, row 2 gives 2 * 20 + 10
    // = 50, or 20 when scrolled by 30. A row outside the view gives a position outside the widget.
    int y(int row) const { return row * panel->rowHeight() + panel->rowHeight() / 2 - area->scrollOffset(); }
    QPoint at(qint64 time, ObjectId spaceId) const { return {x(time), y(rowOf(spaceId))}; }
    qint64 startOf(quint32 id) const { return rows()->elementStart(id); }
    qint64 endOf(quint32 id) const { return rows()->elementEnd(id); }
    // The distance in pixels at which Qt's convention takes a press and move for a drag rather
    // than a click.
    int far() const { return QApplication::startDragDistance(); }

    // Shared rather than owned, which is why TearDown() has to leave no project open.
    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
    SceneEditor *editor = nullptr;
    TimelineElementPainter *painter = nullptr;
    ObjectId a = 0, b = 0, c = 0, timelineId = 0, timelineScene = 0;
    quint32 first = 0, second = 0;
    std::unique_ptr<TimelineContextWidget> panel;
    TimelineWidget *area = nullptr;
};

} // namespace timeline_panel
