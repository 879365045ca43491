// The whole job of a lighting designer in the main window on a real X
// server, by hand only, one step after another on the same project: a new
// project with its site, the library's types in two rooms, outputs on the
// controller found on the network and the fixtures patched, a scene per
// room and a timeline, tags, schedule and an interaction, a touch station,
// the simulation, save and reopen, and the upload to the controller. Each
// step prints its name first, so a failure says where the job broke.

#include "wizards_under_x.h"

#include "interactions_by_hand.h"
#include "live_output_wire_support.h"
#include "plan_by_hand.h"
#include "project_image.h"
#include "schedule_by_hand.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/helpers/controller/upload_finished_page.h"
#include "orbisk/helpers/schedule/calendar_page.h"
#include "orbisk/helpers/schedule/schedule_helper.h"
#include "orbisk/helpers/touch_station/select_pages_for_space_page.h"
#include "orbisk/helpers/upload_project/upload_project_helper.h"
#include "orbisk/helpers/upload_project/upload_project_pages.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "lx_objects/controller.h"
#include "lx_objects/display_names.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/util/scheduling_event.h"

#include "touch_engine/qml/touch_qml_enums.h"

#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/archive/project_names.h"

#include "test_support.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/appengine/simulation/simulator_actions.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/shell/browser.h"
#include "orbisk/shell/integration_texts.h"
#include "orbisk/widgets/colour/colour_editor_cards.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene/scene_editor_context_widget.h"
#include "orbisk/widgets/scene/scene_library_widget.h"
#include "orbisk/widgets/scene/static_scene_context_widget.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"
#include "orbisk/widgets/timeline/time_position_mapper.h"
#include "orbisk/widgets/timeline/timeline_context_widget.h"
#include "orbisk/widgets/timeline/timeline_widget.h"

#include <QDateTime>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <iostream>

