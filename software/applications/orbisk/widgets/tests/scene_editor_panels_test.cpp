// The scene editor's context area and properties page over the application's
// own engine, scene editor and live edit: tool bars and pages by scene kind,
// the colour cards by the project's colour functions, the name and length
// edits as the edit's own undo steps.

#include "orbisk/shell/tests/shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/colour/colour_editor_cards.h"
#include "orbisk/widgets/colour/direct_colour_editor_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/presets/preset_template_editor_widget.h"
#include "orbisk/widgets/scene/scene_editor_context_widget.h"
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"
#include "orbisk/widgets/scene/scene_transition_property_widget.h"
#include "orbisk/widgets/scene/static_scene_context_widget.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/tests/operations_project_support.h"
#include "lx_gui/widgets/preset_element_editor.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/colour_editors.h"
#include "lx_engine/editor/editor.h"

#include "lx_objects/fixture.h"
#include "lx_objects/hue_table.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include <gtest/gtest.h>

using Archive::ObjectId;

namespace {

// Each tool bar entry by its text; separators and the spacer as "|" and "~".
QStringList panelToolBarTexts(const QToolBar *bar)
{
    QStringList texts;
    // The separator test comes first because a separator usually has no text either and would
    // otherwise be taken for the spacer.
    for (QAction *action : bar->actions())
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text().isEmpty() ? QStringLiteral("~") : action->text());
    return texts;
}

// The picture is an extra output and no check depends on it. The widget is resized and stays shown
// afterwards, which matters to checks that follow the call.
void panelShot(QWidget &widget, const char *name, QSize size = QSize(760, 220))
{
    widget.resize(size);
    widget.show();
    QCoreApplication::processEvents();
    widget.grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QLatin1String(name)));
}

// Selecting all first makes the typed text replace the old one. The signal is then invoked by
// name, so the edit counts as finished without relying on a real change of focus.
void typeAndLeave(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QMetaObject::invokeMethod(edit, "editingFinished");
}

