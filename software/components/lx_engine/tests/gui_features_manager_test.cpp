/*
 * Checks how a manager combines stored switches, counted needs and recorded uses into three
 * answers per feature: available, disabled and in use. The fixture commits each kind of record to
 * a usage database, and the tests then make the manager read them with reload, hand it a record
 * through recompute, or call its change handlers directly. Listeners and plain callbacks sit on
 * the same registry: listeners filter by watched feature, callbacks see every recompute. The last
 * tests cover how registry ids are given out, reused and exhausted.
 */
#include "usage_test_support.h"

#include "lx_engine/appengine/gui_features_manager.h"

#include "lx_objects/gui_features.h"

#include "playback_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using UsageTestSupport::UsageDatabase;

class GuiFeaturesProject : public UsageDatabase
{
protected:
    void SetUp() override
    {
        PlaybackTest::application();
        UsageDatabase::SetUp();
        // The manager is built on db, so the base set-up has to run first; TearDown undoes the two
        // in reverse order.
        manager = std::make_unique<GuiFeaturesManager>(db);
    }
    void TearDown() override
    {
        manager.reset();
        UsageDatabase::TearDown();
    }

    // Stores the switches as the project's record, committed.
    void storeSwitches(const std::map<int, int> &states)
    {
        committed([&] {
            Archive::Database &database = Archive::Database::find(db);
            // One record under a fixed id holds all switches, so a second call edits it instead of
            // adding another. Features missing from the map are not touched on that path.
            if (database.getLatestObject(0, GuiFeatures::OBJECT_ID).isValid()) {
                auto *record = dynamic_cast<GuiFeatures *>(database.editObject(0, GuiFeatures::OBJECT_ID).get());
                // A failed ASSERT returns from the lambda only; the calling test runs on with the
                // failure recorded.
                ASSERT_NE(record, nullptr);
                for (const auto &entry : states)
                    record->setFeature(entry.first, entry.second);
                return;
            }
            auto *record = new GuiFeatures;
            for (const auto &entry : states)
                record->setFeature(entry.first, entry.second);
            Archive::ObjectPtr<Archive::ObjectBase> handle(record, 0, 0);
            Archive::ObjectId id = GuiFeatures::OBJECT_ID;
            Archive::addObject(0, id, handle, db);
        });
    }
    void need(int feature) { committed([&] { UsageTracker::addOfferedFeature(feature, db); }); }
    void unneed(int feature) { committed([&] { UsageTracker::removeOfferedFeature(feature, db); }); }
    void use(int feature) { committed([&] { UsageTracker::addGuiFeatureUse(feature, db); }); }

    // The three places are fixed: available, disabled, in use. "A-U" is a feature that is offered
    // and used but not switched off.
    std::string bits(int feature) const
    {
        return std::string(manager->isAvailable(feature) ? "A" : "-") + (manager->isDisabled(feature) ? "D" : "-") +
               (manager->isInUse(feature) ? "U" : "-");
    }

    std::unique_ptr<GuiFeaturesManager> manager;
};

// Building one takes an id from the manager's registry and destroying it gives the id back, which
// the id tests below rely on.
class CountingListener : public GuiFeatureListener
{
public:
    using GuiFeatureListener::GuiFeatureListener;
    void featuresChanged() override { ++calls; }
    int calls = 0;
};

TEST_F(GuiFeaturesProject, SwitchesNeedsAndUsesCombine)
{
    storeSwitches({{1, GuiFeatures::Disabled},
                   {2, GuiFeatures::Auto},
                   {3, GuiFeatures::Auto},
                   {4, GuiFeatures::Enabled},
                   {5, GuiFeatures::Disabled},
                   {22, GuiFeatures::Auto}});
    // Features 1 and 5 are both switched off. The use makes 1 available all the same, while the
    // need does nothing for 5.
    use(1);
    need(2);
    use(3);
    need(5);
    need(22);
    need(47);
    manager->reload();
    EXPECT_EQ(bits(1), "ADU") << "disabled but used";
    EXPECT_EQ(bits(2), "A--") << "auto and needed";
    EXPECT_EQ(bits(3), "A-U") << "auto and used";
    EXPECT_EQ(bits(4), "A--") << "enabled is always offered";
    EXPECT_EQ(bits(5), "-D-") << "a disabled need does not count";
    EXPECT_EQ(bits(22), "---") << "the proxy needs both 47 and 48, not its own count";
    // This completes the pair for 22: 47 and 48 are both needed now, while the count of 22 itself
    // has not changed.
    need(48);
    manager->reload();
    EXPECT_EQ(bits(22), "A--");
    unneed(2);
    manager->reload();
    EXPECT_EQ(bits(2), "---") << "the last need gone";

    // The stored record still switches 4 on, so clear has to empty the sets without reading the
    // record again.
    manager->clear();
    for (int f = 0; f < GuiFeaturesManager::FEATURE_COUNT; ++f)
        EXPECT_EQ(bits(f), "---") << f;
}

TEST_F(GuiFeaturesProject, ReloadWithoutTheRecordKeepsTheSets)
{
    GuiFeatures enabled;
    enabled.setFeature(7, GuiFeatures::Enabled);
    ASSERT_FALSE(Archive::getObject(0, GuiFeatures::OBJECT_ID, db).isValid());
    // recompute takes a record that was never stored, so the manager now holds a state the
    // database knows nothing about. A reload that wiped the sets would turn the answer into "---".
    manager->recompute(enabled);
    manager->reload();
    EXPECT_EQ(bits(7), "A--");
}

