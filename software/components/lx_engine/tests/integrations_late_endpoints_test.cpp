// Endpoints that come after the bindings that name them: a tag set switched
// off and on again, or created after its binding, is wired by the next
// change pass; an endpoint that no binding waits for changes nothing.

#include "integrations_test_support.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <gtest/gtest.h>

namespace {

class IntegrationsLateEndpoints : public IntegrationsTest::Project
{
protected:
    void SetUp() override
    {
        Project::SetUp();
        addSpace(0, 1, QStringLiteral("Lobby"));
        addScene(1, 1, QStringLiteral("Welcome"), 0);
        addTag(0, QStringLiteral("Vacant"));
        addTag(1, QStringLiteral("Busy"));
        addTag(2, QStringLiteral("Normal"));
        addTag(3, QStringLiteral("Alarm"));
    }

    void setEnabled(Archive::ObjectId set, bool enabled)
    {
        Archive::EditTransaction edit(db);
        Archive::editObject<TagSet>(set, db)->enabled = enabled;
        edit.commit();
        tags->rebuild();
    }

    // The tag set's tag reaches the lobby's master through a level per tag.
    Archive::ObjectId bindPresenceToMaster()
    {
        auto levels = std::make_shared<TagFractionTransformDefinition>();
        levels->setLevel(0, 0.25);
        levels->setLevel(1, 0.75);
        return addBinding(tagKey(0), masterKey(0), levels);
    }

    size_t wired() const
    {
        size_t n = 0;
        for (const auto &entry : integration->bindings())
            n += entry.sinks.size();
        return n;
    }
};

TEST_F(IntegrationsLateEndpoints, ATagSetSwitchedOnAgainIsWiredByTheNextPass)
{
    addTagSet<OccupancyTagSet>(0, QStringLiteral("Presence"), {0, 1});
    bindPresenceToMaster();
    open();
    ASSERT_EQ(wired(), 1u);

    setEnabled(0, false);
    integration->onBindingsChanged({});
    EXPECT_EQ(wired(), 0u) << "a switched off set has no endpoints";

    setEnabled(0, true);
    EXPECT_TRUE(integration->bindingsDirty());
    integration->onBindingsChanged({});
    EXPECT_FALSE(integration->bindingsDirty());
    EXPECT_EQ(wired(), 1u);
}

TEST_F(IntegrationsLateEndpoints, AnEmergencySetCreatedAfterItsBindingIsWiredByTheNextPass)
{
    addTagSet<OccupancyTagSet>(0, QStringLiteral("Presence"), {0, 1});
    auto pair = std::make_shared<TagPairTransformDefinition>();
    pair->onId = 1;
    addBinding(emergencyKey(), tagKey(0), pair);
    open();
    EXPECT_EQ(wired(), 0u);

    // Endpoints nobody waits for leave the bindings alone.
    addSpace(1, 2, QStringLiteral("Hall"));
    spaces->reload();
    tags->rebuild();
    EXPECT_FALSE(integration->bindingsDirty());

    addTagSet<EmergencyTagSet>(1, QStringLiteral("Emergency"), {2, 3});
    tags->rebuild();
    EXPECT_TRUE(integration->bindingsDirty());
    integration->onBindingsChanged({});
    EXPECT_EQ(wired(), 1u);
}

} // namespace
