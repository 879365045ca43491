// The fixture and scene pages of the properties panel and the scene
// editor's fade row, typed at and past their limits as a designer types
// them: names of other scripts and of great length, places on a canvas made
// larger, fades between the steps a scene keeps and past the longest it
// holds; undone and redone, while playing, read again after reopening; and
// the pages while one of the objects they show is deleted.

#include "page_input_steps.h"
#include "refused_edits.h"
#include "scrubbed_scene_editor.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/property_models/canvas_property_model.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/property_models/scene_property_model.h"
#include "orbisk/property_models/scene_transition_property_model.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/widgets/fixture_property_widget.h"
#include "orbisk/widgets/properties/space_properties_widget.h"
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"
#include "orbisk/widgets/scene/scene_properties_widget.h"
#include "orbisk/widgets/scene/scene_transition_property_widget.h"

#include "tarnix_widgets/delta_spin_box.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"
#include "tarnix_widgets/length_spin_box.h"

#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/layout.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

namespace editing_while_simulated {

namespace {

using FPM = FixturePropertyModel;
using SPM = ScenePropertyModel;

class PropertyPagesAtTheirLimits : public ScrubbedSceneEditor<EditingWhileSimulated>
{
protected:
    void SetUp() override
    {
        ScrubbedSceneEditor::SetUp();
        if (HasFatalFailure())
            return;
        showTheWindow();
    }

