// The assignment's capacity check over a real project and patch: a project
// controller of 700 patched channels against controllers of 512, universes
// shed to fit, and the one command that binds the choice.

#include "assign_controller_project.h"

#include "orbisk/cloud/cloud_connection.h"
#include "orbisk/helpers/assign_controller/assign_controller_helper_model.h"
#include "orbisk/helpers/assign_controller/validate_patch_helper_page.h"
#include "orbisk/models/patch_universe_proxy_model.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_engine/programming/patch_cache.h"
#include "lx_objects/project_properties.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>
#include <QSignalSpy>

namespace {

using ShellTest::AssignControllerProject;

class ControllerAssignment : public AssignControllerProject
{
};

} // namespace

// One model is carried through the whole test, so every block starts from the selection and checks
// the block before it left behind.
TEST_F(ControllerAssignment, CapacityTotalsAndTheUnpatchSet)
{
    AssignControllerHelperModel model(engine());
    EXPECT_EQ(model.watcher()->key(), (NodeKey{7, QString::fromLatin1(ShellTest::StoredSerial)}));
    EXPECT_EQ(model.patchedTotal(), 700);
    // The stored key counts as a selection because it has a serial, yet its capacity is 0 until a
    // controller with that serial is known. All 700 channels are then too many, and the patch
    // can't be accepted.
    EXPECT_EQ(model.patchCapacity(), 0u) << "the stored controller is not around";
    EXPECT_TRUE(model.hasSelection());
    EXPECT_FALSE(model.differsFromProject());
    EXPECT_FALSE(model.canAcceptPatch());
    // One flag per universe id, 0 to 63, which is why id 64 is refused at the end of this test.
    EXPECT_EQ(model.unpatchSet().size(), 64u);

    const NodeKey small = addCloudController("CAP512", 512);
    // The spy is set up after the controller is added, so the single signal it counts comes from
    // the selection.
    QSignalSpy excess(&model, &AssignControllerHelperModel::excessChannelCountChanged);
    model.selectDevice(small);
    EXPECT_EQ(excess.size(), 1);
    EXPECT_EQ(model.patchCapacity(), 512u);
    // 700 patched less 512 capacity.
    EXPECT_EQ(model.excessChannelCount(), 188);
    EXPECT_TRUE(model.hasExcessChannels());
    EXPECT_TRUE(model.differsFromProject());
    EXPECT_FALSE(model.canAcceptPatch()) << "188 channels too many";

    // The rows build on each other. With 512 channels of capacity, 700 - 200 leaves 500 and fits;
    // shedding the 500 as well leaves 0; taking the small universe back gives 200; taking the
    // large one back gives 700 again, 188 over. When the rest fits, the excess stays at 0 instead
    // of going below it.
    const struct
    {
        const char *what;
        Archive::ObjectId universe;
        bool on;
        int remaining;
        int excess;
        bool accepts;
    } steps[] = {
        {"the 200-channel universe", smallUniverse, true, 500, 0, true},
        {"the 500-channel one as well", largeUniverse, true, 0, 0, true},
        {"the small one back", smallUniverse, false, 200, 0, true},
        {"the large one back", largeUniverse, false, 700, 188, false},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        model.setUniverseUnpatched(step.universe, step.on);
        EXPECT_EQ(model.isUniverseUnpatched(step.universe), step.on);
        EXPECT_EQ(model.remainingTotal(), step.remaining);
        EXPECT_EQ(model.excessChannelCount(), step.excess) << "never negative";
        EXPECT_EQ(model.hasExcessChannels(), step.excess > 0);
        // Reached through the cloud only: no network or firmware check.
        EXPECT_EQ(model.canAcceptPatch(), step.accepts);
    }

    // Checked once more so that the change of device has something to clear. The total then
    // returns to 700, which 2048 channels hold without shedding.
    model.setUniverseUnpatched(smallUniverse, true);
    const NodeKey large = addCloudController("CAP2K", 2048);
    model.selectDevice(large);
    EXPECT_FALSE(model.isUniverseUnpatched(smallUniverse)) << "another device clears every check";
    EXPECT_EQ(model.remainingTotal(), 700);
    EXPECT_EQ(model.excessChannelCount(), 0);
    EXPECT_TRUE(model.canAcceptPatch());

    model.selectDevice(NodeKey{7, QString()});
    EXPECT_FALSE(model.hasSelection()) << "type 7 without a serial";
    EXPECT_FALSE(model.canAcceptPatch());
    // A serial makes this a selection, but an unknown controller has capacity 0, so the 700
    // channels still don't fit.
    model.selectDevice(NodeKey{7, QStringLiteral("NOWHERE")});
    EXPECT_EQ(model.patchCapacity(), 0u) << "unknown on the network and to the cloud";
    EXPECT_FALSE(model.canAcceptPatch());
    // 64 is the first id past the end. The largest 32-bit id is tried too, since it would read as
    // -1 if it were taken as a signed number.
    model.setUniverseUnpatched(64, true);
    model.setUniverseUnpatched(0xFFFFFFFFu, true);
    EXPECT_FALSE(model.isUniverseUnpatched(64)) << "ids beyond the array are refused";
}

