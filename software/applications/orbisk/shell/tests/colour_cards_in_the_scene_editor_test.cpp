// The colour cards of the main window's scene editor over fixtures of every
// colour kind (dimmer, colour mixing, colour mixing with white, colour with a
// master dimmer, tunable white), while the project plays: what each card
// sends to the fixtures, what the cards then show, the editor's undo, the
// commit as one project step, and the stored scene after save and reopen.

#include "editing_while_simulated_fixture.h"

#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/widgets/colour/colour_editor_cards.h"
#include "orbisk/widgets/colour/direct_colour_editor_widget.h"
#include "orbisk/widgets/scene/scene_editor_context_widget.h"
#include "orbisk/widgets/scene/static_scene_context_widget.h"
#include "orbisk/widgets/tests/timeline_input_support.h"

#include "lx_engine/editor/colour_editors.h"

#include "lx_objects/hue_table.h"

#include "tarnix_widgets/colour_picker.h"
#include "tarnix_widgets/colour_slider.h"

#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>

#include <optional>

namespace colour_cards_in_the_scene_editor {

using namespace editing_while_simulated;

constexpr quint32 Temperature = 4, WhiteChannel = 6, Amber = 30;

class ColourCardsInTheSceneEditor : public EditingWhileSimulated
{
protected:
    void SetUp() override
    {
        EditingWhileSimulated::SetUp();
        rgbwKey = addModel(62, QStringLiteral("RGBW"),
                           {element(FixtureModelElement::ColourMixing | FixtureModelElement::HasWhite,
                                    {Cyan, Magenta, Yellow, WhiteChannel})});
        dimmedKey = addModel(63, QStringLiteral("Dimmed colour"),
                             {element(FixtureModelElement::ColourMixing, {Intensity, Cyan, Magenta, Yellow})});
        tunableKey = addModel(64, QStringLiteral("Tunable white"), {element(0, {Intensity, Temperature})});
        rgbw = addFixtures(rgbwKey, hall, {{400, 100}}).at(0);
        dimmed = addFixtures(dimmedKey, hall, {{500, 100}}).at(0);
        tunable = addFixtures(tunableKey, hall, {{600, 100}}).at(0);
        PatchRecordContainer records;
        records.patchFixture(rgbw.fixture, 0, quint32(universe), RgbwAt);
        records.patchFixture(dimmed.fixture, 0, quint32(universe), DimmedAt);
        records.patchFixture(tunable.fixture, 0, quint32(universe), TunableAt);
        ASSERT_TRUE(
            push(std::make_unique<PatchFixturesCommand>(records, PatchRecordContainer(), engine(), nullptr)));
        engine()->undoManager()->projectStack()->clear();
    }
    void TearDown() override
    {
        ShellTest::discardOpenScene(engine());
        EditingWhileSimulated::TearDown();
    }

    // A fixture whose colour is one hue-table parameter named "Amber".
    Placed addAmber(const QPoint &at)
    {
        if (!amberKey.isValid()) {
            FixtureModel model;
            model.spec.key = FixtureModelKey(9, 65, 0);
            model.spec.name = QStringLiteral("Amber");
            model.spec.elementWidth = model.spec.elementHeight = 40;
            model.spec.geometry = {{0, 0}};
            model.elements.append(element(FixtureModelElement::HueTableElement, {Amber}));
            HueTable table;
            table.functionId = Amber;
            table.name = QStringLiteral("Amber");
            model.hueTables.append(table);
            ShellTest::addProjectFixtureModel(model, db);
            amberKey = model.spec.key;
        }
        return addFixtures(amberKey, hall, {at}).at(0);
    }

    void settle()
    {
        QCoreApplication::processEvents();
        flushQueuedCalls(engine()->stateMachine());
        QCoreApplication::processEvents();
    }

    // The hall's scene opened in the scene editor, and the page of colour
    // cards that the main window's context area shows for it.
    StaticSceneContextWidget *openHall()
    {
        engine()->sceneEditor()->editScene(hallScene);
        settle();
        EXPECT_EQ(engine()->sceneEditor()->currentScene(), hallScene);
        return page();
    }