    FixturePropertyWidget *fixturePage() const
    {
        return qobject_cast<FixturePropertyWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::FixtureProperties));
    }
    ScenePropertiesWidget *scenePage() const
    {
        return qobject_cast<ScenePropertiesWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::SceneProperties));
    }
    SceneEditorPropertiesWidget *editorPage() const
    {
        return qobject_cast<SceneEditorPropertiesWidget *>(
            gui()->propertiesWidget()->editor(PropertiesWidget::SceneEditorProperties));
    }
    void selectScenes(std::initializer_list<ObjectId> scenes)
    {
        bitvector ids(150);
        for (ObjectId s : scenes)
            ids.setBit(s, true);
        engine()->selectionManager()->selectScenes(ids, 5);
        QCoreApplication::processEvents();
    }
    int steps() const { return engine()->undoManager()->projectStack()->index(); }
    static void type(QWidget *field, const QString &text) { PageInput::type(field, text); }
    // Text of any script pasted over the field's text, then Return.
    static void paste(QLineEdit *field, const QString &text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        field->insert(text);
        QTest::keyClick(field, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    const Fixture &fixture(const Placed &p) const
    {
        m_fixture = Archive::getObject<Fixture>(p.fixture, db);
        return *m_fixture;
    }
    const FixtureInstance &instance(const Placed &p) const
    {
        m_instance = Archive::getObject<FixtureInstance>(p.instance, db);
        return *m_instance;
    }
    const Scene &scene(ObjectId id) const
    {
        m_scene = Archive::getObject<Scene>(id, db);
        return *m_scene;
    }
    qint32 staticFade(ObjectId id) const
    {
        return Archive::getObject<StaticScene>(contentOf(id), db)->look.fadeTime();
    }
    bool reopen(const char *name)
    {
        stop();
        const QString path = folder.filePath(QLatin1String(name));
        if (!saveAsNew(path) || !closeAndOpen(path))
            return false;
        db = Archive::currentDatabaseId();
        return true;
    }

    // A case's own, so that a repeated run saves anew.
    QTemporaryDir folder;
    mutable Archive::ConstObjectPtr<Fixture> m_fixture;
    mutable Archive::ConstObjectPtr<FixtureInstance> m_instance;
    mutable Archive::ConstObjectPtr<Scene> m_scene;
};

// A name of another script, of thousands of characters and with markup
// pasted into the fixture and the scene page: stored and shown as pasted,
// undone and redone as one step each, and the same after reopening.
TEST_F(PropertyPagesAtTheirLimits, LongNamesOfOtherScriptsSurviveReopening)
{
    const QString name = QString(3000, QChar(0x821E)) + QStringLiteral(" \u00C9clairage & <b>x</b>");
    struct Page
    {
        const char *what;
        std::function<void()> select;
        std::function<QLineEdit *()> edit;
        std::function<QString()> stored;
    };
    const std::vector<Page> pages = {
        {"fixture", [&] { selectFixtures({dimmerA}); }, [&] { return fixturePage()->nameEdit(); },
         [&] { return fixture(dimmerA).name(); }},
        {"scene", [&] { selectScenes({hallScene}); }, [&] { return scenePage()->nameEdit(); },
         [&] { return scene(hallScene).name(); }},
    };
    play({hallScene});
    for (const Page &p : pages) {
        SCOPED_TRACE(p.what);
        p.select();
        const QString before = p.stored();
        const int stepsBefore = steps();
        paste(p.edit(), name);
        EXPECT_EQ(p.stored(), name);
        EXPECT_EQ(steps(), stepsBefore + 1);
        undo();
        EXPECT_EQ(p.stored(), before);
        EXPECT_EQ(p.edit()->text(), before);
        redo();
        EXPECT_EQ(p.stored(), name);
        EXPECT_EQ(p.edit()->text(), name);
    }
    ASSERT_TRUE(reopen("long_names.kmproj"));
    for (const Page &p : pages) {
        SCOPED_TRACE(p.what);
        p.select();
        EXPECT_EQ(p.stored(), name);
        EXPECT_EQ(p.edit()->text(), name);
    }
}

// Fades typed on the scene page that the scenes cannot hold as typed: a
// static scene keeps its fade in steps and up to nearly four days, a
// dynamic scene's element up to one day. Each is held as near as it can
// be, and the page shows what is held, not what was typed, also while
// playing, after undo and redo and after reopening.
TEST_F(PropertyPagesAtTheirLimits, FadesPastWhatTheScenesHoldShowWhatTheyHold)
{
    constexpr qint64 longestStaticFade = 344950900;
    constexpr qint64 longestDay = 86400000;
    struct Case
    {
        const char *what;
        ObjectId *scene;
        const char *first;
        const char *typed;
        qint64 held;
        const char *shown;
    };
    const Case cases[] = {
        // Past 81.91 s a static fade goes in tenths.
        {"static between steps", &hallScene, "81.9", "81.95", 81900, "1:21.90"},
        {"static at its longest", &foyerScene, "95:49:10.9", "99:99:99", longestStaticFade, "95:49:10.90"},
        {"dynamic past a day", &dynamicScene, "2", "99:99:99", longestDay, "24:00:00.00"},
    };
    const auto held = [this](ObjectId s) {
        selectScenes({s});
        return engine()->scenePropertyModel()->value(SPM::FadeTime).value<std::chrono::milliseconds>().count();
    };
    play({hallScene, foyerScene});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = held(*c.scene);
        const QString shownBefore = scenePage()->fadeEdit()->text();
        // Typed one after the other, the two are one step.
        type(scenePage()->fadeEdit(), QString::fromLatin1(c.first));
        type(scenePage()->fadeEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(held(*c.scene), c.held);
        EXPECT_EQ(scenePage()->fadeEdit()->text(), QLatin1String(c.shown));
        undo();
        EXPECT_EQ(held(*c.scene), before);
        EXPECT_EQ(scenePage()->fadeEdit()->text(), shownBefore);
        redo();
        EXPECT_EQ(held(*c.scene), c.held);
        EXPECT_EQ(scenePage()->fadeEdit()->text(), QLatin1String(c.shown));
    }
    ASSERT_TRUE(reopen("long_fades.kmproj"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(held(*c.scene), c.held);
        EXPECT_EQ(scenePage()->fadeEdit()->text(), QLatin1String(c.shown));
    }
}

// The scene editor's fade row of a dynamic scene, typed past a day while
// playing: the scene's element fades for the longest day, not for none,
// and keeps it after Commit.
TEST_F(PropertyPagesAtTheirLimits, TheEditorsFadePastADayEndsAtTheLongestDay)
{
    play({hallScene});
    engine()->sceneEditor()->editScene(dynamicScene);
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), dynamicScene);
    SceneTransitionPropertyWidget *row = editorPage()->transitionWidget();
    ASSERT_TRUE(row->isVisible());
    const auto fade = [this] {
        return engine()->sceneTransitionPropertyModel()->value(0).value<std::chrono::milliseconds>().count();
    };
    type(row->fadeEdit(), QStringLiteral("99:99:99"));
    EXPECT_EQ(fade(), 86400000);
    EXPECT_EQ(row->fadeEdit()->text(), QStringLiteral("24:00:00.00"));
    engine()->sceneEditor()->commitAction()->trigger();
    flushQueuedCalls(engine()->stateMachine());
    QCoreApplication::processEvents();
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), Archive::INVALID_OBJECT);
    selectScenes({dynamicScene});
    EXPECT_EQ(scenePage()->fadeEdit()->text(), QStringLiteral("24:00:00.00"));
}

