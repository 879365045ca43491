// The scene pages in the application's own main window: the scene page for
// selected scenes, the scene kinds in the painter panel, and the scene
// editor's context area and properties page while a scene is edited.

#include "orbisk/shell/tests/shell_test_support.h"
#include "orbisk/shell/tests/simulation_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/scene_painter.h"
#include "orbisk/commands/project_settings_commands.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "tarnix_widgets/popover_widget_action.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene/scene_editor_context_widget.h"
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"
#include "orbisk/widgets/scene/scene_library_widget.h"
#include "orbisk/widgets/scene/scene_properties_widget.h"
#include "orbisk/widgets/scene/scene_transition_property_widget.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"

#include <QAction>
#include <QDir>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUndoGroup>

#include <gtest/gtest.h>

using Archive::ObjectId;

namespace {

// Each test gets a fresh project holding one space, a timeline scene and a static scene, opened in
// the application object that ShellTest::app() hands out. SetUp stores the ids the tests use, and
// TearDown drops any open scene edit and closes the project again, so that no state leaks into the
// next test through that application.
class ScenePanelsInWindow : public ::testing::Test
{
protected:
    // The order matters: the project must exist before its database id can be read, the space
    // before the scenes that name it, and each content object before the scene that refers to it.
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        db = uint32_t(app.project()->dbId());
        auto *made = new Space;
        made->outline = {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)};
        space = add(Space::ARRAY_ID, made);
        auto *timeline = new Timeline;
        timeline->setLength(30000);
        timeline->allocateRowId();
        timelineScene = scene(Scene::TimelineScene, add(Timeline::ARRAY_ID, timeline), "Show");
        auto *look = new StaticScene;
        // The value 150 set here comes back as 1500 from the fade edit in the properties page, so
        // the stored time and the edited time differ by a factor of ten.
        look->look.setFadeTime(150);
        staticScene = scene(Scene::Static, add(StaticScene::ARRAY_ID, look), "Evening");
    }
    void TearDown() override
    {
        // The scene edit is discarded first, while the project it belongs to is still open. The
        // modified flag is then cleared because SetUp alone has already changed the project
        // through its transactions.
        ShellTest::discardOpenScene(engine());
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
    }
    LumekAppEngine *engine() const { return app.engine(); }
    LumekGui *gui() const { return engine()->gui(); }
    // Runs a transaction of its own for a single object, so callers need none around it. The id
    // starts as INVALID_OBJECT and is filled in by addObject.
    ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }
    // Ties a content object to the shared space. The space and the content must have been added
    // already, as their ids are copied into the scene here.
    ObjectId scene(quint8 type, ObjectId content, const char *name)
    {
        auto *made = new Scene;
        made->type = type;
        made->location.spaceId = space;
        made->contentId = content;
        made->setName(QString::fromLatin1(name));
        return add(Scene::ARRAY_ID, made);
    }
    // Handling the state machine's queued calls can post further events, so the event loop is run
    // once before the flush and once after it.
    void settle()
    {
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    // The fixed size keeps the pictures comparable from run to run. The result of save() is not
    // checked, so a picture that can't be written does not fail the test.
    void shot(const char *name)
    {
        QWidget *window = gui()->window();
        window->resize(1400, 900);
        window->show();
        settle();
        window->grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QLatin1String(name)));
    }

    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
    ObjectId space = 0, timelineScene = 0, staticScene = 0;
};

} // namespace

TEST_F(ScenePanelsInWindow, EachScenePageHoldsItsPlace)
{
    PropertiesWidget *properties = gui()->propertiesWidget();
    EXPECT_NE(qobject_cast<ScenePropertiesWidget *>(properties->editor(PropertiesWidget::SceneProperties)), nullptr);
    EXPECT_NE(qobject_cast<SceneEditorPropertiesWidget *>(properties->editor(PropertiesWidget::SceneEditorProperties)),
              nullptr);
    PainterWidget *painter = gui()->painterWidget();
    painter->action(PainterWidget::ScenesAction)->trigger();
    settle();
    EXPECT_EQ(painter->currentPage(), PainterWidget::SceneLibraryPage);
    EXPECT_NE(painter->stack()->currentWidget()->findChild<SceneLibraryWidget *>(), nullptr);

    // The context is switched before the selection is made, and the page name is read after
    // settle() has let both take effect.
    engine()->contextManager()->setContext(SceneContext);
    engine()->selectionManager()->selectScene(staticScene, SelectionManager::Replace);
    settle();
    EXPECT_EQ(properties->currentEditorName(), "ScenePropertiesWidget");
    shot("orbisk_scene_selected.png");

    auto *context = qobject_cast<SceneEditorContextWidget *>(gui()->contextWidget()->page(ContextWidget::SceneEditorPage));
    ASSERT_NE(context, nullptr);
    // The timeline scene comes first, so the second pass also covers moving from one kind of
    // editor page to the other.
    for (ObjectId sceneId : {timelineScene, staticScene}) {
        SceneEditor *editor = engine()->sceneEditor();
        // A scene still open from the pass before is cancelled and settled before the next one is
        // opened. With no current scene there is nothing to cancel.
        if (editor->currentScene() != Archive::INVALID_OBJECT)
            editor->cancelAction()->trigger();
        settle();
        editor->editScene(sceneId);
        settle();
        EXPECT_EQ(gui()->contextWidget()->currentPage(), ContextWidget::SceneEditorPage);
        EXPECT_EQ(properties->currentEditorName(), "SceneEditorPropertiesWidget");
        EXPECT_EQ(context->currentPage(), sceneId == timelineScene ? SceneEditorContextWidget::TimelinePage
                                                                     : SceneEditorContextWidget::StaticScenePage);
        EXPECT_FALSE(context->toolBar()->actions().isEmpty());
        if (sceneId == staticScene) {
            auto *page = qobject_cast<SceneEditorPropertiesWidget *>(properties->editor(PropertiesWidget::SceneEditorProperties));
            EXPECT_EQ(page->transitionWidget()->fadeEdit()->time(), 1500);
        }
        shot(sceneId == timelineScene ? "orbisk_scene_editor_timeline.png" : "orbisk_scene_editor_static.png");
    }
}