namespace whole_job {

using namespace wizards_under_x;
using Archive::ObjectId;

// The one fixture type of the job: the library wizard ticks it, the painter is armed with it and
// placedOf finds the placed fixtures by it. These places have to agree, or the later steps look
// for fixtures of a type that was never placed.
const FixtureModelKey RgbKey(0, 3, 0);
// Compared twice in touchStation: with the theme the carousel stands on, and with the theme stored
// in the station once the wizard has ended.
const QUuid ShippedTheme(QStringLiteral("{15c3de82-1b57-4330-b511-e2a870ac9c07}"));
const QString SaveTitle = QStringLiteral("Choose a disk location for this file");
const QString OpenTitle = QStringLiteral("Choose a project to open");

// Holds what one step hands to the next: ids of rooms, scenes and station, the fake controller,
// the saved file. A step reads members an earlier step has set, so the steps can't be reordered or
// run alone. Most checks sit in void methods, where an ASSERT ends the method; the loop in the
// test then sees the fatal failure and stops the job.
class WholeJobUnderX : public WizardsUnderX
{
protected:
    // The job as a whole is what the sanitizers should see once.
    bool runsUnderSanitizers() const override { return true; }
    void TearDown() override
    {
        // The test body runs its steps only in the child, so only there can a step have left
        // something behind. A step that fails between Play and Stop, or with a scene open in its
        // editor, returns without tidying up; both are ended here before the base class takes down
        // the rest.
        if (inChild()) {
            ShellTest::discardOpenScene(engine());
            ShellTest::stopSimulation(engine());
        }
        WizardsUnderX::TearDown();
    }
    static QString shot(const char *name)
    {
        // A name such as "04_scenes" becomes "whole_job_04_scenes.png". The joined string is a
        // temporary that lives until shotPath has returned, so the pointer into it is good for the
        // call.
        return ShellTest::shotPath((std::string("whole_job_") + name + ".png").c_str());
    }
    // Asked of the project on each call and not kept, because saveCloseReopen closes the project
    // and opens it again, and the database id need not be the same afterwards. A project has to be
    // open when this is called.
    uint32_t db() const { return uint32_t(app.project()->dbId()); }
    QGraphicsView *plan() const { return gui()->planView(); }
    // Callers give places as fractions of the canvas, so the steps can share a layout: the hall is
    // dragged from (0.12, 0.2) to (0.42, 0.7), and (0.27, 0.4) is then a point inside it, midway
    // across.
    QPoint canvasAt(double x, double y) const { return PlanByHand::canvasAt(plan(), db(), x, y); }
    QPoint onScreen(const QPointF &at) const { return PlanByHand::onScreen(plan(), at); }
    bool in(const char *state) const
    {
        // The state is found by its name and used at once, so the name has to be one the state
        // machine has.
        return engine()->stateMachine()->state(QString::fromLatin1(state))->active();
    }
    void backToSelect()
    {
        // Presses Escape only while another state is active, so none is sent when Select is
        // already there. The limit of three turns a tool that won't let go into a failure at the
        // ASSERT below instead of an endless loop.
        for (int i = 0; i < 3 && !in("Select"); ++i)
            Hand::keys(gui(), {QStringLiteral("Escape")});
        ASSERT_TRUE(in("Select"));
    }
    // The add panel from its tool bar button, on the page of one card.
    void addPanelCard(PainterWidget::ActionId card)
    {
        // Brings the panel to its page of cards from whatever an earlier step left: hidden, open
        // on the cards, or open on a library page. The ASSERTs leave this helper only, so the
        // callers check for themselves that the page or state they need has come up.
        PainterWidget *panel = gui()->painterWidget();
        // The tool bar button is pressed only while the panel is hidden; a panel left open by the
        // step before stays as it is.
        if (!panel->isVisible())
            Hand::click(Hand::buttonFor(gui()->painterAction(), gui()));
        ASSERT_TRUE(Hand::within([&] { return panel->isVisible(); })) << "the add panel opens";
        // A panel used before may still show the library of its last card. The cards are on the
        // first page, so Back comes first, and the wait after it keeps the click from going to a
        // button that isn't shown yet.
        if (panel->currentPage() != PainterWidget::ButtonsPage)
            Hand::click(Hand::buttonFor(panel->action(PainterWidget::BackAction), panel));
        ASSERT_TRUE(Hand::within([&] { return panel->currentPage() == PainterWidget::ButtonsPage; }));
        Hand::click(panel->button(card));
    }
    void armLibraryType(const FixtureModelKey &type)
    {
        addPanelCard(PainterWidget::FixturesAction);
        auto *library = gui()->painterWidget()->findChild<FixtureLibraryWidget *>();
        ASSERT_NE(library, nullptr);
        // The card's click changes the page, and the row can be clicked only once the list is on
        // the screen.
        ASSERT_TRUE(Hand::within([&] { return library->view()->isVisible(); }));
        clickRow(library->view(),
                 rowWhere(library->view(), [&](const QModelIndex &index) { return fixtureModelKeyOf(index) == type; }));
        // From here on a click on the plan places one fixture and a drag lays out an array;
        // fixturesInTwoRooms uses both.
        ASSERT_TRUE(in("SingleFixturePainter"));
    }
    std::map<quint32, qint32> patch() const
    {
        // Fixture id to start channel, counted from 0. If a fixture has several records the first
        // one stays, since emplace doesn't overwrite. A fixture without a record has no entry,
        // which is how patchByDrag tells that a drop has not landed yet.
        std::map<quint32, qint32> found;
        for (const PatchModel::PatchRecord &r : engine()->patchModel()->records())
            found.emplace(quint32(r.fixtureId), r.startChannel);
        return found;
    }
    // The fixture's card in the browser dragged onto a channel of the patch
    // page's grid.
    void patchByDrag(ObjectId fixture, int channel)
    {
        auto *page = qobject_cast<PatchWidget *>(
            gui()->contextWidget()->selectionContext()->page(SelectionContextWidget::PatchTab));
        ASSERT_NE(page, nullptr);
        PatchView *grid = page->patchView();
        const PatchView::Geometry &g = grid->geometry();
        // A grid that has no columns yet would make the modulo and the division below divide by
        // zero.
        const int columns = std::max(1, g.columns);
        // The middle of the channel's cell in the grid's own content. With 8 columns, channel 9 is
        // in column 9 % 8 = 1 and row 9 / 8 = 1, so the point is one and a half cells from the
        // left and from the top.
        const QPoint cell((channel % columns) * g.cellWidth + g.cellWidth / 2,
                          (channel / columns) * g.cellHeight + g.cellHeight / 2);
        // The content may be scrolled, so the scroll bars' values are taken off before the point
        // is mapped: content y 300 with the bar at 100 is y 200 in the viewport. The grid itself
        // isn't scrolled here, so the channel has to be in its visible part.
        const QPoint target = grid->viewport()->mapToGlobal(
            cell - QPoint(grid->horizontalScrollBar()->value(), grid->verticalScrollBar()->value()));
        BrowserItemView *cards = gui()->browser()->list(Browser::FixtureList);
        ASSERT_TRUE(cards->isVisible());
        QModelIndex card;
        // The card is found by the id the model gives under role 257, not by its text, so the
        // names of the fixtures don't matter. Without a match the index stays invalid and the
        // ASSERT below ends the drag before it starts.
        for (int row = 0; row < cards->model()->rowCount(); ++row)
            if (cards->model()->index(row, 0).data(257).toUInt() == fixture)
                card = cards->model()->index(row, 0);
        ASSERT_TRUE(card.isValid()) << "the fixture's card in the browser";
        // visualRect is relative to the viewport, so the card has to be scrolled into view and the
        // list settled before its centre is taken as the start of the drag.
        cards->scrollTo(card);
        Hand::settle();
        Hand::run(RealXDrag::heldDragSteps(cards->viewport()->mapToGlobal(cards->visualRect(card).center()), target,
                                           false, 0.8));
        // The drop is handled by the program in its own time, so the record is waited for. It also
        // has to exist before the next line, because at() throws for a fixture that isn't in the
        // map.
        ASSERT_TRUE(Hand::within([&] { return patch().count(fixture) != 0; })) << "the drop patched nothing";
        EXPECT_EQ(patch().at(fixture), channel);
    }
    // A static scene placed in a room from the add panel, opened, given the
    // swatch of that hue and committed.
    ObjectId colourScene(ObjectId room, double x, double y, int hue, const char *shotName)
    {
        // GoogleTest allows ASSERT only in functions that return void, so this one uses EXPECT and
        // returns INVALID_OBJECT where it can't go on. The caller, scenes(), turns that value into
        // a fatal failure.
        addPanelCard(PainterWidget::ScenesAction);
        auto *scenes = gui()->painterWidget()->findChild<SceneLibraryWidget *>();
        EXPECT_NE(scenes, nullptr);
        if (!scenes || !Hand::within([&] { return scenes->view()->isVisible(); }))
            return Archive::INVALID_OBJECT;
        // The row is chosen by the scene type in its data and not by its place in the list, so the
        // order of the library doesn't matter.
        clickRow(scenes->view(), rowWhere(scenes->view(), [](const QModelIndex &index) {
                     return index.data(SceneLibraryWidget::SceneTypeRole).toInt() == Scene::Static;
                 }));
        EXPECT_TRUE(in("ScenePainter"));
        Hand::clickAt(canvasAt(x, y));
        // Leaves the painter with at most two Escapes, but stops as soon as a scene is open in the
        // editor: an Escape sent then would go to the editor and not to the painter.
        for (int i = 0; i < 2 && !in("Select") && engine()->sceneEditor()->currentScene() == Archive::INVALID_OBJECT;
             ++i)
            Hand::keys(gui(), {QStringLiteral("Escape")});
        const std::vector<ObjectId> made = PlanByHand::scenesIn(db(), room);
        EXPECT_EQ(made.size(), 1u) << "one static scene in the room";
        // The new scene is known only by being the single one found in the room, so the room must
        // not hold another of that kind before the call.
        if (made.size() != 1)
            return Archive::INVALID_OBJECT;
        const ObjectId look = made[0];
        // Opens the scene with a double click only if placing it hasn't opened it already. The
        // pointer is moved first and rests for 0.2 s, then button 1 is clicked twice, 80 ms apart.
        if (engine()->sceneEditor()->currentScene() != look)
            Hand::run({QStringLiteral("mousemove"), QString::number(onScreen(sceneAt(look)).x()),
                       QString::number(onScreen(sceneAt(look)).y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                       QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                       QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1"), QStringLiteral("sleep"),
                       QStringLiteral("0.3")});
        EXPECT_EQ(engine()->sceneEditor()->currentScene(), look) << "the scene opens in its editor";
        auto *context = qobject_cast<SceneEditorContextWidget *>(
            gui()->contextWidget()->page(ContextWidget::SceneEditorPage));
        EXPECT_NE(context, nullptr);
        if (!context)
            return Archive::INVALID_OBJECT;
        StaticSceneContextWidget *edit = context->staticScenePage();
        EXPECT_TRUE(Hand::within([&] { return edit->isVisible(); }));
        ColourSwatchButton *swatch = nullptr;
        // The hue has to match exactly. A grey or white swatch has hsvHue -1 in Qt, so asking for
        // red, hue 0, can't pick one of those. If several swatches share the hue, the last one is
        // taken.
        for (ColourSwatchButton *each : edit->swatchCard()->swatches())
            if (each->colour().hsvHue() == hue)
                swatch = each;
        EXPECT_TRUE(swatch && swatch->isEnabled()) << "a swatch of hue " << hue << " for the room's fixtures";
        if (!swatch)
            return Archive::INVALID_OBJECT;
        Hand::click(swatch);
        Hand::shot(shot(shotName));
        Hand::click(Hand::buttonFor(engine()->sceneEditor()->commitAction(), gui()));
        // The commit closes the editor. Waiting for that here means the next click on the plan
        // meets the plan and not a scene that is still being edited.
        EXPECT_TRUE(Hand::within([&] { return engine()->sceneEditor()->currentScene() == Archive::INVALID_OBJECT; }));
        return look;
    }
    QPointF sceneAt(ObjectId scene) const { return PlanByHand::sceneAt(engine(), db(), scene); }
    // The timeline the timeline scene plays.
    ObjectId contentOfTimeline() const
    {
        // Goes through the scene to its contentId on each call, so it also works on the reopened
        // project. Without the scene it gives INVALID_OBJECT, and the callers check the timeline
        // they then look up.
        const auto scene = Archive::getObject<Scene>(timelineScene, db());
        return scene ? ObjectId(scene->contentId) : Archive::INVALID_OBJECT;
    }
    // The devices beside the controllers: their kind and controller names.
    std::map<ObjectId, std::pair<int, QString>> devices() const
    {
        std::map<ObjectId, std::pair<int, QString>> found;
        // The iterator stands before the first object until next() is called, which is why next()
        // is the loop's condition. Type and variant are packed into one number, so type 2 with
        // variant 3 gives 515; the name is the one for controller 0.
        for (auto it = Archive::objects<RemoteDevice>(db()); it.next();)
            found[it->objectId()] = {it->key().type * 256 + it->key().variant, it->nameFor(0)};
        return found;
    }
    // The run controls' button of a simulator action pressed.
    void press(int simulatorAction)
    {
        // The button is found through the action it shows, so a button that is missing from the
        // window is a failure here, even if the action itself could be triggered.
        QAction *action = engine()->simulationController()->actions().action(simulatorAction);
        QToolButton *button = Hand::buttonFor(action, gui());
        ASSERT_NE(button, nullptr) << "the button of " << action->text().toStdString();
        Hand::click(button);
    }
    // The scene started from its menu on the plan while the project plays.
    void activate(ObjectId scene)
    {
        const QPoint at = onScreen(sceneAt(scene));
        // Button 3 opens the menu, which gets 0.6 s to appear; Down then reaches an entry and
        // Return takes it. This depends on the entry that starts the scene being the one the first
        // Down lands on, so a change to the menu's order breaks it.
        Hand::run({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                   QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("3"),
                   QStringLiteral("sleep"), QStringLiteral("0.6"), QStringLiteral("key"), QStringLiteral("Down"),
                   QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("key"), QStringLiteral("Return"),
                   QStringLiteral("sleep"), QStringLiteral("0.3")});
    }
    static QColor pixelAt(const QPoint &at)
    {
        // Reads one pixel of the screen, not of a widget, so it sees what really lies on top at
        // that place. Anything that covers the plan there, such as the station's window, is what
        // gets read.
        return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1).toImage().pixelColor(0, 0);
    }
    static bool near(const QColor &c, int hue)
    {
        // Strong, bright colours only, within 12 degrees of the hue: for 240 that is 228 to 252.
        // The difference doesn't wrap round the circle, so a red of hue 355 is 355 away from 0; a
        // caller that wants such reds asks for 360 as well. Grey has hue -1, close to 0, but falls
        // to the saturation test.
        return c.saturation() > 180 && c.value() > 180 && std::abs(c.hsvHue() - hue) <= 12;
    }

public:
    // The steps of the job, in order.
    void newProject();
    void fixturesInTwoRooms();
    void outputsAndPatch();
    void scenes();
    void tagsScheduleAndInteraction();
    // This and the next two are run by tagsScheduleAndInteraction, in this order, and have no
    // entry of their own in the test's table.
    void tags();
    void schedule();
    void interaction();
    void touchStation();
    void simulation();
    void saveCloseReopen();
    void upload();

protected:
    // What the steps leave for the next ones.
    QTemporaryDir folder;
    // Connected in outputsAndPatch and still needed in upload, which sends the project to it and
    // reads the live output it received; so it lives as long as the test and not as long as one
    // step.
    NetTest::FakeNode fake;
    ObjectId hall = Archive::INVALID_OBJECT, foyer = Archive::INVALID_OBJECT;
    // The placed fixture in the hall: its id is patched at channel 0, its place on the plan is
    // where simulation() reads the colour.
    PlanByHand::Placed hallRgb;
    std::vector<PlanByHand::Placed> foyerRow;
    ObjectId hallScene = Archive::INVALID_OBJECT, foyerScene = Archive::INVALID_OBJECT;
    ObjectId timelineScene = Archive::INVALID_OBJECT;
    // Set by schedule() and interaction(), then used by saveCloseReopen to make sure that both
    // objects are among those it compares.
    ObjectId weekdayEvenings = Archive::INVALID_OBJECT, binding = Archive::INVALID_OBJECT;
    QString file;
    ObjectId station = Archive::INVALID_OBJECT;
    // The fake controller writes the uploaded bytes into this folder, under a path it is told when
    // it is connected, and upload() unpacks them beside it. It is apart from the folder that holds
    // the saved project.
    QTemporaryDir received;
};

// "New Project..." from the landing page: the name typed, no types yet (the
// library wizard brings them), the canvas as it comes, a city for the
// astronomical times, "Create Project".
void WholeJobUnderX::newProject()
{
    NewProjectWizardShown shown;
    const auto landingCard = [&] { return newProjectCard(); };
    ASSERT_TRUE(Hand::within([&] { return landingCard() != nullptr; })) << "the landing page's new-project card";
    LocationData site;
    // throughWizard takes two parts: the first opens the wizard, the second works in it. An ASSERT
    // in the second part leaves that lambda only, so the page checks stop the work in the wizard,
    // and the recorded failure ends the job when the step returns.
    const bool made = Hand::throughWizard<NewProjectHelper>(
        [&] { Hand::click(landingCard()); },
        [&](NewProjectHelper *wizard) {
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::ProfilePage);
            auto *form = wizard->findChild<ProjectProfilePropertiesWidget *>();
            ASSERT_NE(form, nullptr);
            Hand::typeInto(form->nameEdit(), QStringLiteral("Harbour"));
            Hand::shot(shot("01_new_project_name"));
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::FixtureStartPage);
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::CanvasPage);
            Hand::shot(shot("01_new_project_canvas"));
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::BehaviourPage);
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::LocationMenuPage);
            card(wizard->currentPage(), QVariant::fromValue(SetLocationHelperMenuPage::ChooseCity));
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::CityPage);
            auto *cities = qobject_cast<ChooseCityHelperPage *>(wizard->currentPage());
            ASSERT_NE(cities, nullptr);
            Hand::click(cities->searchField());
            Hand::type(wizard, QStringLiteral("lon"));
            // The typed letters filter the list, and the filtered list needs a row before Down can
            // reach one and row 0 can be read.
            ASSERT_TRUE(Hand::within([&] { return cities->proxy()->rowCount() > 0; }));
            Hand::keys(wizard, {QStringLiteral("Down")});
            // Which city comes first is left open: its location is read from row 0 of the filtered
            // list and later compared with what the project stored. It is read before Return,
            // because Return moves the wizard on to the next page.
            site = ChooseCityHelperPage::locationOf(cities->proxy()->index(0, 0));
            Hand::keys(wizard, {QStringLiteral("Return")});
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::LocationPage);
            Hand::shot(shot("01_new_project_location"));
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), NewProjectHelper::ControllerPage);
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(),
                      QStringLiteral("Create Project"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(made);
    ASSERT_TRUE(Hand::within([&] { return app.project() && app.project()->dbId() >= 0; })) << "a project opened";
    engine()->versionedSettings()->clearGroup(QStringLiteral("NewProject/Fixtures"), false);
    EXPECT_EQ(storedProfile().name, QStringLiteral("Harbour"));
    // Checked before the comparison, because a site that was never filled in would make the
    // comparison below say nothing about the city.
    ASSERT_TRUE(site.isSet());
    EXPECT_EQ(SetLocationHelper::storedLocation(), site) << "the city is the site of the astronomical times";
    ASSERT_TRUE(Hand::within([&] { return plan()->isVisible(); }));
    // The browser, where the fixtures' cards are, shown from its button.
    QAction *browserShown = engine()->preferences()->action(LumekPreferences::BrowserVisible);
    // The button toggles the browser, so it is pressed only when the browser is off. The browser
    // has to be visible because patchByDrag starts its drags from the cards in it.
    if (!browserShown->isChecked())
        Hand::click(Hand::buttonFor(browserShown, gui()));
    ASSERT_TRUE(Hand::within([&] { return gui()->browser()->isVisible(); }));
    Hand::shot(shot("01_new_project_made"));
}