// A fade typed in the editor's row of a static scene without a fade, then
// Cancel: opened again, the row shows the scene's own fade, not the one
// dropped; typed and committed, it is the scene's.
TEST_F(PropertyPagesAtTheirLimits, TheEditorsRowForgetsAFadeThatCancelDropped)
{
    selectScenes({hallScene});
    type(scenePage()->fadeEdit(), QStringLiteral("0"));
    ASSERT_EQ(staticFade(hallScene), 0);
    play({hallScene});
    SceneEditor *editor = engine()->sceneEditor();
    const auto open = [&] {
        editor->editScene(hallScene);
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        return editorPage()->transitionWidget()->fadeEdit();
    };
    const auto leave = [&](QAction *how) {
        AppTestSupport::ModalScript script(2000);
        script.click(QStringLiteral("Discard"));
        how->trigger();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
        ASSERT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    };
    for (const char *typed : {"7", "0.5"}) {
        SCOPED_TRACE(typed);
        ASSERT_EQ(open()->text(), QStringLiteral("0.00"));
        type(open(), QString::fromLatin1(typed));
        leave(editor->cancelAction());
        EXPECT_EQ(staticFade(hallScene), 0);
    }
    EXPECT_EQ(open()->text(), QStringLiteral("0.00"));
    type(open(), QStringLiteral("7"));
    leave(editor->commitAction());
    EXPECT_EQ(staticFade(hallScene), 700);
    EXPECT_EQ(open()->text(), QStringLiteral("7.00"));
}

