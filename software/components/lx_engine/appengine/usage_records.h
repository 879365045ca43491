#pragma once

// The usage records: the reverse-reference index of the open project, kept
// as transient objects of array 37 so that it shares transactions, undo and
// change tracking with the project data without ever reaching a file.

#include "lx_objects/fixture.h"
#include "lx_objects/free_user_numbers.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/object_tag.h"
#include "tarnix_core/util/bitvector.h"

#include <QString>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace UsageTracker {

using Archive::ArrayId;
using Archive::ObjectId;

constexpr ArrayId UsageArray = 37;
// The pseudo array of pixtures inside a pixture container.
constexpr ArrayId PixtureArray = 98;

constexpr quint32 DefaultPoolSize = 65536;
constexpr quint32 IoMInstancePoolSize = 257;
constexpr quint32 PixturePoolSize = 512001;

// {dbId, ArrayId, ObjectId}; all three NoId when none.
using ObjectAddress = Archive::ObjectTag;

// A two-way index of (ObjectId, user number), unique in both fields.
class UserNumberIndex
{
public:
    struct Entry
    {
        ObjectId objectId;
        quint32 number;
    };
    struct ByNumber {};
    struct ByObject {};
    using Container = boost::multi_index_container<
        Entry, boost::multi_index::indexed_by<
                   boost::multi_index::ordered_unique<boost::multi_index::tag<ByNumber>,
                                                      boost::multi_index::member<Entry, quint32, &Entry::number>>,
                   boost::multi_index::ordered_unique<boost::multi_index::tag<ByObject>,
                                                      boost::multi_index::member<Entry, ObjectId, &Entry::objectId>>>>;

    bool insert(ObjectId objectId, quint32 number);
    bool eraseObject(ObjectId objectId);
    // -1 starts at the lowest (next) or highest (previous) number; both wrap.
    ObjectId next(ObjectId objectId) const;
    ObjectId previous(ObjectId objectId) const;
    size_t size() const { return m_entries.size(); }
    const Container &entries() const { return m_entries; }

private:
    Container m_entries;
};

// (used ObjectId, referrer ArrayId) -> referrer ObjectIds; a key lives only
// while its set is non-empty.
class ReferenceMap
{
public:
    using Key = std::pair<ObjectId, ArrayId>;
    using Map = std::map<Key, std::set<ObjectId>>;

    void add(ObjectId used, ArrayId referrerArray, ObjectId referrer);
    void remove(ObjectId used, ArrayId referrerArray, ObjectId referrer);
    const std::set<ObjectId> &referrers(ObjectId used, ArrayId referrerArray) const;
    bool isReferenced(ObjectId used) const;
    const Map &entries() const { return m_entries; }

    // The referrer id of a pixture in array 98: (index << 8) | container
    // byte, the index clamped to -1 from 0xFFFFFF and the byte to 255.
    static ObjectId pixtureReferrerId(quint32 pixtureIndex, quint32 container);

private:
    Map m_entries;
};

// The order of universeByKey: controller as unsigned (none last), then key.
struct ControllerKeyLess
{
    bool operator()(const std::pair<ObjectId, UniverseKey> &a, const std::pair<ObjectId, UniverseKey> &b) const
    {
        if (a.first != b.first)
            return a.first < b.first;
        return UniverseKey::less(a.second, b.second);
    }
};

struct UniverseKeyLess
{
    bool operator()(const UniverseKey &a, const UniverseKey &b) const { return UniverseKey::less(a, b); }
};

// Counts per feature number; an entry exists only while its count is >= 1.
using FeatureCounts = std::map<qint32, qint32>;
void addFeatureCount(FeatureCounts &counts, qint32 feature);
void removeFeatureCount(FeatureCounts &counts, qint32 feature);

// The one empty id set that lookups hand out for a missing key.
const std::set<ObjectId> &noIds();

using PoolsByOwner = std::map<ObjectId, FreeUserNumbers>;
// The owner's pool, created with the given size when first met.
FreeUserNumbers &poolOf(PoolsByOwner &pools, ObjectId owner, quint32 size = DefaultPoolSize);

using ElementSets = std::map<ObjectId, std::set<quint32>>;

// A record class: its kind is its ObjectId in array 37; the copy is deep
// because every member is held by value.
#define USAGE_RECORD(Class, KindNumber)                                                                                \
public:                                                                                                                \
    static constexpr ObjectId Kind = KindNumber;                                                                       \
    Class *clone() const override { return new Class(*this); }

class CompositionUsage : public Archive::ObjectBase
{
    USAGE_RECORD(CompositionUsage, 0)
    PoolsByOwner userNumbersByOwner;
    std::map<ObjectId, std::set<ObjectId>> compositionsByOwner;
};

class ControllerUsage : public Archive::ObjectBase
{
    USAGE_RECORD(ControllerUsage, 1)
    struct PatchTotal
    {
        qint32 total = 0;
        bool stale = false;
    };
    struct HostEntry
    {
        ObjectId controller;
        ObjectId host;
    };
    struct ByController {};
    struct ByHost {};
    using HostIndex = boost::multi_index_container<
        HostEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByController>,
                                               boost::multi_index::member<HostEntry, ObjectId, &HostEntry::controller>>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByHost>,
                                                   boost::multi_index::member<HostEntry, ObjectId, &HostEntry::host>>>>;

