// A controller's settings as a commissioning engineer changes them in the
// program: the controller assigned and taken back, its VLAN tag and DMX
// mirroring set on the outputs, each undone and redone; what the page shows,
// what the project stores and what the controllers' copy carries.

#include "engine_edit_steps.h"
#include "live_controller_support.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/controller_commands.h"
#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/property_models/configure_outputs_property_model.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/widgets/properties/controller_property_widget.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "hardware/controller_network/node_controller.h"

#include "lx_objects/controller.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"

#include "network_test_support.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace controller_settings {

using Archive::ObjectId;

// Each test starts from a new project and drives it through the program's own commands and
// property models, then compares three views of the result: the stored Controller, the model's
// value and, where there is one, the page's text.
class ControllerSettings : public ::testing::Test, protected ShellTest::EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        // Names the project just created. It is of no use after that project is closed, so the
        // test that opens the saved copy takes the new id from app.project().
        db = Archive::currentDatabaseId();
        QCoreApplication::processEvents();
    }
    // Also runs after a failed ASSERT, and closes whichever project is open by then, the new one
    // or the reopened copy.
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    QUndoStack &stack() { return *engine()->undoManager()->projectStack(); }
    // Looked up anew on each call, so an expectation after an undo or redo reads the object as it
    // stands then. The argument selects the database, the project or its copy.
    Archive::ConstObjectPtr<Controller> controller(uint32_t in) const { return Archive::getObject<Controller>(0, in); }
    // The page's first status line, the one that names the assignment.
    static QString assignmentLine(const ControllerPropertyWidget &page)
    {
        const auto labels = page.findChildren<QLabel *>();
        // Two fragments cover the states: "assigned" matches "No ... is assigned to the project."
        // and "line." matches the end of "... is offline.". With no match the result is empty and
        // the comparison in the test fails showing that.
        for (const QLabel *label : labels)
            if (label->text().contains(QStringLiteral("assigned")) || label->text().contains(QStringLiteral("line.")))
                return label->text();
        return QString();
    }

    static int labelsReading(const ControllerPropertyWidget &page, const QString &text)
    {
        int count = 0;
        // A label adds 1 when its whole text matches and it is not hidden on the page. Callers
        // expect exactly 1, so a value shown twice fails as well as one not shown.
        for (const QLabel *label : page.findChildren<QLabel *>())
            count += label->text() == text && label->isVisibleTo(&page) ? 1 : 0;
        return count;
    }

    uint32_t db = 0;
};

// Assigning the physical controller by its serial and taking it back: the
// page and the model follow every step of undo and redo.
TEST_F(ControllerSettings, AssignmentFollowsUndoAndRedoOnThePage)
{
    NETTEST_IN_NAMESPACE();
    ASSERT_TRUE(ShellTest::waitUntilUnlisted(engine()->nodeController(), NodeKey{7, QStringLiteral("C0FFEE")}))
        << "C0FFEE is still listed";
    // Built before anything is assigned, so the later texts can be right only if the page follows
    // the model's changes.
    ControllerPropertyWidget page(engine()->controllerPropertyModel());
    page.resize(320, 480);
    page.show();
    QCoreApplication::processEvents();
    const QString model = deviceModelName(7, 0, false);
    const QString unassigned = QStringLiteral("No %1 is assigned to the project.").arg(model);
    ASSERT_EQ(assignmentLine(page), unassigned);

    // Both words are noted before the assignment: the limit has to come back on undo, while the
    // other has to stay the same through the assignment.
    const quint32 limitBefore = controller(db)->channelCapacity();
    const quint32 hardwareBefore = controller(db)->secondWord();
    // The assignment wizard hands over the channels the chosen controller
    // drives: they become the project's channel limit and the page's capacity.
    ASSERT_TRUE(push(std::make_unique<AssignDeviceToControllerCommand>(QStringLiteral("C0FFEE"), 1024,
                                                                       bitvector(), app.engine())));
    const QString assigned = QStringLiteral("%1 (C0FFEE) is offline.").arg(model);
    EXPECT_EQ(controller(db)->nameFor(0), QStringLiteral("C0FFEE"));
    EXPECT_EQ(assignmentLine(page), assigned);
    EXPECT_EQ(engine()->controllerPropertyModel()->value(ControllerPropertyModel::Serial).toString(),
              QStringLiteral("C0FFEE"));
    EXPECT_EQ(controller(db)->channelCapacity(), 1024u);
    EXPECT_EQ(controller(db)->secondWord(), hardwareBefore);
    EXPECT_EQ(engine()->controllerPropertyModel()->value(ControllerPropertyModel::Capacity).toUInt(), 1024u);
    EXPECT_EQ(labelsReading(page, QStringLiteral("1024")), 1);
    const QDir out(QStringLiteral(TIRNEL_TEST_OUTPUT_DIR));
    EXPECT_TRUE(page.grab().save(out.filePath(QStringLiteral("controller_settings_assigned.png"))));

    undo();
    EXPECT_TRUE(controller(db)->nameFor(0).isEmpty());
    EXPECT_EQ(controller(db)->channelCapacity(), limitBefore);
    EXPECT_EQ(assignmentLine(page), unassigned);
    redo();
    EXPECT_EQ(assignmentLine(page), assigned);
    EXPECT_EQ(labelsReading(page, QStringLiteral("1024")), 1);
    // 0x200 is 512, not the 1024 already stored, so the refusal follows from the serial being the
    // same and not from there being nothing to change.
    EXPECT_FALSE(push(std::make_unique<AssignDeviceToControllerCommand>(QStringLiteral("C0FFEE"), 0x200,
                                                                        bitvector(), app.engine())))
        << "the same controller again";
    // The refused push left no step behind; the one counted is the first assignment, put back by
    // redo.
    EXPECT_EQ(stack().count(), 1);
}