// The scene kinds in the painter panel worked by mouse: a click arms the
// kind and draws its entry selected, a second click disarms it; the
// timeline kind switched off while armed leaves the list and comes back,
// still armed, when the switch is undone.
TEST_F(ScenePanelsInWindow, TheSceneKindsArmByMouseAndFollowTheFeatureSwitch)
{
    PainterWidget *panel = gui()->painterWidget();
    shot("orbisk_scene_library_window.png");
    // The "+" of the window's tool bar.
    QToolButton *add = nullptr;
    // The button is recognised by its default action rather than by name or position. The loop has
    // no break, so the last match would win.
    for (QToolButton *button : gui()->findChildren<QToolButton *>())
        if (button->defaultAction() == gui()->painterAction())
            add = button;
    ASSERT_NE(add, nullptr);
    QTest::mouseClick(add, Qt::LeftButton);
    panel->action(PainterWidget::ScenesAction)->trigger();
    settle();
    ASSERT_TRUE(panel->isVisible()) << "the painter panel pops over the window";
    // Unlike shot(), this grabs the window the panel itself sits in and leaves its size alone, so
    // the open panel is what gets saved.
    const auto keep = [&](const char *name) {
        settle();
        panel->window()->grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QLatin1String(name)));
    };
    keep("orbisk_scene_library_unarmed.png");
    auto *library = panel->stack()->currentWidget()->findChild<SceneLibraryWidget *>();
    ASSERT_NE(library, nullptr);
    SceneLibraryView *view = library->view();
    ScenePainter *painter = engine()->scenePainter();
    ASSERT_EQ(painter->sceneType(), ScenePainter::NoType);
    // The rectangle is worked out anew on each call, since rows can move when the proxy model
    // gains or loses one.
    const auto entry = [&](int row) { return view->visualRect(library->proxy()->index(row, 0)); };
    // Settles first so that a pending repaint is done, then crops the picture to the one row; two
    // such pictures can be compared directly.
    const auto drawn = [&](int row) {
        settle();
        return view->viewport()->grab(entry(row)).toImage();
    };
    ASSERT_EQ(library->proxy()->rowCount(), 3);
    // Row 2 is the timeline kind, as the first click below shows. This picture is the reference
    // for the later comparisons: different while armed, identical once disarmed.
    const QImage unarmed = drawn(2);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, entry(2).center());
    EXPECT_EQ(painter->sceneType(), Scene::TimelineScene);
    EXPECT_NE(drawn(2), unarmed) << "the armed entry is drawn selected";
    keep("orbisk_scene_library_armed.png");
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, entry(2).center());
    EXPECT_EQ(painter->sceneType(), ScenePainter::NoType);
    EXPECT_EQ(drawn(2), unarmed);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, entry(2).center());
    ASSERT_EQ(painter->sceneType(), Scene::TimelineScene);
    // The switch goes through the undo manager so that it can be taken back below. The list drops
    // from three rows to two while the painter stays armed.
    ASSERT_TRUE(engine()->undoManager()->push(std::make_unique<EditGuiFeaturesCommand>(45, 0)));
    settle();
    EXPECT_EQ(library->proxy()->rowCount(), 2);
    engine()->undoManager()->group()->undo();
    settle();
    ASSERT_EQ(library->proxy()->rowCount(), 3);
    EXPECT_EQ(painter->sceneType(), Scene::TimelineScene);
    EXPECT_NE(drawn(2), unarmed);
    // The painter belongs to the application's engine and not to this fixture, so it is disarmed
    // by hand before the test ends.
    painter->setSceneType(ScenePainter::NoType);
}