// The application is shared between tests, but each test gets a new project holding one space and
// three scenes: static, timeline and dynamic. TearDown has to leave the application without an
// open scene or project, or the next SetUp starts from the wrong state.
class SceneEditorPanels : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        QCoreApplication::processEvents();
        // Read after newProject(), since the id belongs to the project now open and every
        // transaction and lookup below uses it.
        db = uint32_t(app.project()->dbId());
        editor = engine()->sceneEditor();
        // A live edit is made only when the process has none. Otherwise `liveEditor` stays empty,
        // and TearDown's reset() does not destroy an edit this fixture does not own.
        if (!Editor::instance())
            liveEditor = Editor::create(engine()->selectionManager(), [](quint32 element) { return element; });
        // The space comes first because the timeline element below and all three scenes refer to
        // its id.
        auto *made = new Space;
        made->outline = {QPointF(0, 0), QPointF(100, 0), QPointF(100, 100), QPointF(0, 100)};
        space = add(Space::ARRAY_ID, made);
        auto *look = new StaticScene;
        lookId = add(StaticScene::ARRAY_ID, look);
        auto *timeline = new Timeline;
        // Lengths are in milliseconds: 60000 is one minute, the value the length edit is expected
        // to show.
        timeline->setLength(60000);
        timeline->allocateRowId();
        TimelineChangeSet changes;
        TimelineEl content;
        content.setKind(100);
        content.parameters.setTemplateIndex(0x7FFE);
        // The element targets the space itself, by the key the row model uses for it, so the
        // timeline has content to select although the project has no fixtures yet.
        content.targets = {FixOrGroupKey(LumekTimelineRowModel::spaceRowKey(space))};
        timeline->createElement(content, 0, 4000, 0, 0, -1, -1, changes);
        // The timeline is handed to the archive only once its row and element are in place, so the
        // filling above needs no transaction.
        timelineId = add(Timeline::ARRAY_ID, timeline);
        // The dynamic scene gets a timeline of its own, with a row but no element, so edits to one
        // scene's content cannot show in the other.
        auto *wave = new Timeline;
        wave->setLength(30000);
        wave->allocateRowId();
        waveId = add(Timeline::ARRAY_ID, wave);
        // Scenes are added last, as each stores the id of content that must already exist.
        staticScene = scene(Scene::Static, lookId, "Evening");
        timelineScene = scene(Scene::TimelineScene, timelineId, "Show");
        dynamicScene = scene(Scene::Dynamic, waveId, "Wave");
        committed([&] { UsageTracker::registerUsageTypes(db); });
    }
    void TearDown() override
    {
        if (editor->currentScene() != Archive::INVALID_OBJECT) {
            // The script is set up before the cancel action is triggered: a modal dialog runs its
            // own event loop, so trigger() does not return until something has answered it.
            AppTestSupport::ModalScript script(2000);
            script.click(QStringLiteral("Discard"));
            editor->cancelAction()->trigger();
            QCoreApplication::processEvents();
        }
        // Set-up and tests have changed the project. Marking it unmodified lets it close without a
        // question about saving.
        app.setProjectModified(false);
        EXPECT_TRUE(app.closeProject());
        QCoreApplication::processEvents();
        // The live edit goes last, after the scene and the project it worked on have been closed.
        liveEditor.reset();
    }

    LumekAppEngine *engine() const { return app.engine(); }
    // Runs the edit inside one transaction and commits it afterwards. add() opens its own through
    // this, so call it outside an edit passed here, as colourFixture() does.
    template <class Edit> void committed(Edit &&edit)
    {
        Archive::EditTransaction transaction(db);
        edit();
        transaction.commit();
    }
    // Takes a newly allocated object and passes it on through a handle, so the caller must not
    // delete it. addObject() fills in the id, which stays INVALID_OBJECT if nothing was added.
    ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
            Archive::addObject(array, id, handle, db);
        });
        return id;
    }
    // The type decides what `content` must be: the id of a StaticScene for a static scene, the id
    // of a Timeline for a timeline or dynamic one.
    ObjectId scene(quint8 type, ObjectId content, const char *name)
    {
        auto *made = new Scene;
        made->type = type;
        made->location.spaceId = space;
        made->contentId = content;
        made->setName(QString::fromLatin1(name));
        return add(Scene::ARRAY_ID, made);
    }
    // A fixture in the space whose one element has the given functions.
    ObjectId colourFixture(quint16 number, const std::vector<quint32> &functions,
                           const std::vector<std::pair<quint32, QString>> &hueTables = {})
    {
        // The number becomes part of the model's key, so fixtures meant to have different models
        // need different numbers, such as 40 and 41 in the direct card's test.
        FixtureModel model = OperationsTestSupport::projectTestModel(FixtureModelKey(9, number, 0), false, 1);
        // Hue tables alone are not enough here: the element is also flagged as having them, and
        // only when there are some.
        if (!hueTables.empty())
            model.elements[0].flags |= FixtureModelElement::HueTableElement;
        for (const auto &table : hueTables) {
            HueTable made;
            made.functionId = table.first;
            made.name = table.second;
            model.hueTables.append(made);
        }
        // Each function becomes an 8-bit parameter with a single range over 0 to 255. {30, 31},
        // for example, gives element 0 two parameters.
        for (quint32 function : functions) {
            Parameter parameter;
            parameter.type = Parameter::Ltp8;
            ParamRange range;
            range.low = 0;
            range.high = 255;
            parameter.ranges.append(range);
            model.elements[0].parameters.insert(function, parameter);
        }
        // The model is committed on its own first, because newFixture() below finds it by its id.
        const ObjectId modelId = add(34, model.clone());
        ObjectId id = Archive::INVALID_OBJECT;
        committed([&] {
            // Creating the fixture and placing it in the space share one transaction, so the
            // archive never holds the one without the other.
            id = VastelOperations::newFixture(modelId)->objectId();
            VastelOperations::FixtureInstanceTemplate shape;
            shape.spaceId = qint32(space);
            shape.width = shape.height = 40;
            VastelOperations::createFixtureInstance(id, QPointF(10, 10), shape);
        });
        return id;
    }
    void open(ObjectId sceneId)
    {
        // Widgets are checked only after the events have run, so updates that are queued when the
        // scene changes have arrived.
        editor->editScene(sceneId);
        QCoreApplication::processEvents();
    }

    LumekApp &app = ShellTest::app();
    uint32_t db = 0;
    SceneEditor *editor = nullptr;
    std::unique_ptr<Editor> liveEditor;
    ObjectId space = 0, lookId = 0, timelineId = 0, waveId = 0;
    ObjectId staticScene = 0, timelineScene = 0, dynamicScene = 0;
};

} // namespace

