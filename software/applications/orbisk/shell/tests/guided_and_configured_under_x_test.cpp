// Three roads through the main window on a real X server, as a person takes
// them: the "Patch a fixture" walkthrough from its Home tab suggestion, the
// fixture dragged from the plan onto the patch by a real drag; the
// interactions wizard from the Control tab, interactions made by clicks,
// a tag level and a DALI group's scene numbers typed by digits, and a
// stored interaction listed with its problem; and "Edit interface..." on a
// touch station's page. Each ends checked in the project: its undo step,
// the stored objects, and Ctrl+Z.

#include "wizards_under_x.h"

#include "engine_edit_steps.h"
#include "interactions_by_hand.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/engine_plan_members.h"

#include "orbisk/commands/station_commands.h"
#include "orbisk/helpers/configure_integrations/configure_integration_bindings_helper.h"
#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/integration_binding_pages.h"
#include "orbisk/helpers/configure_integrations/integration_property_pages.h"
#include "orbisk/helpers/configure_integrations/integration_transform_card_button.h"
#include "orbisk/helpers/configure_integrations/integration_transform_pages.h"
#include "orbisk/helpers/configure_integrations/transforms/assigned_value_transform_widgets.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/models/patch_universe_proxy_model.h"
#include "orbisk/shell/widgets/walkthrough_overlay.h"
#include "orbisk/property_models/station_property_model.h"
#include "orbisk/widgets/properties/station_property_widget.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/helpers/touch_station/project_pages_pages.h"
#include "orbisk/helpers/touch_station/station_settings_page.h"
#include "orbisk/widgets/password_widget.h"
#include "orbisk/widgets/switch_control.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/lumek_plan_items.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_engine/playback/group_fader.h"
#include "lx_engine/playback/playback_api.h"
#include "lx_gui/operations/tag_set_builder.h"

#include "lx_objects/dali_interface.h"
#include "lx_objects/display_names.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/space_location.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_widgets/plan_view.h"

#include "lumek_style/lumek_style.h"

#include <QGraphicsView>
#include <QScrollBar>
#include <QStackedWidget>

using namespace wizards_under_x;
using namespace InteractionsByHand;

namespace {

// Drives the main window by mouse and keys and then checks the project's stored objects. The patch
// tests go through readyToCarry, which places a fixture, starts the walkthrough and selects the
// fixture; the interaction tests begin with hallWithScenesAndOccupancy. A helper that fails leaves
// its fields at their invalid defaults, so callers look for failures before they go on.
class GuidedAndConfiguredUnderX : public WizardsUnderX, protected ShellTest::EngineEditSteps
{
protected:
    using WizardsUnderX::app;
    using WizardsUnderX::engine;

    // Read from the open project at each call, so the counts below follow the project that is open
    // at that moment.
    uint32_t db() const { return uint32_t(app.project()->dbId()); }
    bool in(const char *state) const { return engine()->stateMachine()->state(QLatin1String(state))->active(); }

    // Counts what is stored, also while the wizard is open. The tests see the number rise as soon
    // as an interaction is created, long before Finish turns the whole visit into one undo step.
    int bindings() const { return int(Archive::arrayObjectCount(IntegrationBinding::ARRAY_ID, db())); }

    WalkthroughExecutor *executor() const { return engine()->walkthroughExecutor(); }
    QGraphicsView *plan() const { return gui()->planView(); }
    quint32 placed() const { return Archive::arrayObjectCount(FixtureInstance::ARRAY_ID, db()); }
    // Counts the patch model's records that belong to the placed fixture. It compares with the
    // fixture field, so it means something only after placePatchableFixture has filled that in. A
    // fixture may have several records, hence the callers' "more than 0" and search for the first
    // channel.
    int patchedRecords() const
    {
        int n = 0;
        for (const PatchModel::PatchRecord &record : engine()->patchModel()->records())
            n += Archive::ObjectId(record.fixtureId) == fixture;
        return n;
    }
    // The patch page on a DMX universe of the new project, a type it takes
    // brought in, and one fixture of it placed by a click on the plan while
    // the type is painted.
    void placePatchableFixture()
    {
        // Ends a walkthrough that may be running, so the clicks that follow are not taken as steps
        // of it.
        executor()->finish();
        auto *patch = gui()->findChild<PatchWidget *>();
        ASSERT_NE(patch, nullptr);
        grid = patch->patchView();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->objectName(), QStringLiteral("patchView"));
        contextTab(SelectionContextWidget::PatchTab);
        QComboBox *chooser = patch->universeChooser();
        // A universe that is DMX already is left alone. Otherwise the chooser's rows are searched
        // for the first one whose stored universe is DMX; a row without a stored universe gives
        // null and is passed over.
        if (engine()->patchModel()->universeKind() != UniverseKey::Dmx) {
            int dmx = -1;
            for (int row = 0; row < chooser->count() && dmx < 0; ++row)
                if (const auto universe = Archive::getObject<Universe>(
                        chooser->itemData(row, PatchUniverseProxyModel::ObjectIdRole).toUInt(), db());
                    universe && universe->key().kind == UniverseKey::Dmx)
                    dmx = row;
            ASSERT_GE(dmx, 0) << "a DMX universe in the new project";
            // Picked in the combo box by hand and not set on the model, so the page reacts as it
            // does for a person. The wait below allows for the change arriving later.
            Hand::chooseRow(chooser, dmx);
        }
        ASSERT_TRUE(Hand::within([&] { return engine()->patchModel()->universeKind() == UniverseKey::Dmx; }));

