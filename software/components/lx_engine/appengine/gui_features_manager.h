/*
 * Declares the manager that holds the feature state as bit sets with a registry of callbacks, and
 * a base class that ties one registration to an object's lifetime. Derived classes choose features
 * to watch, implement featuresChanged and query the state through the manager, which must outlive
 * them.
 */
#pragma once

// The switches of the optional GUI areas combined with what the project
// needs and uses, and the GUI objects told when that changes. GUI thread only.

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/util/bitvector.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

class GuiFeatures;

class GuiFeaturesManager : public QObject
{
public:
    static constexpr int FEATURE_COUNT = 46;
    // Ids stop at 0xFFFE, so this value cannot collide with a real registration, and removing it
    // does nothing.
    static constexpr uint16_t NO_CALLBACK = 0xFFFF;
    // Needs of the DMX proxy: both must be present.
    static constexpr int PROXY_FEATURE = 22;
    static constexpr int PROXY_NEED_A = 47;
    static constexpr int PROXY_NEED_B = 48;

    using Callback = std::function<void(void *data, const bitvector &changed)>;

    explicit GuiFeaturesManager(uint32_t dbId = 0);

    void reload();
    void clear();
    bool isAvailable(int feature) const { return m_available.testBit(uint32_t(feature)); }
    bool isDisabled(int feature) const { return m_switchedOff.testBit(uint32_t(feature)); }
    bool isInUse(int feature) const { return m_inUse.testBit(uint32_t(feature)); }

    void onGuiFeaturesChanged(const Archive::ArrayObjectChange &change);
    void onGuiFeatureUsageChanged(const Archive::ArrayObjectChange &change);
    void recompute(const GuiFeatures &record);

    uint16_t addCallback(Callback callable, void *data);
    // An id must not be used after its removal: the lowest free id is handed out first, so it may
    // soon belong to another callback.
    void removeCallback(uint16_t id);

private:
    struct Entry
    {
        void *data;
        Callback callable;
    };

    uint32_t m_dbId;
    bitvector m_available;
    bitvector m_inUse;
    bitvector m_switchedOff;
    std::map<uint16_t, Entry> m_entries;
    // A set bit marks a free id; it must stay the complement of the keys in m_entries.
    bitvector m_freeIds;
};

class GuiFeatureListener
{
public:
    explicit GuiFeatureListener(GuiFeaturesManager *manager);
    virtual ~GuiFeatureListener();
    // The registered callback holds this object's address, and a copy would release the same id a
    // second time.
    GuiFeatureListener(const GuiFeatureListener &) = delete;
    GuiFeatureListener &operator=(const GuiFeatureListener &) = delete;

    void watchFeature(int feature, bool on);
    void watchAllFeatures(bool on);
    bool featureAvailable(int feature) const { return m_manager->isAvailable(feature); }
    bool featureDisabled(int feature) const { return m_manager->isDisabled(feature); }
    bool featureInUse(int feature) const { return m_manager->isInUse(feature); }
    uint16_t registrationId() const { return m_id; }

    virtual void featuresChanged() = 0;

private:
    uint16_t m_id = GuiFeaturesManager::NO_CALLBACK;
    // Empty at first, so featuresChanged is not called until a feature is watched.
    bitvector m_watched;
    GuiFeaturesManager *m_manager;
};