TEST_F(SceneEditorPanels, ToolBarAndPagesFollowTheKindOfTheEditedScene)
{
    // Both widgets are made before any scene is open and live through all the cases, so they have
    // to follow each change and not just read the state at construction.
    SceneEditorContextWidget context(engine());
    SceneEditorPropertiesWidget properties(engine());
    EXPECT_TRUE(context.toolBar()->actions().isEmpty()) << "no scene";
    EXPECT_EQ(context.currentPage(), SceneEditorContextWidget::EmptyPage);

    const QStringList restart{"Restart", "|", "Live Output"};
    const QStringList timelineTools{"Play", "Pause", "Backward", "Forward", "Stop", "|", "Live Output", "|",
                                    "Snap to presets", "~", "Add preset", "Delete"};
    struct Case
    {
        // Points at the fixture's member, which SetUp has filled by the time the case is run.
        ObjectId *scene;
        QStringList tools;
        int page;
        bool transition;
        const char *shot;
    };
    // The dynamic scene mixes the two others: it has the static scene's tool bar and transition,
    // but no context page. Only the timeline scene hides the transition.
    const Case cases[] = {{&timelineScene, timelineTools, SceneEditorContextWidget::TimelinePage, false,
                           "scene_editor_context_timeline.png"},
                          {&staticScene, restart, SceneEditorContextWidget::StaticScenePage, true,
                           "scene_editor_context_static.png"},
                          {&dynamicScene, restart, SceneEditorContextWidget::EmptyPage, true,
                           "scene_editor_context_dynamic.png"}};
    for (const Case &c : cases) {
        // The previous scene is left before the next one opens. These cases change nothing in it,
        // so no script is set up to answer a discard question.
        if (editor->currentScene() != Archive::INVALID_OBJECT)
            editor->cancelAction()->trigger();
        QCoreApplication::processEvents();
        open(*c.scene);
        ASSERT_EQ(editor->currentScene(), *c.scene) << c.shot;
        EXPECT_EQ(panelToolBarTexts(context.toolBar()), c.tools) << c.shot;
        EXPECT_EQ(context.currentPage(), c.page) << c.shot;
        // isVisibleTo() tells whether the widget would show if its parent did. The properties
        // widget is never shown here, so isVisible() would be false in every case.
        EXPECT_EQ(properties.transitionWidget()->isVisibleTo(&properties), c.transition) << c.shot;
        EXPECT_EQ(properties.currentPage(), SceneEditorPropertiesWidget::EmptyPage) << "nothing selected";
        panelShot(context, c.shot);
    }
    editor->cancelAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(context.toolBar()->actions().isEmpty());
    EXPECT_EQ(context.currentPage(), SceneEditorContextWidget::EmptyPage);
}