    // The static scene page of the main window's scene editor context area.
    StaticSceneContextWidget *page() const
    {
        auto *context = qobject_cast<SceneEditorContextWidget *>(
            engine()->gui()->contextWidget()->page(ContextWidget::SceneEditorPage));
        return context ? context->staticScenePage() : nullptr;
    }

    // A click on the plan's fixtures, as the scene editor hears it.
    void select(std::initializer_list<Placed> fixtures)
    {
        bitvector bits(2000);
        for (const Placed &p : fixtures)
            bits.setBit(p.fixture, true);
        engine()->selectionManager()->selectFixtures(bits, SelectionManager::Replace);
        settle();
    }

    // What the scene stores of one function of one element; -1 when absent.
    int stored(const Placed &p, quint32 function) const
    {
        const auto scene = Archive::getObject<StaticScene>(contentOf(hallScene), db);
        if (!scene)
            return -1;
        for (const Lkel &e : scene->look.elements())
            if (e.fixelId() == p.element && e.channel() == function)
                return e.rawValue();
        return -1;
    }

    void shot(const char *name)
    {
        QWidget *window = engine()->gui()->window();
        window->resize(1500, 900);
        window->show();
        settle();
        window->grab().save(QDir(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR)).filePath(QLatin1String(name)));
    }

    static constexpr quint32 RgbwAt = 100, DimmedAt = 120, TunableAt = 140;
    FixtureModelKey rgbwKey, dimmedKey, tunableKey, amberKey;
    Placed rgbw, dimmed, tunable;
};

