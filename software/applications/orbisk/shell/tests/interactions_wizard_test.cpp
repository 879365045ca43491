// The interactions wizard on a project with two spaces full of scenes and
// tag sets: reached from the Control tab's button, driven page by page as a
// user does, with its undo scope, its questions and its editors' keys.

#include "engine_edit_steps.h"
#include "overlay_answer.h"
#include "shell_test_support.h"
#include "simulation_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/configure_integrations/configure_integration_bindings_helper.h"
#include "orbisk/helpers/configure_integrations/integration_binding_editor.h"
#include "orbisk/helpers/configure_integrations/integration_binding_pages.h"
#include "orbisk/helpers/configure_integrations/integration_property_pages.h"
#include "orbisk/helpers/configure_integrations/integration_transform_card_button.h"
#include "orbisk/helpers/configure_integrations/integration_transform_pages.h"
#include "orbisk/helpers/configure_integrations/transforms/assigned_value_transform_widgets.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lumek_style/lumek_style.h"

#include "lx_gui/operations/tag_set_builder.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_engine/playback/space_state.h"

#include "lx_objects/display_names.h"
#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_registry.h"
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/scene.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <vector>

namespace interactions_wizard {

using Archive::ObjectId;
// Starting value for the object ids below, so that ASSERT_NE(hall, none) can tell a failed draw
// from a real space.
constexpr ObjectId none = Archive::INVALID_OBJECT;
using Helper = ConfigureIntegrationBindingsHelper;

// Packs the four parts of a property key in one call. Below, array 45 goes with a space's id, 46
// with a tag set's id and 19 with object 0. The index stays 0 except for DaliScene and
// AnalogInput, which pass 1.
IntegrationPropertyKey key(const QUuid &property, quint32 array, quint32 object, quint32 index = 0)
{
    IntegrationPropertyKey k;
    k.propertyId = property;
    k.arrayId = array;
    k.objectId = object;
    k.index = index;
    return k;
}

using ShellTest::OverlayAnswer;

// Each test gets a fresh project with one space, three static scenes and two tag sets. Tests
// either call open() and drive the wizard without its modal loop, or let the real launch path
// create it and catch it with a timer.
class InteractionsWizard : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        // The project has to exist first: the database id read next is that of the current
        // project, and every later archive call uses it. If an ASSERT fails in here, gtest skips
        // the test body but still runs TearDown().
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
        hall = drawSpace(QPointF(100, 100));
        ASSERT_NE(hall, none);
        // Three scenes at x = 100, 300 and 500 on the same height. Tests refer to scenes[1] as the
        // one a toggle should switch on, so the order of this vector matters.
        for (int i = 0; i < 3; ++i)
            scenes.push_back(placeScene(Scene::Static, hall, QPointF(100 + 200 * i, 400)));
        {
            // Both tag sets are created under one transaction and committed together; events are
            // then processed so that listeners catch up before the undo stack is cleared.
            Archive::EditTransaction edit(db);
            occupancy = createTagSet(TagSet::Occupancy, nullptr);
            emergencySet = createTagSet(TagSet::Emergency, nullptr);
            edit.commit();
            QCoreApplication::processEvents();
        }
        // Drops the steps made by the setup itself, so an undo in a test cannot reach back and
        // remove the space, the scenes or the tag sets.
        engine()->undoManager()->projectStack()->clear();
        engine()->gui()->resize(1280, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The pointer is null when the wizard was never opened or has destroyed itself, and
        // deleting null does nothing. A wizard that is still there goes first, before the
        // simulation stops and the project it works on is closed.
        delete wizard.data();
        ShellTest::stopSimulation(engine());
        engine()->gui()->hide();
        ShellTest::closeProjectUnsaved();
    }