    FreeUserNumbers userNumbers;
    std::map<ObjectId, PatchTotal> patchTotals;
    std::map<ObjectId, ObjectId> controllerByLayout;
    bitvector hostControllers{40};
    HostIndex controllerByHost;
};

class DaliInterfaceUsage : public Archive::ObjectBase
{
    USAGE_RECORD(DaliInterfaceUsage, 2)
    // link id -> {ArrayId, ObjectId} of the controller or remote device.
    std::map<ObjectId, std::pair<ArrayId, ObjectId>> hostOfLink;
    ReferenceMap references;
};

class FixtureUsage : public Archive::ObjectBase
{
    USAGE_RECORD(FixtureUsage, 3)
    FreeUserNumbers userNumbers;
    UserNumberIndex userNumberIndex;
};

class FixtureInstanceUsage : public Archive::ObjectBase
{
    USAGE_RECORD(FixtureInstanceUsage, 4)
    std::map<ObjectId, std::set<ObjectId>> instancesOfFixture;
};

class PixtureUsage : public Archive::ObjectBase
{
    USAGE_RECORD(PixtureUsage, 5)
    PoolsByOwner userNumbersByOwner;
};

class FixtureModelUsage : public Archive::ObjectBase
{
    USAGE_RECORD(FixtureModelUsage, 6)
    struct ModelEntry
    {
        quint32 key;
        ObjectId model;
    };
    struct ByKey {};
    struct ByModel {};
    using ModelIndex = boost::multi_index_container<
        ModelEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByKey>,
                                               boost::multi_index::member<ModelEntry, quint32, &ModelEntry::key>>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByModel>,
                                               boost::multi_index::member<ModelEntry, ObjectId, &ModelEntry::model>>>>;

    ReferenceMap references;
    ModelIndex modelByKey;
};

class FunctionUsage : public Archive::ObjectBase
{
    USAGE_RECORD(FunctionUsage, 8)
    static constexpr quint32 FirstFreeId = 32;
    FunctionUsage();
    bitvector freeFunctionIds;
    std::map<qint32, ObjectId> functionByLibraryIndex;
};

class GroupUsage : public Archive::ObjectBase
{
    USAGE_RECORD(GroupUsage, 9)
    FreeUserNumbers userNumbers;
    std::map<quint32, ObjectId> groupByModelKey;
    ReferenceMap references;
};

class GuiFeatureUsage : public Archive::ObjectBase
{
    USAGE_RECORD(GuiFeatureUsage, 10)
    FeatureCounts offeredFeatures;
    FeatureCounts usedFeatures;
};

class InterfaceControlUsage : public Archive::ObjectBase
{
    USAGE_RECORD(InterfaceControlUsage, 11)
    PoolsByOwner pageNumbersByConfiguration;
    PoolsByOwner switcherNumbersByConfiguration;
};

class IoMInstanceUsage : public Archive::ObjectBase
{
    USAGE_RECORD(IoMInstanceUsage, 12)
    PoolsByOwner userNumbersByOwner;
    ReferenceMap references;
};

class IoModuleUsage : public Archive::ObjectBase
{
    USAGE_RECORD(IoModuleUsage, 13)
    ReferenceMap references;
};

class KinetPowerSupplyUsage : public Archive::ObjectBase
{
    USAGE_RECORD(KinetPowerSupplyUsage, 14)
    struct KeyEntry
    {
        ObjectId universe;
        UniverseKey key;
    };
    struct ByUniverse {};
    struct ByKey {};
    using KeyIndex = boost::multi_index_container<
        KeyEntry,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByUniverse>,
                                               boost::multi_index::member<KeyEntry, ObjectId, &KeyEntry::universe>>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByKey>,
                                               boost::multi_index::member<KeyEntry, UniverseKey, &KeyEntry::key>,
                                               UniverseKeyLess>>>;

    // Same uniqueness rule as UserNumberIndex: nothing when either is present.
    bool insertKinetKey(ObjectId universe, const UniverseKey &key);
    void eraseKinetUniverse(ObjectId universe);
    ObjectId universeForKinetKey(const UniverseKey &key) const;

    FreeUserNumbers userNumbers;
    std::map<quint32, ObjectId> supplyByIdentity;
    KeyIndex universeByKinetKey;
};

class LayoutUsage : public Archive::ObjectBase
{
    USAGE_RECORD(LayoutUsage, 15)
    std::map<ObjectId, ObjectAddress> ownerOfBackgroundElement;
};

class MediaClipUsage : public Archive::ObjectBase
{
    USAGE_RECORD(MediaClipUsage, 16)
    qint32 nextNumber = 1;
    // The object folder (array 28) that lists each clip.
    std::map<ObjectId, ObjectId> folderOfClip;
};

