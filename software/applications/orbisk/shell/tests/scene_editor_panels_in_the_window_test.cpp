// The scene editor's context area and properties page in the main window,
// worked as a designer works them: scenes of each kind opened one after the
// other, a name typed and left by the panel's own Commit and Cancel, a
// dynamic scene's preset stepped while playing and undone from outside the
// editor, and elements of two templates on two rows selected together.

#include "page_input_steps.h"
#include "scrubbed_scene_editor.h"

#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/presets/preset_property_editors.h"
#include "orbisk/widgets/presets/preset_template_editor_widget.h"
#include "orbisk/widgets/presets/preset_template_library_widget.h"
#include "orbisk/widgets/presets/preset_template_property_editor_widget.h"
#include "orbisk/widgets/fixture_property_widget.h"
#include "orbisk/widgets/scene/scene_editor_context_widget.h"
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"
#include "orbisk/widgets/scene/scene_transition_property_widget.h"
#include "orbisk/widgets/scene/static_scene_context_widget.h"
#include "orbisk/widgets/scene_editor/editable_fixture_selector.h"

#include "lx_gui/widgets/preset_element_editor.h"

#include "lx_objects/presets/preset_templates.h"

#include "tarnix_widgets/tarnix_tool_button.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

namespace editing_while_simulated {

class SceneEditorPanelsInTheWindow : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        showTheWindow();
        context = qobject_cast<SceneEditorContextWidget *>(
            gui()->contextWidget()->page(ContextWidget::SceneEditorPage));
        ASSERT_NE(context, nullptr);
        page = qobject_cast<SceneEditorPropertiesWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::SceneEditorProperties));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->presetEditor(), nullptr);
    }

    // As the plan's "Edit..." opens a scene.
    void open(ObjectId scene)
    {
        engine()->sceneEditor()->editScene(scene);
        edited = contentOf(scene);
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    void commit()
    {
        engine()->sceneEditor()->commitAction()->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }
    // The window's tool bar in the order it shows: texts, "|" for a separator.
    QStringList tools() const
    {
        QStringList texts;
        for (QAction *a : context->toolBar()->actions())
            if (a->isSeparator())
                texts << QStringLiteral("|");
            else if (!a->text().isEmpty())
                texts << a->text();
        return texts;
    }
    // The properties panel's own button of an action.
    QToolButton *panelButton(QAction *action) const
    {
        for (QToolButton *b : gui()->propertiesWidget()->findChildren<QToolButton *>())
            if (b->defaultAction() == action && b->isVisible())
                return b;
        return nullptr;
    }
    // A name typed into the page's field, which keeps the focus.
    void typeName(const QString &text)
    {
        QApplication::setActiveWindow(gui());
        QLineEdit *name = page->nameEdit();
        QTest::mouseClick(name, Qt::LeftButton);
        name->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(name, text);
        QCoreApplication::processEvents();
    }
    QString storedName(ObjectId scene) const { return Archive::getObject<Scene>(scene, db)->name(); }
    QUndoStack *projectSteps() const { return engine()->undoManager()->projectStack(); }
    std::vector<quint32> made() const
    {
        std::vector<quint32> ids;
        const bitvector all = elementIds();
        for (quint32 id = 0; id < all.size(); ++id)
            if (all.testBit(id))
                ids.push_back(id);
        return ids;
    }
    QAbstractSpinBox *spinOf(PresetTemplates::PropertyId id) const
    {
        const auto &editors = page->presetEditor()->propertyPanel()->editors();
        const auto found = editors.find(id);
        if (found == editors.end())
            return nullptr;
        QWidget *widget = found->second->widget();
        auto *own = qobject_cast<QAbstractSpinBox *>(widget);
        return own ? own : widget->findChild<QAbstractSpinBox *>();
    }

    SceneEditorContextWidget *context = nullptr;
    SceneEditorPropertiesWidget *page = nullptr;
};