// The library wizard brings the generic RGB type in; two rooms dragged out,
// an RGB placed in the hall with the painter and a row of them in the foyer
// with the array tool.
void WholeJobUnderX::fixturesInTwoRooms()
{
    // Asked before and after the wizard. Only the change from absent to present shows that the
    // wizard brought the type in.
    const auto inProject = [](FixtureModelKey key) {
        return UsageTracker::fixtureModelForKey(key.word(), 0) != Archive::INVALID_OBJECT;
    };
    ASSERT_FALSE(inProject(RgbKey)) << "the new project holds no types yet";
    addPanelCard(PainterWidget::FixturesAction);
    PainterWidget *panel = gui()->painterWidget();
    // The wizard's button is on the library page, so that page has to be up before the button is
    // looked for.
    ASSERT_TRUE(Hand::within([&] { return panel->currentPage() == PainterWidget::FixtureLibraryPage; }));
    QToolButton *opener = Hand::buttonFor(launch(HelperLaunchActions::ConfigureFixtureLibrary), panel);
    ASSERT_NE(opener, nullptr) << "the library page's wizard button";
    const bool ended = Hand::throughWizard<FixtureModelHelper>(
        [&] { Hand::click(opener); },
        [&](FixtureModelHelper *wizard) {
            Hand::click(wizard->startPage()->genericButton());
            ASSERT_EQ(wizard->currentPage(), wizard->genericTypesPage());
            tickType(wizard->genericTypesPage()->view(), RgbKey);
            EXPECT_TRUE(wizard->model()->isSelected(RgbKey));
            Hand::shot(shot("02_fixture_library"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    ASSERT_TRUE(inProject(RgbKey));

    addPanelCard(PainterWidget::SpaceAction);
    ASSERT_TRUE(in("SpacePainter"));
    // The painter stays armed between the two drags. The hall covers x 0.12 to 0.42 and the foyer
    // 0.55 to 0.85, both y 0.2 to 0.7. The gap between them matters: the touch station is placed
    // at its middle, (0.42 + 0.55) / 2 = 0.485.
    Hand::run(RealXDrag::heldDragSteps(canvasAt(0.12, 0.2), canvasAt(0.42, 0.7), false, 0.4));
    Hand::run(RealXDrag::heldDragSteps(canvasAt(0.55, 0.2), canvasAt(0.85, 0.7), false, 0.4));
    backToSelect();
    const std::vector<ObjectId> made = PlanByHand::rooms(db());
    ASSERT_EQ(made.size(), 2u);
    // Takes the rooms in the order they were drawn. The check below that the RGB at x 0.27 lies in
    // the hall, and the one that the row lies in the foyer, would fail if the two were swapped.
    hall = made[0];
    foyer = made[1];
    Hand::shot(shot("02_two_rooms"));

    armLibraryType(RgbKey);
    Hand::clickAt(canvasAt(0.27, 0.4));
    ASSERT_EQ(PlanByHand::placedOf(engine(), db(), RgbKey).size(), 1u) << "one RGB in the hall";
    hallRgb = PlanByHand::placedOf(engine(), db(), RgbKey)[0];
    EXPECT_EQ(hallRgb.space, hall);
    // The array tool: a drag with the painter armed lays a row out, a press
    // beside it commits the row.
    if (!in("SingleFixturePainter"))
        armLibraryType(RgbKey);
    // From x 0.6 to 0.8 the drag stays inside the foyer, so the whole row belongs to that room.
    Hand::run(RealXDrag::heldDragSteps(canvasAt(0.6, 0.4), canvasAt(0.8, 0.41), false, 0.4));
    ASSERT_TRUE(in("RectangularFixtureArrayPainter"));
    Hand::shot(shot("02_array_laid_out"));
    // Commands are counted from 0, so the number of steps before the commit is the index of the
    // step it adds: with 5 steps on the stack the new one is text(5), and the count becomes 6.
    const int steps = stack()->count();
    const QPoint beside = canvasAt(0.7, 0.62);
    // Press and release are sent apart, with 0.4 s between them, at (0.7, 0.62): inside the foyer
    // but below the row laid out at about y 0.4.
    Hand::run({QStringLiteral("mousemove"), QString::number(beside.x()), QString::number(beside.y()),
               QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1"),
               QStringLiteral("sleep"), QStringLiteral("0.4"), QStringLiteral("mouseup"), QStringLiteral("1"),
               QStringLiteral("sleep"), QStringLiteral("0.2")});
    ASSERT_TRUE(Hand::within([&] { return stack()->count() == steps + 1; }));
    EXPECT_EQ(stack()->text(steps), QStringLiteral("Create Fixture Array"));
    backToSelect();
    // The row is whatever RGB isn't the one in the hall, told apart by instance. It needs at least
    // two, so that a single fixture dropped by the drag doesn't pass for an array.
    for (const PlanByHand::Placed &p : PlanByHand::placedOf(engine(), db(), RgbKey))
        if (p.instance != hallRgb.instance)
            foyerRow.push_back(p);
    ASSERT_GE(foyerRow.size(), 2u) << "a row of RGBs";
    for (const PlanByHand::Placed &p : foyerRow)
        EXPECT_EQ(p.space, foyer);
    Hand::shot(shot("02_fixtures_placed"));
}

// The fake controller on its own host, found by the program's discovery as
// the project's controller; "Configure outputs" makes its Art-Net universes;
// the fixtures patched by drags onto the patch page.
void WholeJobUnderX::outputsAndPatch()
{
    ASSERT_TRUE(received.isValid());
    // The fake controller is given the open project's database id, so that the program can take it
    // for this project's controller. It is also told where to write an upload, and a clock that
    // agrees with this machine; the offset goes from seconds to minutes, so 3600 becomes 60.
    ASSERT_TRUE(ShellTest::connectFakeController(engine(), fake, Archive::databaseUuid(db()), db(),
                                                 QJsonObject{{"upload_path", received.filePath("upload.bin")},
                                                             {"config", QJsonObject{{"clockSeconds", double(QDateTime::currentSecsSinceEpoch())},
                                                                                    {"utcOffsetMinutes", QDateTime::currentDateTime().offsetFromUtc() / 60}}}}))
        << "the fake controller found on its link";
    // The tab comes first, because the button that opens the outputs wizard is on the tool bar of
    // the patch panel.
    contextTab(SelectionContextWidget::PatchTab);
    QToolButton *opener = Hand::buttonFor(launch(HelperLaunchActions::ConfigureOutputs), gui());
    ASSERT_NE(opener, nullptr) << "\"Configure outputs\" on the patch panel's tool bar";
    const bool ended = Hand::throughWizard<ConfigureOutputsHelper>(
        [&] { Hand::click(opener); },
        [&](ConfigureOutputsHelper *wizard) {
            card(wizard->page(ConfigureOutputsHelper::SelectProtocol),
                 QVariant::fromValue(OutputDriverType(UniverseKey::ArtNet)));
            ASSERT_EQ(wizard->currentPageId(), ConfigureOutputsHelper::ArtNetUniverses);
            auto *artNet = static_cast<UniverseHelperPage *>(wizard->page(ConfigureOutputsHelper::ArtNetUniverses));
            Hand::click(Hand::buttonFor(artNet->objectView()->action(ObjectViewWidget::AddAction), artNet));
            ASSERT_EQ(wizard->currentPageId(), ConfigureOutputsHelper::CreateArtNet);
            Hand::typeInto(wizard->createArtNetPage()->rangeEdit(), QStringLiteral("1-2"), false);
            // The same button name serves two levels. This press ends the page that creates
            // universes and returns to their list; the one after the screenshot ends the wizard.
            Hand::press(wizard, "finishButton");
            ASSERT_EQ(wizard->currentPageId(), ConfigureOutputsHelper::ArtNetUniverses);
            Hand::shot(shot("03_outputs_artnet"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    // A multiset, so a universe made twice would show up as well as one that is missing.
    ASSERT_EQ(universes(UniverseKey::ArtNet), (std::multiset<quint32>{1, 2}));

    // The patch page on Art-Net universe 1.
    auto *page = qobject_cast<PatchWidget *>(
        gui()->contextWidget()->selectionContext()->page(SelectionContextWidget::PatchTab));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(Hand::within([&] { return page->isVisible(); }));
    QComboBox *chooser = page->universeChooser();
    int artNetRow = -1;
    // Stops at the first row that names Art-Net, and leaves -1 if there is none. The drags below
    // patch into whatever universe is chosen here, and upload() later looks for the hall's colour
    // on Art-Net universe 1.
    for (int row = 0; row < chooser->count() && artNetRow < 0; ++row)
        if (chooser->itemText(row).contains(QLatin1String("Art-Net")))
            artNetRow = row;
    ASSERT_GE(artNetRow, 0) << "Art-Net among the patch page's universes";
    if (chooser->currentIndex() != artNetRow)
        Hand::chooseRow(chooser, artNetRow);
    Hand::shot(shot("03_patch_page"));
    Hand::clickAt(onScreen(hallRgb.at));
    // Channel 0 here is channel 1 on the wire. The RGB takes three channels, so the hall's fixture
    // fills channels 1 to 3, the three that upload() reads.
    patchByDrag(hallRgb.fixture, 0);
    std::set<ObjectId> foyerFixtures;
    // Collected in a set, so a fixture that appears more than once in the row is dragged only
    // once.
    for (const PlanByHand::Placed &p : foyerRow)
        foyerFixtures.insert(p.fixture);
    // The row starts clear of the hall's channels 0 to 2 and moves on by three for each RGB: 9,
    // 12, 15 and so on, so no two fixtures overlap.
    int channel = 9;
    for (ObjectId fixture : foyerFixtures) {
        patchByDrag(fixture, channel);
        channel += 3;
    }
    Hand::shot(shot("03_patched"));
}

// A static scene per room: the hall's blue, the foyer's red.
void WholeJobUnderX::scenes()
{
    // The scenes are placed at y 0.6, away from the fixtures at about y 0.4, whose pixels
    // simulation() reads. Blue is hue 240 and red is hue 0; the two are far enough apart that one
    // room's colour can't pass for the other's.
    hallScene = colourScene(hall, 0.27, 0.6, 240, "04_hall_scene_blue");
    ASSERT_NE(hallScene, Archive::INVALID_OBJECT);
    foyerScene = colourScene(foyer, 0.7, 0.6, 0, "04_foyer_scene_red");
    ASSERT_NE(foyerScene, Archive::INVALID_OBJECT);

    // A timeline scene in the hall, an element drawn on the hall's row with
    // the element painter, committed.
    addPanelCard(PainterWidget::ScenesAction);
    auto *library = gui()->painterWidget()->findChild<SceneLibraryWidget *>();
    ASSERT_TRUE(library && Hand::within([&] { return library->view()->isVisible(); }));
    clickRow(library->view(), rowWhere(library->view(), [](const QModelIndex &index) {
                 return index.data(SceneLibraryWidget::SceneTypeRole).toInt() == Scene::TimelineScene;
             }));
    Hand::clickAt(canvasAt(0.2, 0.62));
    // The same rule as in colourScene: Escape leaves the painter but is not sent once a scene is
    // open in the editor.
    for (int i = 0; i < 2 && !in("Select") && engine()->sceneEditor()->currentScene() == Archive::INVALID_OBJECT; ++i)
        Hand::keys(gui(), {QStringLiteral("Escape")});
    // Asked for by type, since the hall already holds the blue static scene.
    const std::vector<ObjectId> timelines = PlanByHand::scenesIn(db(), hall, Scene::TimelineScene);
    ASSERT_EQ(timelines.size(), 1u) << "one timeline scene in the hall";
    timelineScene = timelines[0];
    if (engine()->sceneEditor()->currentScene() != timelineScene) {
        const QPoint at = onScreen(sceneAt(timelineScene));
        Hand::run({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                   QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("--repeat"),
                   QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1"),
                   QStringLiteral("sleep"), QStringLiteral("0.3")});
    }
    ASSERT_EQ(engine()->sceneEditor()->currentScene(), timelineScene) << "the timeline opens in its editor";
    TimelineContextWidget *panel = nullptr;
    ASSERT_TRUE(Hand::within([&] {
        // The window may have several of these panels; the visible one belongs to the open scene.
        // The pointer is kept because the place of the drag is worked out from it.
        for (TimelineContextWidget *each : gui()->findChildren<TimelineContextWidget *>())
            if (each->isVisible())
                panel = each;
        return panel != nullptr;
    })) << "the timeline panel";
    TimelineElementPainter *painter = engine()->timelineElementPainter();
    Hand::click(Hand::buttonFor(painter->addAction(), gui()));
    // The drag draws an element only once the painter waits for one, so the mode is checked after
    // the button and before the drag.
    ASSERT_TRUE(Hand::within([&] { return painter->mode() == TimelineElementPainter::Waiting; }));
    TimelineWidget *area = panel->elementArea();
    // The editor's undo stack, not the project's: edits inside an open scene are counted here, and
    // the commit comes later.
    const int editsBefore = engine()->sceneEditor()->undoStack()->count();
    const int row = engine()->sceneEditor()->rowModel()->rowIndexOf(LumekTimelineRowModel::spaceRowKey(quint32(hall))).second;
    // The middle of the hall's row as it lies on the screen: for row 2 with a height of 30 and a
    // scroll offset of 10 that is 60 + 15 - 10 = 65.
    const int y = row * panel->rowHeight() + panel->rowHeight() / 2 - area->scrollOffset();
    // The ends are given as times, 1000 and 6000, and the widget's own mapper turns them into
    // positions, so the drag covers the same stretch of time whatever the zoom.
    const QPoint from(int(area->mapper().timeToPos(1000)), y), to(int(area->mapper().timeToPos(6000)), y);
    Hand::run(RealXDrag::heldDragSteps(area->mapToGlobal(from), area->mapToGlobal(to), false, 0.3));
    ASSERT_TRUE(Hand::within([&] { return engine()->sceneEditor()->undoStack()->count() > editsBefore; }))
        << "an element drawn on the hall's row";
    Hand::shot(shot("04_timeline_element"));
    // Escape is sent only if the painter is still armed, so that it doesn't reach the editor
    // itself.
    if (painter->addAction()->isChecked())
        Hand::keys(gui(), {QStringLiteral("Escape")});
    Hand::click(Hand::buttonFor(engine()->sceneEditor()->commitAction(), gui()));
    ASSERT_TRUE(Hand::within([&] { return engine()->sceneEditor()->currentScene() == Archive::INVALID_OBJECT; }));
    // Read from the database after the commit, so it shows what was stored and not what the editor
    // had on the screen.
    const auto stored = Archive::getObject<Timeline>(contentOfTimeline(), db());
    ASSERT_TRUE(stored);
    EXPECT_GE(stored->elementIds().count(), 1u) << "the committed timeline holds the element";
    Hand::shot(shot("04_scenes"));
}

// Played on the plan: each room's scene started from its menu shows its
// colour on the room's fixtures on the screen; Stop ends it.
void WholeJobUnderX::simulation()
{
    const QPoint hallOnScreen = onScreen(hallRgb.at);
    const QPoint foyerOnScreen = onScreen(foyerRow.front().at);
    // Taken before Play, so that blue seen later can come only from the scene.
    EXPECT_FALSE(near(pixelAt(hallOnScreen), 240)) << "blue before playing";
    press(SimulatorActions::Play);
    ASSERT_TRUE(Hand::within([&] { return ShellTest::simulating(engine()); }));
    activate(hallScene);
    activate(foyerScene);
    EXPECT_TRUE(Hand::within([&] { return near(pixelAt(hallOnScreen), 240); }))
        << "the hall's fixture is " << pixelAt(hallOnScreen).name().toStdString();
    // Red lies at the seam of the colour circle: a pixel of hue 5 is near 0 and one of hue 355 is
    // near 360, so both are asked.
    EXPECT_TRUE(Hand::within([&] { return near(pixelAt(foyerOnScreen), 0) || near(pixelAt(foyerOnScreen), 360); }))
        << "the foyer's fixture is " << pixelAt(foyerOnScreen).name().toStdString();
    Hand::shot(shot("07_simulated_plan"));
    press(SimulatorActions::Stop);
    ASSERT_TRUE(Hand::within([&] { return !ShellTest::simulating(engine()); }));
    EXPECT_TRUE(Hand::within([&] { return !near(pixelAt(foyerOnScreen), 0); })) << "still red after Stop";

    // Played afresh, the station's window opened by a double click on it:
    // the theme lists the rooms, the foyer's scene button starts its scene.
    press(SimulatorActions::Play);
    ASSERT_TRUE(Hand::within([&] { return ShellTest::simulating(engine()); }));
    const auto stored = Archive::getObject<TouchStation>(station, db());
    ASSERT_TRUE(stored);
    // The station keeps its location in other coordinates than the plan's, so it is mapped to the
    // plan first and from there to the screen.
    const QPoint stationOnScreen = onScreen(engine()->spaceTransformCache()->mapToPlan(stored->location));
    Hand::run({QStringLiteral("mousemove"), QString::number(stationOnScreen.x()),
               QString::number(stationOnScreen.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
               QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
               QStringLiteral("80"), QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.3")});
    StationSimulationManager *manager = engine()->stationSimulationManager();
    // The manager may have no window for the station until it is opened, so the pointer is tested
    // before it is asked whether it is visible.
    ASSERT_TRUE(Hand::within([&] { return manager->window(station) && manager->window(station)->isVisible(); }))
        << "a double click on the station opens its window";
    StationSimulationWidget *window = manager->window(station);
    QQuickWidget *view = window->quickWidget();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 10000));
    // Only the window that composes the Qt Quick view has a GL-capable
    // surface; the main window's is raster, which spared the start the driver.
    ASSERT_TRUE(window->windowHandle() && gui()->windowHandle());
    EXPECT_EQ(window->windowHandle()->surfaceType(), QSurface::RasterGLSurface);
    EXPECT_EQ(gui()->windowHandle()->surfaceType(), QSurface::RasterSurface);
    // Asked for afresh each time, because the view has no root object until its QML is loaded.
    const auto root = [&] { return view->rootObject(); };
    // Tapped once laid out: until the first frame the buttons lie on top of
    // each other.
    ASSERT_TRUE(Hand::within([&] {
        if (!root())
            return false;
        std::set<qreal> rows;
        const QList<QQuickItem *> buttons = TouchTest::named(root(), QStringLiteral("spaceButton"));
        for (QQuickItem *button : buttons)
            rows.insert(button->mapToScene(QPointF()).y());
        // The buttons count as laid out when no two share a height. Three buttons that all lie at
        // y 0 give one entry in the set, which isn't 3; at 0, 60 and 120 they give three.
        return buttons.size() >= 3 && rows.size() == size_t(buttons.size());
    })) << "the theme shows the rooms";
    const auto tap = [&](QQuickItem *item) {
        ASSERT_NE(item, nullptr);
        // The middle of the item goes from the scene to the view and then to the screen, so that
        // the tap is a real click at the X server and passes through the window like a user's.
        Hand::clickAt(view->mapToGlobal(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint()));
    };
    // The names come from the program's own naming, so the buttons can be found although the rooms
    // and scenes were never given a name in this job.
    const QString foyerName = DisplayNames::spaceName(qint32(foyer));
    const QString foyerSceneName = DisplayNames::sceneName(qint32(foyerScene));
    QStringList rooms;
    QQuickItem *foyerButton = nullptr;
    for (QQuickItem *button : TouchTest::named(root(), QStringLiteral("spaceButton"))) {
        rooms << button->property("text").toString();
        if (button->property("text").toString() == foyerName)
            foyerButton = button;
    }
    EXPECT_TRUE(rooms.contains(DisplayNames::spaceName(qint32(hall)))) << rooms.join(", ").toStdString();
    ASSERT_NE(foyerButton, nullptr) << "the foyer among " << rooms.join(", ").toStdString();
    tap(foyerButton);
    EXPECT_TRUE(Hand::within([&] {
        return TouchTest::named(root(), QStringLiteral("spaceTitle")).value(0)->property("text").toString() == foyerName;
    })) << "the tap on the foyer's button shows the foyer";
    QQuickItem *sceneButton = nullptr;
    ASSERT_TRUE(Hand::within([&] {
        // A button counts only if it is visible and has a scene, which is tested before its name
        // is read.
        for (QQuickItem *button : TouchTest::named(root(), QStringLiteral("sceneButton")))
            if (button->isVisible() && button->property("scene").value<QObject *>() &&
                button->property("scene").value<QObject *>()->property("name").toString() == foyerSceneName)
                sceneButton = button;
        return sceneButton != nullptr;
    })) << "the foyer's scene as a button among " << [&] {
        // GoogleTest builds a streamed message only when the assertion fails, so this lambda runs,
        // and takes its picture, only then. It lists the scene buttons there are and marks the
        // hidden ones.
        QStringList shown;
        for (QQuickItem *button : TouchTest::named(root(), QStringLiteral("sceneButton")))
            if (QObject *scene = button->property("scene").value<QObject *>())
                shown << QStringLiteral("%1%2").arg(scene->property("name").toString()).arg(button->isVisible() ? "" : " (hidden)");
        Hand::shot(shot("07_station_window"));
        return shown.join(QStringLiteral(", ")).toStdString();
    }() << "; the foyer's is " << foyerSceneName.toStdString();
    Hand::shot(shot("07_station_window"));
    EXPECT_FALSE(near(pixelAt(foyerOnScreen), 0)) << "nothing plays before the tap";
    tap(sceneButton);
    // Looked for below the tapped button only, so another scene's state can't be taken for this
    // one's. value(0) gives a null pointer for an empty list, which the next line catches.
    QQuickItem *state = TouchTest::named(sceneButton, QStringLiteral("sceneState")).value(0);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(Hand::within([&] { return state->property("text").toString() == QStringLiteral("Playing"); }))
        << "the scene's state reads " << state->property("text").toString().toStdString();
    Hand::shot(shot("07_station_scene_tapped"));
    // Closed before the plan is read again, because pixelAt sees whatever is on top and the window
    // may lie over the foyer. The simulation goes on without it.
    window->close();
    Hand::settle();
    EXPECT_TRUE(Hand::within([&] { return near(pixelAt(foyerOnScreen), 0); }))
        << "the tapped scene plays on the plan: " << pixelAt(foyerOnScreen).name().toStdString();
    press(SimulatorActions::Stop);
    ASSERT_TRUE(Hand::within([&] { return !ShellTest::simulating(engine()); }));
}

// Saved through the dialog, closed, opened again through the dialog: every
// stored object reads as it was saved.
void WholeJobUnderX::saveCloseReopen()
{
    ASSERT_TRUE(folder.isValid());
    file = folder.filePath(QStringLiteral("harbour.kmproj"));
    PlanByHand::throughFileDialog(gui(), QStringLiteral("ctrl+s"), SaveTitle, file,
                                  [&] { Hand::shot(shot("08_save_dialog")); });
    // The file is what is waited for, since writing it may go on after the dialog has closed.
    ASSERT_TRUE(Hand::within([&] { return QFileInfo::exists(file); })) << "nothing saved at " << file.toStdString();
    // The image is taken after saving and before closing: at that point the open project and the
    // file should hold the same objects.
    const ShellTest::ProjectImage saved = ShellTest::imageOf(db());
    // A comparison can't notice an object that is missing on both sides. These two counts make
    // sure that the event and the interaction are really in the image before it is compared.
    EXPECT_EQ(saved.count({Lumek::SchedulingEvent::ARRAY_ID, quint32(weekdayEvenings)}), 1u)
        << "the weekday evenings among the objects compared";
    EXPECT_EQ(saved.count({IntegrationBinding::ARRAY_ID, quint32(binding)}), 1u)
        << "the interaction among the objects compared";
    const auto savedDevices = devices();
    const auto savedTimeline = Archive::getObject<Timeline>(contentOfTimeline(), db());
    ASSERT_TRUE(savedTimeline);
    // Copied out now, together with the length and the devices, because the project is closed
    // before they are compared.
    const bitvector savedElements = savedTimeline->elementIds();
    const qint32 savedLength = savedTimeline->properties().getLength();
    Hand::keys(gui(), {QStringLiteral("ctrl+w")});
    // Waits until no project is open. Otherwise the same check after Ctrl+O could be met by the
    // old project that has not closed yet.
    ASSERT_TRUE(Hand::within([&] { return !(app.project() && app.project()->dbId() >= 0); }))
        << "Ctrl+W left the project open";
    PlanByHand::throughFileDialog(gui(), QStringLiteral("ctrl+o"), OpenTitle, file,
                                  [&] { Hand::shot(shot("08_open_dialog")); });
    ASSERT_TRUE(Hand::within([&] { return app.project() && app.project()->dbId() >= 0; }))
        << "the saved project did not open";
    Hand::settle();
    const ShellTest::ProjectImage reopened = ShellTest::imageOf(db());
    // The reader gives a device or a timeline without an entry for the
    // first controller an empty one: those are compared by what they hold.
    const auto withoutDevices = [](ShellTest::ProjectImage image) {
        // The loop's header has no increment: erase returns the entry after the one removed, and
        // std::next steps over one that stays. The image comes in by value, so the saved one keeps
        // its entries.
        for (auto it = image.begin(); it != image.end();)
            it = it->first.first == RemoteDevice::ARRAY_ID || it->first.first == Timeline::ARRAY_ID ? image.erase(it)
                                                                                                   : std::next(it);
        return image;
    };
    EXPECT_EQ(ShellTest::differences(withoutDevices(saved), withoutDevices(reopened)), "");
    EXPECT_EQ(devices(), savedDevices);
    const auto timeline = Archive::getObject<Timeline>(contentOfTimeline(), db());
    ASSERT_TRUE(timeline);
    EXPECT_TRUE(timeline->elementIds() == savedElements) << "the timeline's elements";
    EXPECT_EQ(timeline->properties().getLength(), savedLength);
    // The ids and their order have to survive, because upload() goes on using hall and hallScene
    // in the reopened project.
    EXPECT_EQ(PlanByHand::rooms(db()), (std::vector<ObjectId>{hall, foyer}));
    Hand::shot(shot("08_reopened"));
}

// The Control tab's wizards one after another: the tags, the schedule and
// the interactions.
void WholeJobUnderX::tagsScheduleAndInteraction()
{
    tags();
    // An ASSERT inside tags() returns from tags() only, so the failure has to be asked for here;
    // otherwise the next wizard would be opened on top of a broken state.
    if (HasFatalFailure())
        return;
    schedule();
    if (HasFatalFailure())
        return;
    interaction();
}

// "Configure Tags..." on the Control tab: a day-or-night tag set.
void WholeJobUnderX::tags()
{
    // Compared as a difference, so it doesn't matter whether the new project already has a tag set
    // of this kind.
    const quint32 before = UsageTracker::tagSetCountOfKind(TagSet::DayNight, 0);
    CardButton *opener = controlCard(ControlContextWidget::TagsCard);
    ASSERT_NE(opener, nullptr);
    const bool ended = Hand::throughWizard<ConfigureTagsHelper>(
        [&] { Hand::click(opener); },
        [&](ConfigureTagsHelper *wizard) {
            ASSERT_EQ(wizard->currentPage(), wizard->tagSetsPage());
            Hand::click(Hand::buttonFor(wizard->tagSetList()->action(ObjectViewWidget::AddAction), wizard));
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->behaviourPage(); }));
            card(wizard->behaviourPage(), QVariant::fromValue(TagSet::DayNight));
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->tagSetPage(); }));
            Hand::shot(shot("05_tags_day_night"));
            // The first press ends the page of the one tag set and returns to the list; the
            // second, after the wait, ends the wizard.
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->tagSetsPage(); }));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    EXPECT_EQ(UsageTracker::tagSetCountOfKind(TagSet::DayNight, 0), before + 1);
}

// "Configure Schedule..." on the Control tab: 19:00 to 23:00 drawn on
// Monday, the hall's timeline scene chosen, repeated weekly on Monday to
// Friday by the weekday boxes, "Add Event", then Finish.
void WholeJobUnderX::schedule()
{
    using namespace ScheduleByHand;
    // One bit for each day with Monday lowest: 1 + 2 + 4 + 8 + 16 = 31, which is 0x1F. Saturday
    // and Sunday stay clear.
    constexpr quint8 MondayToFriday = 0x1F;
    // Looks the event up on each call, so the waits below read its present state and not a copy
    // from before the change. It uses the member weekdayEvenings, which gets its value only after
    // the evening is drawn.
    const auto event = [&] { return Archive::findObject<Lumek::SchedulingEvent>(weekdayEvenings, db()); };
    const int stepsBefore = stack()->count();
    CardButton *opener = controlCard(ControlContextWidget::ScheduleCard);
    ASSERT_NE(opener, nullptr);
    const bool ended = through<ScheduleHelper>(
        [&] { Hand::click(opener); },
        [&](ScheduleHelper *wizard) {
            ASSERT_EQ(wizard->currentPage(), wizard->calendarPage());
            LumekScheduleColumnView *week = wizard->calendarPage()->weekView();
            ASSERT_TRUE(Hand::within([&] { return week->isVisible(); }));
            const int monday = columnOf(week, 1);
            ASSERT_GE(monday, 0);
            // Times are minutes of the day: 19 * 60 = 1140 and 23 * 60 = 1380.
            drawRange(week, monday, 19 * 60, 23 * 60);
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->objectPage(); }))
                << "the drawn evening opens the object page";
            // The event exists as soon as it has been drawn. Its id is kept in the member, because
            // the checks below and saveCloseReopen need it when the wizard is gone.
            weekdayEvenings = wizard->eventId();
            ASSERT_TRUE(event());
            chooseScene(wizard->objectPage(), hall, timelineScene);
            Hand::shot(shot("05_schedule_timeline_scene"));
            Hand::press(wizard, "nextButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->timePage(); }));
            chooseRepeat(wizard->timePage(), Scheduling::RecurrenceType::Weekly);
            const auto repeat = [&] { return event()->getRecurrence(); };
            // The weekday boxes belong to a weekly repeat, so the event has to be weekly before
            // they are ticked.
            ASSERT_TRUE(Hand::within([&] { return repeat().type == Scheduling::RecurrenceType::Weekly; }))
                << "the repeat reaches the event";
            tickWeekdays(wizard->timePage(), MondayToFriday);
            EXPECT_TRUE(Hand::within([&] { return repeat().getWeekdays() == MondayToFriday; }))
                << "on the weekdays: " << int(repeat().getWeekdays());
            Hand::shot(shot("05_schedule_weekdays"));
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->calendarPage(); }));
            // The date comes from Friday's column: in a week that starts on Monday that is column
            // 4, so four days after the first date.
            const QDate friday = week->firstDate().addDays(columnOf(week, 5));
            EXPECT_TRUE(Hand::within([&] { return blockOf(week, weekdayEvenings, friday) != nullptr; }))
                << "the calendar shows Friday's evening";
            EXPECT_EQ(blockOf(week, weekdayEvenings, friday.addDays(1)), nullptr) << "and no Saturday's";
            Hand::shot(shot("05_schedule_week"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    // Drawing, choosing the scene, the repeat and the weekdays together make one undo step, not
    // one each.
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Configure schedule"));

    // What the project holds: one series of the timeline scene, on the
    // weekdays' evenings.
    std::vector<Archive::ObjectPtr<Lumek::SchedulingEvent>> ofTimeline;
    for (auto it = Archive::objects<Lumek::SchedulingEvent>(db()); it.next();)
        if (it->targetArray == Lumek::SchedulingEvent::SCENE_ARRAY && ObjectId(it->targetId) == timelineScene)
            ofTimeline.push_back(Archive::findObject<Lumek::SchedulingEvent>(it->objectId(), db()));
    ASSERT_EQ(ofTimeline.size(), 1u) << "one series of the timeline scene";
    const auto &stored = *ofTimeline[0];
    EXPECT_EQ(stored.objectId(), weekdayEvenings);
    EXPECT_EQ(stored.getRecurrence().type, Scheduling::RecurrenceType::Weekly);
    EXPECT_EQ(stored.getRecurrence().getWeekdays(), MondayToFriday);
    EXPECT_EQ(stored.extent.startDate.dayOfWeek(), 1) << "from a Monday";
    // Pixels fall on minutes only to within a few.
    EXPECT_LE(std::abs(stored.extent.startTime.secsTo(QTime(19, 0))), 240)
        << stored.extent.startTime.toString().toStdString();
    EXPECT_EQ(stored.extent.endType, Scheduling::EventEndType::Duration);
    // Seconds, with four minutes allowed either way: an evening drawn as 19:02 to 23:01 lasts
    // 14340 s, 60 less than 4 * 3600 = 14400, and passes. The end type is checked first, because
    // the duration counts only for that type.
    EXPECT_LE(std::abs(stored.extent.duration - 4 * 3600), 240) << stored.extent.duration;
}

// "Configure Interactions..." on the Control tab: the controller's first
// contact closure (a digital input where it has none) toggling the hall to
// its scene.
void WholeJobUnderX::interaction()
{
    using namespace InteractionsByHand;
    const auto controller = Archive::getObject<Controller>(0, db());
    ASSERT_TRUE(controller);
    // The controller's two inputs: analog (0), digital (1) or contact
    // closure (2).
    constexpr quint8 Analog = 0, ContactClosure = 2;
    // Two passes over the two inputs: the first looks for a contact closure, the second runs only
    // if none was found and takes any input that isn't analog. Analog and closure give port 1 from
    // the first pass; digital and analog give port 0 from the second.
    int port = -1;
    for (int each = 0; each < 2 && port < 0; ++each)
        if (controller->gpioInputPort(each).type == ContactClosure)
            port = each;
    for (int each = 0; each < 2 && port < 0; ++each)
        if (controller->gpioInputPort(each).type != Analog)
            port = each;
    ASSERT_GE(port, 0) << "a digital input on the controller";
    // The same key is used to find the input's name for the wizard and to check the stored source,
    // so both speak of the same port.
    const IntegrationPropertyKey input{IntegrationProperties::DigitalInput, Controller::ARRAY_ID, 0,
                                       quint32(port)};
    const QString inputName = integrationOutputDescription(input, *engine()->flavour());
    const QString hallName = DisplayNames::spaceName(qint32(hall));
    const int stepsBefore = stack()->count();
    const bool ended = InteractionsByHand::throughWizard(
        controlCard(ControlContextWidget::InteractionsCard), [&](ConfigureIntegrationBindingsHelper *wizard) {
            IntegrationBindingSummaryPage *summary = wizard->summaryPage();
            ASSERT_EQ(wizard->currentPage(), wizard->listPage());
            addInteraction(wizard);
            chooseEnd(wizard, summary->sourceCard(), QStringLiteral("Digital Input"), inputName,
                      shot("05_interaction_inputs"));
            chooseEnd(wizard, summary->sinkCard(), QStringLiteral("Active Scene"), hallName);
            toggleToScene(wizard, hallScene, shot("05_interaction_transforms"),
                          shot("05_interaction_toggle"));
            Hand::shot(shot("05_interaction_summary"));
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->listPage(); }));
            Hand::shot(shot("05_interaction_list"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Configure Interactions"));

    // The stored interaction: the controller's input drives the hall, whose
    // scene it starts.
    std::vector<ObjectId> made;
    for (auto it = Archive::objects<IntegrationBinding>(db()); it.next();)
        made.push_back(it->objectId());
    // The project was new, so the single binding found is the one just made, and its id is kept
    // for saveCloseReopen.
    ASSERT_EQ(made.size(), 1u) << "one interaction";
    binding = made[0];
    const auto stored = Archive::getObject<IntegrationBinding>(binding, db());
    EXPECT_TRUE(stored->source == input) << "the input " << inputName.toStdString();
    EXPECT_TRUE(stored->target == (IntegrationPropertyKey{IntegrationProperties::ActiveScene, Space::ARRAY_ID,
                                                          quint32(hall), 0}))
        << "the hall's active scene";
    // The transform is held through its base type; the cast gives null for any other kind, which
    // the ASSERT reports before onId is read.
    const auto toggle = std::dynamic_pointer_cast<ScenePairTransformDefinition>(stored->transform);
    ASSERT_TRUE(toggle) << "a toggle between scenes";
    EXPECT_EQ(ObjectId(toggle->onId), hallScene) << "the hall's scene when the input closes";
}

// A touch station placed between the rooms, the shipped theme taken from
// the wizard's carousel.
void WholeJobUnderX::touchStation()
{
    const StationModel *model = touchStationModel();
    ASSERT_NE(model, nullptr);
    QUuid theme;
    // Placing the station is what opens the wizard, so the first part is a placement on the plan
    // and not a button. The place is the gap between the rooms, x 0.42 to 0.55.
    const bool ended = Hand::throughWizard<ConfigureTouchStationHelper>(
        [&] { placeStation(model, canvasAt(0.485, 0.45)); },
        [&](ConfigureTouchStationHelper *wizard) {
            ASSERT_EQ(wizard->currentPage(), wizard->themePage());
            // The wizard works on a set of stations. Only the one just placed is in question here,
            // and its id is needed after the wizard, in simulation().
            station = ObjectId(wizard->stations().find_first());
            PreviewStationWidget *carousel = wizard->themePage()->carousel();
            QToolButton *next = Hand::buttonFor(carousel->nextAction(), carousel);
            // Turns the carousel until the shipped theme comes up, however far along it is, with
            // eight presses as the limit. It also stops if there is no button, and the ASSERT
            // below reports either case.
            for (int i = 0; i < 8 && wizard->themeCoordinator()->themeId() != ShippedTheme && next; ++i)
                Hand::click(next);
            theme = wizard->themeCoordinator()->themeId();
            ASSERT_EQ(theme, ShippedTheme) << "the shipped theme in the carousel";
            Hand::shot(shot("06_touch_station_theme"));
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), ConfigureTouchStationHelper::SkinPage);
            Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), ConfigureTouchStationHelper::SpacePagesPage);
            // Each room's scenes offered on the station: the room picked from
            // the tree, its scene page switched on.
            auto *pages = static_cast<SelectPagesForSpacePage *>(wizard->currentPage());
            for (ObjectId room : {hall, foyer}) {
                QTreeView *spaces = pages->spaces()->view();
                clickRow(spaces, rowWhere(spaces, [&](const QModelIndex &index) {
                             return index.data().toString() == DisplayNames::spaceName(qint32(room));
                         }));
                LumekSegmentedControl *recall = pages->properties()->pageControl(Touch::SceneRecall);
                // The switch follows the room picked in the tree, so it is waited for after each
                // pick.
                ASSERT_TRUE(Hand::within([&] { return recall->isVisible() && recall->isEnabled(); }))
                    << "the scene page's switch for " << DisplayNames::spaceName(qint32(room)).toStdString();
                // The switch has two segments, and three quarters of the width is inside the
                // second: x 150 at a width of 200. That one has index 1, which turns the scene
                // page on. Without it the foyer's scene would have no button for simulation() to
                // tap.
                Hand::click(recall, QPoint(recall->width() * 3 / 4, recall->height() / 2));
                EXPECT_EQ(recall->currentIndex(), 1) << "scenes on for " << DisplayNames::spaceName(qint32(room)).toStdString();
            }
            Hand::shot(shot("06_touch_station_space_pages"));
            const auto *finish = wizard->findChild<QPushButton *>(QStringLiteral("finishButton"));
            // The pages in between are taken as they come. Next is pressed until the finish button
            // shows, eight times at most.
            for (int step = 0; step < 8 && !finish->isVisible(); ++step)
                Hand::press(wizard, "nextButton");
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    const auto stored = Archive::getObject<TouchStation>(station, db());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->theme.first, ShippedTheme);
    Hand::shot(shot("06_touch_station_placed"));
}

