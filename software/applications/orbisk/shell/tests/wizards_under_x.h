// The fixture of the suites that reach the wizards in the main window on a
// real X server: one server and one program start per suite, the window
// shown at the screen's corner, and the reaches a person makes (a menu
// entry, a tab, a card, a row brought into sight).

#pragma once

#include "live_controller_support.h"
#include "overlay_answer.h"
#include "network_test_support.h"
#include "real_x_drag.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/helpers/configure_outputs/configure_output_properties_helper_page.h"
#include "orbisk/helpers/configure_tags/configure_tag_set_page.h"
#include "orbisk/helpers/configure_tags/configure_tags_helper.h"
#include "orbisk/helpers/configure_tags/select_behaviour_page.h"
#include "orbisk/helpers/configure_tags/tag_sets_page.h"
#include "orbisk/helpers/configure_outputs/configure_outputs_helper.h"
#include "orbisk/helpers/configure_outputs/create_universe_helper_pages.h"
#include "orbisk/helpers/configure_outputs/kinet_outputs_pages.h"
#include "orbisk/helpers/configure_outputs/universe_helper_pages.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper_model.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper_pages.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_helper.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_helper_engine.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_pages.h"
#include "orbisk/helpers/dali_discovery/dali_type_assignment_pages.h"
#include "orbisk/appengine/walkthrough/suggestion_library.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/commands/fixture_library_command.h"
#include "orbisk/helpers/helper_launch_actions.h"
#include "orbisk/helpers/new_project/new_project_behaviour_page.h"
#include "orbisk/helpers/new_project/new_project_helper.h"
#include "orbisk/helpers/preferences/preferences_helper.h"
#include "orbisk/helpers/project_properties/project_properties_helper.h"
#include "orbisk/helpers/project_properties/project_properties_pages.h"
#include "orbisk/helpers/set_location/choose_city_helper_page.h"
#include "orbisk/helpers/set_location/location_properties_helper_page.h"
#include "orbisk/helpers/set_location/location_property_widget.h"
#include "orbisk/helpers/set_location/set_location_helper.h"
#include "orbisk/helpers/set_location/set_location_helper_menu_page.h"
#include "orbisk/helpers/touch_station/configure_touch_station_helper.h"
#include "orbisk/helpers/touch_station/preview_station_widget.h"
#include "orbisk/helpers/touch_station/select_theme_page.h"
#include "orbisk/helpers/touch_station/theme_model_coordinator.h"
#include "orbisk/models/simulation_proxy_models.h"
#include "orbisk/property_models/configure_outputs_property_model.h"
#include "orbisk/property_models/project_information_property_models.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/fixture_library_widget.h"
#include "orbisk/widgets/home_widget.h"
#include "orbisk/widgets/suggestions_widget.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/geo_coord_edit_widget.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_message_overlay_dialog.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/object_view_widget.h"
#include "orbisk/widgets/patch_widget.h"
#include "orbisk/widgets/station_library_widget.h"
#include "orbisk/widgets/util/helper/helper_standard_pages.h"

#include "hardware/controller_actions/dali_controller.h"
#include "hardware/controller_network/dali_ballast_model.h"
#include "lx_engine/appengine/station_library.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"
#include "lx_gui/kinet/kinet_power_supply_library.h"
#include "lx_gui/widgets/universe_range_edit.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/layout.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/tarnix_app/tarnix_app.h"
#include "tarnix_widgets/input/natural_time_edit_widget.h"
#include "tarnix_widgets/popover_widget_action.h"
#include "tarnix_widgets/search_field.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabBar>
#include <QTreeView>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

namespace wizards_under_x {

using RealXDrag::Hand;

inline const char *const WizardsUnderXMarker = "TIRNEL_WIZARDS_UNDER_X";

// The first row of a list or tree, at any depth, that matches.
inline QModelIndex rowWhere(QAbstractItemView *view, const std::function<bool(const QModelIndex &)> &matches)
{
    QModelIndex found;
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int r = 0; r < view->model()->rowCount(parent) && !found.isValid(); ++r) {
            const QModelIndex index = view->model()->index(r, 0, parent);
            if (matches(index))
                found = index;
            else
                walk(index);
        }
    };
    walk(view->rootIndex());
    return found;
}
// The row of an object, by the id the object lists keep in role 257.
inline QModelIndex rowWithId(QAbstractItemView *view, uint id)
{
    return rowWhere(view, [&](const QModelIndex &index) { return index.data(257).toUInt() == id; });
}
// A row brought into sight, as a person scrolls to it, and clicked.
inline void clickRow(QAbstractItemView *view, const QModelIndex &row)
{
    ASSERT_TRUE(row.isValid());
    view->scrollTo(row);
    Hand::settle();
    Hand::click(view->viewport(), view->visualRect(row).center());
}