// The canvas made wider and higher while playing: the place fields of the
// fixture and the scene page reach as far as it does, and the place of a
// scene outside every space typed there lies beyond the old edges; with the
// canvas undone the fields reach as far as it does again.
TEST_F(PropertyPagesAtTheirLimits, PlacesReachAsFarAsTheCanvasDoesNow)
{
    const QSize fresh = Archive::getObject<Layout>(0, db)->canvas.size;
    const QSize wide(fresh.width() * 2, fresh.height() * 2);
    // Outside the hall and the foyer: the canvas is its space.
    const ObjectId outside = addScene(Scene::Static, 0, QPointF(3000, 2000));
    play({hallScene});
    ASSERT_TRUE(engine()->projectCanvasPropertyModel()->setValue(CanvasPropertyModel::Size, wide));
    QCoreApplication::processEvents();
    ASSERT_EQ(Archive::getObject<Layout>(0, db)->canvas.size, wide);
    struct Page
    {
        const char *what;
        std::function<void()> select;
        std::function<Tarnix::LengthSpinBox *()> x, y;
        std::function<QPointF()> stored;
    };
    const std::vector<Page> pages = {
        {"fixture", [&] { selectFixtures({dimmerA}); }, [&] { return fixturePage()->xBox(); },
         [&] { return fixturePage()->yBox(); }, [&] { return QPointF(instance(dimmerA).x(), instance(dimmerA).y()); }},
        {"scene", [&] { selectScenes({outside}); }, [&] { return scenePage()->xBox(); },
         [&] { return scenePage()->yBox(); }, [&] { return scene(outside).location.position; }},
    };
    // In centimetres, the project's unit: past the first canvas's edges.
    const QPointF typed(fresh.width() / 10 + 100, fresh.height() / 10 + 50);
    for (const Page &p : pages) {
        SCOPED_TRACE(p.what);
        p.select();
        EXPECT_EQ(p.x()->maximum(), wide.width());
        EXPECT_EQ(p.y()->maximum(), wide.height());
        const QPointF before = p.stored();
        const int stepsBefore = steps();
        type(p.x(), QString::number(typed.x()));
        type(p.y(), QString::number(typed.y()));
        EXPECT_NE(p.stored(), before);
        if (p.what == std::string("scene")) {
            EXPECT_EQ(p.stored(), typed * 10);
        }
        while (steps() > stepsBefore)
            undo();
        EXPECT_EQ(p.stored(), before);
    }
    undo();
    ASSERT_EQ(Archive::getObject<Layout>(0, db)->canvas.size, fresh);
    for (const Page &p : pages) {
        SCOPED_TRACE(p.what);
        p.select();
        EXPECT_EQ(p.x()->maximum(), fresh.width());
        EXPECT_EQ(p.y()->maximum(), fresh.height());
    }
}

// Values typed into the fixture page while every edit is refused (the undo
// history blocked): none stays in its field, each field shows again what
// the fixture holds. Typed again once edits run, they are taken.
TEST_F(PropertyPagesAtTheirLimits, FixtureFieldsShowTheFixtureAfterARefusedValue)
{
    using Get = std::function<QWidget *()>;
    struct Field
    {
        const char *what;
        Get field, shows;
        const char *typed;
    };
    const auto page = [this] { return fixturePage(); };
    const std::vector<Field> fields = {
        {"angle", [&] { return page()->angleBox(); }, [&] { return page()->angleBox(); }, "45"},
        {"width", [&] { return page()->widthBox(); }, [&] { return page()->widthBox()->widget(); }, "55"},
        {"height", [&] { return page()->heightBox(); }, [&] { return page()->heightBox()->widget(); }, "55"},
        {"x", [&] { return page()->xBox(); }, [&] { return page()->xBox()->widget(); }, "70"},
        {"y", [&] { return page()->yBox(); }, [&] { return page()->yBox()->widget(); }, "70"},
        {"name", [&] { return page()->nameEdit(); }, [&] { return page()->nameEdit(); }, "Renamed"},
        {"number", [&] { return page()->numberBox(); }, [&] { return page()->numberBox(); }, "77"},
        {"order", [&] { return page()->orderBox(); }, [&] { return page()->orderBox(); }, "7"},
        {"intensity", [&] { return page()->intensityBox(); }, [&] { return page()->intensityBox(); }, "50"},
    };
    const auto shown = [](const Field &f) { return shownInField(f.shows()); };
    play({hallScene});
    selectFixtures({dimmerA});
    ASSERT_TRUE(fixturePage());
    const int stepsBefore = steps();
    {
        const RefusedEdits refused(*engine()->undoManager());
        for (const Field &f : fields) {
            SCOPED_TRACE(f.what);
            const QString before = shown(f);
            ASSERT_NE(before, QString::fromLatin1(f.typed));
            type(f.field(), QString::fromLatin1(f.typed));
            EXPECT_EQ(shown(f), before);
        }
    }
    EXPECT_EQ(steps(), stepsBefore);
    EXPECT_EQ(instance(dimmerA).angle, 0);

    type(fixturePage()->angleBox(), QStringLiteral("45"));
    EXPECT_EQ(instance(dimmerA).angle, 45);
    EXPECT_EQ(fixturePage()->angleBox()->text(), QStringLiteral("45\u00B0"));
}