// "Upload project..." from the main menu to the fake controller: the bytes
// it receives unpack to the saved project's database folder. Live Output
// switched on from its button: the hall's scene reaches the controller's
// Art-Net universe as the program plays it.
void WholeJobUnderX::upload()
{
    QAction *entry = engine()->controllerPropertyModel()->action(ControllerPropertyModel::UploadProjectAction);
    ASSERT_TRUE(Hand::within([&] { return entry->isEnabled(); })) << "the upload entry";
    const bool ended = Hand::throughWizard<UploadProjectHelper>(
        [&] { fromMainMenu(entry); },
        [&](UploadProjectHelper *wizard) {
            Hand::shot(shot("09_upload_opened"));
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->startPage(); }, 30000));
            Hand::shot(shot("09_upload_start"));
            Hand::press(wizard, "nextButton");
            // Packing and sending take longer than a page change, hence 90 s here and 30 s for the
            // start page. The limit of 240 s for the whole wizard has to stay above their sum, 120
            // s.
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->finishedPage(); }, 90000));
            EXPECT_EQ(wizard->finishedPage()->header()->title(), QStringLiteral("Upload Succeeded"));
            Hand::shot(shot("09_upload_finished"));
            Hand::press(wizard, "finishButton");
        },
        240000);
    ASSERT_TRUE(ended);
    // The program's own success page isn't enough to read the file: the controller's event is
    // waited for, so that upload.bin is there in full.
    ASSERT_FALSE(fake.waitForEvent("upload_end", 20000).isEmpty());

    // The copy header, then the archive, unpacked beside it.
    QFile bytes(received.filePath("upload.bin"));
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    ProjectFileHeader header;
    QString error;
    // Reading the header also moves the file's position past it, so the readAll below hands only
    // the archive to bsdtar.
    ASSERT_GT(header.read(bytes, error), 0) << error.toStdString();
    const QString unpacked = received.filePath("unpacked");
    ASSERT_TRUE(QDir().mkpath(unpacked));
    QProcess bsdtar;
    bsdtar.start(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), QStringLiteral("-"), QStringLiteral("-C"), unpacked});
    ASSERT_TRUE(bsdtar.waitForStarted(10000)) << "bsdtar is needed";
    bsdtar.write(bytes.readAll());
    // bsdtar reads the archive from its standard input and learns that it is over when the channel
    // closes; without this it could go on waiting until the time runs out.
    bsdtar.closeWriteChannel();
    ASSERT_TRUE(bsdtar.waitForFinished(30000));
    ASSERT_EQ(bsdtar.exitCode(), 0) << bsdtar.readAllStandardError().toStdString();
    const QDir saved(app.project()->folderPath() + QLatin1Char('/') + DatabaseFolderName);
    const QDir sent(unpacked + QLatin1Char('/') + DatabaseFolderName);
    const QStringList files = saved.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    // Two empty folders would compare as equal, so the saved one has to hold something first.
    // Hidden files are listed too, and the names are compared before the contents.
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(sent.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), files);
    for (const QString &name : files) {
        QFile a(saved.filePath(name)), b(sent.filePath(name));
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(a.readAll() == b.readAll()) << name.toStdString() << " differs in the package";
    }

    // Live output of the hall's blue on Art-Net universe 1, channels 1-3.
    LiveOutputManager *live = engine()->liveOutputManager();
    ASSERT_TRUE(ShellTest::waitForLiveOutput(live));
    const QUuid project = Archive::databaseUuid(db());
    // Taken before Play, so that only what the controller receives from here on is looked at.
    const size_t from = fake.eventCount();
    press(SimulatorActions::Play);
    ASSERT_TRUE(Hand::within([&] { return ShellTest::simulating(engine()); }));
    QToolButton *liveButton = Hand::buttonFor(live->liveOutputAction(), gui());
    ASSERT_NE(liveButton, nullptr) << "the Live Output button";
    Hand::click(liveButton);
    ASSERT_TRUE(Hand::within([&] { return live->liveOutputAction()->isChecked(); }));
    activate(hallScene);
    const QByteArray artNetOne = LiveWire::numberedAddress(UniverseKey::ArtNet, 1);
    QByteArray channels;
    EXPECT_TRUE(Hand::within(
        [&] {
            // The last matching record wins, so channels holds the newest values and the failure
            // message can show them. The hall's RGB is patched at the start of the universe: red
            // 00, green 00, blue ff. A record that is too short gives fewer bytes and doesn't
            // match.
            for (const QByteArray &record : LiveWire::fullRecords(fake, project, from))
                if (LiveWire::wireAddress(record) == artNetOne)
                    channels = record.mid(68, 3);
            return channels == QByteArray::fromHex("0000ff");
        },
        30000))
        << "Art-Net 1 carried " << channels.toHex().toStdString();
    Hand::shot(shot("09_live_output"));
    // The same button switches the output off again before the simulation stops, so the job
    // doesn't end with the program still sending.
    Hand::click(liveButton);
    EXPECT_TRUE(Hand::within([&] { return !live->liveOutputAction()->isChecked(); }));
    press(SimulatorActions::Stop);
}