TEST_F(SceneEditorPanels, ThePresetPageShowsWhileATimelineElementIsSelected)
{
    SceneEditorPropertiesWidget properties(engine());
    ASSERT_NE(properties.presetEditor(), nullptr);
    open(timelineScene);
    LumekTimelineElEditor *elements = editor->timelineElementEditor();
    EXPECT_EQ(properties.currentPage(), SceneEditorPropertiesWidget::EmptyPage);
    EXPECT_FALSE(properties.transitionWidget()->isVisibleTo(&properties));
    EXPECT_TRUE(properties.lengthEdit()->isVisibleTo(&properties));

    const bitvector all = editor->rowModel()->allElementIds();
    // With no element the selection below would be empty and the page could not change, so this
    // stops the test early.
    ASSERT_TRUE(all.any());
    elements->setSelection(all);
    EXPECT_EQ(properties.currentPage(), SceneEditorPropertiesWidget::PresetPage);
    panelShot(properties, "scene_editor_properties_preset.png", QSize(300, 420));
    // An empty set of bits clears the selection, and the page must go back without the scene being
    // closed.
    elements->setSelection(bitvector(TimelineRowModel::ElementBits));
    EXPECT_EQ(properties.currentPage(), SceneEditorPropertiesWidget::EmptyPage);

    EXPECT_EQ(properties.nameLabel()->text(), "Name");
    EXPECT_EQ(properties.lengthLabel()->text(), "Length");
    // Two widths that were never set would both be 0 and pass as equal, so the width is first
    // checked to be set at all.
    EXPECT_GT(properties.grid()->columnMinimumWidth(0), 0);
    EXPECT_EQ(properties.grid()->columnMinimumWidth(0), properties.transitionWidget()->grid()->columnMinimumWidth(0))
        << "both label columns share one width";
    QList<QAction *> leading{editor->commitAction(), editor->cancelAction()};
    // The order counts too: commit first, then cancel, and both are the scene editor's own actions
    // and not copies.
    EXPECT_EQ(properties.leadingActions, leading);
    ASSERT_EQ(properties.trailingActions.size(), 3);
    EXPECT_EQ(properties.trailingActions[0], elements->elementEditor()->resetAction());
    EXPECT_EQ(properties.trailingActions[1], elements->elementEditor()->randomiseAction());
}

TEST_F(SceneEditorPanels, LengthAndNameEditsGoThroughTheSceneModel)
{
    SceneEditorPropertiesWidget properties(engine());
    open(timelineScene);
    QUndoStack *steps = editor->undoStack();
    // Steps are counted from here, so the test does not depend on what opening the scene may have
    // put on the stack.
    const int before = steps->count();
    NaturalTimeEditWidget *length = properties.lengthEdit();
    EXPECT_EQ(length->time(), 60000);

    typeAndLeave(length, QStringLiteral("nonsense"));
    EXPECT_EQ(steps->count(), before) << "text that is no time sends nothing";
    // The edit also drops the unreadable text and goes back to the last valid length.
    EXPECT_EQ(length->time(), 60000);

    // 2 minutes are 2 × 60 × 1000 = 120000 ms. The value is read from the stored timeline as well
    // as from the edit, so a change that stayed in the widget would not pass.
    typeAndLeave(length, QStringLiteral("2m"));
    EXPECT_EQ(steps->count(), before + 1);
    EXPECT_EQ(Archive::getObject<Timeline>(timelineId, db)->properties().getLength(), 120000);
    EXPECT_EQ(length->time(), 120000);

    typeAndLeave(properties.nameEdit(), QStringLiteral("Finale"));
    EXPECT_EQ(Archive::getObject<Scene>(timelineScene, db)->name(), "Finale");
    const int named = steps->count();
    // The signal is emitted again with the text unchanged, as happens when the user merely passes
    // through the field.
    QMetaObject::invokeMethod(properties.nameEdit(), "editingFinished");
    EXPECT_EQ(steps->count(), named) << "leaving again without typing sends nothing";
}