    // As the launcher runs it, without the modal loop.
    void open()
    {
        // The undo scope is opened before start(), so whatever the wizard edits from then on falls
        // inside it. The bindings a test stored before calling open() stay outside, which is why
        // discarding brings them back instead of removing them.
        wizard = new Helper(engine());
        wizard->undoManager()->open();
        ASSERT_TRUE(wizard->start());
        wizard->resize(1000, 760);
        wizard->show();
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->listPage());
    }
    // Returns null when the wizard has no button of that name, so callers must either check the
    // result or know that the button exists.
    QPushButton *button(const char *name) const { return wizard->findChild<QPushButton *>(QLatin1String(name)); }
    // Checks the button before clicking it. QPushButton::click() does nothing on a disabled button
    // and still works on a hidden one, so without the check a test would fail later in an
    // unrelated place, or pass through a button no user could reach.
    void press(const char *name)
    {
        QPushButton *b = button(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name;
        b->click();
        QCoreApplication::processEvents();
    }
    void shoot(const char *name)
    {
        // Pending layout and text changes are handled before the grab, so the picture shows the
        // current state. A picture that cannot be saved is reported without ending the test.
        QCoreApplication::processEvents();
        EXPECT_TRUE(wizard->grab().save(ShellTest::shotPath(name))) << name;
    }
    // The row of a list page whose text is that, activated as a click does.
    void choose(HelperListPage *page, const QString &text)
    {
        QAbstractItemView *view = page->findChild<QListView *>();
        ASSERT_NE(view, nullptr);
        QAbstractItemModel *model = view->model();
        // Rows are counted and read under the view's root index, not the model's top level,
        // because a page may show only one branch of its model.
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
            const QModelIndex index = model->index(r, 0, view->rootIndex());
            if (index.data().toString() == text) {
                // The view's signal is emitted directly, so no mouse position or scrolling is
                // involved. The method returns straight afterwards: the choice may switch the page
                // or refill the model, and the index must not be used after that.
                emit view->clicked(index);
                QCoreApplication::processEvents();
                return;
            }
        }
        FAIL() << "no row " << text.toStdString();
    }
    // Texts of the rows a page shows, in view order. A page without a list view gives an empty
    // list, since the loop condition tests the pointer before using it.
    QStringList rows(QWidget *page) const
    {
        QStringList texts;
        auto *view = page->findChild<QListView *>();
        for (int r = 0; view && r < view->model()->rowCount(view->rootIndex()); ++r)
            texts << view->model()->index(r, 0, view->rootIndex()).data().toString();
        return texts;
    }
    // Counts in the archive, not in the wizard's list. Edits made in an open wizard show up here
    // at once, so a test can tell a deletion that has been carried out from one that was only
    // asked about.
    int bindingCount() const { return int(Archive::arrayObjectCount(IntegrationBinding::ARRAY_ID, db)); }
    static IntegrationPropertyKey sceneOf(ObjectId space) { return key(IntegrationProperties::ActiveScene, 45, space); }
    static IntegrationPropertyKey emergency() { return key(IntegrationProperties::Emergency, 19, 0); }
    // Writes a binding straight into the archive, past the wizard. No transform is set on it, so a
    // pair of properties that needs one is stored incomplete.
    void store(const IntegrationPropertyKey &source, const IntegrationPropertyKey &target)
    {
        Archive::EditTransaction edit(db);
        auto binding = Archive::addNewObject<IntegrationBinding>(db);
        binding->source = source;
        binding->target = target;
        edit.commit();
        QCoreApplication::processEvents();
    }

    // Input, output and a toggle between the first two scenes, then Create.
    void createToggle()
    {
        press("finishButton");
        ASSERT_EQ(wizard->currentPage(), wizard->listPage()) << "not on the list";
        wizard->listPage()->objectView()->action(ObjectViewWidget::AddAction)->trigger();
        QCoreApplication::processEvents();
        ASSERT_EQ(wizard->currentPage(), wizard->summaryPage());
    }

    uint32_t db = 0;
    ObjectId hall = none, occupancy = none, emergencySet = none;
    std::vector<ObjectId> scenes;
    // Becomes null by itself when the wizard is destroyed. The waiting loops and TearDown() rely
    // on that to avoid touching a deleted widget.
    QPointer<Helper> wizard;
};

TEST_F(InteractionsWizard, OpensFromTheControlTabsButtonAndCancelsUntouchedWithoutAsking)
{
    bool seen = false;
    QString header, title;
    QTimer poll;
    poll.setInterval(10);
    // The wizard is driven from a timer because trigger() may run a modal loop and not return
    // until the wizard closes. The timer keeps firing inside that nested loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Looks below the main window and among the top-level widgets, so the wizard is found
        // whichever parent it was given. A top-level match replaces the first result.
        Helper *opened = engine()->gui()->findChild<Helper *>();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *h = qobject_cast<Helper *>(w))
                opened = h;
        // A wizard that exists but is not on screen yet is ignored until a later tick; clicking
        // Cancel before it is shown would not be what a user can do.
        if (opened && !opened->isVisible())
            opened = nullptr;
        if (!opened || seen)
            return;
        // The flag is set and the timer stopped before the click, so events handled during the
        // click cannot run this a second time. The texts are copied first because the wizard may
        // be gone once Cancel has been handled.
        seen = true;
        poll.stop();
        header = opened->headerLabel()->text();
        title = opened->listPage()->header()->text();
        opened->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    });
    poll.start();
    QAction *configure = engine()->helperLaunchActions()->action(HelperLaunchActions::ConfigureInteractions);
    ASSERT_NE(configure, nullptr);
    configure->trigger();
    // Covers a launch that returns before the wizard has appeared: up to 30 seconds of event
    // handling in steps of 10 ms, ended as soon as the timer has seen it.
    for (QDeadlineTimer until(30000); !seen && !until.hasExpired();)
        QTest::qWait(10);
    ASSERT_TRUE(seen);
    EXPECT_EQ(header, "Configure Interactions");
    EXPECT_EQ(title, "There are no interactions.");
    // Gives a deletion posted with deleteLater() the chance to run before the search for a
    // leftover wizard.
    QTest::qWait(0);
    EXPECT_EQ(engine()->gui()->findChild<Helper *>(), nullptr) << "destroyed after its loop";
}