// One scene after the other without leaving the editor, while playing: each
// kind brings its tools, context page and rows of the properties page; a
// selected element shows its preset until a scene without one opens;
// leaving empties both.
TEST_F(SceneEditorPanelsInTheWindow, EachKindBringsItsToolsAndRows)
{
    ASSERT_TRUE(addWhite(contentOf(timelineScene), Span{1000, 4000, 0, 0}));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    const QStringList restart{QStringLiteral("Restart"), QStringLiteral("|"), QStringLiteral("Live Output")};
    const QStringList timelineTools{QStringLiteral("Play"),          QStringLiteral("Pause"), QStringLiteral("Backward"),
                                    QStringLiteral("Forward"),       QStringLiteral("Stop"),  QStringLiteral("|"),
                                    QStringLiteral("Live Output"),   QStringLiteral("|"),     QStringLiteral("Snap to presets"),
                                    QStringLiteral("Add preset"),    QStringLiteral("Delete")};
    struct Step
    {
        ObjectId *scene;
        bool selectElement;
        QStringList tools;
        int contextPage;
        bool fade, length;
        int propertiesPage;
        const char *picture;
    };
    const std::vector<Step> steps = {
        {&timelineScene, true, timelineTools, SceneEditorContextWidget::TimelinePage, false, true,
         SceneEditorPropertiesWidget::PresetPage, "scene_editor_window_timeline"},
        {&hallScene, false, restart, SceneEditorContextWidget::StaticScenePage, true, false,
         SceneEditorPropertiesWidget::EmptyPage, "scene_editor_window_static"},
        {&dynamicScene, false, restart, SceneEditorContextWidget::EmptyPage, true, false,
         SceneEditorPropertiesWidget::PresetPage, "scene_editor_window_dynamic"},
        {&timelineScene, false, timelineTools, SceneEditorContextWidget::TimelinePage, false, true,
         SceneEditorPropertiesWidget::EmptyPage, nullptr},
    };
    for (const Step &s : steps) {
        open(*s.scene);
        if (s.selectElement) {
            elements()->select(made().front(), 4 | 1);
            QCoreApplication::processEvents();
        }
        const std::string step = storedName(*s.scene).isEmpty() ? std::to_string(*s.scene) : storedName(*s.scene).toStdString();
        EXPECT_EQ(gui()->contextWidget()->currentPage(), ContextWidget::SceneEditorPage) << step;
        EXPECT_EQ(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("SceneEditorPropertiesWidget")) << step;
        EXPECT_EQ(tools(), s.tools) << step;
        EXPECT_EQ(context->currentPage(), s.contextPage) << step;
        EXPECT_EQ(page->transitionWidget()->isVisible(), s.fade) << step;
        EXPECT_EQ(page->lengthEdit()->isVisible(), s.length) << step;
        EXPECT_EQ(page->currentPage(), s.propertiesPage) << step;
        if (s.picture)
            shot(gui()->window(), s.picture);
    }
    commit();
    EXPECT_TRUE(tools().isEmpty());
    EXPECT_EQ(context->currentPage(), SceneEditorContextWidget::EmptyPage);
    EXPECT_EQ(page->currentPage(), SceneEditorPropertiesWidget::EmptyPage);
    EXPECT_NE(gui()->propertiesWidget()->currentEditorName(), QStringLiteral("SceneEditorPropertiesWidget"));
}

// Panels made before the editor first opens make their editor's pages when
// it opens: each scene kind shows there what the window's own pages show,
// and leaving empties them as it empties the window's.
TEST_F(SceneEditorPanelsInTheWindow, PanelsMadeBeforeTheEditorShowWhatTheWindowShows)
{
    ContextWidget lateContext(engine());
    PropertiesWidget lateProperties(engine());
    EXPECT_EQ(lateContext.findChild<SceneEditorContextWidget *>(), nullptr) << "made with the panel";
    EXPECT_EQ(lateProperties.findChild<SceneEditorPropertiesWidget *>(), nullptr) << "made with the panel";
    for (ObjectId *scene : {&timelineScene, &hallScene, &dynamicScene}) {
        open(*scene);
        SCOPED_TRACE(std::to_string(*scene));
        ASSERT_EQ(lateContext.currentPage(), ContextWidget::SceneEditorPage);
        auto *madeContext = qobject_cast<SceneEditorContextWidget *>(lateContext.stack()->currentWidget());
        ASSERT_NE(madeContext, nullptr);
        EXPECT_EQ(madeContext->currentPage(), context->currentPage());
        ASSERT_EQ(lateProperties.currentEditorName(), QStringLiteral("SceneEditorPropertiesWidget"));
        auto *madePage = lateProperties.findChild<SceneEditorPropertiesWidget *>();
        ASSERT_NE(madePage, nullptr);
        EXPECT_EQ(madePage->currentPage(), page->currentPage());
    }
    commit();
    EXPECT_EQ(qobject_cast<SceneEditorContextWidget *>(lateContext.page(ContextWidget::SceneEditorPage))
                  ->currentPage(),
              SceneEditorContextWidget::EmptyPage);
    EXPECT_EQ(lateProperties.findChild<SceneEditorPropertiesWidget *>()->currentPage(),
              SceneEditorPropertiesWidget::EmptyPage);
    EXPECT_NE(lateProperties.currentEditorName(), QStringLiteral("SceneEditorPropertiesWidget"));
}