TEST_F(SceneEditorPanels, ColourCardsShowByTheProjectsColourFunctions)
{
    open(staticScene);
    Editor *live = LumekAppEngine::editor();
    ASSERT_NE(live, nullptr);
    // Another engine of this run may have replaced the process's live edit
    // since the application's scene editor was made: a scene editor of the
    // test's own reads the live edit of now.
    SceneEditor own(engine());
    // The rebuilds below act on `live` while the cards read through `own`, so the checks mean
    // something only if both use the same live edit.
    ASSERT_EQ(own.icmyEditor()->editor(), live);
    StaticSceneContextWidget page(engine(), &own);
    struct Case
    {
        std::vector<quint32> functions; // added as one more fixture
        bool intensity, temperature, colour;
    };
    // The cases build on each other, as fixtures stay in the project: none, then one with function
    // 0 alone, then one with 0 to 4 as well. Cards can only be added from case to case, so the
    // order matters.
    const Case cases[] = {{{}, false, false, false}, {{0}, true, false, false}, {{0, 1, 2, 3, 4}, true, true, true}};
    quint16 number = 20;
    for (const Case &c : cases) {
        if (!c.functions.empty())
            colourFixture(number++, c.functions);
        // The fixture was added while the scene was open, so the live edit is rebuilt to take it
        // in before the cards are checked.
        live->rebuild();
        QCoreApplication::processEvents();
        EXPECT_EQ(page.intensityCard()->isVisibleTo(&page), c.intensity) << c.functions.size();
        EXPECT_EQ(page.temperatureCard()->isVisibleTo(&page), c.temperature) << c.functions.size();
        EXPECT_EQ(page.swatchCard()->isVisibleTo(&page), c.colour) << c.functions.size();
        EXPECT_EQ(page.icmyCard()->isVisibleTo(&page), c.colour) << c.functions.size();
        EXPECT_FALSE(page.directCard()->isVisibleTo(&page)) << "no hue-table parameters";
    }
    QStringList tools;
    for (QAction *action : page.selectionToolBar()->actions())
        tools << action->text();
    EXPECT_EQ(tools, (QStringList{"Select none", "Select all", "Select odd", "Select even", "Select random",
                                  "Invert selection"}));
    EXPECT_EQ(page.selectionToolBar()->orientation(), Qt::Vertical);
    panelShot(page, "static_scene_context_colour.png", QSize(1000, 260));

    // The cards follow what the colour editor may change of the selection.
    const int editable = own.icmyEditor()->flags();
    EXPECT_EQ(page.intensityCard()->isEnabled(), bool(editable & IcmyEditor::IntensityEditable));
    EXPECT_EQ(page.swatchCard()->isEnabled(), bool(editable & IcmyEditor::CmyEditable));
    EXPECT_EQ(page.temperatureCard()->isEnabled(), bool(editable & IcmyEditor::ColourTemperatureEditable));
}

// The direct card over the live edit of real hue-table fixtures: one row per
// colour name, however many fixture models give that name, and a row's edit
// reaches each model's own function.
TEST_F(SceneEditorPanels, TheDirectCardHasOneRowPerColourNameOfTheSelectedModels)
{
    // The first model gives Amber as function 30 and Lime as 31, the second gives Amber as 32. The
    // same name under two function numbers is what the single row has to bring together.
    const ObjectId first = colourFixture(40, {30, 31}, {{30, QStringLiteral("Amber")}, {31, QStringLiteral("Lime")}});
    const ObjectId second = colourFixture(41, {32}, {{32, QStringLiteral("Amber")}});
    open(staticScene);
    Editor *live = LumekAppEngine::editor();
    ASSERT_NE(live, nullptr);
    // Rebuilt before the page is made, so the live edit knows the elements that are selected
    // below.
    live->rebuild();
    SceneEditor own(engine());
    StaticSceneContextWidget page(engine(), &own);
    DirectColourEditorWidget *card = page.directCard();
    // Selections and live edits go by element and not by fixture, so the id of each fixture's one
    // element is looked up.
    const quint32 a = Archive::getObject<Fixture>(first, db)->elementIds().value(0);
    const quint32 b = Archive::getObject<Fixture>(second, db)->elementIds().value(0);
    bitvector bits(Editor::ELEMENT_BITS);
    bits.setBit(a, true);
    bits.setBit(b, true);
    engine()->selectionManager()->selectFixtureElements(bits, SelectionManager::Replace);
    QCoreApplication::processEvents();

    EXPECT_TRUE(card->isVisibleTo(&page)) << "the selection has functions to edit";
    QStringList rows;
    for (const auto &row : card->parameters())
        rows << row.first;
    EXPECT_EQ(rows, (QStringList{"Amber", "Lime"})) << "a name two models share is one row";
    ASSERT_EQ(card->parameters().count(QStringLiteral("Amber")), 1u);
    // One value set in one row has to arrive twice: as function 30 of `a` and as function 32 of
    // `b`.
    card->parameters().at(QStringLiteral("Amber"))->spinBox()->setValue(120);
    // Reads the live edit directly and not the card. at() adds no missing entry, so a level that
    // was never written cannot pass as a value.
    auto level = [&](quint32 element, quint32 function) {
        return live->elementEdits().elements.at(element).params.at(function).value;
    };
    EXPECT_EQ(level(a, 30), 120);
    EXPECT_EQ(level(b, 32), 120) << "the other model's function of that name";
    panelShot(page, "static_scene_context_direct.png", QSize(1000, 260));

    // Replacing the selection with an empty set clears it.
    engine()->selectionManager()->selectFixtureElements(bitvector(Editor::ELEMENT_BITS), SelectionManager::Replace);
    QCoreApplication::processEvents();
    EXPECT_FALSE(card->isVisibleTo(&page)) << "nothing selected, nothing to edit";
}