// The same finishButton is pressed three times with three effects: on the properties page it puts
// the settings into the binding, on the summary it creates the binding, and on the list it ends
// the wizard. Only the last one adds a step to the project's undo stack.
TEST_F(InteractionsWizard, AToggleIsMadePageByPageAndFinishLeavesOneStep)
{
    open();
    IntegrationBindingsListPage *list = wizard->listPage();
    // Edit is hidden while the list is empty; the same action is checked again as visible once the
    // first interaction exists.
    EXPECT_FALSE(list->objectView()->action(ObjectViewWidget::EditAction)->isVisible());
    list->objectView()->action(ObjectViewWidget::AddAction)->trigger();
    QCoreApplication::processEvents();
    IntegrationBindingSummaryPage *summary = wizard->summaryPage();
    ASSERT_EQ(wizard->currentPage(), summary);
    EXPECT_EQ(summary->title()->text(), "Create an interaction");
    EXPECT_EQ(summary->sourceCard()->text(), "Select an input...");
    EXPECT_EQ(summary->sinkCard()->text(), "Select an output...");
    EXPECT_FALSE(summary->transformCard()->isVisible());
    EXPECT_FALSE(summary->errorLabel()->isVisible());
    EXPECT_EQ(button("finishButton")->text(), "Create interaction");
    EXPECT_FALSE(button("finishButton")->isEnabled());
    shoot("interactions_summary_new.png");

    summary->sourceCard()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(wizard->currentPage(), wizard->propertyPage());
    EXPECT_EQ(wizard->propertyPage()->header()->title(), "Select an input type");
    // Attached to the live model, so it checks every change made while the test goes on. In
    // Warning mode a broken model rule is logged and does not fail the test by itself.
    QAbstractItemModelTester propertyTester(wizard->propertyPage()->model(),
                                            QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_TRUE(rows(wizard->propertyPage()).contains("Emergency"));
    choose(wizard->propertyPage(), "Emergency");
    ASSERT_EQ(wizard->currentPage(), wizard->providerPage());
    EXPECT_EQ(wizard->providerPage()->header()->title(), "Select an input");
    ASSERT_EQ(rows(wizard->providerPage()).size(), 1);
    choose(wizard->providerPage(), rows(wizard->providerPage()).first());
    ASSERT_EQ(wizard->currentPage(), summary);
    // The choice is in the editor's binding as soon as the provider is picked, before anything is
    // stored in the archive.
    EXPECT_EQ(wizard->editor()->binding().source.propertyId, IntegrationProperties::Emergency);

    summary->sinkCard()->click();
    QCoreApplication::processEvents();
    // Input and output share one property page object. Its title is what shows that the page was
    // set up again for the other end.
    EXPECT_EQ(wizard->propertyPage()->header()->title(), "Select an output type");
    choose(wizard->propertyPage(), "Active Scene");
    EXPECT_EQ(wizard->providerPage()->header()->title(), "Select a space");
    QAbstractItemModelTester providerTester(wizard->providerPage()->model(),
                                            QAbstractItemModelTester::FailureReportingMode::Warning);
    shoot("interactions_provider_page.png");
    choose(wizard->providerPage(), DisplayNames::spaceName(qint32(hall)));
    ASSERT_EQ(wizard->currentPage(), summary);
    EXPECT_EQ(summary->transformCard()->text(), "Edit the properties for On/Off to Scene...");
    EXPECT_FALSE(button("finishButton")->isEnabled()) << "On/Off to Scene needs a transform";

    summary->transformCard()->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(wizard->currentPage(), wizard->transformPage());
    EXPECT_EQ(rows(wizard->transformPage()), QStringList({"Advance", "Toggle"}));
    shoot("interactions_transform_list.png");
    choose(wizard->transformPage(), "Toggle");
    IntegrationTransformPropertiesPage *properties = wizard->transformPropertiesPage();
    ASSERT_EQ(wizard->currentPage(), properties);
    EXPECT_EQ(properties->title(), "Edit the Toggle properties");
    // Accepts both a missing button and a hidden one; the pointer is tested first because button()
    // can return null.
    EXPECT_FALSE(button("backButton") && button("backButton")->isVisible()) << "no Back on the properties page";
    QWidget *editor = properties->stack()->currentWidget();
    ASSERT_TRUE(editor && properties->stack()->isVisible());
    auto controls = editor->findChildren<LumekSegmentedControl *>();
    auto combos = editor->findChildren<QComboBox *>();
    controls[0]->setCurrentIndex(1);
    controls[1]->setCurrentIndex(1);
    // The scene id is stored under Qt::UserRole + 1, while findData() looks under Qt::UserRole
    // unless told otherwise. Without the second argument the scene would not be found and the
    // result would be -1.
    const int second = combos[1]->findData(scenes[1], Qt::UserRole + 1);
    combos[1]->setCurrentIndex(second);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so the signal is sent by hand to stand for that choice.
    emit combos[1]->activated(second);
    // The page edits settings that the binding does not see yet. No transform at all, or one whose
    // onId is not scenes[1], both pass; only a choice that has already leaked into the binding
    // fails.
    EXPECT_FALSE(wizard->editor()->binding().transform
                     ? std::dynamic_pointer_cast<ScenePairTransformDefinition>(wizard->editor()->binding().transform)
                               ->onId == scenes[1]
                     : false)
        << "the binding keeps the old settings until Finish";
    press("finishButton");
    ASSERT_EQ(wizard->currentPage(), summary);
    EXPECT_EQ(summary->transformCard()->text(), "Toggle");
    EXPECT_TRUE(button("finishButton")->isEnabled());
    press("finishButton");
    ASSERT_EQ(wizard->currentPage(), list);
    EXPECT_EQ(list->header()->text(), "Interactions");
    EXPECT_EQ(bindingCount(), 1);
    EXPECT_TRUE(list->objectView()->action(ObjectViewWidget::EditAction)->isVisible());

    // Counted while the wizard is still open, after the interaction was created in it. The count
    // must grow by exactly one on Finish, however many edits were made inside.
    const int before = engine()->undoManager()->projectStack()->count();
    press("finishButton");
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), before + 1);
    EXPECT_EQ(engine()->undoManager()->projectStack()->undoText(), "Configure Interactions");
    ObjectId made = none;
    // Exactly one binding exists here, as checked above, so the loop ends with its id.
    for (auto bindings = Archive::objects<IntegrationBinding>(db); bindings.next();)
        made = bindings.current()->objectId();
    const auto stored = Archive::getObject<IntegrationBinding>(made, db);
    ASSERT_TRUE(stored);
    auto pair = std::dynamic_pointer_cast<ScenePairTransformDefinition>(stored->transform);
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->onId, scenes[1]);

    // What was set up plays: the emergency state toggles the hall.
    ASSERT_TRUE(ShellTest::pressPlay(engine()));
    // Lets playback run a few frames before the tag is activated, so the change happens in a
    // running engine and not during its start.
    ShellTest::engineFrames(5);
    const auto states = Archive::getObject<TagSet>(emergencySet, db)->tagIds;
    // Activates the second tag of the emergency set. With the settings made above, scenes[1]
    // should then become the hall's active scene; the result is waited for instead of being read
    // once.
    PlaybackAPI::activateTag(states.at(1), PlaybackAPI::currentTime());
    EXPECT_TRUE(ShellTest::within(
        [&] { return ObjectId(PlaybackAPI::spaceState(quint32(hall)).activeScene) == scenes[1]; }));
    // Playback is ended before the undo, so the binding is not taken away under a running
    // simulation. TearDown() stops it again.
    ShellTest::stopSimulation(engine());

    engine()->undoManager()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(bindingCount(), 0) << "one undo takes the whole wizard back";
}