// A name typed and not yet left when the panel's Commit or Cancel is
// clicked: Commit keeps it in the one "Edit Scene" step, Cancel drops it
// without asking, and nothing reaches the project once the field loses the
// focus afterwards.
TEST_F(SceneEditorPanelsInTheWindow, ANameStillBeingTypedFollowsCommitOrCancel)
{
    struct Case
    {
        ObjectId *scene;
        bool commit;
    };
    for (const Case &c : std::vector<Case>{{&timelineScene, false}, {&timelineScene, true}, {&hallScene, false},
                                           {&hallScene, true}}) {
        const QString before = storedName(*c.scene);
        const int stepsBefore = projectSteps()->count();
        open(*c.scene);
        SceneEditor *editor = engine()->sceneEditor();
        QToolButton *button = panelButton(c.commit ? editor->commitAction() : editor->cancelAction());
        ASSERT_NE(button, nullptr);
        const QString typed = QStringLiteral("Typed %1").arg(stepsBefore);
        typeName(typed);
        ASSERT_EQ(QApplication::focusWidget(), page->nameEdit());
        ASSERT_EQ(steps()->count(), 0) << "nothing is sent while typing";
        AppTestSupport::ModalScript script(2000);
        script.click(QStringLiteral("Discard"));
        QTest::mouseClick(button, Qt::LeftButton);
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        gui()->setFocus();
        QCoreApplication::processEvents();
        const std::string step = std::string(c.commit ? "commit " : "cancel ") + std::to_string(*c.scene);
        EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT) << step;
        EXPECT_EQ(storedName(*c.scene), c.commit ? typed : before) << step;
        EXPECT_EQ(projectSteps()->count(), stepsBefore + (c.commit ? 1 : 0)) << step;
        if (c.commit) {
            EXPECT_EQ(projectSteps()->text(projectSteps()->count() - 1), QStringLiteral("Edit Scene")) << step;
        }
    }
}

// A dynamic scene's colour count stepped in the page while playing: undone
// and redone in the editor, committed as one step, then undone and redone
// from the project while the editor is closed; each opening shows what is
// stored, not what the page held before.
TEST_F(SceneEditorPanelsInTheWindow, ADynamicPresetEditedThenUndoneFromOutsideShowsTheStoredValue)
{
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    PresetTemplates::ElementEditor *presets = elements()->elementEditor();
    const auto colourCount = [&] {
        for (const auto &p : presets->properties())
            if (QLatin1String(PresetTemplates::propertyLabelText(PresetTemplates::propertyIdOf(p))) ==
                QLatin1String("Colour count"))
                return PresetTemplates::ParameterKey{PresetTemplates::propertyIdOf(p), 0};
        return PresetTemplates::ParameterKey{0xFFFF, 0};
    };
    const auto shown = [&]() -> QString {
        const auto key = colourCount();
        QAbstractSpinBox *spin = spinOf(key.id);
        return spin ? spin->text() : QStringLiteral("none");
    };
    const auto stored = [&] { return presets->presetPropertyValue(colourCount()).toString(); };

    open(dynamicScene);
    ASSERT_EQ(page->currentPage(), SceneEditorPropertiesWidget::PresetPage);
    const QString first = stored();
    ASSERT_EQ(shown(), first);
    QAbstractSpinBox *spin = spinOf(colourCount().id);
    ASSERT_NE(spin, nullptr);
    spin->stepBy(2);
    QCoreApplication::processEvents();
    const QString second = stored();
    ASSERT_NE(second, first);
    EXPECT_EQ(shown(), second);
    EXPECT_EQ(steps()->count(), 1);
    undo();
    EXPECT_EQ(shown(), first);
    redo();
    EXPECT_EQ(shown(), second);
    commit();
    ASSERT_EQ(projectSteps()->count(), 1);

    struct Step
    {
        bool undoIt;
        const QString *expected;
    };
    for (const Step &s : {Step{true, &first}, Step{false, &second}}) {
        s.undoIt ? undo() : redo();
        open(dynamicScene);
        EXPECT_EQ(stored(), *s.expected) << (s.undoIt ? "undone" : "redone");
        EXPECT_EQ(shown(), *s.expected) << (s.undoIt ? "undone" : "redone");
        commit();
        EXPECT_EQ(projectSteps()->count(), 1) << "an opening without changes leaves no step";
    }
}

