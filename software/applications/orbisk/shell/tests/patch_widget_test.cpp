// The patch page in the running application: the universe chooser selects
// through the engine's selection manager and follows the patch model without
// echoing; the discovery action by universe kind; discovery asks for the
// controller binding first, and DALI discovery ends highlighting first.

#include "live_controller_support.h"
#include "network_test_support.h"
#include "shell_test_support.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/models/patch_universe_proxy_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/patch_view.h"
#include "orbisk/widgets/patch_widget.h"

#include "lx_objects/controller.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

using Archive::ObjectId;

class PatchPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LumekApp &app = ShellTest::app();
        ASSERT_TRUE(app.newProject());
        engine = app.engine();
        const uint32_t db = Archive::currentDatabaseId();
        Archive::EditTransaction edit(db);
        const auto add = [&](quint16 kind, quint32 number) {
            UniverseKey key;
            key.kind = kind;
            key.number = number;
            ObjectId id = Archive::INVALID_OBJECT;
            Archive::ObjectPtr<Archive::ObjectBase> handle(new Universe(0, key), 0, 0);
            Archive::addObject(Universe::ARRAY_ID, id, handle, db);
            universes.push_back(id);
            QList<QStandardItem *> row{new QStandardItem, new QStandardItem(QStringLiteral("U%1").arg(number))};
            for (QStandardItem *item : row) {
                item->setData(id, PatchUniverseProxyModel::ObjectIdRole);
                item->setData(number, PatchUniverseProxyModel::NumberRole);
                item->setData(kind, PatchUniverseProxyModel::KindRole);
            }
            list.appendRow(row);
        };
        add(UniverseKey::Sacn, 1);
        add(UniverseKey::Dmx, 1);
        add(UniverseKey::Dali, 0);
        add(UniverseKey::ArtNet, 1);
        edit.commit();
        WizardLauncher::setObserver([this](const WizardLauncher::Launch &launch) {
            launches.push_back(launch);
            return 0;
        });
        page = std::make_unique<PatchWidget>(engine, nullptr, &list);
        page->ensurePolished();
    }
    void TearDown() override
    {
        page.reset();
        WizardLauncher::setObserver({});
        LumekApp &app = ShellTest::app();
        if (app.project() && app.project()->dbId() >= 0) {
            app.setProjectModified(false);
            EXPECT_TRUE(app.closeProject());
        }
        QCoreApplication::processEvents();
    }
    QStringList launched() const
    {
        QStringList names;
        for (const auto &launch : launches)
            names << launch.wizard;
        return names;
    }

    LumekAppEngine *engine = nullptr;
    QStandardItemModel list{0, 2};
    std::vector<ObjectId> universes;
    std::unique_ptr<PatchWidget> page;
    std::vector<WizardLauncher::Launch> launches;
};

TEST_F(PatchPage, ChooserSelectsAndFollowsAndDiscoveryByKind)
{
    EXPECT_EQ(page->patchView()->objectName(), QStringLiteral("patchView"));
    QComboBox *chooser = page->universeChooser();
    ASSERT_EQ(chooser->count(), 4);
    EXPECT_EQ(chooser->itemText(0), QStringLiteral("DMX U1")) << "sorted by kind";

    QSignalSpy activated(chooser, QOverload<int>::of(&QComboBox::activated));
    const struct
    {
        int row;
        quint16 kind;
        bool discovery;
        const char *description;
    } rows[] = {{0, UniverseKey::Dmx, true, "Discover fixtures using RDM"},
                {1, UniverseKey::ArtNet, true, "Discover fixtures using RDM"},
                {2, UniverseKey::Sacn, false, "Discover fixtures using RDM"},
                {3, UniverseKey::Dali, true, "Discover fixtures using DALI discovery"}};
    for (const auto &r : rows) {
        emit chooser->activated(r.row);
        const ObjectId shown = engine->patchModel()->universeId();
        EXPECT_EQ(PatchWidget::universeKind(shown), r.kind) << r.row;
        EXPECT_TRUE(engine->selectionManager()->isSelected(Universe::ARRAY_ID, shown));
        EXPECT_EQ(chooser->currentIndex(), r.row);
        EXPECT_EQ(page->discoverAction()->isVisible(), r.discovery) << r.row;
        EXPECT_EQ(page->discoverAction()->text(), QStringLiteral("Discover...")) << r.row;
        EXPECT_TRUE(page->discoverAction()->toolTip().contains(QString::fromLatin1(r.description))) << r.row;
    }
    EXPECT_EQ(activated.count(), 4) << "following the model emits no activated";

    // A selection made elsewhere moves the chooser without selecting again.
    engine->selectionManager()->selectUniverse(universes[1], SelectionManager::Replace);
    EXPECT_EQ(chooser->currentIndex(), 0);
    engine->selectionManager()->clear(Universe::ARRAY_ID);
    EXPECT_EQ(chooser->currentIndex(), -1);
    EXPECT_FALSE(page->discoverAction()->isVisible());
    EXPECT_EQ(activated.count(), 4);
}