TEST_F(InteractionsWizard, CancelAsksOnlyAfterChangesAndBringsDeletedInteractionsBack)
{
    // Both bindings are stored before the wizard opens, so they lie outside its undo scope. That
    // is what makes two the right count after discarding, not zero.
    store(emergency(), sceneOf(hall));
    store(emergency(), key(IntegrationProperties::IntensityMaster, 45, hall));
    ASSERT_EQ(bindingCount(), 2);
    open();
    IntegrationBindingsListPage *list = wizard->listPage();
    QListView *view = static_cast<QListView *>(list->objectView()->view());
    ASSERT_EQ(view->model()->rowCount(), 2);
    // The mismatched one is listed with its problem in the Negative colour.
    const QModelIndex problem = [&] {
        // Picks the first row whose SoundRole is false. If both rows were sound the index would be
        // invalid, and the ASSERT below stops the test before it is used.
        for (int r = 0; r < 2; ++r)
            if (!view->model()->index(r, 0).data(LumekItemModels::IntegrationBindings::SoundRole).toBool())
                return view->model()->index(r, 0);
        return QModelIndex();
    }();
    ASSERT_TRUE(problem.isValid());
    // The delegate is asked for its card directly, without painting. It needs the view's state and
    // the row's rectangle, as a paint call would supply them.
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(problem);
    const CardStyle card = static_cast<IntegrationBindingItemDelegate *>(view->itemDelegate())->cardLayout(option, problem);
    // A card without a style of its own falls back to the installed palette, so the expected
    // colour is taken from the same place either way.
    const QColor negative = (card.style ? card.style->palette() : LumekStyle::installedPalette()).colour(LumekStyle::Negative);
    EXPECT_EQ(card.subtitleColour, negative);
    EXPECT_EQ(card.subtitle, "Missing properties.");
    shoot("interactions_list_with_problem.png");

    view->selectAll();
    QCoreApplication::processEvents();
    EXPECT_FALSE(list->objectView()->action(ObjectViewWidget::EditAction)->isEnabled());
    EXPECT_TRUE(list->objectView()->action(ObjectViewWidget::DeleteAction)->isEnabled());
    EXPECT_EQ(list->deleteQuestion(), "Do you want to delete 2 interactions?");
    OverlayAnswer keep;
    // The answer is armed before the call because the question is asked inside deleteSelected():
    // the title and the count are read right after it returns.
    keep.arm(wizard, "Cancel");
    list->deleteSelected();
    EXPECT_EQ(keep.title, "Delete interactions");
    EXPECT_EQ(bindingCount(), 2) << "Cancel deletes nothing";
    OverlayAnswer remove;
    remove.arm(wizard, "Delete");
    list->deleteSelected();
    QCoreApplication::processEvents();
    // The deletion reaches the archive at once, not on Finish. Cancelling the wizard therefore has
    // to bring the objects back, which is tested further down.
    EXPECT_EQ(bindingCount(), 0);
    EXPECT_EQ(list->header()->text(), "There are no interactions.");

    OverlayAnswer stay;
    stay.arm(wizard, "Cancel");
    button("cancelButton")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(stay.title, "Discard all changes made?");
    EXPECT_TRUE(wizard && wizard->isVisible()) << "declined: the wizard stays";
    EXPECT_EQ(bindingCount(), 0);
    OverlayAnswer discard;
    discard.arm(wizard, "Discard");
    button("cancelButton")->click();
    // Waits up to 10 seconds for the wizard to close. The pointer is tested before isVisible(),
    // since the wizard may be destroyed and not merely hidden.
    for (QDeadlineTimer until(10000); wizard && wizard->isVisible() && !until.hasExpired();)
        QTest::qWait(10);
    EXPECT_TRUE(discard.answered) << "asked before discarding";
    EXPECT_EQ(bindingCount(), 2) << "cancelled: both are back";
}

