// Projects of earlier versions that hold IO modules with their instances:
// what the program has of them once opened, and after a save in the current
// format and a reopen.
#include "old_project_support.h"
#include "shell_test_support.h"
#include "unanswered_modals.h"

#include "app_test_support.h"

#include "orbisk/shell/lumek_app.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/view_states.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/archive/typed_access.h"

#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

using AppTestSupport::ModalScript;
using namespace OldFiles;

namespace {

// Each case is built in memory as a small archive, packed to disk, opened through the application
// and checked, then saved, reopened and checked again by the same lambda. An upgrade that is lost
// in the save, or that changes the data a second time, therefore fails the second pass. The
// fixture works on the application object that ShellTest::app() hands out, so TearDown closes
// whatever project a test leaves open. The database id comes from the open project, so nothing can
// be looked up before the open has succeeded.
class OldIoModuleProjects : public ::testing::Test
{
protected:
    ShellTest::UnansweredModals unanswered;
    void TearDown() override { ShellTest::closeProjectUnsaved(); }
    // Asked of the project at each call instead of being kept, so it also holds after a reopen. It
    // needs an open project.
    uint32_t db() const { return uint32_t(app.project()->dbId()); }

    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
};

} // namespace

TEST_F(OldIoModuleProjects, ModulesAndInstancesOpenUpgradedAndSaveAsCurrent)
{
    struct Case
    {
        quint16 version;
        QString name;          // files before 139 lost the module's name
        qint32 scope;          // before 142 every instance has -4
        bool variablesInAction; // before 143 action properties take variables
        bool managerState;     // before 141 the module manager's view state goes
    };
    // 138 and 140 stand on either side of the name's boundary at 139, and 140 and 141 on either
    // side of the manager state's. The boundaries at 142 and 143 are covered together by 141 and
    // 299.
    const Case cases[] = {
        {138, QString(), -4, true, false},
        {140, QStringLiteral("Blinds driver"), -4, true, false},
        {141, QStringLiteral("Blinds driver"), -4, true, true},
        {299, QStringLiteral("Blinds driver"), 3, false, true},
    };
    // One id serves all the cases and is compared after the open, so the check shows that the
    // package id is read from the file.
    const QUuid moduleId = QUuid::createUuid();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] =
            arrayFile(c.version, {{0, ProjectProperties::TYPE_CODE, propertiesBody(c.version, OldProperties())}});
        // The same name is handed in for each version, yet the 138 case expects an empty one after
        // the open. Slot 4 is the id that the instance below refers to.
        old.files[QStringLiteral("io_module.wrel")] = arrayFile(
            c.version, {{4, IoModule::TYPE_CODE,
                         ioModuleBody(c.version, moduleId, QStringLiteral("Blinds driver"), QStringLiteral("Blinds"))}});
        // Module 4, scope 3, number 7. The scope survives as 3 in the 299 case alone; the older
        // ones come out with -4.
        old.files[QStringLiteral("io_module_instance.wrel")] =
            arrayFile(c.version, {{0, IoMInstance::TYPE_CODE, ioInstanceBody(c.version, 4, 3, 7, QStringLiteral("East"))}});
        // The state is written in each case, so its absence after opening 138 and 140 is the
        // upgrade's doing.
        old.files[QStringLiteral("user_interface_state.wrel")] =
            arrayFile(c.version, {{10, IoMManagerState::TYPE_CODE, tabBarStateBody({4}, 4)}});
        const QString path = folder.path() + QStringLiteral("/blinds-%1.kmproj").arg(c.version);
        writeFile(path, old.pack(folder.path()));
        {
            // The answer has to be lined up before the call, because the dialog comes up while
            // openProjectFile is still running.
            ModalScript script(2000);
            script.click(QStringLiteral("Ignore"));
            ASSERT_TRUE(app.openProjectFile(path));
        }

        // A failed ASSERT leaves just this lambda; the test then still goes on to the save and the
        // reopen.
        const auto expectModules = [&](const char *when) {
            SCOPED_TRACE(when);
            const auto module = Archive::getObject<IoModule>(4, db());
            ASSERT_TRUE(module);
            EXPECT_EQ(module->name, c.name);
            EXPECT_EQ(module->package.id, moduleId);
            EXPECT_EQ(module->package.title, "Blinds");
            EXPECT_EQ(module->package.version, SoftwareVersion(1, 2, 3)) << "a release carries no number";
            EXPECT_EQ(module->package.instanceMain, "instance.lua");
            ASSERT_EQ(module->configuration.instanceProperties.size(), 1u);
            EXPECT_EQ(module->configuration.instanceProperties[0].key, "address");
            // Instance properties take no variables in any of the cases; the action property
            // further down is the one that varies.
            EXPECT_FALSE(module->configuration.instanceProperties[0].variablesEnabled);
            const auto &actions = module->configuration.templatesOf(IoMConfiguration::ACTIONS);
            ASSERT_EQ(actions.size(), 1u);
            EXPECT_EQ(actions[0].key, "open");
            ASSERT_EQ(actions[0].properties.size(), 1u);
            EXPECT_EQ(actions[0].properties[0].variablesEnabled, c.variablesInAction);

            const auto instance = Archive::getObject<IoMInstance>(0, db());
            ASSERT_TRUE(instance);
            EXPECT_EQ(instance->ioModuleId, 4u);
            EXPECT_EQ(instance->scope, c.scope);
            EXPECT_EQ(instance->userId.number(), 7u);
            EXPECT_EQ(instance->userId.name(), "East");
            EXPECT_EQ(instance->property(QStringLiteral("address")), QVariant(QStringLiteral("10.0.0.7")));
            EXPECT_EQ(instance->property(QStringLiteral("port")), QVariant(4001));

            // Only the presence of the state is looked at, not its tabs.
            const bool state = Archive::getObject(ViewStates::ARRAY_ID, 10, db()).isValid();
            EXPECT_EQ(state, c.managerState);
        };
        expectModules("opened");
        saveAndReopen(app, path);
        expectModules("saved and reopened");
        // TearDown runs once, after the whole loop, so each case has to close its own project.
        ShellTest::closeProjectUnsaved();
    }
}