// First a commit with nothing changed, then one that changes serial, capacity and patch together
// and is undone in one go.
TEST_F(ControllerAssignment, CommitIsOneUndoStepAndAnUnchangedSerialIsRefused)
{
    // Taken before any command, so the last check can compare every patch record and not just the
    // channel total.
    const PatchRecordContainer before = LumekAppEngine::patchCache()->records();
    {
        AssignControllerHelperModel model(engine());
        EXPECT_FALSE(model.commit()) << "the stored serial again: the command refuses";
        EXPECT_EQ(engine()->undoManager()->projectStack()->index(), baseUndoIndex);
    }
    AssignControllerHelperModel model(engine());
    model.selectDevice(addCloudController("CAP512", 512));
    // 512 channels can't hold 700, so the 200-channel universe is shed and 500 remain to be bound.
    model.setUniverseUnpatched(smallUniverse, true);
    ASSERT_TRUE(model.commit());
    QCoreApplication::processEvents();
    EXPECT_EQ(storedSerial(), QStringLiteral("CAP512"));
    EXPECT_EQ(storedCapacity(), 512u);
    EXPECT_EQ(UsageTracker::controllerPatchTotal(0), 500);
    QUndoStack *stack = engine()->undoManager()->projectStack();
    // The new serial, the new capacity and the unpatched universe share one step, so a single undo
    // has to bring back all three.
    EXPECT_EQ(stack->index(), baseUndoIndex + 1);
    EXPECT_EQ(stack->undoText(), QStringLiteral("Set Controller Serial Number"));

    undo();
    EXPECT_EQ(storedSerial(), QString::fromLatin1(ShellTest::StoredSerial));
    // The project stores its own capacity for the controller. It is 4096 here even though a model
    // reports 0 for the same serial while that controller is not around.
    EXPECT_EQ(storedCapacity(), 4096u);
    EXPECT_EQ(UsageTracker::controllerPatchTotal(0), 700);
    EXPECT_TRUE(LumekAppEngine::patchCache()->records() == before) << "the patch as it was";
}

// No device is selected here, so the connection is the only difference that can let the commit
// through.
TEST_F(ControllerAssignment, ACloudConnectionChosenWritesTheProjectAndCommitsWithTheOldSerial)
{
    AssignControllerHelperModel model(engine());
    auto connection = std::make_shared<CloudConnection>();
    connection->setOriginDomain("portal.cloud.test");
    connection->setApiHost(QStringLiteral("127.0.0.1"));
    connection->setSite(QStringLiteral("site-4"), QStringLiteral("Quay"));
    QSignalSpy changed(&model, &AssignControllerHelperModel::cloudConnectionChanged);
    ASSERT_TRUE(model.setCloudConnection(connection));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(model.isCloudConnectionChanged());
    EXPECT_TRUE(model.differsFromProject()) << "with the stored serial";
    // Read before the commit: setting the connection has already written the site and domain to
    // the project.
    const auto properties = Archive::getObject<ProjectProperties>(ProjectProperties::OBJECT_ID, db);
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->cloudSiteId, QStringLiteral("site-4"));
    EXPECT_EQ(properties->cloudOriginDomain, QStringLiteral("portal.cloud.test"));
    EXPECT_TRUE(model.commit()) << "the serial is unchanged, the connection is not";
}