        FixtureModelKey type;
        // Tries generic types until the grid accepts one. A candidate is added to the project, the
        // grid is asked, and a refusal is undone, so the project keeps just the type that fits.
        // The tried set stops a refused type from coming round again, and when none is left the
        // ASSERT ends the search.
        for (std::set<quint32> tried; !type.isValid();) {
            const FixtureModelKey next = freshGenericType(tried);
            ASSERT_TRUE(next.isValid()) << "a generic type a DMX universe takes";
            tried.insert(next.word());
            ASSERT_TRUE(push(std::make_unique<AddAndRemoveFixtureModelsCommand>(QList<FixtureModelKey>{next},
                                                                                QList<FixtureModelKey>{}, engine())));
            if (grid->isFixtureModelCompatible(next))
                type = next;
            else
                engine()->undoManager()->undo();
        }
        // The click goes to the middle of the view, so the plan is fitted first to have that point
        // lie on it.
        static_cast<Tarnix::PlanView *>(plan())->zoomToFit();
        engine()->fixturePainter()->paintFromLibrary(type, false);
        Hand::click(plan(), plan()->rect().center());
        ASSERT_TRUE(Hand::within([&] { return placed() == 1; })) << "a fixture placed";
        // Painting is left before anything else is clicked. The tests press and click on the plan
        // later and need the Select state for it, where a click picks a fixture instead of working
        // with the paint tool.
        engine()->stateMachine()->postEvent(new ExitCurrentModeEvent);
        ASSERT_TRUE(Hand::within([&] { return in("Select"); }));
        // One instance was placed, so the loop has a single object to visit. Two ids are kept
        // because the plan shows the instance while the patch refers to the fixture behind it.
        for (auto it = Archive::objects<FixtureInstance>(db()); it.next();) {
            instance = it.current()->objectId();
            fixture = Archive::ObjectId(it.current()->fixture);
        }
        ASSERT_NE(fixture, Archive::INVALID_OBJECT);
        ASSERT_EQ(patchedRecords(), 0);
    }
    // The Home tab's "Patch a fixture" card, clicked.
    void startPatchAFixture()
    {
        contextTab(SelectionContextWidget::HomeTab);
        auto *home = gui()->findChild<HomeWidget *>();
        ASSERT_NE(home, nullptr);
        // suggestionRow() searches this view, so it has to be set before the first wait below.
        suggestions = home->suggestionsWidget()->view();
        ASSERT_TRUE(Hand::within([&] { return suggestionRow().isValid(); })) << "the suggestion is listed";
        EXPECT_NE(suggestionRow().data(SuggestionLibrary::StateRole).toInt(), 1) << "not done yet";
        // Started by a click on the card, as a person would. The first step's target is then the
        // plan, since the fixture is picked up there.
        clickRow(suggestions, suggestionRow());
        ASSERT_TRUE(Hand::within([&] { return executor()->sequence() != nullptr; })) << "the walkthrough started";
        ASSERT_TRUE(stepStarts("Click and drag the fixture")) << executor()->prompt().toStdString();
        EXPECT_EQ(executor()->target(), plan());
    }
    // Searched afresh at each call, since a kept index could go stale when the list changes. The
    // row is known by its walkthrough id and not by its text, and an invalid index comes back
    // while it is not listed.
    QModelIndex suggestionRow() const
    {
        static const QUuid patchFixture(QStringLiteral("{6BB33B3E-13DC-4AB2-BE8A-475D75E75BC0}"));
        return rowWhere(suggestions, [&](const QModelIndex &index) {
            return index.data(SuggestionLibrary::WalkthroughRole).toUuid() == patchFixture;
        });
    }
    // Requires a running sequence as well as the text, so a prompt left over from a walkthrough
    // that has ended cannot pass. The beginning of the prompt is enough.
    bool stepStarts(const char *prompt) const
    {
        return Hand::within(
            [&] { return executor()->sequence() && executor()->prompt().startsWith(QLatin1String(prompt)); });
    }
    // The placed fixture where the plan shows it now, clicked: it is
    // selected and the patch page comes up for it.
    QPoint selectPlacedFixture()
    {
        auto *scene = static_cast<LumekPlanScene *>(engine()->planScene());
        // GoogleTest's ASSERT macros return without a value, so they cannot be used in a function
        // that returns a point. An EXPECT with an early return takes their place, and the caller
        // has to ask for failures itself.
        EXPECT_NE(scene->fixtureItem(instance), nullptr);
        if (!scene->fixtureItem(instance))
            return {};
        // Three steps: the middle of the item in scene coordinates, the view's own coordinates,
        // the screen. The answer holds for the present zoom and scroll only, so it must be taken
        // after the last change of either.
        const QPoint at =
            plan()->viewport()->mapToGlobal(plan()->mapFromScene(scene->fixtureItem(instance)->sceneBoundingRect().center()));
        // If the bubble covered the fixture, the click would land on the bubble and later checks
        // would fail with a less telling message.
        EXPECT_FALSE(gui()->walkthroughOverlay()->toolTipRect().contains(gui()->mapFromGlobal(at)))
            << "the fixture lies under the walkthrough's bubble";
        Hand::clickAt(at);
        EXPECT_TRUE(Hand::within([&] { return grid->isVisible(); })) << "the patch page shows for the fixture";
        EXPECT_TRUE(executor()->sequence()) << "a click on the fixture keeps the walkthrough";
        return at;
    }

    // Placed, the walkthrough started from its card (shot when named) and
    // the fixture selected: where it shows on the screen, the steps counted
    // before the walkthrough in stepsBefore.
    QPoint readyToCarry(const char *firstStepShot = nullptr)
    {
        placePatchableFixture();
        // An ASSERT that fails inside a helper leaves that helper alone. Without this check the
        // walkthrough would be started with no fixture placed.
        if (HasFatalFailure())
            return {};
        // Counted after the type was added and the fixture placed, so those steps are left out,
        // and before the walkthrough starts, so anything it adds would show.
        stepsBefore = stack()->count();
        startPatchAFixture();
        if (HasFatalFailure())
            return {};
        if (firstStepShot)
            Hand::shot(shot(firstStepShot));
        // The walkthrough fitted the plan to the window: the fixture is read
        // where it shows now.
        return selectPlacedFixture();
    }