class WizardsUnderX : public ::testing::Test
{
protected:
    // A suite that waits for every step's outcome, never for the server's
    // clock, runs in the sanitizer build too.
    virtual bool runsUnderSanitizers() const { return false; }
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        // Typed and pressed on a real X server's clock, which the sanitizer
        // build misses; each wizard's pages run under the sanitizers in
        // their own suites.
        if (!runsUnderSanitizers())
            GTEST_SKIP() << "real-time typing under X is run by the normal build";
#endif
        // Every step is a real press or key: the suite takes minutes.
        // Here the case reports what the child made of it; a failure there
        // is noted already and ends the case here.
        if (!RealXDrag::SuiteOnServer::runs(WizardsUnderXMarker, QStringLiteral("1400x900x24"), 900000)) {
            if (HasFailure())
                GTEST_FAIL() << "failed in the child on the server";
            return;
        }
        ASSERT_TRUE(app.newProject());
        gui()->resize(1400, 900);
        ASSERT_TRUE(RealXDrag::showAt(gui(), QPoint(0, 0)));
    }
    void TearDown() override
    {
        if (!inChild())
            return;
        gui()->hide();
        ShellTest::closeProjectUnsaved();
    }
    static bool inChild() { return RealXDrag::inChild(WizardsUnderXMarker); }
    LumekAppEngine *engine() const { return app.engine(); }
    LumekGui *gui() const { return engine()->gui(); }
    QUndoStack *stack() const { return engine()->undoManager()->projectStack(); }
    QAction *launch(int id) const { return engine()->helperLaunchActions()->action(id); }
    static QString shot(const char *name)
    {
        return ShellTest::shotPath((std::string("wizards_under_x_") + name + ".png").c_str());
    }

    // A card of a wizard's menu page, pressed.
    static void card(HelperPage *page, const QVariant &item)
    {
        auto *menu = qobject_cast<HelperMenuPage *>(page);
        ASSERT_NE(menu, nullptr);
        CardButton *button = menu->findItem(item);
        ASSERT_NE(button, nullptr) << item.toString().toStdString();
        Hand::click(button);
    }
    // A tab of the panel under the plan, chosen by pointer.
    void contextTab(SelectionContextWidget::Tab tab)
    {
        LumekTabWidget *tabs = gui()->contextWidget()->selectionContext()->tabWidget();
        Hand::click(tabs->tabBar(), tabs->tabBar()->tabRect(tab).center());
        ASSERT_TRUE(Hand::within([&] { return gui()->contextWidget()->selectionContext()->page(tab)->isVisible(); }))
            << "tab " << tab;
    }
    // The Control tab raised by pointer and one of its cards.
    CardButton *controlCard(int which)
    {
        contextTab(SelectionContextWidget::ControlTab);
        auto *control = gui()->findChild<ControlContextWidget *>();
        return control ? control->card(which) : nullptr;
    }
    // "Set Location..." on the Control tab.
    CardButton *locationCard()
    {
        CardButton *card = controlCard(ControlContextWidget::LocationCard);
        EXPECT_TRUE(card && card->text() == QStringLiteral("Set Location..."));
        return card;
    }
    // A wizard run as Hand::throughWizard runs it; when a failed step left
    // the wizard open with changes, its discard question is answered, so
    // the case ends instead of waiting on the question.
    template <class Wizard>
    bool through(const std::function<void()> &open, const std::function<void(Wizard *)> &steps)
    {
        std::unique_ptr<RealXDrag::ClickWhenShown> discard;
        const bool ended = Hand::throughWizard<Wizard>(open, [&](Wizard *wizard) {
            steps(wizard);
            if (!HasFailure())
                return;
            QPointer<QWidget> shown(wizard);
            discard = std::make_unique<RealXDrag::ClickWhenShown>(
                RealXDrag::ClickWhenShown::on([shown]() -> QWidget * {
                    LumekMessageOverlayDialog *overlay = shown ? ShellTest::shownOverlay(shown) : nullptr;
                    if (overlay)
                        for (QAbstractButton *button : overlay->buttonBox()->buttons())
                            if (button->text() == QStringLiteral("Discard"))
                                return button;
                    return nullptr;
                }));
        });
        return ended;
    }
    // An entry of the main menu, from the menu button of the window.
    void fromMainMenu(QAction *entry)
    {
        QToolButton *opener = Hand::buttonFor(gui()->mainMenu()->menuAction(), gui());
        ASSERT_NE(opener, nullptr) << "the menu button";
        Hand::chooseFromMenu(opener, gui()->mainMenu(), entry);
    }
    static ProjectProfile storedProfile()
    {
        return Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, uint32_t(0))->profile();
    }
    std::multiset<quint32> universes(quint16 kind) const
    {
        std::multiset<quint32> numbers;
        for (auto it = Archive::objects<Universe>(uint32_t(app.project()->dbId())); it.next();)
            if (it.current()->key().kind == kind)
                numbers.insert(it.current()->key().number);
        return numbers;
    }
    int supplies() const
    {
        int n = 0;
        for (auto it = Archive::objects<KinetPowerSupply>(uint32_t(app.project()->dbId())); it.next();)
            ++n;
        return n;
    }

    // A generic type of the shipped library that no open project holds.
    FixtureModelKey freshGenericType(const std::set<quint32> &besides = {}) const
    {
        for (const auto &[word, entry] : engine()->fixtureLibrary()->entriesByKey())
            if (entry->key.manufacturerId() == FixtureModelKey::GENERIC_MANUFACTURER && entry->key.isLibraryKey() &&
                UsageTracker::fixtureModelForKey(entry->key.word(), 0) == Archive::INVALID_OBJECT &&
                !besides.count(entry->key.word()))
                return entry->key;
        return FixtureModelKey();
    }
    // The type's row on a fixture library list, ticked by a click on it.
    static void tickType(QAbstractItemView *list, FixtureModelKey type)
    {
        const QModelIndex row = rowWhere(list, [&](const QModelIndex &index) {
            const QVariant key = index.data(FixtureLibraryRoles::Key);
            return key.canConvert<FixtureModelKey>() && key.value<FixtureModelKey>() == type;
        });
        ASSERT_TRUE(row.isValid()) << type.toString().toStdString();
        clickRow(list, row);
    }

    // The project closed, and the new-project wizard shown by the landing
    // page's card while the guard lives.
    struct NewProjectWizardShown
    {
        NewProjectWizardShown()
        {
            ShellTest::closeProjectUnsaved();
            ShellTest::setNewProjectWizardShown(true);
        }
        ~NewProjectWizardShown() { ShellTest::setNewProjectWizardShown(false); }
    };
    // The landing page's new-project card, once it shows.
    QAbstractButton *newProjectCard() const
    {
        QAction *newProject = app.fileAction(TarnixApp::NewAction);
        for (CardButton *button : gui()->landingPage()->findChildren<CardButton *>())
            if (button->defaultAction() == newProject && button->isVisible())
                return button;
        return nullptr;
    }
    // A touch station of the model placed on the plan: the add panel's
    // station library, the model's row, then a click on the plan.
    void placeStation(const StationModel *model, const QPoint &screen)
    {
        PainterWidget *panel = gui()->painterWidget();
        if (!panel->isVisible()) {
            QToolButton *add = Hand::buttonFor(gui()->painterAction(), gui());
            ASSERT_NE(add, nullptr) << "the tool bar's add button";
            Hand::click(add);
        }
        if (!panel->button(PainterWidget::StationsAction)->isVisible())
            Hand::click(Hand::buttonFor(panel->action(PainterWidget::BackAction), panel));
        Hand::click(panel->button(PainterWidget::StationsAction));
        auto *library = panel->findChild<StationLibraryWidget *>();
        ASSERT_TRUE(library && Hand::within([&] { return library->isVisible(); })) << "the station library";
        StationLibraryView *rows = library->view();
        // The row's model key, as the library view stores it.
        constexpr int StationLibraryKeyRole = 257;
        const QModelIndex row = rowWhere(
            rows, [&](const QModelIndex &index) { return index.data(StationLibraryKeyRole).toUuid() == model->modelId; });
        clickRow(rows, row);
        Hand::clickAt(screen);
    }
    // A touch station model of the library.
    const StationModel *touchStationModel() const
    {
        for (int i = 0; i < engine()->stationLibrary()->count(); ++i)
            if (engine()->stationLibrary()->at(i)->modelClass < 100)
                return engine()->stationLibrary()->at(i);
        return nullptr;
    }

    LumekApp &app = ShellTest::app();
};

} // namespace wizards_under_x