// The level cards over the live edit of real fixtures: a card edit reaches
// the selected fixtures' edits, and fixtures at two levels show none.
TEST_F(SceneEditorPanels, TheIntensityCardEditsTheSelectedFixturesAndShowsSeveralLevelsAsNone)
{
    const ObjectId first = colourFixture(30, {0}), second = colourFixture(31, {0});
    open(staticScene);
    Editor *live = LumekAppEngine::editor();
    ASSERT_NE(live, nullptr);
    live->rebuild();
    SceneEditor own(engine());
    StaticSceneContextWidget page(engine(), &own);
    IntensityEditorCardWidget *card = page.intensityCard();
    const quint32 a = Archive::getObject<Fixture>(first, db)->elementIds().value(0);
    const quint32 b = Archive::getObject<Fixture>(second, db)->elementIds().value(0);
    // Replaces the whole selection each time, so select({b}) also drops `a`. The events are run
    // before returning, so callers can check the cards at once.
    auto select = [&](std::initializer_list<quint32> elements) {
        bitvector bits(Editor::ELEMENT_BITS);
        for (quint32 e : elements)
            bits.setBit(e, true);
        engine()->selectionManager()->selectFixtureElements(bits, SelectionManager::Replace);
        QCoreApplication::processEvents();
    };
    auto level = [&](quint32 element) { return live->elementEdits().elements.at(element).params.at(0).value; };

    select({a});
    ASSERT_TRUE(card->isEnabled()) << "intensity is editable for the selection";
    // Setting the spin box stands for the user's edit and must write to the live edit of the
    // selected element.
    card->spinBox()->setValue(200);
    EXPECT_EQ(level(a), 200);
    page.refreshValues(); // as the scene editor's static scene modification runs it
    EXPECT_EQ(own.icmyEditor()->intensity().value(), 200);
    EXPECT_EQ(card->spinBox()->value(), 200);

    select({b});
    card->spinBox()->setValue(50);
    EXPECT_EQ(level(b), 50);
    // `a` keeps its 200 although the same card has just been set to 50, because it left the
    // selection before that.
    EXPECT_EQ(level(a), 200) << "only the selection changes";

    select({a, b});
    // The two elements now hold 200 and 50, so there is no single level to report, and the box
    // must not show either of them.
    EXPECT_TRUE(own.icmyEditor()->intensity().isMixed());
    EXPECT_TRUE(card->spinBox()->cleanText().isEmpty()) << "several levels show no number";
    panelShot(page, "static_scene_context_several.png", QSize(1000, 260));

    // The first swatch stands for full intensity. It sets both elements to 255, whatever their
    // levels were, which ends the mixed state.
    card->swatches().front()->click();
    EXPECT_EQ(level(a), 255);
    EXPECT_EQ(level(b), 255);
    page.refreshValues();
    EXPECT_EQ(card->spinBox()->value(), 255) << "one level again";
}