TEST_F(ControllerAssignment, UnpatchPageChecksUniversesThroughTheProxyChain)
{
    AssignControllerHelperModel model(engine());
    model.selectDevice(addCloudController("CAP512", 512));
    HelperWidget frame;
    ValidatePatchHelperPage page(&frame, engine(), &model);
    page.retranslateUi();
    page.entered();
    // Both models are watched until the test ends, and a breach of the item model rules during any
    // later edit aborts the run.
    QAbstractItemModelTester checkable(page.checkableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester sorted(page.sortedModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(page.header()->title(), QStringLiteral("Unpatch some outputs"));
    EXPECT_EQ(page.header()->subtitle(),
              QStringLiteral("%1 cannot support the current number of patched channels. Select the universes to "
                             "unpatch.")
                  .arg(model.watcher()->displayName()));
    EXPECT_EQ(page.shortfallLabel()->text(), QStringLiteral("You need to unpatch 188 more channels"));
    EXPECT_FALSE(page.shortfallLabel()->isHidden());
    EXPECT_FALSE(page.isComplete());

    // Edits go in through the view's model at the top of the chain, while the data spy below
    // listens to the checkable model, so a write has to pass through every proxy between them.
    QAbstractItemModel *view = page.view()->model();
    ASSERT_GE(view->rowCount(), 2) << "the new project's own universes and the two patched ones";
    int smallRow = -1;
    // The row is looked up by universe id because its place depends on the sorting.
    for (int row = 0; row < view->rowCount(); ++row) {
        const QModelIndex index = view->index(row, 0);
        EXPECT_TRUE(index.flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ(index.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        if (index.data(CheckableUniverseModel::UniverseIdRole).toUInt() == smallUniverse)
            smallRow = row;
    }
    ASSERT_GE(smallRow, 0);
    // A plain index does not follow its row, so its use after each edit relies on a check leaving
    // the row order alone.
    const QModelIndex small = view->index(smallRow, 0);
    EXPECT_EQ(small.data(ValidatePatchUniverseItemDelegate::UsedChannelsRole).toInt(), 200);

    QSignalSpy valid(&page, &HelperPage::validityChanged);
    QSignalSpy data(page.checkableModel(), &QAbstractItemModel::dataChanged);
    // Only a value that reads as 2, Qt::Checked, checks the universe. Junk text and an empty value
    // read as 0 and a partial check as 1, and all three uncheck it.
    const struct
    {
        const char *what;
        QVariant value;
        bool checked;
    } values[] = {
        {"a check state", QVariant::fromValue(Qt::Checked), true},
        {"junk text", QStringLiteral("junk"), false},
        {"the number 2", 2, true},
        {"nothing", QVariant(), false},
        {"a partial check", int(Qt::PartiallyChecked), false},
        {"a check state again", int(Qt::Checked), true},
    };
    for (const auto &v : values) {
        SCOPED_TRACE(v.what);
        EXPECT_TRUE(view->setData(small, v.value, Qt::CheckStateRole));
        EXPECT_EQ(model.isUniverseUnpatched(smallUniverse), v.checked);
        EXPECT_EQ(small.data(Qt::CheckStateRole).toInt(), int(v.checked ? Qt::Checked : Qt::Unchecked));
    }
    // Signals are counted per write, not per change: the partial check finds the universe already
    // unchecked, yet six writes give six signals.
    EXPECT_EQ(data.size(), int(std::size(values)));
    EXPECT_EQ(data.last().at(2).value<QVector<int>>(), QVector<int>{Qt::CheckStateRole});
    EXPECT_EQ(valid.size(), int(std::size(values)));
    EXPECT_TRUE(page.isComplete()) << "500 of 512";
    EXPECT_TRUE(page.shortfallLabel()->isHidden());
    // The last row of the table left the universe checked; clearing it brings the total back to
    // 700, so the label returns and the page is incomplete again.
    view->setData(small, int(Qt::Unchecked), Qt::CheckStateRole);
    EXPECT_FALSE(page.shortfallLabel()->isHidden()) << "unchecking asks again";
    EXPECT_FALSE(page.isComplete());
}