// A scene of the wing has a row for the hall and one for itself: elements
// of two templates, one on each row, selected together show no template and
// offer no Reset or Randomise; each alone shows its own.
TEST_F(SceneEditorPanelsInTheWindow, ElementsOfTwoTemplatesOnTwoRowsShowNoCommonPreset)
{
    const ObjectId wing = drawWing();
    const ObjectId wingScene = addScene(Scene::TimelineScene, wing, QPointF(1100, 600));
    const ObjectId timeline = contentOf(wingScene);
    ASSERT_TRUE(addWhite(timeline, Span{1000, 4000, 0, 0}));
    const quint16 white = engine()->presetLibrary()->indexOf(SingleColourPreset);
    const quint16 other = white == 0 ? 1 : 0;
    TimelineElementDescription made;
    ASSERT_TRUE(engine()->presetLibrary()->createTemplate(other)->apply(made.content.parameters));
    made.content.targets.insert(FixOrGroupKey(LumekTimelineRowModel::spaceRowKey(quint32(wing))));
    made.start = 2000;
    made.end = 6000;
    ASSERT_TRUE(push(std::make_unique<CreateTimelineElementsCommand>(timeline, made)));
    ASSERT_TRUE(settled());
    open(wingScene);
    ASSERT_EQ(rows()->rowCount(), 2);
    const std::vector<quint32> ids = this->made();
    ASSERT_EQ(ids.size(), 2u);
    PresetTemplates::ElementEditor *presets = elements()->elementEditor();
    PresetTemplateLibraryWidget *picker = page->presetEditor()->libraryWidget();

    elements()->selectAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->currentPage(), SceneEditorPropertiesWidget::PresetPage);
    EXPECT_EQ(presets->presetTemplateId(), -1);
    EXPECT_TRUE(picker->currentText().isEmpty());
    EXPECT_FALSE(presets->resetAction()->isEnabled());
    EXPECT_FALSE(presets->randomiseAction()->isEnabled());
    shot(gui()->window(), "scene_editor_window_two_rows");
    for (quint32 id : ids) {
        elements()->select(id, 4 | 1);
        QCoreApplication::processEvents();
        const quint16 own = Archive::getObject<Timeline>(timeline, db)->elementContent(id).parameters.templateIndex();
        EXPECT_EQ(presets->presetTemplateId(), qint16(own)) << id;
        EXPECT_FALSE(picker->currentText().isEmpty()) << id;
        EXPECT_TRUE(presets->resetAction()->isEnabled()) << id;
        EXPECT_TRUE(presets->randomiseAction()->isEnabled()) << id;
    }
}


// The static scene's "Select odd" and "Select even" clicked on its tool bar
// after the hall's fixtures were given order numbers on the fixture page
// whose parity differs from their user numbers: the order numbers decide,
// and the foyer's fixtures never join.
TEST_F(SceneEditorPanelsInTheWindow, OddAndEvenFollowTheOrderNumbersTyped)
{
    const std::pair<Placed, int> orders[] = {{dimmerA, 2}, {dimmerB, 3}, {colourA, 4}};
    for (const auto &[placed, order] : orders) {
        engine()->selectionManager()->selectFixture(placed.fixture, 5);
        QCoreApplication::processEvents();
        auto *fixturePage = qobject_cast<FixturePropertyWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::FixtureProperties));
        ASSERT_NE(fixturePage, nullptr);
        PageInput::type(fixturePage->orderBox(), QString::number(order));
        ASSERT_EQ(Archive::getObject<Fixture>(placed.fixture, db)->fixtureLastWord(), quint32(order));
    }
    for (const Placed &p : {dimmerA, dimmerB, colourA})
        ASSERT_NE(Archive::getObject<Fixture>(p.fixture, db)->userObjectId().number() % 2,
                  Archive::getObject<Fixture>(p.fixture, db)->fixtureLastWord() % 2);

    play({hallScene});
    open(hallScene);
    ASSERT_EQ(context->currentPage(), SceneEditorContextWidget::StaticScenePage);
    StaticSceneContextWidget *staticPage = context->staticScenePage();
    const auto click = [&](QAction *action) {
        QWidget *button = staticPage->selectionToolBar()->widgetForAction(action);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    const auto selected = [&] {
        std::vector<quint32> ids;
        const bitvector fixtures = engine()->selectionManager()->selection(2);
        for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id))
            ids.push_back(quint32(id));
        return ids;
    };
    click(staticPage->fixtureSelector()->selectOddAction());
    EXPECT_EQ(selected(), (std::vector<quint32>{dimmerB.fixture}));
    click(staticPage->fixtureSelector()->selectEvenAction());
    EXPECT_EQ(selected(), (std::vector<quint32>{dimmerA.fixture, colourA.fixture}));
    shot(gui()->window(), "scene_editor_window_even_fixtures");
}
} // namespace editing_while_simulated