// The fixture page's chosen fields and the scene and space pages' typed and
// chosen fields with every edit refused: each shows what the object holds
// again, and the same input given once edits run again is taken.
TEST_F(PropertyPagesAtTheirLimits, ChoicesAndNamesShowTheObjectAfterARefusedValue)
{
    struct Field
    {
        const char *what;
        std::function<void()> select;
        std::function<QWidget *()> field;
        std::function<void(QWidget *)> give;
        std::function<QString()> held;
    };
    const auto typed = [](const char *text) {
        return [text](QWidget *field) { type(field, QString::fromLatin1(text)); };
    };
    const auto picked = [](QWidget *field) {
        auto *combo = qobject_cast<QComboBox *>(field);
        PageInput::pick(combo, combo->currentIndex() == 0 ? 1 : 0);
    };
    const auto spacePage = [this] {
        return qobject_cast<SpacePropertiesWidget *>(gui()->propertiesWidget()->editor(PropertiesWidget::SpaceProperties));
    };
    const auto selectHall = [this] {
        bitvector ids(30);
        ids.setBit(hall, false);
        engine()->selectionManager()->selectSpaces(ids, 5);
        QCoreApplication::processEvents();
    };
    const auto hallSpace = [this] { return Archive::getObject<Space>(hall, db); };
    const auto selectDimmer = [this] { selectFixtures({dimmerA}); };
    const std::vector<Field> fields = {
        {"fixture space", selectDimmer, [&] { return fixturePage()->spaceCombo(); }, picked,
         [&] { return QString::number(instance(dimmerA).location.spaceId); }},
        {"fixture shape", selectDimmer, [&] { return fixturePage()->shapeCombo(); }, picked,
         [&] { return QString::number(instance(dimmerA).shape); }},
        {"fixture curve", selectDimmer, [&] { return fixturePage()->curveCombo(); }, picked,
         [&] { return QString::number(fixture(dimmerA).dimmerCurve()); }},
        {"scene name", [&] { selectScenes({hallScene}); }, [&] { return scenePage()->nameEdit(); }, typed("Renamed"),
         [&] { return scene(hallScene).name(); }},
        {"space name", selectHall, [&] { return spacePage()->nameEdit(); }, typed("Renamed"),
         [&] { return hallSpace()->name(); }},
        {"space colour", selectHall, [&] { return spacePage()->colourCombo(); }, picked,
         [&] { return QString::number(hallSpace()->colour); }},
        {"space type", selectHall, [&] { return spacePage()->typeCombo(); }, picked,
         [&] { return QString::number(int(hallSpace()->type)); }},
    };
    play({hallScene});
    for (const Field &f : fields) {
        SCOPED_TRACE(f.what);
        f.select();
        QWidget *field = f.field();
        ASSERT_TRUE(field);
        const QString shown = shownInField(field), held = f.held();
        const int stepsBefore = steps();
        {
            const RefusedEdits refused(*engine()->undoManager());
            f.give(field);
            EXPECT_EQ(shownInField(f.field()), shown);
            EXPECT_EQ(f.held(), held);
        }
        EXPECT_EQ(steps(), stepsBefore);
        f.give(f.field());
        EXPECT_NE(shownInField(f.field()), shown);
        EXPECT_NE(f.held(), held);
        EXPECT_EQ(steps(), stepsBefore + 1);
    }
}