// Sets both ends through the editor instead of walking through the pages, so pairs can be tried
// quickly. The summary follows the editor's changes once events have been processed.
TEST_F(InteractionsWizard, TheSummaryNamesWhatCannotBeConnected)
{
    open();
    IntegrationBindingEditor *editor = wizard->editor();
    editor->beginCreate();
    QCoreApplication::processEvents();
    IntegrationBindingSummaryPage *summary = wizard->summaryPage();
    editor->setSource(key(IntegrationProperties::ActiveTag, 46, occupancy));
    editor->setSink(key(IntegrationProperties::DaliScene, 19, 0, 1));
    QCoreApplication::processEvents();
    EXPECT_FALSE(summary->transformCard()->isVisible());
    // isVisible() is true only if all parents are visible too, so this also shows that
    // beginCreate() brought up the summary page.
    ASSERT_TRUE(summary->errorLabel()->isVisible());
    EXPECT_EQ(summary->errorLabel()->text(), "It is not possible to connect Tag to Number");
    shoot("interactions_summary_impossible.png");
    // Replaces both ends of the binding already being edited, which also proves that the earlier
    // error is cleared and does not stick.
    editor->setSource(key(IntegrationProperties::AnalogInput, 19, 0, 1));
    editor->setSink(key(IntegrationProperties::IntensityMaster, 45, hall));
    QCoreApplication::processEvents();
    EXPECT_FALSE(summary->transformCard()->isVisible());
    EXPECT_FALSE(summary->errorLabel()->isVisible());
    EXPECT_TRUE(button("finishButton")->isEnabled()) << "Level to Level needs no transform";
}

