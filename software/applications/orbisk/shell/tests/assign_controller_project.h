/*
 * Builds a gtest fixture around a new project in which controller object 0 has 700 channels
 * patched over two Art-Net universes, with helpers that add cloud nodes and read the stored serial
 * and capacity back. SetUp follows a fixed order: the controller's fields, then the models, then
 * the universes, then the patches, because a patch names a model and a universe made before it.
 * Universes and patches are pushed as commands, so the stack index is taken last as the baseline.
 * TearDown drops the cloud site, if one was used, before it closes the project unsaved.
 */
#pragma once

// A project whose controller carries 700 patched channels: 200 on one
// universe, 500 on another, bound to a stored serial; and controllers known
// only through the cloud, of a given capacity, for the assignment to choose.

#include "engine_edit_steps.h"
#include "shell_test_support.h"

#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/universe_commands.h"

#include "hardware/controller_network/node_controller.h"

#include "lx_engine/appengine/usage_patch_tally.h"
#include "lx_engine/programming/patch_record_container.h"
#include "lx_objects/controller.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/universe.h"

#include <QUndoStack>

#include <gtest/gtest.h>

namespace ShellTest {

constexpr const char *StoredSerial = "0LD001";

class AssignControllerProject : public ::testing::Test, protected EngineEditSteps
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.newProject());
        db = Archive::currentDatabaseId();
        {
            Archive::EditTransaction edit(db);
            const auto controller = Archive::editObject<Controller>(0, db);
            ASSERT_TRUE(controller.isValid());
            // addCloudController puts the same kind, 7, into its node keys, so the stored
            // controller and the cloud nodes agree on it.
            controller->setKind(7);
            controller->setNameFor(0, QString::fromLatin1(StoredSerial));
            // Room for the whole patch while it is made.
            controller->setChannelCapacity(4096);
            edit.commit();
        }
        const FixtureModelKey small = addModel(FixtureModelKey(9, 81, 0), QStringLiteral("Two hundred"), 200);
        const FixtureModelKey large = addModel(FixtureModelKey(9, 82, 0), QStringLiteral("Two fifty"), 250);
        auto command = std::make_unique<AddUniverseCommand>(
            engine(), QList<UniverseKey>{universeKey(UniverseKey::ArtNet, 1), universeKey(UniverseKey::ArtNet, 2)});
        // The raw pointer is taken before the move empties the unique_ptr. The universe ids are
        // read through it only after the push has succeeded, when the command has run.
        AddUniverseCommand *added = command.get();
        ASSERT_TRUE(push(std::move(command)));
        const std::vector<Archive::ObjectId> universes = added->createdUniverses();
        ASSERT_EQ(universes.size(), 2u);
        smallUniverse = universes[0];
        largeUniverse = universes[1];
        ASSERT_TRUE(patchNew(small, smallUniverse, 0));
        ASSERT_TRUE(patchNew(large, largeUniverse, 0));
        // The large model has 250 functions, so the first fixture takes offsets 0 to 249 and this
        // one starts right behind it at 250. Together with the small one that makes 200 + 250 +
        // 250 = 700.
        ASSERT_TRUE(patchNew(large, largeUniverse, 250));
        ASSERT_EQ(UsageTracker::controllerPatchTotal(0), 700);
        // The patch is the project as it stands; the assignment's step comes on top.
        baseUndoIndex = engine()->undoManager()->projectStack()->index();
    }
    void TearDown() override
    {
        if (!cloudNodes.empty())
            engine()->nodeController()->removeCloudNode(QStringLiteral("site-test"));
        ShellTest::closeProjectUnsaved();
    }

    static UniverseKey universeKey(quint16 kind, quint32 number)
    {
        UniverseKey k;
        k.kind = kind;
        k.number = number;
        return k;
    }
    FixtureModelKey addModel(FixtureModelKey key, const QString &name, quint16 functions)
    {
        FixtureModel model;
        model.spec.key = key;
        model.spec.name = name;
        model.spec.elementWidth = 40;
        model.spec.elementHeight = 40;
        model.spec.geometry.clear();
        model.spec.geometry.append({0, 0});
        FixtureModelElement element;
        // Function numbers start at 1 and offsets at 0, so function 1 sits at offset 0 and
        // function 200 at offset 199. Each function gets one range over its full scale.
        for (quint16 f = 1; f <= functions; ++f) {
            Parameter p;
            p.type = Parameter::Ltp8;
            p.offset = quint16(f - 1);
            ParamRange all;
            all.low = 0;
            all.high = p.fullScale();
            p.ranges.append(all);
            element.parameters.insert(f, p);
        }
        element.patchPoints.append(PatchPointData{0, functions});
        model.elements.append(element);
        addProjectFixtureModel(model, db);
        return model.spec.key;
    }
    bool patchNew(FixtureModelKey model, Archive::ObjectId universe, quint32 at)
    {
        auto command = std::make_unique<CreateAndPatchFixturesCommand>(model, 1, quint32(universe), at,
                                                                       PatchRecordContainer(), engine(), nullptr);
        CreateAndPatchFixturesCommand *created = command.get();
        // The order of the two conditions matters: the command is read through the raw pointer
        // only if the push succeeded.
        return push(std::move(command)) && created->createdFixtures().size() == 1;
    }
    // A controller reached through the cloud only, online there.
    NodeKey addCloudController(const char *serial, int capacity)
    {
        NodeKey key{7, QString::fromLatin1(serial)};
        CloudNodeInfo cloud;
        cloud.siteId = QStringLiteral("site-test");
        cloud.deviceId = QStringLiteral("device-") + key.serial;
        cloud.deviceName = key.serial;
        cloud.online = 1;
        cloud.cloudStatus = 3;
        engine()->nodeController()->addCloudNode(key, 0, SoftwareVersion(), capacity, cloud);
        // Queued events run before the key is returned, so a test can go on at once. The key is
        // also recorded, because TearDown removes the site only if this list has an entry.
        QCoreApplication::processEvents();
        cloudNodes.push_back(key);
        return key;
    }
    QString storedSerial() const
    {
        // The controller is fetched anew at each call, so the answer follows edits and undo steps.
        // An unreadable controller gives an empty string here and 0 in storedCapacity().
        const auto controller = Archive::getObject<Controller>(0, db);
        return controller ? controller->nameFor(0) : QString();
    }
    quint32 storedCapacity() const
    {
        const auto controller = Archive::getObject<Controller>(0, db);
        return controller ? controller->channelCapacity() : 0;
    }

    uint32_t db = 0;
    Archive::ObjectId smallUniverse = Archive::INVALID_OBJECT;
    Archive::ObjectId largeUniverse = Archive::INVALID_OBJECT;
    std::vector<NodeKey> cloudNodes;
    int baseUndoIndex = 0;
};

} // namespace ShellTest