    // A hall drawn on the plan with three scenes placed in it, and an
    // occupancy tag set: what the interactions are made of.
    void hallWithScenesAndOccupancy()
    {
        hall = drawSpace(QPointF(100, 100));
        ASSERT_NE(hall, Archive::INVALID_OBJECT);
        // Scenes at x = 100, 300 and 500, all at y = 400. They are kept in the order of placing,
        // so scenes[0] and scenes[1] are the hall's first and second scene in the tests.
        for (int i = 0; i < 3; ++i)
            scenes.push_back(placeScene(Scene::Static, hall, QPointF(100 + 200 * i, 400)));
        {
            // The tag set goes straight into the archive in a transaction of its own. Handling
            // events afterwards lets the models hear of it before a wizard lists it.
            Archive::EditTransaction edit(db());
            occupancy = createTagSet(TagSet::Occupancy, nullptr);
            edit.commit();
            QCoreApplication::processEvents();
        }
        ASSERT_NE(occupancy, Archive::INVALID_OBJECT);
        ASSERT_EQ(bindings(), 0);
    }
    // How many pixels of a row, as the list paints it, are near a colour.
    static int pixelsNear(QAbstractItemView *view, const QModelIndex &row, const QColor &colour)
    {
        // Paints the row again as the view draws it, style and delegate included. The row must be
        // scrolled into view first, since visualRect describes where it lies at present.
        const QImage image = view->viewport()->grab(view->visualRect(row)).toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The three channel differences are added up and may come to 24 at most: 10, 8 and
                // 6 off is still near, 10, 10 and 5 off is not. The comparison is made after the
                // sums, and its true or false adds 1 or 0 to n.
                n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                         std::abs(c.blue() - colour.blue()) <=
                     24;
            }
        return n;
    }

    Archive::ObjectId hall = Archive::INVALID_OBJECT, occupancy = Archive::INVALID_OBJECT;
    // In the order of placing; hallWithScenesAndOccupancy puts three in.
    std::vector<Archive::ObjectId> scenes;
    // The patch grid, found anew by placePatchableFixture; it belongs to the window and is only
    // borrowed here, as is the suggestions view.
    PatchView *grid = nullptr;
    QListView *suggestions = nullptr;
    // Undo steps before the walkthrough, for the two patch tests. The wizard tests count into a
    // local variable of the same name that hides this one.
    int stepsBefore = 0;
    // The object on the plan and the fixture it stands for. Positions are read through the first,
    // patch records are matched by the second.
    Archive::ObjectId instance = Archive::INVALID_OBJECT, fixture = Archive::INVALID_OBJECT;
};

} // namespace

// "Patch a fixture" from its suggestion on the Home tab: the placed fixture
// pressed on the plan and dragged, as a real QDrag, onto the patch grid.
// The walkthrough ends with the drop, the fixture is patched as one step,
// the suggestion shows done, and Ctrl+Z unpatches it.
TEST_F(GuidedAndConfiguredUnderX, PatchAFixtureFromItsSuggestionWithARealDrag)
{
    // The rest of the body runs in the child process; in the other one the test ends here.
    if (!inChild())
        return;
    const QPoint onPlan = readyToCarry("50_patch_a_fixture_1");
    // HasFailure and not HasFatalFailure: selectPlacedFixture can report with EXPECT alone, and a
    // drag from a point it could not find would be pointless.
    ASSERT_FALSE(HasFailure());
    const PatchView::Geometry &cells = grid->geometry();
    // Makes sure that channel 4 lies in the grid's first row, whatever width the window gave the
    // grid.
    ASSERT_GT(cells.columns, 4);
    const int channel = 4;
    // The middle of the channel's cell, on the screen. For channel 4 this is column 4, row 0, so x
    // is four and a half cell widths and y half a cell height. The scroll offsets come off because
    // the cells are laid out over the whole grid and not just its visible part.
    const QPoint onGrid = grid->viewport()->mapToGlobal(
        QPoint((channel % cells.columns) * cells.cellWidth + cells.cellWidth / 2,
               (channel / cells.columns) * cells.cellHeight + cells.cellHeight / 2) -
        QPoint(grid->horizontalScrollBar()->value(), grid->verticalScrollBar()->value()));

    // The drag: the second step comes as the fixture is carried, and the
    // drop on the grid ends the walkthrough.
    bool sawDropStep = false;
    QString dropPrompt;
    // The second step lasts only while the fixture is carried, during which Hand::run has control.
    // A timer looks in every 20 ms, as the test cannot check anything itself until the drag is
    // over.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Step index 1 is the second step. The flag makes the branch run once, so there is one
        // picture, and the prompt is copied here because the walkthrough has ended by the time it
        // is compared.
        if (executor()->sequence() && executor()->sequence()->stepIndex() == 1 && !sawDropStep) {
            sawDropStep = true;
            dropPrompt = executor()->prompt();
            EXPECT_EQ(executor()->target(), grid->viewport());
            Hand::shot(shot("51_patch_a_fixture_2"));
        }
    });
    watch.start();
    Hand::run(RealXDrag::heldDragSteps(onPlan, onGrid, false, 0.8));
    // Stopped right after the drag, so no late tick runs among the checks below.
    watch.stop();
    EXPECT_TRUE(sawDropStep) << "the drop step came while the fixture was carried";
    EXPECT_TRUE(dropPrompt.startsWith(QLatin1String("Drop the fixture"))) << dropPrompt.toStdString();
    EXPECT_TRUE(Hand::within([&] { return executor()->sequence() == nullptr; })) << "the walkthrough ended";
    ASSERT_TRUE(Hand::within([&] { return patchedRecords() > 0; })) << "the fixture is patched";
    ASSERT_EQ(stack()->count(), stepsBefore + 1) << "the drop is one step";
    // Finds the lowest start channel among the fixture's records, with -1 standing for none seen
    // yet. It must equal 4, the cell aimed at, so the channels of the records and the cells of the
    // grid count from the same start.
    qint32 first = -1;
    for (const PatchModel::PatchRecord &record : engine()->patchModel()->records())
        if (Archive::ObjectId(record.fixtureId) == fixture && (first < 0 || record.startChannel < first))
            first = record.startChannel;
    EXPECT_EQ(first, channel) << "at the channel it was dropped on";
    Hand::shot(shot("52_patch_a_fixture_dropped"));
    contextTab(SelectionContextWidget::HomeTab);
    EXPECT_TRUE(Hand::within([&] { return suggestionRow().data(SuggestionLibrary::StateRole).toInt() == 1; }))
        << "the suggestion shows done";
    // Scrolled to for the sake of the picture; the state was already read through the model, which
    // needs no visible row.
    suggestions->scrollTo(suggestionRow());
    Hand::shot(shot("53_patch_a_fixture_done"));

    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return patchedRecords() == 0; })) << "Ctrl+Z unpatches it";
    // Placing was a separate, earlier step, so one undo goes back to a placed but unpatched
    // fixture.
    EXPECT_EQ(placed(), 1u) << "the fixture stays placed";
}