TEST_F(GuiFeaturesProject, ListenersHearOnlyTheirFeatures)
{
    CountingListener tags(manager.get());
    tags.watchFeature(42, true);
    CountingListener all(manager.get());
    all.watchAllFeatures(true);
    int rawCalls = 0;
    // 99 cannot be mistaken for the expected 0 if the callback never runs.
    size_t lastChanged = 99;
    const uint16_t raw = manager->addCallback(
        [&](void *, const bitvector &changed) {
            ++rawCalls;
            lastChanged = changed.count();
        },
        nullptr);

    GuiFeatures record;
    record.setFeature(42, GuiFeatures::Disabled);
    record.setFeature(43, GuiFeatures::Disabled);
    manager->recompute(record);
    // The first recompute changes both features, so the counts are zeroed to leave only the three
    // recomputes below.
    tags.calls = all.calls = rawCalls = 0;
    record.setFeature(43, GuiFeatures::Enabled);
    manager->recompute(record);
    EXPECT_EQ(tags.calls, 0) << "43 alone";
    EXPECT_EQ(all.calls, 1);
    record.setFeature(42, GuiFeatures::Enabled);
    record.setFeature(43, GuiFeatures::Disabled);
    manager->recompute(record);
    EXPECT_EQ(tags.calls, 1) << "42 and 43 together: once";
    // The listener watches only 42 but can be asked about 43 too: watching limits the
    // notifications, not the questions.
    EXPECT_TRUE(tags.featureAvailable(42));
    EXPECT_TRUE(tags.featureDisabled(43));
    manager->recompute(record);
    EXPECT_EQ(all.calls, 2) << "nothing changed";
    // The third recompute changes nothing, so the listeners stay quiet, but the plain callback
    // still runs and gets an empty change set.
    EXPECT_EQ(rawCalls, 3) << "every callback on every recompute";
    EXPECT_EQ(lastChanged, 0u);
    manager->removeCallback(raw);
    // Removing an id twice and removing the failure id must both be accepted without effect.
    manager->removeCallback(raw);
    manager->removeCallback(GuiFeaturesManager::NO_CALLBACK);
}

TEST_F(GuiFeaturesProject, ArchiveChangesRecompute)
{
    CountingListener listener(manager.get());
    listener.watchFeature(9, true);
    storeSwitches({{9, GuiFeatures::Auto}});
    const auto record = Archive::getObject(0, GuiFeatures::OBJECT_ID, db);
    // A change holds the id, the object now and the object before. With the same object on both
    // sides there is nothing to recompute.
    manager->onGuiFeaturesChanged({GuiFeatures::OBJECT_ID, record, record});
    EXPECT_EQ(listener.calls, 0) << "the same object before and after";
    use(9);
    const auto usage = Archive::getObject(UsageTracker::UsageArray, UsageTracker::GuiFeatureUsage::Kind, db);
    manager->onGuiFeatureUsageChanged({UsageTracker::GuiFeatureUsage::Kind, usage, Archive::ObjectPtr<Archive::ObjectBase>()});
    // Feature 9 becomes available and in use in one step, which is still a single call.
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(bits(9), "A-U");
    storeSwitches({{9, GuiFeatures::Disabled}});
    manager->onGuiFeaturesChanged(
        {GuiFeatures::OBJECT_ID, Archive::getObject(0, GuiFeatures::OBJECT_ID, db), record});
    // The use is still on record, so switching the feature off adds the D and leaves it available.
    EXPECT_EQ(bits(9), "ADU");
}

TEST_F(GuiFeaturesProject, IdsGrowByThirtyTwoAndTheLowestFreeIsReused)
{
    std::vector<std::unique_ptr<CountingListener>> listeners;
    for (int i = 0; i < 32; ++i)
        listeners.push_back(std::make_unique<CountingListener>(manager.get()));
    // Ids start at 0, so the 32nd listener has 31 and the next one needs the registry to grow.
    EXPECT_EQ(listeners[31]->registrationId(), 31);
    listeners.push_back(std::make_unique<CountingListener>(manager.get()));
    EXPECT_EQ(listeners[32]->registrationId(), 32);
    listeners[3].reset();
    listeners[5].reset();
    CountingListener again(manager.get());
    // Both 3 and 5 are free at this point; the lower one wins.
    EXPECT_EQ(again.registrationId(), 3);
}

TEST_F(GuiFeaturesProject, AFullRegistryAnswersTheFailureId)
{
    std::vector<uint16_t> ids;
    for (int i = 0; i < 65535; ++i)
        ids.push_back(manager->addCallback([](void *, const bitvector &) {}, nullptr));
    // The ids run from 0 to 65534, which makes 65,535 registrations.
    EXPECT_EQ(ids.back(), 65534);
    CountingListener silent(manager.get());
    EXPECT_EQ(silent.registrationId(), GuiFeaturesManager::NO_CALLBACK);
    // A listener that got no id can still be told what to watch; it just never hears of a change.
    silent.watchAllFeatures(true);
    GuiFeatures record;
    record.setFeature(1, GuiFeatures::Enabled);
    manager->recompute(record);
    EXPECT_EQ(silent.calls, 0);
    // The ids were handed out in order, so entry 100 holds id 100, the only free one when the next
    // callback is added.
    manager->removeCallback(ids[100]);
    EXPECT_EQ(manager->addCallback([](void *, const bitvector &) {}, nullptr), 100);
}

TEST(GuiFeatureNames, UnnamedSwitchesReadUnknown)
{
    PlaybackTest::application();
    EXPECT_EQ(GuiFeatures::featureName(38), "Unknown");
    EXPECT_EQ(GuiFeatures::featureName(39), "Unknown");
    EXPECT_EQ(GuiFeatures::featureName(42), "Tags");
    EXPECT_EQ(GuiFeatures::featureName(22), "DMX proxy");
}

} // namespace