// Two fixtures and two scenes that differ, shown together while playing;
// one of each deleted from elsewhere, as the browser deletes: the page then
// shows the one left, and a value typed there reaches it alone. Undone, both
// are back as they were.
TEST_F(PropertyPagesAtTheirLimits, OneOfTwoShownDeletedLeavesThePageOnTheOther)
{
    selectFixtures({dimmerB});
    type(fixturePage()->intensityBox(), QStringLiteral("70"));
    selectScenes({foyerScene});
    type(scenePage()->fadeEdit(), QStringLiteral("3"));
    engine()->undoManager()->projectStack()->clear();
    play({hallScene, foyerScene});
    struct Case
    {
        const char *what;
        std::function<void()> selectBoth;
        std::function<QWidget *()> field;
        std::function<QString()> shown;
        std::function<bool()> removeOne;
        const char *shownAfter;
        const char *typed;
        std::function<QString()> keptValue;
    };
    const auto percent = [this](const Placed &p) { return QString::number(FPM::percentOfLevel(fixture(p).fixtureWord())); };
    const Case cases[] = {
        {"fixtures", [&] { selectFixtures({dimmerA, dimmerB}); },
         [&] { return fixturePage()->intensityBox(); }, [&] { return fixturePage()->intensityBox()->cleanText(); },
         [&] { return push(std::make_unique<DeleteFixturesCommand>(bitsOf({dimmerA.fixture}), engine())); }, "70",
         "40", [&] { return percent(dimmerB); }},
        {"scenes", [&] { selectScenes({hallScene, foyerScene}); }, [&] { return scenePage()->fadeEdit(); },
         [&] { return scenePage()->fadeEdit()->text(); },
         [&] {
             bitvector scenes(150);
             scenes.setBit(hallScene, true);
             return push(std::make_unique<DeleteSceneCommand>(scenes, engine()));
         },
         "3.00", "4", [&] { return QString::number(staticFade(foyerScene)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.selectBoth();
        EXPECT_TRUE(c.shown().isEmpty());
        const int before = steps();
        ASSERT_TRUE(c.removeOne());
        QCoreApplication::processEvents();
        EXPECT_EQ(c.shown(), QLatin1String(c.shownAfter));
        const QString kept = c.keptValue();
        type(c.field(), QString::fromLatin1(c.typed));
        EXPECT_NE(c.keptValue(), kept);
        while (steps() > before)
            undo();
        EXPECT_EQ(c.keptValue(), kept);
    }
    EXPECT_TRUE(Archive::getObject<Fixture>(dimmerA.fixture, db));
    EXPECT_TRUE(Archive::getObject<Scene>(hallScene, db));
    EXPECT_EQ(percent(dimmerA), QStringLiteral("100"));
}

// "Unpatch" of the fixture page and the plan's fixture menu over fixtures
// that stay selected while playing: off once they are unpatched, on again
// when that is undone, and on for a new fixture once it is patched.
TEST_F(PropertyPagesAtTheirLimits, UnpatchFollowsThePatchOfTheSelectedFixtures)
{
    play({hallScene});
    QAction *unpatch = engine()->fixturePropertyModel()->action(FPM::UnpatchAction);
    selectFixtures({dimmerA, dimmerB});
    ASSERT_TRUE(unpatch->isEnabled());
    unpatch->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(unpatch->isEnabled()) << "nothing left to unpatch";
    undo();
    EXPECT_TRUE(unpatch->isEnabled());
    redo();
    EXPECT_FALSE(unpatch->isEnabled());

    const auto made = addFixtures(dimmerKey, hall, {{500, 300}});
    ASSERT_EQ(made.size(), 1u);
    selectFixtures({made[0]});
    ASSERT_FALSE(unpatch->isEnabled());
    PatchRecordContainer records;
    records.patchFixture(made[0].fixture, 0, quint32(universe), 100);
    ASSERT_TRUE(push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(unpatch->isEnabled());
    undo();
    EXPECT_FALSE(unpatch->isEnabled());
}

} // namespace

} // namespace editing_while_simulated