// "Patch a fixture" with the carried fixture let go on the plan instead of
// the patch: the walkthrough ends inside that drop, which it takes, so the
// fixture neither moves nor is patched, and nothing is added to undo.
TEST_F(GuidedAndConfiguredUnderX, PatchAFixtureDroppedOnThePlanEndsItAndChangesNothing)
{
    if (!inChild())
        return;
    const QPoint onPlan = readyToCarry();
    ASSERT_FALSE(HasFailure());
    // Copied before the drag, to be compared with the stored position afterwards.
    const QPointF where = Archive::getObject<FixtureInstance>(instance, db())->location.position;
    // A fifth of the plan's width and an eighth of its height away: far enough to count as a real
    // move, and checked below to be still on the plan, so the drop goes to the plan and not to
    // another widget.
    const QPoint elsewhere = onPlan + QPoint(plan()->width() / 5, plan()->height() / 8);
    ASSERT_TRUE(plan()->viewport()->rect().contains(plan()->viewport()->mapFromGlobal(elsewhere)));
    bool sawDropStep = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // Stays true once the second step has been seen. The drop ends the sequence, so looking
        // after the drag would find nothing.
        sawDropStep = sawDropStep || (executor()->sequence() && executor()->sequence()->stepIndex() == 1);
    });
    watch.start();
    Hand::run(RealXDrag::heldDragSteps(onPlan, elsewhere, false, 0.8));
    watch.stop();
    EXPECT_TRUE(sawDropStep) << "the drop step came while the fixture was carried";
    EXPECT_TRUE(Hand::within([&] { return executor()->sequence() == nullptr; })) << "the walkthrough ended";
    // Waited for before the position is read, so a move that the drag might still carry out would
    // be caught.
    EXPECT_TRUE(Hand::within([&] { return in("Select"); })) << "the drag is over";
    Hand::shot(shot("54_patch_a_fixture_dropped_elsewhere"));
    EXPECT_EQ(Archive::getObject<FixtureInstance>(instance, db())->location.position, where) << "not moved";
    EXPECT_EQ(patchedRecords(), 0) << "not patched";
    EXPECT_EQ(stack()->count(), stepsBefore) << "no step";
}