class RemoteDeviceUsage : public Archive::ObjectBase
{
    USAGE_RECORD(RemoteDeviceUsage, 19)
    using Address = std::pair<quint8, quint8>;
    using NameKey = std::pair<quint8, QString>;
    // {device, item key}
    using NamedItem = std::pair<ObjectId, qint32>;

    // Nothing for an empty name or a (letter, name) already entered.
    void insertNamedItem(quint8 letter, const QString &name, ObjectId device, qint32 item);
    // Every entry of the device, or of one of its items; item -1 means all.
    void eraseNamedItems(ObjectId device, qint32 item);

    std::map<ObjectId, ObjectId> deviceOfStation;
    std::map<Address, ObjectId> deviceByAddress;
    std::map<NameKey, NamedItem> namedItems;
};

class StaticSceneUsage : public Archive::ObjectBase
{
    USAGE_RECORD(StaticSceneUsage, 20)
    FreeUserNumbers userNumbers;
    ReferenceMap references;
};

class TimelineUsage : public Archive::ObjectBase
{
    USAGE_RECORD(TimelineUsage, 22)
    FreeUserNumbers userNumbers;
    std::map<FixOrGroupKey, ElementSets> elementsByTarget;
    std::map<ObjectId, std::map<qint32, qint32>> targetUseCounts;
    std::map<ObjectId, ElementSets> elementsByStaticScene;
    std::map<ObjectId, ElementSets> elementsByMediaClip;
    ReferenceMap references;
    std::map<ObjectId, ObjectId> sceneOfTimeline;
};

class TriggerUsage : public Archive::ObjectBase
{
    USAGE_RECORD(TriggerUsage, 23)
    FreeUserNumbers userNumbers;
};

class TriggerScriptUsage : public Archive::ObjectBase
{
    USAGE_RECORD(TriggerScriptUsage, 24)
    ReferenceMap references;
};

class UniverseUsage : public Archive::ObjectBase
{
    USAGE_RECORD(UniverseUsage, 25)
    // 2048 blocks of 32 bits less the highest bit.
    static constexpr quint32 NumberBits = 65535;

    std::map<ObjectId, std::set<ObjectId>> universesOfController;
    std::map<std::pair<ObjectId, UniverseKey>, ObjectId, ControllerKeyLess> universeByKey;
    std::map<ObjectId, std::map<quint16, bitvector>> numbersInUse;
    std::map<quint32, ObjectId> universeByNumber;
    std::map<quint32, ObjectId> universeByDeviceNumber;
    std::map<ObjectId, ObjectId> universeOfController32;
};

class AdjustmentUsage : public Archive::ObjectBase
{
    USAGE_RECORD(AdjustmentUsage, 26)
    PoolsByOwner userNumbersByOwner;
};

class PixtureGroupUsage : public Archive::ObjectBase
{
    USAGE_RECORD(PixtureGroupUsage, 28)
    PoolsByOwner userNumbersByOwner;
};

class SpaceUsage : public Archive::ObjectBase
{
    USAGE_RECORD(SpaceUsage, 29)
    struct FixtureSpace
    {
        ObjectId fixture;
        ObjectId space;
        qint32 count;
    };
    struct ByFixture {};
    struct BySpace {};
    using FixtureSpaceIndex = boost::multi_index_container<
        FixtureSpace,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByFixture>,
                                               boost::multi_index::member<FixtureSpace, ObjectId, &FixtureSpace::fixture>>,
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<BySpace>,
                                                   boost::multi_index::member<FixtureSpace, ObjectId, &FixtureSpace::space>>>>;

    // The member set of one array in a space, created at that array's
    // capacity when first used.
    bitvector &members(ObjectId space, ArrayId array, uint32_t dbId);

    FreeUserNumbers userNumbers;
    std::map<ObjectId, ObjectId> layoutOfRootSpace;
    std::map<ObjectId, std::map<ArrayId, bitvector>> membersOfSpace;
    FixtureSpaceIndex fixtureSpaces;
    std::map<ObjectId, ObjectId> spaceOfSampler;
};

class TagUsage : public Archive::ObjectBase
{
    USAGE_RECORD(TagUsage, 30)
    FreeUserNumbers userNumbers;
    PoolsByOwner tagNumbersBySet;
    std::map<quint8, quint64> tagSetCountByKind;
    std::map<ObjectId, ObjectId> setOfTag;
    std::map<ObjectId, bitvector> scenesWithTag;
    std::map<ObjectId, bitvector> stationsWithSkinTag;
    // 0 until an index build fills it with -1.
    std::array<qint32, 7> tagOfWeekday{};
    std::map<ObjectId, bitvector> eventsForTagLookup;
};

class SceneUsage : public Archive::ObjectBase
{
    USAGE_RECORD(SceneUsage, 31)
    FreeUserNumbers userNumbers;
    UserNumberIndex userNumberIndex;
    std::map<ObjectId, bitvector> eventsOfScene;
};

class StationUsage : public Archive::ObjectBase
{
    USAGE_RECORD(StationUsage, 32)
    FreeUserNumbers userNumbers;
    UserNumberIndex userNumberIndex;
};

#undef USAGE_RECORD

} // namespace UsageTracker
