/*
 * Turns the feature record's switch states and the answers of UsageTracker into three bit sets,
 * then tells registered callbacks which features differ in at least one of them. reload and both
 * change handlers lead to recompute, which fills the sets and makes the calls. A listener
 * registers on construction, masks each report with the features it watches, and gives its id back
 * on destruction.
 */
#include "lx_engine/appengine/gui_features_manager.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/gui_features.h"

#include "tarnix_core/archive/database.h"

namespace {

constexpr uint32_t GUI_FEATURES_ARRAY = 0;
constexpr size_t GUI_FEATURES_ID_LIMIT = 0xFFFF;
constexpr size_t GUI_FEATURES_ID_STEP = 32;

} // namespace

GuiFeaturesManager::GuiFeaturesManager(uint32_t dbId)
    : m_dbId(dbId), m_available(FEATURE_COUNT), m_inUse(FEATURE_COUNT), m_switchedOff(FEATURE_COUNT),
      m_freeIds(GUI_FEATURES_ID_STEP)
{
    m_freeIds.set();
}

void GuiFeaturesManager::reload()
{
    const Archive::ObjectPtr<Archive::ObjectBase> object =
        Archive::getObject(GUI_FEATURES_ARRAY, GuiFeatures::OBJECT_ID, m_dbId);
    if (const auto *record = dynamic_cast<const GuiFeatures *>(object.get()))
        recompute(*record);
}

void GuiFeaturesManager::clear()
{
    // No callback runs here; the next recompute compares against these empty sets and reports what
    // it sets again.
    m_available.reset();
    m_inUse.reset();
    m_switchedOff.reset();
}

void GuiFeaturesManager::onGuiFeaturesChanged(const Archive::ArrayObjectChange &change)
{
    if (change.newObject.get() == change.oldObject.get())
        return;
    // A removed record arrives as null, fails the cast and leaves the sets as they were.
    if (const auto *record = dynamic_cast<const GuiFeatures *>(change.newObject.get()))
        recompute(*record);
}

void GuiFeaturesManager::onGuiFeatureUsageChanged(const Archive::ArrayObjectChange &change)
{
    if (change.newObject.get() == change.oldObject.get())
        return;
    // The change itself is not read: usage is asked of UsageTracker again, against the stored
    // switches.
    reload();
}

void GuiFeaturesManager::recompute(const GuiFeatures &record)
{
    bitvector available(FEATURE_COUNT);
    bitvector inUse(FEATURE_COUNT);
    bitvector switchedOff(FEATURE_COUNT);
    // The swap keeps the previous sets for the comparison below and leaves the members empty, so
    // the loop only has to set bits.
    std::swap(available, m_available);
    std::swap(inUse, m_inUse);
    std::swap(switchedOff, m_switchedOff);
    for (int f = 0; f < FEATURE_COUNT; ++f) {
        const int state = record.getFeature(f);
        const bool used = UsageTracker::isGuiFeatureUsed(f, m_dbId);
        bool needed = false;
        if (state != GuiFeatures::Disabled) {
            needed = f == PROXY_FEATURE ? UsageTracker::isGuiFeatureOffered(PROXY_NEED_A, m_dbId) &&
                                              UsageTracker::isGuiFeatureOffered(PROXY_NEED_B, m_dbId)
                                        : UsageTracker::isGuiFeatureOffered(f, m_dbId);
        }
        // Use outweighs the switch: a feature that is Disabled but used ends up available, in use
        // and switched off at once.
        if (used || needed || state == GuiFeatures::Enabled) {
            m_available.set(size_t(f));
            m_inUse.set(size_t(f), used);
        }
        m_switchedOff.set(size_t(f), state == GuiFeatures::Disabled);
    }
    const bitvector changed = (m_available ^ available) | (m_inUse ^ inUse) | (m_switchedOff ^ switchedOff);
    // A listener may register or unregister others from its call: walk by
    // id, not by iterator.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const uint16_t id = it->first;
        // Copied because the callback may remove its own entry, which would destroy the function
        // while it runs.
        Callback callable = it->second.callable;
        callable(it->second.data, changed);
        // An entry added during the walk is still called if its id is higher than the current one,
        // and waits for the next recompute if lower.
        it = m_entries.upper_bound(id);
    }
}

uint16_t GuiFeaturesManager::addCallback(Callback callable, void *data)
{
    size_t id = m_freeIds.find_first();
    if (id == bitvector::npos) {
        if (m_freeIds.size() >= GUI_FEATURES_ID_LIMIT)
            return NO_CALLBACK;
        const size_t old = m_freeIds.size();
        m_freeIds.resize(std::min(GUI_FEATURES_ID_LIMIT, old + GUI_FEATURES_ID_STEP), true);
        // The old ids are all taken, so the search starts at the last of them: growing from 32 to
        // 64 yields id 32.
        id = m_freeIds.find_next(old - 1);
        if (id == bitvector::npos)
            return NO_CALLBACK;
    }
    m_freeIds.reset(id);
    m_entries.emplace(uint16_t(id), Entry{data, std::move(callable)});
    return uint16_t(id);
}

void GuiFeaturesManager::removeCallback(uint16_t id)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    m_entries.erase(found);
    m_freeIds.set(id);
}

GuiFeatureListener::GuiFeatureListener(GuiFeaturesManager *manager) : m_manager(manager)
{
    // Nothing is reported at registration, so the initial state has to be queried.
    m_id = m_manager->addCallback(
        [this](void *, bitvector changed) {
            changed &= m_watched;
            if (changed.any())
                featuresChanged();
        },
        nullptr);
    m_watched.resize(GuiFeaturesManager::FEATURE_COUNT);
}

GuiFeatureListener::~GuiFeatureListener()
{
    m_manager->removeCallback(m_id);
}

void GuiFeatureListener::watchFeature(int feature, bool on)
{
    m_watched.set(size_t(feature), on);
}

void GuiFeatureListener::watchAllFeatures(bool on)
{
    if (on)
        m_watched.set();
    else
        m_watched.reset();
}