// "Configure Interactions..." on the Control tab: the controller's push
// button toggling the hall between two scenes, made card by card; then the
// occupancy's tags driving the hall's master level, a tag's level typed
// with digit keys on its row. Finish is one "Configure Interactions"
// step; Ctrl+Z takes both interactions away.
TEST_F(GuidedAndConfiguredUnderX, TwoInteractionsMadeByHandFromTheControlTab)
{
    if (!inChild())
        return;
    using Helper = ConfigureIntegrationBindingsHelper;
    hallWithScenesAndOccupancy();
    ASSERT_FALSE(HasFatalFailure());
    const int stepsBefore = stack()->count();
    // Filled in inside the wizard and read after it, when the stored transform and the playing
    // engine are asked for this tag.
    quint32 levelled = 0;
    const QString hallName = DisplayNames::spaceName(qint32(hall));
    CardButton *opener = controlCard(ControlContextWidget::InteractionsCard);
    // The lambda runs while the wizard is open. An ASSERT inside it leaves the lambda alone, so
    // what came of the visit is judged afterwards by the returned flag, the undo stack and the
    // stored objects.
    const bool ended =
        InteractionsByHand::throughWizard(opener, [&](Helper *wizard) {
            IntegrationBindingsListPage *list = wizard->listPage();
            IntegrationBindingSummaryPage *summary = wizard->summaryPage();
            IntegrationTransformPropertiesPage *properties = wizard->transformPropertiesPage();
            ASSERT_EQ(wizard->currentPage(), list);
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure Interactions"));
            EXPECT_EQ(list->header()->text(), QStringLiteral("There are no interactions."));
            const auto add = [&] { addInteraction(wizard); };
            const auto end = [&](CardButton *card, const QString &property, const QString &provider) {
                chooseEnd(wizard, card, property, provider);
            };

            // The push button toggles the hall between its first two scenes.
            add();
            // The button found by this name serves the pages in turn, with a text to suit. On the
            // properties page it goes back to the summary, on the summary it creates the
            // interaction and returns to the list, and on the list it ends the wizard.
            EXPECT_EQ(wizard->findChild<QPushButton *>(QStringLiteral("finishButton"))->text(),
                      QStringLiteral("Create interaction"));
            // An empty provider name is given where the property is all there is to choose, as for
            // the controller's push button. The scene property needs the hall named as well.
            end(summary->sourceCard(), QStringLiteral("Push Button"), QString());
            end(summary->sinkCard(), QStringLiteral("Active Scene"), hallName);
            toggleToScene(wizard, scenes[1], shot("60_interactions_transforms"),
                          shot("61_interactions_toggle"));
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == list; }));
            // Stored already, though the wizard is still open and could go on.
            EXPECT_EQ(bindings(), 1);

            // The occupancy's tags as the hall's master level, the level of
            // one tag typed by digits on its row.
            add();
            end(summary->sourceCard(), QStringLiteral("Active Tag"), DisplayNames::tagSetName(qint32(occupancy)));
            end(summary->sinkCard(), QStringLiteral("Intensity Master"), hallName);
            Hand::click(summary->transformCard());
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->transformPage(); }));
            clickText(wizard->transformPage(), QStringLiteral("Level"));
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == properties; }));
            // The properties page keeps its editors in a stack, and the cast shows that the one
            // for tag levels is in front. Any other editor gives null and stops here.
            auto *levels = qobject_cast<TagFractionTransformWidget *>(properties->stack()->currentWidget());
            ASSERT_NE(levels, nullptr) << "the tag level editor";
            QListView *rows = levels->list();
            ASSERT_EQ(rows->model()->rowCount(rows->rootIndex()), 2) << "the occupancy's two tags";
            // The second of the two tags. Its id is taken from the row, so the checks after the
            // wizard do not depend on the order of the list.
            const QModelIndex second = rows->model()->index(1, 0, rows->rootIndex());
            levelled = second.data(Qt::UserRole).toUInt();
            clickRow(rows, second);
            // The first digit is typed while the row has the focus. It opens the dialog and must
            // also land in its box, so 4 is seen at once; the 0 then goes to the box itself and
            // makes 40. If the opening key were lost, the level would end as 0.
            Hand::type(wizard, QStringLiteral("4"));
            ASSERT_TRUE(Hand::within([&] { return levels->dialog()->isVisible(); })) << "a digit opens the dialog";
            EXPECT_DOUBLE_EQ(levels->dialog()->spinBox()->value(), 4) << "with the digit typed";
            Hand::type(wizard, QStringLiteral("0"));
            EXPECT_DOUBLE_EQ(levels->dialog()->spinBox()->value(), 40);
            Hand::shot(shot("62_interactions_level_typed"));
            Hand::keys(wizard, {QStringLiteral("Return")});
            ASSERT_TRUE(Hand::within([&] { return !levels->dialog()->isVisible(); })) << "Return takes the level";
            Hand::shot(shot("63_interactions_level_set"));
            // Three presses of the same button with a wait between them: from the properties to
            // the summary, from there to the list, and then out of the wizard. Pressed without
            // waiting, a click could reach the page before.
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == summary; }));
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == list; }));
            EXPECT_EQ(bindings(), 2);
            EXPECT_EQ(list->header()->text(), QStringLiteral("Interactions"));
            Hand::shot(shot("64_interactions_list"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "the Control tab's card showed the wizard and Finish ended it";
    ASSERT_EQ(stack()->count(), stepsBefore + 1) << "one step for the whole wizard";
    // Undo steps are numbered from 0, so the step added after stepsBefore others has exactly that
    // index.
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Configure Interactions"));
    ASSERT_EQ(bindings(), 2);
    // The two interactions are told apart by the kind of transform they hold, not by their place
    // in the archive. A cast to the other kind gives null and is skipped.
    bool toggled = false, levelStored = false;
    for (auto it = Archive::objects<IntegrationBinding>(db()); it.next();) {
        if (auto pair = std::dynamic_pointer_cast<ScenePairTransformDefinition>(it.current()->transform)) {
            toggled = pair->onId == scenes[1];
            EXPECT_EQ(it.current()->source.propertyId, IntegrationProperties::PushButton);
        }
        // 40 typed as a percentage is stored as the fraction 0.4, compared with a small tolerance
        // as it is a floating point number. levelOf is asked first, since a tag without a level
        // has nothing to dereference.
        if (auto map = std::dynamic_pointer_cast<TagFractionTransformDefinition>(it.current()->transform))
            levelStored = map->levelOf(levelled) && std::abs(*map->levelOf(levelled) - 0.4) < 1e-6;
    }
    EXPECT_TRUE(toggled) << "the toggle turns the second scene on";
    EXPECT_TRUE(levelStored) << "the typed level is stored for the tag as a fraction";

    // What was set up plays: the tag taken by the engine sets the hall's
    // master to the typed level.
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    // Goes past the stored numbers to their effect: with the simulation running, the tag is
    // activated directly and the hall's master fader has to come to 40 percent through the
    // interaction.
    PlaybackAPI::activateTag(levelled, PlaybackAPI::currentTime());
    EXPECT_TRUE(Hand::within(
        [&] { return PlaybackAPI::groupFaderPercent(GroupFaderKey::spaceKey(quint32(hall))) == 40; }))
        << "the hall's master at " << PlaybackAPI::groupFaderPercent(GroupFaderKey::spaceKey(quint32(hall))) << "%";
    ShellTest::stopSimulation(engine());
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return bindings() == 0; })) << "Ctrl+Z takes both away";
}