TEST_F(InteractionsWizard, SceneNumbersAreTypedWithDigitsAndLevelsStoredAsFractions)
{
    // Works on an editor and a widget alone, with no wizard around them, so nothing here touches
    // the stored bindings or the undo stack.
    IntegrationBindingEditor editor(engine());
    editor.setSource(sceneOf(hall));
    editor.setSink(key(IntegrationProperties::DaliScene, 19, 0, 1));
    editor.setTransform(std::make_unique<SceneNumberTransformDefinition>());
    // Order matters: ends first, then the transform, then beginTransformEdit(), and only then
    // loadTransform(). The editor's transform() afterwards is the definition the widget writes to,
    // so the test sees each assignment through its own pointer.
    editor.beginTransformEdit();
    QWidget host;
    host.resize(700, 600);
    // The host owns the widget. It is declared after the editor and so destroyed before it, which
    // keeps the editor alive for as long as the widget that was loaded from it.
    auto *numbers = new SceneNumberTransformWidget(engine(), &host);
    numbers->resize(700, 600);
    numbers->loadTransform(&editor);
    host.show();
    // Key events and visibility checks need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QAbstractItemModelTester tester(numbers->proxy(), QAbstractItemModelTester::FailureReportingMode::Warning);
    auto definition = std::dynamic_pointer_cast<SceneNumberTransformDefinition>(editor.transform());
    EXPECT_EQ(definition->maximum, 15);
    EXPECT_EQ(numbers->dialog()->spinBox()->maximum(), 15);
    QListView *list = numbers->list();
    ASSERT_GE(list->model()->rowCount(), 3);
    // The rows must not open an editor in place: a typed digit is meant to open the number dialog.
    EXPECT_FALSE(list->model()->flags(list->model()->index(0, 0)) & Qt::ItemIsEditable);

    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_TRUE(definition->numbers.empty()) << "nothing selected: consumed, no change";
    list->setCurrentIndex(list->model()->index(1, 0));
    // The digit that opens the dialog is also its first input. The box starts with "1", the next
    // key makes it "12", and 12 is within the maximum of 15, so accepting stores 12.
    QTest::keyClick(list, Qt::Key_1);
    ASSERT_TRUE(numbers->dialog()->isVisible());
    EXPECT_EQ(numbers->dialog()->spinBox()->cleanText(), "1");
    EXPECT_EQ(numbers->dialog()->header()->subtitle(),
              QString("Assign a number to %1.").arg(list->model()->index(1, 0).data().toString()));
    QTest::keyClick(numbers->dialog()->spinBox(), Qt::Key_2);
    EXPECT_EQ(numbers->dialog()->spinBox()->text(), "12");
    host.grab().save(ShellTest::shotPath("interactions_scene_number_dialog.png"));
    numbers->dialog()->accept();
    const quint32 scene = list->model()->index(1, 0).data(Qt::UserRole + 1).toUInt();
    ASSERT_TRUE(definition->numberOf(scene));
    EXPECT_EQ(*definition->numberOf(scene), 12);
    EXPECT_EQ(list->model()->index(1, 0).data(SceneNumberProxyModel::AssignedValueRole).toInt(), 12);

    list->selectAll();
    // A common number exists only if all selected rows have the same one. Here one row has 12 and
    // the others have none, so the dialog opens empty.
    EXPECT_FALSE(numbers->commonNumber()) << "unassigned rows: no common number";
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(numbers->dialog()->isVisible());
    EXPECT_TRUE(numbers->dialog()->spinBox()->cleanText().isEmpty());
    EXPECT_EQ(numbers->dialog()->header()->subtitle(), "Assign a number to the selected scenes.");
    numbers->dialog()->accept();
    // Accepting without a number leaves the dialog open; reject() then closes it, and the single
    // 12 from before is still the only entry.
    EXPECT_TRUE(numbers->dialog()->isVisible()) << "an empty value is refused";
    numbers->dialog()->reject();
    EXPECT_EQ(definition->numbers.size(), 1u) << "Cancel changes nothing";
    // Three or more rows change at once, yet the proxy must report them in one dataChanged, so the
    // view is refreshed once for the selection and not once per row.
    QSignalSpy changes(numbers->proxy(), &QAbstractItemModel::dataChanged);
    numbers->assignToSelection(7);
    EXPECT_EQ(changes.count(), 1) << "one change for the whole selection";
    EXPECT_EQ(numbers->commonNumber(), 7);
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_TRUE(definition->numbers.empty());

    // The number is signed: a negative one within the range stays negative.
    definition->setRange(-10, 10);
    // Loaded again after the range was changed on the definition, so the widget works with -10 to
    // 10 from here on.
    numbers->loadTransform(&editor);
    list->setCurrentIndex(list->model()->index(0, 0));
    numbers->assignToSelection(-3);
    const quint32 first = list->model()->index(0, 0).data(Qt::UserRole + 1).toUInt();
    EXPECT_EQ(definition->numberOf(first), -3);
    // Earlier signals from loading and assigning are dropped, so the next count covers only the
    // refused value: 40 is above 10, leaves -3 in place and is not reported.
    changes.clear();
    numbers->assignToSelection(40);
    EXPECT_EQ(definition->numberOf(first), -3) << "out of range: kept";
    EXPECT_EQ(changes.count(), 0) << "and no change reported";

    // Levels: 37.5 confirmed stores 0.375; the list shows 50.00% for 0.5.
    editor.reset();
    editor.setSource(key(IntegrationProperties::ActiveTag, 46, occupancy));
    editor.setSink(key(IntegrationProperties::IntensityMaster, 45, hall));
    editor.setTransform(std::make_unique<TagFractionTransformDefinition>());
    editor.beginTransformEdit();
    auto *levels = new TagFractionTransformWidget(engine(), &host);
    levels->resize(700, 600);
    levels->loadTransform(&editor);
    // The host is already on screen, and a child added to a visible parent stays hidden until it
    // is shown itself.
    levels->show();
    auto fractions = std::dynamic_pointer_cast<TagFractionTransformDefinition>(editor.transform());
    QListView *tags = levels->list();
    ASSERT_EQ(tags->model()->rowCount(tags->rootIndex()), 2) << "the occupancy's two tags";
    // The tags sit below the list's root index, so each lookup passes that index as parent. The
    // scene list above is read from the model's top level instead.
    tags->setCurrentIndex(tags->model()->index(0, 0, tags->rootIndex()));
    levels->editSelection();
    ASSERT_TRUE(levels->dialog()->isVisible());
    // The box works in percent and the definition in fractions: 37.5 / 100 = 0.375.
    levels->dialog()->spinBox()->setValue(37.5);
    levels->dialog()->accept();
    const quint32 tag = tags->model()->index(0, 0, tags->rootIndex()).data(Qt::UserRole).toUInt();
    ASSERT_TRUE(fractions->levelOf(tag));
    EXPECT_DOUBLE_EQ(*fractions->levelOf(tag), 0.375);
    // Unlike the box, this call takes the fraction itself. 0.5 is stored as it is and shown as
    // 50.00% by the delegate.
    levels->assignToSelection(0.5);
    QStyleOptionViewItem option;
    option.initFrom(tags);
    CardStyle card;
    static_cast<AbstractLumekItemDelegate *>(tags->itemDelegate())
        ->initCardStyle(card, tags->model()->index(0, 0, tags->rootIndex()));
    EXPECT_EQ(card.subtitle, "50.00%");
    levels->dialog()->hide();
    host.grab().save(ShellTest::shotPath("interactions_tag_levels.png"));

    // A source that names no tag set lists nothing and stores nothing.
    editor.setSource(key(IntegrationProperties::ActiveTag, 46, 4321));
    // The new source is followed by a new transform and a new edit before loading, as in the cases
    // above. The object id 4321 belongs to no tag set, so there are no tags to offer and the list
    // is disabled.
    editor.setTransform(std::make_unique<TagFractionTransformDefinition>());
    editor.beginTransformEdit();
    levels->loadTransform(&editor);
    EXPECT_FALSE(tags->isEnabled());
}