TEST_F(PatchPage, DiscoveryAsksForTheBindingFirstAndNeedsAUniverseOfItsKinds)
{
    engine->selectionManager()->selectUniverse(universes[2], SelectionManager::Replace);
    page->discoverFixtures();
    ASSERT_EQ(launched(), QStringList{"AssignControllerHelper"}) << "controller 0 is bound to no device";
    EXPECT_TRUE(launches[0].arguments.value(0).toString().startsWith(QStringLiteral("An ")));
    EXPECT_TRUE(launches[0].arguments.value(0).toString().endsWith(QStringLiteral(" has not been assigned to the project")));
    EXPECT_TRUE(launches[0].arguments.value(1).toString().startsWith(QStringLiteral("Discovery requires an ")));

    // No universe shown, or one of another kind: nothing starts.
    for (const ObjectId shown : {Archive::INVALID_OBJECT, universes[0]}) {
        if (shown == Archive::INVALID_OBJECT)
            engine->selectionManager()->clear(Universe::ARRAY_ID);
        else
            engine->selectionManager()->selectUniverse(shown, SelectionManager::Replace);
        launches.clear();
        page->discoverFixtures();
        EXPECT_TRUE(launches.empty()) << shown;
    }
}

TEST_F(PatchPage, DaliDiscoveryUnchecksHighlightFirstOnABoundController)
{
    // Highlighting addresses the bound controller: kept off the machine's network.
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(ShellTest::bindProjectController(Archive::currentDatabaseId()));
    LiveOutputManager *live = engine->liveOutputManager();
    ASSERT_NE(live, nullptr);
    // The controller is not on this network: its readiness wizard is taken as accepted.
    live->setWizardRunner([](LiveOutputManager::Mode, const NodeKey &) { return true; });
    bool highlightAtLaunch = false;
    WizardLauncher::setObserver([&](const WizardLauncher::Launch &launch) {
        launches.push_back(launch);
        highlightAtLaunch = live->highlightAction()->isChecked();
        return 0;
    });
    const struct
    {
        ObjectId universe;
        const char *wizard;
        bool highlighting;
    } cases[] = {{universes[1], "RdmDiscoveryHelper", true}, {universes[2], "DaliDiscoveryHelper", false}};
    for (const auto &c : cases) {
        engine->selectionManager()->selectUniverse(c.universe, SelectionManager::Replace);
        live->highlightAction()->setChecked(true);
        ASSERT_TRUE(live->highlightAction()->isChecked()) << c.wizard;
        ASSERT_EQ(live->mode(), LiveOutputManager::Highlight) << c.wizard;
        launches.clear();
        page->discoverFixtures();
        ASSERT_EQ(launched(), QStringList{QString::fromLatin1(c.wizard)}) << "no binding wizard for a bound controller";
        EXPECT_EQ(highlightAtLaunch, c.highlighting) << c.wizard << ": the state the wizard starts in";
        EXPECT_EQ(live->mode() == LiveOutputManager::Highlight, c.highlighting) << c.wizard;
    }
    live->highlightAction()->setChecked(false);
    live->setWizardRunner({});
}

} // namespace