TEST_F(ColourCardsInTheSceneEditor, CardsEditEachColourKindWhilePlayingAndTheCommitKeepsIt)
{
    play({hallScene});
    SceneEditor *editor = engine()->sceneEditor();
    StaticSceneContextWidget *cards = openHall();
    ASSERT_NE(cards, nullptr);
    shot("colour_cards_scene_editor_open.png");

    // Blue on the three colour-mixing kinds at once: a swatch click.
    select({colourA, rgbw, dimmed});
    ASSERT_TRUE(cards->swatchCard()->isVisible());
    ASSERT_TRUE(cards->swatchCard()->isEnabled());
    QTest::mouseClick(cards->swatchCard()->swatches().at(8), Qt::LeftButton);
    settle();
    expectPlaying({blue(colourA), {rgbw, {{Cyan, 100}, {Magenta, 100}, {Yellow, 0}}, QColor(0, 0, 255)},
                   {dimmed, {{Intensity, 100}, {Cyan, 100}, {Magenta, 100}, {Yellow, 0}}, QColor(0, 0, 255)}},
                  "blue swatch", false);
    // The picker shows what the fixtures now hold.
    const RGBData shown = cards->icmyCard()->picker()->colour();
    EXPECT_EQ(std::vector<int>({shown.red, shown.green, shown.blue}), std::vector<int>({0, 0, 255}));
    shot("colour_cards_blue.png");

    // Intensity on the dimmer and the tunable white by their card.
    select({dimmerA, tunable});
    ASSERT_TRUE(cards->intensityCard()->isEnabled());
    cards->intensityCard()->spinBox()->setValue(128);
    settle();
    expectPlaying({{dimmerA, {{Intensity, 50}}, QColor()}, {tunable, {{Intensity, 50}}, QColor()}},
                  "intensity typed", false);
    EXPECT_EQ(cards->intensityCard()->spinBox()->value(), 128);

    // The tunable white's temperature by a swatch of its card.
    select({tunable});
    ASSERT_TRUE(cards->temperatureCard()->isVisible());
    ASSERT_TRUE(cards->temperatureCard()->isEnabled());
    QTest::mouseClick(cards->temperatureCard()->swatches().at(5), Qt::LeftButton);
    settle();
    EXPECT_EQ(cards->temperatureCard()->spinBox()->value(), 43);
    EXPECT_TRUE(within([&] { return percent(tunable.element, Temperature) == 43 * 100 / 255; }))
        << percent(tunable.element, Temperature);
    shot("colour_cards_temperature.png");

    // The editor's undo takes the last card edit back, and the card shows it.
    QUndoStack *steps = editor->undoStack();
    ASSERT_GT(steps->count(), 0);
    steps->undo();
    settle();
    EXPECT_TRUE(cards->temperatureCard()->spinBox()->cleanText().isEmpty() ||
                cards->temperatureCard()->spinBox()->value() != 43)
        << "the temperature edit is undone";
    steps->redo();
    settle();
    EXPECT_EQ(cards->temperatureCard()->spinBox()->value(), 43);

    // The commit stores it all as one project step, the scene playing on.
    const int projectSteps = engine()->undoManager()->projectStack()->count();
    editor->commitAction()->trigger();
    settle();
    EXPECT_EQ(editor->currentScene(), Archive::INVALID_OBJECT);
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), projectSteps + 1);
    const struct
    {
        Placed placed;
        quint32 function;
        int value;
    } kept[] = {{colourA, Cyan, 0xFFFF},   {colourA, Magenta, 0xFFFF}, {colourA, Yellow, 0},
                {rgbw, Cyan, 0xFFFF},      {rgbw, Yellow, 0},          {dimmed, Intensity, 0xFFFF},
                {dimmed, Cyan, 0xFFFF},    {dimmed, Yellow, 0},        {dimmerA, Intensity, 0x8080},
                {tunable, Intensity, 0x8080}, {tunable, Temperature, 43 * 0x101}};
    auto expectKept = [&](const char *step) {
        for (const auto &k : kept)
            EXPECT_NEAR(stored(k.placed, k.function), k.value, 0x101)
                << step << ": fixture " << k.placed.fixture << " function " << k.function;
    };
    expectKept("committed");
    PlaybackAPI::startScene(hallScene, 0, PlaybackAPI::currentTime());
    expectPlaying({blue(colourA), {dimmerA, {{Intensity, 50}}, QColor()}}, "committed scene played");

    undo();
    EXPECT_EQ(stored(colourA, Yellow), 0xFFFF) << "the commit undoes whole";
    EXPECT_EQ(stored(tunable, Temperature), -1);
    redo();
    expectKept("redone");

    // Saved and opened again, the scene holds the colours.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    stop();
    const QString path = folder.filePath(QStringLiteral("colours.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    ASSERT_TRUE(closeAndOpen(path));
    db = Archive::currentDatabaseId();
    expectKept("reopened");
}

// A card that shows no number, because the selected fixtures differ, takes
// whatever the user types for all of them: zero too, which is the value the
// empty spin box holds underneath.
TEST_F(ColourCardsInTheSceneEditor, ATypedLevelReachesFixturesThatDiffered)
{
    const Placed tunable2 = addFixtures(tunableKey, hall, {{700, 100}}).at(0);
    const Placed amber1 = addAmber({800, 100}), amber2 = addAmber({900, 100});
    StaticSceneContextWidget *cards = openHall();
    ASSERT_NE(cards, nullptr);
    Editor *live = LumekAppEngine::editor();
    ASSERT_NE(live, nullptr);
    auto edited = [&](const Placed &p, quint32 function) {
        const auto &elements = live->elementEdits().elements;
        const auto e = elements.find(p.element);
        if (e == elements.end())
            return -1;
        const auto f = e->second.params.find(function);
        return f == e->second.params.end() ? -1 : int(f->second.value);
    };
    auto type = [&](QSpinBox *spin, const char *text) {
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, QString::fromLatin1(text));
        // Leaving the field, as a click elsewhere does.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(spin, &out);
        settle();
    };

    // Different levels first, each by its card.
    select({tunable});
    cards->temperatureCard()->spinBox()->setValue(200);
    select({tunable2});
    cards->temperatureCard()->spinBox()->setValue(100);
    select({amber1});
    ASSERT_EQ(cards->directCard()->parameters().count(QStringLiteral("Amber")), 1u);
    cards->directCard()->parameters().at(QStringLiteral("Amber"))->spinBox()->setValue(200);
    select({amber2});
    cards->directCard()->parameters().at(QStringLiteral("Amber"))->spinBox()->setValue(100);
    settle();

    struct Case
    {
        const char *card;
        std::vector<Placed> fixtures;
        quint32 function;
        std::function<QSpinBox *()> spin;
    };
    const Case cases[] = {
        {"intensity", {dimmerA, dimmerB}, Intensity, [&] { return cards->intensityCard()->spinBox(); }},
        {"temperature", {tunable, tunable2}, Temperature, [&] { return cards->temperatureCard()->spinBox(); }},
        {"direct", {amber1, amber2}, Amber,
         [&] { return cards->directCard()->parameters().at(QStringLiteral("Amber"))->spinBox(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card);
        auto selectBoth = [&] {
            bitvector bits(2000);
            for (const Placed &p : c.fixtures)
                bits.setBit(p.fixture, true);
            engine()->selectionManager()->selectFixtures(bits, SelectionManager::Replace);
            settle();
        };
        // The first one at zero, the other where it was.
        select({c.fixtures[0]});
        c.spin()->setValue(0);
        settle();
        ASSERT_EQ(edited(c.fixtures[0], c.function), 0);
        ASSERT_GT(edited(c.fixtures[1], c.function), 0);

        selectBoth();
        QSpinBox *spin = c.spin();
        ASSERT_TRUE(spin->isEnabled());
        EXPECT_TRUE(spin->cleanText().isEmpty()) << "several levels show no number";
        select({c.fixtures[0]});
        EXPECT_EQ(c.spin()->cleanText(), QStringLiteral("0")) << "one fixture at zero shows its number";

        selectBoth();
        spin = c.spin();
        ASSERT_TRUE(spin->cleanText().isEmpty());
        type(spin, "0");
        for (const Placed &p : c.fixtures)
            EXPECT_EQ(edited(p, c.function), 0) << "fixture " << p.fixture;
        EXPECT_EQ(c.spin()->cleanText(), QStringLiteral("0")) << "one level again";
    }
}

// One channel typed into the picker over fixtures of different colours
// changes that channel alone: each fixture keeps the channels it had.
TEST_F(ColourCardsInTheSceneEditor, APickerChannelOverSeveralColoursKeepsEachFixturesOthers)
{
    play({hallScene});
    SceneEditor *editor = engine()->sceneEditor();
    StaticSceneContextWidget *cards = openHall();
    ASSERT_NE(cards, nullptr);
    select({rgbw});
    QTest::mouseClick(cards->swatchCard()->swatches().at(8), Qt::LeftButton);
    settle();

    // Red and blue: the picker knows green alone.
    select({colourA, rgbw});
    ColourPicker *picker = cards->icmyCard()->picker();
    EXPECT_FALSE(picker->colour().hasRgb()) << "two colours";
    ColourSpinBox *green = nullptr;
    for (ColourSpinBox *spin : picker->findChildren<ColourSpinBox *>())
        if (spin->component() == ColourSlider::Green)
            green = spin;
    ASSERT_NE(green, nullptr);
    ASSERT_EQ(green->cleanText(), QStringLiteral("0"));
    green->setFocus();
    green->selectAll();
    QTest::keyClicks(green, QStringLiteral("255"));
    QTest::keyClick(green, Qt::Key_Return);
    settle();
    expectPlaying({{colourA, {{Cyan, 0}, {Magenta, 0}, {Yellow, 100}}, QColor(255, 255, 0)},
                   {rgbw, {{Cyan, 100}, {Magenta, 0}, {Yellow, 0}}, QColor(0, 255, 255)}},
                  "green added to red and to blue", false);
    shot("colour_cards_picker_channel.png");

    editor->commitAction()->trigger();
    settle();
    const std::vector<int> yellow{0, 0, 0xFFFF}, cyan{0xFFFF, 0, 0};
    EXPECT_EQ(std::vector<int>({stored(colourA, Cyan), stored(colourA, Magenta), stored(colourA, Yellow)}), yellow);
    EXPECT_EQ(std::vector<int>({stored(rgbw, Cyan), stored(rgbw, Magenta), stored(rgbw, Yellow)}), cyan);
}

// Fixtures edited one after the other with each card, as a designer works
// round a room: every fixture keeps what its card gave it while the next
// one is edited, with and without a dimmer, playing and not, and the commit
// stores them all.
TEST_F(ColourCardsInTheSceneEditor, EachFixtureKeepsItsEditWhileTheNextIsEdited)
{
    using namespace timeline_input;
    const Placed amber = addAmber({800, 100});
    for (const bool playing : {true, false}) {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        if (playing)
            play({hallScene});
        StaticSceneContextWidget *cards = openHall();
        ASSERT_NE(cards, nullptr);
        std::vector<Expect> edited;
        // The hue-table function has no plan feedback: the live edit's
        // playback is asked what it gives.
        int amberLevel = -1;
        auto amberPlays = [&] { return PlaybackAPI::liveParamValue(amber.element, Amber); };
        auto edit = [&](std::initializer_list<Placed> fixtures, const std::function<void()> &by,
                        const std::optional<Expect> &gives, const char *step) {
            select(fixtures);
            by();
            settle();
            if (gives)
                edited.push_back(*gives);
            expectPlaying(edited, step, false);
            if (amberLevel >= 0) {
                EXPECT_TRUE(within([&] { return amberPlays() == std::make_pair(true, quint16(amberLevel)); }))
                    << step << ": amber plays " << amberPlays().first << " " << amberPlays().second;
            }
        };
        // Dragged past an end of the slider, as a hand overshoots.
        auto drag = [](ColourSlider *slider, QPoint from, QPoint to) {
            press(slider, from);
            dragTo(slider, (from + to) / 2);
            dragTo(slider, to);
            release(slider, to);
        };

        edit({colourA}, [&] { QTest::mouseClick(cards->swatchCard()->swatches().at(8), Qt::LeftButton); },
             blue(colourA), "colour fixture blue");
        edit({rgbw}, [&] { QTest::mouseClick(cards->swatchCard()->swatches().at(4), Qt::LeftButton); },
             Expect{rgbw, {{Cyan, 100}, {Magenta, 0}, {Yellow, 100}}, QColor()}, "colour mixing with white green");
        edit({amber},
             [&] {
                 ASSERT_EQ(cards->directCard()->parameters().count(QStringLiteral("Amber")), 1u);
                 ColourSlider *slider = cards->directCard()->parameters().at(QStringLiteral("Amber"))->slider();
                 const int y = slider->height() / 2;
                 drag(slider, {0, y}, {slider->width() + 30, y});
                 amberLevel = 0xFFFF;
             },
             std::nullopt, "hue table dragged to full");
        edit({dimmerB},
             [&] {
                 ColourSlider *slider = cards->intensityCard()->slider();
                 const int x = slider->width() / 2;
                 drag(slider, {x, 0}, {x, slider->height() + 30});
             },
             dimmer(dimmerB, 0), "dimmer dragged to nothing");
        edit({tunable}, [&] { cards->temperatureCard()->spinBox()->setValue(200); },
             Expect{tunable, {{Temperature, 200 * 100 / 255}}, QColor()}, "tunable white's temperature typed");
        shot(playing ? "colour_cards_round_the_room_playing.png" : "colour_cards_round_the_room.png");

        engine()->sceneEditor()->commitAction()->trigger();
        settle();
        EXPECT_EQ(stored(colourA, Yellow), 0);
        EXPECT_EQ(stored(rgbw, Magenta), 0);
        EXPECT_EQ(stored(amber, Amber), 0xFFFF);
        EXPECT_EQ(stored(dimmerB, Intensity), 0);
        EXPECT_NEAR(stored(tunable, Temperature), 200 * 0x101, 0x101);
        undo();
        stop();
    }
}

// An edit made after an undo is taken back on its own: the edit undone
// before it stays undone, on the plan and on the wire, and redo brings back
// only the later edit.
TEST_F(ColourCardsInTheSceneEditor, AnEditAfterAnUndoIsUndoneAlone)
{
    play({hallScene});
    SceneEditor *editor = engine()->sceneEditor();
    StaticSceneContextWidget *cards = openHall();
    ASSERT_NE(cards, nullptr);
    QUndoStack *steps = editor->undoStack();
    auto bytes = [&](const Placed &p) {
        const int at = int(startOf.at(p.fixture));
        return std::vector<int>{channel(universe, at), channel(universe, at + 1)};
    };
    const struct
    {
        const char *step;
        std::function<void()> by;
        int a, b;
    } cases[] = {
        {"dimmer A to nothing", [&] { select({dimmerA}); cards->intensityCard()->spinBox()->setValue(0); }, 0, 50},
        {"dimmer B to full", [&] { select({dimmerB}); cards->intensityCard()->spinBox()->setValue(255); }, 0, 100},
        {"dimmer B undone", [&] { steps->undo(); }, 0, 50},
        {"dimmer A to full", [&] { select({dimmerA}); cards->intensityCard()->spinBox()->setValue(255); }, 100,
         50},
        {"dimmer A undone", [&] { steps->undo(); }, 0, 50},
        {"dimmer A redone", [&] { steps->redo(); }, 100, 50},
        {"dimmer A undone again", [&] { steps->undo(); }, 0, 50},
    };
    for (const auto &c : cases) {
        c.by();
        settle();
        expectPlaying({dimmer(dimmerA, c.a), dimmer(dimmerB, c.b)}, c.step, false);
        const int byteA = c.a == 100 ? 255 : 0, byteB = c.b == 100 ? 255 : 128;
        EXPECT_TRUE(within([&] { return bytes(dimmerA).at(0) == byteA && bytes(dimmerB).at(0) == byteB; }))
            << c.step << ": wire " << bytes(dimmerA).at(0) << " " << bytes(dimmerB).at(0);
    }
    editor->commitAction()->trigger();
    settle();
    EXPECT_EQ(stored(dimmerA, Intensity), 0);
    EXPECT_EQ(stored(dimmerB, Intensity), 0x8000) << "the undone edit is not stored";
}

// A save while the scene editor holds changes writes the committed scene
// and leaves the project unmodified; closing the project then asks about
// the held changes instead of dropping them: committed they are saved,
// discarded they are gone, and Cancel keeps the project and the edit open.
TEST_F(ColourCardsInTheSceneEditor, ClosingAfterASaveAsksAboutTheHeldChanges)
{
    const struct
    {
        const char *answer;
        QStringList buttons;
        bool closes;
        int reopened;
    } answers[] = {
        {"discard", {QStringLiteral("Discard")}, true, 0xFFFF},
        {"cancel", {QStringLiteral("Cancel")}, false, 0xFFFF},
        {"commit and save", {QStringLiteral("Commit"), QStringLiteral("Save")}, true, 0x8080},
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("held.kmproj"));
    ASSERT_TRUE(saveAsNew(path));
    for (const auto &a : answers) {
        SCOPED_TRACE(a.answer);
        StaticSceneContextWidget *cards = openHall();
        ASSERT_NE(cards, nullptr);
        select({dimmerA});
        cards->intensityCard()->spinBox()->setValue(128);
        settle();
        ASSERT_TRUE(app.saveProject());
        EXPECT_FALSE(gui()->isWindowModified());
        EXPECT_EQ(stored(dimmerA, Intensity), 0xFFFF) << "the save writes the committed scene";

        AppTestSupport::ModalScript script(3000);
        for (const QString &button : a.buttons)
            script.click(button);
        EXPECT_EQ(app.closeProject(), a.closes);
        settle();
        EXPECT_TRUE(script.finished());
        ASSERT_FALSE(script.seen.empty());
        EXPECT_EQ(script.seen.front().title, QStringLiteral("Unsaved changes"));
        EXPECT_EQ(script.seen.size(), size_t(a.buttons.size()));
        if (!a.closes) {
            EXPECT_EQ(engine()->sceneEditor()->currentScene(), hallScene);
            EXPECT_EQ(LumekAppEngine::editor()->elementEdits().elements.count(dimmerA.element), 1u);
            ShellTest::discardOpenScene(engine());
            app.setProjectModified(false);
            ASSERT_TRUE(app.closeProject());
        }
        ASSERT_TRUE(app.openProjectFile(path));
        db = Archive::currentDatabaseId();
        EXPECT_EQ(stored(dimmerA, Intensity), a.reopened);
    }
}

} // namespace colour_cards_in_the_scene_editor