TEST_F(WholeJobUnderX, ANewProjectToAControllerThatPlaysIt)
{
    // Outside the child the body has nothing to do; the steps need the window and engine that
    // belong to the child.
    if (!inChild())
        return;
    const struct
    {
        const char *name;
        // Pointers to members let the loop name and run the steps alike. TEST_F makes a class
        // derived from the fixture, and such a class can't take the address of a protected member
        // through the base's name, so the steps are public there.
        void (WholeJobUnderX::*run)();
    } steps[] = {
        {"1. new project through its wizard", &WholeJobUnderX::newProject},
        {"2. library types placed in two rooms", &WholeJobUnderX::fixturesInTwoRooms},
        {"3. outputs on the controller found on the network, fixtures patched",
         &WholeJobUnderX::outputsAndPatch},
        {"4. a coloured scene per room", &WholeJobUnderX::scenes},
        {"5. tags, schedule and an interaction", &WholeJobUnderX::tagsScheduleAndInteraction},
        {"6. a touch station with the shipped theme", &WholeJobUnderX::touchStation},
        {"7. simulation", &WholeJobUnderX::simulation},
        {"8. save, close and reopen", &WholeJobUnderX::saveCloseReopen},
        {"9. upload to the controller, live output", &WholeJobUnderX::upload},
    };
    for (const auto &step : steps) {
        // endl flushes the line, so the name is out even if the step crashes the process.
        std::cout << "[  STEP    ] " << step.name << std::endl;
        // Adds the step's name to each failure reported until the end of this turn of the loop,
        // also from the helpers it calls.
        SCOPED_TRACE(step.name);
        (this->*step.run)();
        // Only a fatal failure ends the job, since the next step builds on this one's results. A
        // failed EXPECT is reported and the job goes on.
        if (HasFatalFailure())
            return;
    }
}

} // namespace whole_job