// The outputs' VLAN tag typed in three goes is one step back; mirroring
// takes DMX 2 away and undo brings it back; the controllers' copy carries
// what the project stores.
TEST_F(ControllerSettings, OutputSettingsAreStoredUndoneAndCarriedInTheCopy)
{
    NETTEST_IN_NAMESPACE();
    {
        // Edited directly and not through a command, in a block of its own so that the transaction
        // is finished before the pending events are processed.
        Archive::EditTransaction edit(db);
        Archive::editObject<Controller>(0, db)->setKind(7);
        edit.commit();
    }
    QCoreApplication::processEvents();
    // Emptied after the preparation, so the count below covers the VLAN edits alone.
    stack().clear();
    ConfigureOutputsPropertyModel &outputs = *engine()->configureOutputsPropertyModel();
    // The values a field passes through while 300 is typed, a digit at a time. They merge into one
    // step that keeps the tag from before the first digit, so undo goes to 0 and not to 30.
    for (const int tag : {3, 30, 300})
        ASSERT_TRUE(outputs.setValue(ConfigureOutputsPropertyModel::VlanTag, tag));
    EXPECT_EQ(stack().count(), 1);
    EXPECT_EQ(controller(db)->vlanTag(0), 300);
    EXPECT_EQ(outputs.value(ConfigureOutputsPropertyModel::VlanTag).toInt(), 300);
    undo();
    EXPECT_EQ(controller(db)->vlanTag(0), 0);
    EXPECT_EQ(outputs.value(ConfigureOutputsPropertyModel::VlanTag).toInt(), 0);
    // Puts 300 back, without which the next line would be a real change and be accepted.
    redo();
    EXPECT_FALSE(outputs.setValue(ConfigureOutputsPropertyModel::VlanTag, 300)) << "unchanged";

    UniverseKey second;
    second.kind = UniverseKey::Dmx;
    // Numbers count from 0, so this is the second port, DMX 2.
    second.number = 1;
    const bool secondThere = UsageTracker::universeForKey(0, second, db) != Archive::INVALID_OBJECT;
    ASSERT_EQ(secondThere, true) << "a new project has both DMX ports";
    // Kept before mirroring removes the universe, when the key no longer leads to it. The same id
    // then shows that undo restores that very object.
    const ObjectId secondId = UsageTracker::universeForKey(0, second, db);
    ASSERT_TRUE(outputs.setValue(ConfigureOutputsPropertyModel::DmxMirrored, true));
    EXPECT_TRUE(controller(db)->dmxMirrored());
    EXPECT_TRUE(outputs.value(ConfigureOutputsPropertyModel::DmxMirrored).toBool());
    EXPECT_FALSE(Archive::getObject<Universe>(secondId, db));
    undo();
    EXPECT_FALSE(outputs.value(ConfigureOutputsPropertyModel::DmxMirrored).toBool());
    EXPECT_TRUE(Archive::getObject<Universe>(secondId, db));
    // Leaves mirroring on for the copy, whose checks below expect the flag set and the second
    // universe absent.
    redo();

    ASSERT_TRUE(push(std::make_unique<ConfigureGpioInputPortsCommand>(GpioInputPort{0, 20, 200},
                                                                      GpioInputPort{1, 0, 0}, app.engine())));
    QTemporaryDir folder;
    const QString copyPath = folder.filePath("hall.upload.kmproj");
    {
        AppTestSupport::ModalScript script;
        // Queued before the save, because the save opens its file dialog and does not return until
        // that is answered. finished() then shows the dialog did appear.
        script.pick(copyPath);
        app.saveProjectForController();
        EXPECT_TRUE(script.finished());
    }
    ShellTest::closeProjectUnsaved();
    ASSERT_TRUE(app.openProjectFile(copyPath));
    const uint32_t copy = uint32_t(app.project()->dbId());
    const auto sent = controller(copy);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->vlanTag(0), 300);
    EXPECT_TRUE(sent->dmxMirrored());
    EXPECT_EQ(UsageTracker::universeForKey(0, second, copy), Archive::INVALID_OBJECT);
    // The comparison stands inside EXPECT_TRUE with the port in parentheses, since the
    // preprocessor would split the braces at their commas into separate macro arguments.
    EXPECT_TRUE(sent->gpioInputPort(0) == (GpioInputPort{0, 20, 200}));
    EXPECT_TRUE(sent->gpioInputPort(1) == (GpioInputPort{1, 0, 0}));
}

} // namespace controller_settings