// The interactions wizard from the Control tab over a stored interaction
// that cannot work (the occupancy's tags to a DALI group's scene, with
// nothing between): its row shows the problem in the Negative colour. By
// hand, the same ends are refused on the summary; the input changed to the
// hall's scenes, they are numbered for the group with digit keys; and the
// push button drives a digital output. Finish is one step and Ctrl+Z takes
// the two new interactions away.
TEST_F(GuidedAndConfiguredUnderX, ASceneNumberMapTypedByDigitsBesideAProblemRow)
{
    if (!inChild())
        return;
    using Helper = ConfigureIntegrationBindingsHelper;
    hallWithScenesAndOccupancy();
    ASSERT_FALSE(HasFatalFailure());
    Archive::ObjectId dali = Archive::INVALID_OBJECT;
    // Any DALI interface will do; with several the last one visited is kept.
    for (auto it = Archive::objects<DaliInterface>(db()); it.next();)
        dali = it.current()->objectId();
    ASSERT_NE(dali, Archive::INVALID_OBJECT) << "a new project's DALI line";
    {
        // Written straight into the archive, because the wizard would not make it: the summary
        // refuses these ends further down. No transform is set, which is the problem the list has
        // to show. It is stored before the steps are counted, so it is no part of what Ctrl+Z
        // takes back.
        Archive::EditTransaction edit(db());
        const Archive::ObjectPtr<IntegrationBinding> stored = Archive::addNewObject<IntegrationBinding>(db());
        stored->source = {IntegrationProperties::ActiveTag, TagSet::ARRAY_ID, quint32(occupancy), 0};
        stored->target = {IntegrationProperties::DaliScene, DaliInterface::ARRAY_ID, quint32(dali), 0};
        edit.commit();
        QCoreApplication::processEvents();
    }
    ASSERT_EQ(bindings(), 1);
    const int stepsBefore = stack()->count();
    const QString hallName = DisplayNames::spaceName(qint32(hall));
    CardButton *opener = controlCard(ControlContextWidget::InteractionsCard);
    const bool ended = InteractionsByHand::throughWizard(opener, [&](Helper *wizard) {
        IntegrationBindingsListPage *list = wizard->listPage();
        IntegrationBindingSummaryPage *summary = wizard->summaryPage();
        ASSERT_EQ(wizard->currentPage(), list);
        EXPECT_EQ(list->header()->text(), QStringLiteral("Interactions"));
        // Found once and read on page after page, as it is the same button throughout.
        const auto *finish = wizard->findChild<QPushButton *>(QStringLiteral("finishButton"));

        // A tag cannot drive a number: the summary says so, offers no
        // transform and no way to make it.
        addInteraction(wizard);
        EXPECT_EQ(summary->sourceCard()->text(), QStringLiteral("Select an input..."));
        EXPECT_EQ(summary->sinkCard()->text(), QStringLiteral("Select an output..."));
        EXPECT_FALSE(summary->transformCard()->isVisible());
        EXPECT_FALSE(summary->errorLabel()->isVisible());
        EXPECT_EQ(finish->text(), QStringLiteral("Create interaction"));
        // With neither end chosen the summary offers no transform and shows no error; the disabled
        // button is the sole sign that something is lacking.
        EXPECT_FALSE(finish->isEnabled()) << "nothing to create yet";
        Hand::shot(shot("65_interactions_new_summary"));
        chooseEnd(wizard, summary->sourceCard(), QStringLiteral("Active Tag"),
                  DisplayNames::tagSetName(qint32(occupancy)));
        chooseEnd(wizard, summary->sinkCard(), QStringLiteral("DALI Scene"), QString(),
                  shot("66_interactions_dali_groups"));
        // Refusal has three signs that go together: the error names the two kinds, no transform
        // card is offered, and the button stays disabled.
        EXPECT_TRUE(summary->errorLabel()->isVisible());
        EXPECT_EQ(summary->errorLabel()->text(), QStringLiteral("It is not possible to connect Tag to Number"));
        EXPECT_FALSE(summary->transformCard()->isVisible());
        EXPECT_FALSE(finish->isEnabled()) << "no interaction that cannot work";
        Hand::shot(shot("67_interactions_not_possible"));

        // The hall's scenes numbered for the group instead: the second
        // scene's number typed as 1 then 2 on its row.
        chooseEnd(wizard, summary->sourceCard(), QStringLiteral("Active Scene"), hallName);
        EXPECT_FALSE(summary->errorLabel()->isVisible());
        EXPECT_EQ(summary->transformCard()->text(), QStringLiteral("Edit the properties for Scene to Number..."));
        Hand::click(summary->transformCard());
        ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->transformPage(); }));
        clickText(wizard->transformPage(), QStringLiteral("Number"));
        IntegrationTransformPropertiesPage *properties = wizard->transformPropertiesPage();
        ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == properties; }));
        auto *numbers = qobject_cast<SceneNumberTransformWidget *>(properties->stack()->currentWidget());
        ASSERT_NE(numbers, nullptr) << "the scene number editor";
        QListView *rows = numbers->list();
        // The row is found by the scene's id, so the order in which the editor lists the scenes
        // does not matter.
        const QModelIndex second = rowWhere(rows, [&](const QModelIndex &index) {
            return index.data(Qt::UserRole + 1).toUInt() == scenes[1];
        });
        ASSERT_TRUE(second.isValid()) << "the hall's second scene listed";
        EXPECT_FALSE(second.data(SceneNumberProxyModel::AssignedValueRole).isValid()) << "unassigned at first";
        clickRow(rows, second);
        Hand::type(wizard, QStringLiteral("1"));
        ASSERT_TRUE(Hand::within([&] { return numbers->dialog()->isVisible(); })) << "a digit opens the dialog";
        EXPECT_EQ(numbers->dialog()->spinBox()->value(), 1) << "with the digit typed";
        // The box takes 0 to 15, the sixteen scenes DALI has. The typed 12 lies inside, and the
        // same limits are found in the stored transform after the wizard.
        EXPECT_EQ(numbers->dialog()->spinBox()->minimum(), 0) << "a DALI group's scenes";
        EXPECT_EQ(numbers->dialog()->spinBox()->maximum(), 15);
        // Typed after the dialog has opened with 1 in its box: the 2 is added behind it and makes
        // 12. Had it replaced the 1, the value would be 2.
        Hand::type(wizard, QStringLiteral("2"));
        EXPECT_EQ(numbers->dialog()->spinBox()->value(), 12) << "the second digit lands in the box";
        Hand::shot(shot("68_interactions_scene_number_dialog"));
        Hand::keys(wizard, {QStringLiteral("Return")});
        ASSERT_TRUE(Hand::within([&] { return !numbers->dialog()->isVisible(); })) << "Return takes the number";
        // Read through the index taken before the number was set. This holds as long as giving a
        // number does not move the rows.
        EXPECT_EQ(second.data(SceneNumberProxyModel::AssignedValueRole).toInt(), 12);
        Hand::shot(shot("69_interactions_scene_number_set"));
        Hand::press(wizard, "finishButton");
        ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == summary; }));
        EXPECT_EQ(summary->transformCard()->text(), QStringLiteral("Number"));
        Hand::press(wizard, "finishButton");
        ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == list; }));
        // The stored interaction that cannot work and the new one.
        ASSERT_EQ(bindings(), 2);

        // The push button to the first digital output: nothing between.
        addInteraction(wizard);
        chooseEnd(wizard, summary->sourceCard(), QStringLiteral("Push Button"), QString());
        chooseEnd(wizard, summary->sinkCard(), QStringLiteral("Digital Output"), QString());
        // A push button and a digital output fit without a transform, so no card is offered and,
        // unlike the tag and the number before, no error either.
        EXPECT_FALSE(summary->transformCard()->isVisible());
        EXPECT_FALSE(summary->errorLabel()->isVisible());
        Hand::press(wizard, "finishButton");
        ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == list; }));
        ASSERT_EQ(bindings(), 3);

        // The list: the impossible one shows its problem in the Negative
        // colour, the sound ones show none of it.
        QAbstractItemView *view = list->objectView()->view();
        ASSERT_EQ(view->model()->rowCount(view->rootIndex()), 3);
        // One of the three rows is not sound. The search goes by the model's role, so it does not
        // depend on where the list puts that row.
        const QModelIndex problem = rowWhere(view, [](const QModelIndex &index) {
            return !index.data(LumekItemModels::IntegrationBindings::SoundRole).toBool();
        });
        const QModelIndex sound = rowWhere(view, [](const QModelIndex &index) {
            return index.data(LumekItemModels::IntegrationBindings::SoundRole).toBool();
        });
        ASSERT_TRUE(problem.isValid() && sound.isValid());
        EXPECT_EQ(problem.data(LumekItemModels::IntegrationBindings::ProblemTextRole).toString(),
                  QStringLiteral("Missing properties."));
        // pixelsNear paints the row where it lies, so it has to be in view and the scrolling
        // finished.
        view->scrollTo(problem);
        Hand::settle();
        const auto *lumek = qobject_cast<const LumekStyle *>(view->style());
        // The colour is taken from the style the view really uses, and from the installed palette
        // when that is another kind of style, so the check follows the theme instead of holding a
        // fixed colour.
        const QColor negative =
            (lumek ? lumek->palette() : LumekStyle::installedPalette()).colour(LumekStyle::Negative);
        // Drawn text has blended edges, so a modest number of near pixels is asked for and not an
        // exact one. The sound row must have none at all, which shows that the colour marks the
        // problem and is not part of the row's usual look.
        EXPECT_GT(pixelsNear(view, problem, negative), 40) << "the problem row in " << negative.name().toStdString();
        EXPECT_EQ(pixelsNear(view, sound, negative), 0) << "a sound row without it";
        Hand::shot(shot("70_interactions_list_with_problem"));
        Hand::press(wizard, "finishButton");
    });
    ASSERT_TRUE(ended) << "the Control tab's card showed the wizard and Finish ended it";
    ASSERT_EQ(stack()->count(), stepsBefore + 1) << "one step for the whole wizard";
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Configure Interactions"));
    ASSERT_EQ(bindings(), 3);
    bool numbered = false;
    for (auto it = Archive::objects<IntegrationBinding>(db()); it.next();)
        if (auto map = std::dynamic_pointer_cast<SceneNumberTransformDefinition>(it.current()->transform)) {
            EXPECT_EQ(map->minimum, 0);
            EXPECT_EQ(map->maximum, 15);
            EXPECT_EQ(it.current()->target.propertyId, IntegrationProperties::DaliScene);
            // The second scene must hold 12 and the first must hold nothing, so a number given to
            // the whole list or to the wrong row is caught.
            numbered = map->numberOf(quint32(scenes[1])) == std::optional<qint32>(12) &&
                       !map->numberOf(quint32(scenes[0]));
        }
    EXPECT_TRUE(numbered) << "the typed number is stored for the second scene alone";
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    // One is left: the interaction stored before the wizard was opened.
    EXPECT_TRUE(Hand::within([&] { return bindings() == 1; })) << "Ctrl+Z takes the two new ones away";
}