// A level typed as a person types it: the second digit lands beside the
// first, not after the decimals the box always shows.
TEST_F(InteractionsWizard, ALevelTypedDigitByDigitKeepsEveryDigit)
{
    IntegrationBindingEditor editor(engine());
    editor.setSource(key(IntegrationProperties::ActiveTag, 46, occupancy));
    editor.setSink(key(IntegrationProperties::IntensityMaster, 45, hall));
    editor.setTransform(std::make_unique<TagFractionTransformDefinition>());
    editor.beginTransformEdit();
    QWidget host;
    host.resize(700, 600);
    // Created before the host is shown, so it appears together with it and needs no show() of its
    // own.
    auto *levels = new TagFractionTransformWidget(engine(), &host);
    levels->resize(700, 600);
    levels->loadTransform(&editor);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QListView *tags = levels->list();
    const QModelIndex first = tags->model()->index(0, 0, tags->rootIndex());
    ASSERT_TRUE(first.isValid());
    tags->setCurrentIndex(first);
    QTest::keyClick(tags, Qt::Key_4);
    ASSERT_TRUE(levels->dialog()->isVisible());
    EXPECT_DOUBLE_EQ(levels->dialog()->spinBox()->value(), 4);
    // Typing 4 and then 0 must give 40. If the caret stood behind the decimals, the 0 would land
    // there and the value would remain 4.
    QTest::keyClick(levels->dialog()->spinBox(), Qt::Key_0);
    EXPECT_DOUBLE_EQ(levels->dialog()->spinBox()->value(), 40) << levels->dialog()->spinBox()->text().toStdString();
    levels->dialog()->accept();
    auto fractions = std::dynamic_pointer_cast<TagFractionTransformDefinition>(editor.transform());
    const auto level = fractions->levelOf(first.data(Qt::UserRole).toUInt());
    ASSERT_TRUE(level);
    // 40 percent typed in the dialog is stored as 40 / 100 = 0.4.
    EXPECT_DOUBLE_EQ(*level, 0.4);
}