// A touch station on the plan, selected: "Edit interface..." on its page
// opens the touch station wizard on its pages step; a project page ticked
// by a click, on to Finish as one step, and Ctrl+Z gives the station its
// pages back.
TEST_F(GuidedAndConfiguredUnderX, EditInterfaceFromTheStationPageThenUndoneByKey)
{
    if (!inChild())
        return;
    const StationModel *model = nullptr;
    // Takes the first model of class 0. The null check in the loop's condition stops the search
    // once one is found.
    for (int i = 0; i < engine()->stationLibrary()->count() && !model; ++i)
        if (engine()->stationLibrary()->at(i)->modelClass == 0)
            model = engine()->stationLibrary()->at(i);
    ASSERT_NE(model, nullptr) << "a touch station model of class 0 in the library";
    SpaceLocation location;
    // A new location carries 0xFFFFFFFF as its space, which the loop takes as "none yet". It is
    // filled from the first space found, and the ASSERT catches a project without one.
    for (auto it = Archive::objects<Space>(db()); it.next() && location.spaceId == 0xFFFFFFFFu;)
        location.spaceId = it.current()->objectId();
    ASSERT_NE(location.spaceId, 0xFFFFFFFFu) << "a space of the new project";
    location.position = QPointF(300, 300);
    auto create = std::make_unique<CreateStationCommand>(model->modelId, location, engine());
    // The unique_ptr is moved into push, so a plain pointer is kept to ask the command for the id
    // of the station it made. That is read only after the push has succeeded.
    CreateStationCommand *creation = create.get();
    ASSERT_TRUE(push(std::move(create)));
    const Archive::ObjectId station = Archive::ObjectId(creation->stationId());
    ASSERT_TRUE(Archive::getObject<TouchStation>(station, db()));
    // Reads the station from the project at each call and returns a copy, so the list taken now
    // stays as it was while the wizard changes the stored one.
    const auto pagesOf = [&] { return Archive::getObject<TouchStation>(station, db())->pageSets; };
    const QList<PageSet> pagesBefore = pagesOf();
    const auto codeBefore = std::make_pair(Archive::getObject<TouchStation>(station, db())->accessCodeRequired,
                                           Archive::getObject<TouchStation>(station, db())->accessCodeText());

    // The station chosen on the plan by a click, as a person picks it.
    engine()->selectionManager()->clear(Station::ARRAY_ID);
    auto *view = static_cast<QGraphicsView *>(gui()->planView());
    auto *scene = static_cast<LumekPlanScene *>(engine()->planScene());
    ASSERT_TRUE(Hand::within([&] { return scene->stationItem(station) != nullptr; })) << "the station on the plan";
    // Scrolling changes where the station appears, so it is done and settled before the point to
    // click is worked out.
    view->ensureVisible(scene->stationItem(station));
    Hand::settle();
    Hand::clickAt(view->viewport()->mapToGlobal(
        view->mapFromScene(scene->stationItem(station)->sceneBoundingRect().center())));
    ASSERT_TRUE(Hand::within([&] { return engine()->selectionManager()->isSelected(Station::ARRAY_ID, station); }))
        << "the click selects the station";
    // Looks on the visible station page for the action with this text and gives its button, or
    // null while the page, the action or an enabled button is missing. It is called until it finds
    // one and again for the click, so no pointer is kept while the page may be rebuilt.
    const auto editInterface = [&]() -> QToolButton * {
        for (auto *page : gui()->findChildren<StationPropertyWidget *>())
            if (page->isVisible())
                for (QAction *action : page->leadingActions)
                    if (action->text() == QStringLiteral("Edit interface..."))
                        if (QToolButton *button = Hand::buttonFor(action, gui()); button && button->isEnabled())
                            return button;
        return nullptr;
    };
    ASSERT_TRUE(Hand::within([&] { return editInterface() != nullptr; })) << "\"Edit interface...\" on the station page";
    Hand::shot(shot("70_station_page"));
    const int stepsBefore = stack()->count();
    const bool ended = Hand::throughWizard<ConfigureTouchStationHelper>(
        [&] { Hand::click(editInterface()); },
        [&](ConfigureTouchStationHelper *wizard) {
            ASSERT_EQ(wizard->currentPageId(), ConfigureTouchStationHelper::SpacePagesPage);
            EXPECT_FALSE(wizard->isNewStationMode());
            // The wizard's stations are a set of bits indexed by object id. Testing the bit and
            // the count together shows that this station, and no other, is being edited.
            EXPECT_TRUE(wizard->stations().testBit(uint32_t(station)));
            EXPECT_EQ(wizard->stations().count(), 1u);
            Hand::shot(shot("71_station_pages"));
            // Theme stays reachable: Back goes to it, and Next twice comes
            // back through Skin.
            using Page = ConfigureTouchStationHelper::Page;
            // The two directions are not mirror images: Back goes from the space pages straight to
            // the theme, while Next from the theme passes through the skin. That is why one press
            // back takes two forward.
            Hand::press(wizard, "backButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPageId() == Page::ThemePage; }));
            Hand::press(wizard, "nextButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPageId() == Page::SkinPage; }));
            Hand::press(wizard, "nextButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPageId() == Page::SpacePagesPage; }));
            Hand::press(wizard, "nextButton");
            ASSERT_TRUE(Hand::within(
                [&] { return wizard->currentPageId() == ConfigureTouchStationHelper::ProjectPagesPage; }));
            QListView *cards = wizard->projectPagesPage()->view();
            QModelIndex unticked;
            // Finds the first page whose box is empty, so the click adds a page. Clicking a ticked
            // one would take it away.
            for (int row = 0; row < cards->model()->rowCount(cards->rootIndex()) && !unticked.isValid(); ++row) {
                const QModelIndex index = cards->model()->index(row, 0, cards->rootIndex());
                if (index.data(Qt::CheckStateRole).toInt() == Qt::Unchecked)
                    unticked = index;
            }
            ASSERT_TRUE(unticked.isValid()) << "a project page not shown yet";
            clickRow(cards, unticked);
            EXPECT_TRUE(Hand::within([&] { return unticked.data(Qt::CheckStateRole).toInt() == Qt::Checked; }))
                << "a click ticks the page";
            Hand::shot(shot("72_station_project_pages"));
            const auto *finish = wizard->findChild<QPushButton *>(QStringLiteral("finishButton"));
            // Goes on until the finish button shows, without naming the pages in between. The
            // limit of 8 presses keeps a wizard that never gets there from holding up the test,
            // and the next line says where it has to have stopped.
            for (int step = 0; step < 8 && !finish->isVisible(); ++step)
                Hand::press(wizard, "nextButton");
            ASSERT_EQ(wizard->currentPageId(), Page::SettingsPage) << "a class 0 station ends on its settings";
            // An unlock code: the switch shows the field with the keyboard
            // in it, and only the digits typed are taken.
            StationSettingsWidget *settings = wizard->settingsPage()->settings();
            // The field stays out of sight until the switch asks for a code, so it cannot be
            // filled in by mistake.
            EXPECT_FALSE(settings->accessCodeContainer()->isVisible());
            Hand::click(settings->requiredSwitch());
            ASSERT_TRUE(Hand::within([&] { return settings->accessCodeContainer()->isVisible(); }));
            EXPECT_TRUE(Hand::within([&] { return settings->accessCodeField()->lineEdit()->hasFocus(); }))
                << "the code field takes the keyboard";
            // The letters in "12ab34" are dropped one by one and the digits around them stay in
            // order, which leaves "1234". The keys go to the wizard and not to the field, so this
            // also depends on the field having the focus.
            Hand::type(wizard, QStringLiteral("12ab34"));
            EXPECT_EQ(settings->accessCodeField()->text(), QStringLiteral("1234"));
            EXPECT_TRUE(finish->isEnabled());
            Hand::shot(shot("73_station_last_step"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "\"Edit interface...\" showed the wizard and Finish ended it";
    ASSERT_EQ(stack()->count(), stepsBefore + 1) << "one step for the whole wizard";
    EXPECT_FALSE(pagesOf() == pagesBefore) << "the ticked page is stored";
    // The flag and the text are compared as a pair, since the code has to be both asked for and
    // right.
    const auto codeOf = [&] {
        const auto stored = Archive::getObject<TouchStation>(station, db());
        return std::make_pair(stored->accessCodeRequired, stored->accessCodeText());
    };
    EXPECT_EQ(codeOf(), std::make_pair(true, QStringLiteral("1234")));
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    // The page and the code were changed on different wizard pages, yet a single Ctrl+Z returns
    // both, as Finish made one step of them.
    EXPECT_TRUE(Hand::within([&] { return pagesOf() == pagesBefore; })) << "Ctrl+Z gives the pages back";
    EXPECT_EQ(codeOf(), codeBefore) << "and the code";
    // Creating the station was a step of its own before the wizard, so it is not touched by this
    // undo.
    EXPECT_TRUE(Archive::getObject<TouchStation>(station, db())) << "the station stays";
}