// From the Control tab's interactions card through the wizard's own modal
// loop: a toggle made, Finish, and one undo step that takes it away.
TEST_F(InteractionsWizard, TheControlTabsCardRunsTheWizardToTheEnd)
{
    ControlContextWidget dashboard(engine());
    dashboard.resize(900, 320);
    dashboard.show();
    QApplication::processEvents();
    CardButton *card = dashboard.card(ControlContextWidget::InteractionsCard);
    ASSERT_NE(card, nullptr);
    bool driven = false;
    QTimer poll;
    poll.setInterval(10);
    // Set up before the click for the same reason as in the launch test: the click runs the
    // wizard's modal loop, and only the timer can act inside it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Helper *opened = engine()->gui()->findChild<Helper *>();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *h = qobject_cast<Helper *>(w))
                opened = h;
        if (!opened || !opened->isVisible() || driven)
            return;
        // Set before the first step, because the steps process events and could otherwise let the
        // timer start a second run in the middle of this one.
        driven = true;
        poll.stop();
        // Kept in the fixture's pointer so that the loop after the click can see the wizard
        // disappear, and so that TearDown() removes it if it does not.
        wizard = opened;
        // Skips a missing or disabled button instead of ending the test inside the nested loop; a
        // skipped step shows up later in the binding and undo counts.
        const auto pressIn = [&](const char *name) {
            if (QPushButton *b = opened->findChild<QPushButton *>(QLatin1String(name)); b && b->isEnabled())
                b->click();
            QCoreApplication::processEvents();
        };
        opened->listPage()->objectView()->action(ObjectViewWidget::AddAction)->trigger();
        QCoreApplication::processEvents();
        opened->summaryPage()->sourceCard()->click();
        QCoreApplication::processEvents();
        choose(opened->propertyPage(), "Emergency");
        // value(0) copes with an empty list, where first() would not; choose() then reports that
        // no row was found.
        choose(opened->providerPage(), rows(opened->providerPage()).value(0));
        opened->summaryPage()->sinkCard()->click();
        QCoreApplication::processEvents();
        choose(opened->propertyPage(), "Active Scene");
        choose(opened->providerPage(), DisplayNames::spaceName(qint32(hall)));
        opened->summaryPage()->transformCard()->click();
        QCoreApplication::processEvents();
        choose(opened->transformPage(), "Toggle");
        QWidget *editor = opened->transformPropertiesPage()->stack()->currentWidget();
        auto controls = editor->findChildren<LumekSegmentedControl *>();
        // The controls are only touched if both are there, so a changed page cannot cause an
        // access past the end. The scene boxes keep their defaults in this run, and only the
        // existence of the binding is checked.
        if (controls.size() == 2) {
            controls[0]->setCurrentIndex(1);
            controls[1]->setCurrentIndex(1);
        }
        pressIn("finishButton"); // the properties
        pressIn("finishButton"); // Create interaction
        // Ends the wizard, so nothing after this may use the raw pointer to it.
        pressIn("finishButton"); // the wizard
    });
    poll.start();
    // Has to be taken before the click, since the whole wizard may be over by the time click()
    // returns.
    const int before = engine()->undoManager()->projectStack()->count();
    card->click();
    for (QDeadlineTimer until(30000); !driven && !until.hasExpired();)
        QTest::qWait(10);
    ASSERT_TRUE(driven);
    // Being driven is not the end: the wizard may still be waiting for its deletion. The loop
    // handles events until the pointer is null or 10 seconds have passed.
    for (QDeadlineTimer until(10000); wizard && !until.hasExpired();)
        QTest::qWait(10);
    EXPECT_FALSE(wizard) << "finished and destroyed";
    EXPECT_EQ(bindingCount(), 1);
    EXPECT_EQ(engine()->undoManager()->projectStack()->count(), before + 1);
    EXPECT_EQ(engine()->undoManager()->projectStack()->undoText(), "Configure Interactions");
    engine()->undoManager()->undo();
    QCoreApplication::processEvents();
    EXPECT_EQ(bindingCount(), 0);
}

} // namespace interactions_wizard
