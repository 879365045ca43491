/*
 * Gives the usage tests a fresh project database per test, builders for model objects and a text
 * dump of the usage records. SetUp creates and commits one record for each class that
 * forEachRecordClass visits, and dump walks the same list, so the two cannot drift apart. Dumping
 * works by overloads: dumpRecord picks the members of a record, dumpValue prints them and recurses
 * through pairs, maps, sets and arrays. Tests compare the dumps as strings, so a member left out
 * of dumpRecord escapes the comparison.
 */
#pragma once

// A real project database with every usage record in place, small builders
// for the model objects the tracker reads, and a dump of all records so that
// a test can compare them byte for byte before and after an edit.

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/build_queue.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/tests/memory_stream.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace UsageTestSupport {

using Archive::ObjectId;
using namespace UsageTracker;

constexpr ObjectId None = Archive::INVALID_OBJECT;

// The archive error code that the action raised, or -1 for none.
inline int32_t errorCodeOf(const std::function<void()> &action)
{
    // Catches the archive's own exception type and no other, so an unexpected kind of failure
    // still reaches the test.
    try {
        action();
    } catch (const Archive::archive_exception &error) {
        return error.code();
    }
    return -1;
}

// --- The dump: every member of every record in a stable text form.

inline void dumpValue(std::ostream &out, quint8 v) { out << unsigned(v); }
// The wider integers print as numbers by themselves; the quint8 overload above converts first,
// because a stream would write the byte as a character.
inline void dumpValue(std::ostream &out, quint16 v) { out << v; }
inline void dumpValue(std::ostream &out, quint32 v) { out << v; }
inline void dumpValue(std::ostream &out, qint32 v) { out << v; }
inline void dumpValue(std::ostream &out, quint64 v) { out << v; }
inline void dumpValue(std::ostream &out, bool v) { out << (v ? "true" : "false"); }
inline void dumpValue(std::ostream &out, const QString &v) { out << '"' << v.toStdString() << '"'; }
inline void dumpValue(std::ostream &out, const FixOrGroupKey &v) { out << "k" << v.value; }
inline void dumpValue(std::ostream &out, const UniverseKey &v)
{
    out << "u(" << v.kind << ',' << v.number << ',' << v.port << ')';
}
inline void dumpValue(std::ostream &out, const ObjectAddress &v)
{
    out << "a(" << v.dbId << ',' << v.arrayId << ',' << v.objectId << ')';
}

// The size goes in as well as the set bits, so a set that has grown differs from one that has not:
// bits 0 and 5 in a set of 8 print as "bits8{0 5 }".
inline void dumpValue(std::ostream &out, const bitvector &v)
{
    out << "bits" << v.size() << '{';
    for (auto bit = v.find_first(); bit != bitvector::npos; bit = v.find_next(bit))
        out << bit << ' ';
    out << '}';
}

// The cursor is part of the text, so taking a number and giving it back shows up as a change if
// the cursor stays moved. The loop tests each number below the capacity, so the cost grows with
// the pool's size and not with its use.
inline void dumpValue(std::ostream &out, const FreeUserNumbers &v)
{
    out << "pool(" << v.capacity() << ",used " << v.usedCount() << ",cursor " << v.cursor() << ",taken ";
    for (quint32 n = 0; n < v.capacity(); ++n) {
        if (!v.isFree(n))
            out << n << ' ';
    }
    out << ')';
}

inline void dumpValue(std::ostream &out, const UserNumberIndex &v)
{
    for (const auto &entry : v.entries())
        out << entry.objectId << '#' << entry.number << ' ';
}
// A total marked stale gains an s, so invalidating one shows in the dump even when the number
// stays the same.
inline void dumpValue(std::ostream &out, const ControllerUsage::PatchTotal &v)
{
    out << v.total << (v.stale ? "s" : "");
}
inline void dumpValue(std::ostream &out, const ControllerUsage::HostIndex &v)
{
    for (const auto &entry : v)
        out << entry.controller << '>' << entry.host << ' ';
}
inline void dumpValue(std::ostream &out, const FixtureModelUsage::ModelIndex &v)
{
    for (const auto &entry : v)
        out << entry.key << '=' << entry.model << ' ';
}
inline void dumpValue(std::ostream &out, const KinetPowerSupplyUsage::KeyIndex &v)
{
    for (const auto &entry : v) {
        out << entry.universe << '=';
        dumpValue(out, entry.key);
        out << ' ';
    }
}
inline void dumpValue(std::ostream &out, const SpaceUsage::FixtureSpaceIndex &v)
{
    for (const auto &entry : v)
        out << entry.fixture << '@' << entry.space << 'x' << entry.count << ' ';
}

// The container templates call one another, and argument-dependent lookup does not search this
// namespace for std types. Declaring them first lets a map of sets or a set of pairs find its
// overload whatever the order of the definitions.
template <class A, class B> void dumpValue(std::ostream &out, const std::pair<A, B> &v);
template <class K, class V, class C> void dumpValue(std::ostream &out, const std::map<K, V, C> &v);
template <class T> void dumpValue(std::ostream &out, const std::set<T> &v);

template <class A, class B> void dumpValue(std::ostream &out, const std::pair<A, B> &v)
{
    out << '(';
    dumpValue(out, v.first);
    out << ',';
    dumpValue(out, v.second);
    out << ')';
}

// The comparator is a template parameter so that maps with an order of their own match too. Output
// follows map order, which makes equal maps print the same text.
template <class K, class V, class C> void dumpValue(std::ostream &out, const std::map<K, V, C> &v)
{
    out << '{';
    for (const auto &entry : v) {
        dumpValue(out, entry.first);
        out << ':';
        dumpValue(out, entry.second);
        out << ' ';
    }
    out << '}';
}

template <class T> void dumpValue(std::ostream &out, const std::set<T> &v)
{
    out << '[';
    for (const auto &item : v) {
        dumpValue(out, item);
        out << ' ';
    }
    out << ']';
}

template <class T, size_t N> void dumpValue(std::ostream &out, const std::array<T, N> &v)
{
    for (const auto &item : v) {
        dumpValue(out, item);
        out << ' ';
    }
}

inline void dumpValue(std::ostream &out, const ReferenceMap &v) { dumpValue(out, v.entries()); }

// Needs the names out and r in scope, and ends in its own semicolon, so its uses carry none. The
// label comes from the member's name, as in " usedFeatures={25:1 }".
#define USAGE_DUMP_FIELD(member)                                                                                       \
    out << " " #member "=";                                                                                            \
    dumpValue(out, r.member);

// One overload per record class. A new member needs a line here before a test can notice a change
// to it, and a new class in forEachRecordClass needs an overload, or dump does not compile.
inline void dumpRecord(std::ostream &out, const CompositionUsage &r)
{
    USAGE_DUMP_FIELD(userNumbersByOwner)
    USAGE_DUMP_FIELD(compositionsByOwner)
}
inline void dumpRecord(std::ostream &out, const ControllerUsage &r)
{
    USAGE_DUMP_FIELD(userNumbers)
    USAGE_DUMP_FIELD(patchTotals)
    USAGE_DUMP_FIELD(controllerByLayout)
    USAGE_DUMP_FIELD(hostControllers)
    USAGE_DUMP_FIELD(controllerByHost)
}
inline void dumpRecord(std::ostream &out, const DaliInterfaceUsage &r)
{
    USAGE_DUMP_FIELD(hostOfLink)
    USAGE_DUMP_FIELD(references)
}
inline void dumpRecord(std::ostream &out, const FixtureUsage &r)
{
    USAGE_DUMP_FIELD(userNumbers)
    USAGE_DUMP_FIELD(userNumberIndex)
}
inline void dumpRecord(std::ostream &out, const FixtureInstanceUsage &r) { USAGE_DUMP_FIELD(instancesOfFixture) }
inline void dumpRecord(std::ostream &out, const PixtureUsage &r) { USAGE_DUMP_FIELD(userNumbersByOwner) }
inline void dumpRecord(std::ostream &out, const FixtureModelUsage &r)
{
    USAGE_DUMP_FIELD(references)
    USAGE_DUMP_FIELD(modelByKey)
}
inline void dumpRecord(std::ostream &out, const FunctionUsage &r)
{
    USAGE_DUMP_FIELD(freeFunctionIds)
    USAGE_DUMP_FIELD(functionByLibraryIndex)
}
inline void dumpRecord(std::ostream &out, const GroupUsage &r)
{
    USAGE_DUMP_FIELD(userNumbers)
    USAGE_DUMP_FIELD(groupByModelKey)
    USAGE_DUMP_FIELD(references)
}
inline void dumpRecord(std::ostream &out, const GuiFeatureUsage &r)
{
    USAGE_DUMP_FIELD(offeredFeatures)
    USAGE_DUMP_FIELD(usedFeatures)
}
inline void dumpRecord(std::ostream &out, const InterfaceControlUsage &r)
{
    USAGE_DUMP_FIELD(pageNumbersByConfiguration)
    USAGE_DUMP_FIELD(switcherNumbersByConfiguration)
}
inline void dumpRecord(std::ostream &out, const IoMInstanceUsage &r)
{
    USAGE_DUMP_FIELD(userNumbersByOwner)
    USAGE_DUMP_FIELD(references)
}
inline void dumpRecord(std::ostream &out, const IoModuleUsage &r) { USAGE_DUMP_FIELD(references) }
inline void dumpRecord(std::ostream &out, const KinetPowerSupplyUsage &r)
{
    USAGE_DUMP_FIELD(userNumbers)
    USAGE_DUMP_FIELD(supplyByIdentity)
    USAGE_DUMP_FIELD(universeByKinetKey)
}
inline void dumpRecord(std::ostream &out, const LayoutUsage &r) { USAGE_DUMP_FIELD(ownerOfBackgroundElement) }
// The next number is dumped, so handing out a clip number counts as a change even if no clip is
// stored.
inline void dumpRecord(std::ostream &out, const MediaClipUsage &r)
{
    USAGE_DUMP_FIELD(nextNumber)
    USAGE_DUMP_FIELD(folderOfClip)
}
inline void dumpRecord(std::ostream &out, const RemoteDeviceUsage &r)
{
    USAGE_DUMP_FIELD(deviceOfStation)
    USAGE_DUMP_FIELD(deviceByAddress)
    USAGE_DUMP_FIELD(namedItems)
}
inline void dumpRecord(std::ostream &out, const StaticSceneUsage &r)
{
    USAGE_DUMP_FIELD(userNumbers)
    USAGE_DUMP_FIELD(references)
}
inline void dumpRecord(std::ostream &out, const TimelineUsage &r)
{
    USAGE_DUMP_FIELD(userNumbers)
    USAGE_DUMP_FIELD(elementsByTarget)
    USAGE_DUMP_FIELD(targetUseCounts)
    USAGE_DUMP_FIELD(elementsByStaticScene)
    USAGE_DUMP_FIELD(elementsByMediaClip)
    USAGE_DUMP_FIELD(references)
    USAGE_DUMP_FIELD(sceneOfTimeline)
}
inline void dumpRecord(std::ostream &out, const TriggerUsage &r) { USAGE_DUMP_FIELD(userNumbers) }
inline void dumpRecord(std::ostream &out, const TriggerScriptUsage &r) { USAGE_DUMP_FIELD(references) }
// Several of these maps describe the same universe from different sides, so an update has to keep
// them in step; dumping them together exposes a removal that misses one.
inline void dumpRecord(std::ostream &out, const UniverseUsage &r)
{
    USAGE_DUMP_FIELD(universesOfController)
    USAGE_DUMP_FIELD(universeByKey)
    USAGE_DUMP_FIELD(numbersInUse)
    USAGE_DUMP_FIELD(universeByNumber)
    USAGE_DUMP_FIELD(universeByDeviceNumber)
    USAGE_DUMP_FIELD(universeOfController32)
}
inline void dumpRecord(std::ostream &out, const AdjustmentUsage &r) { USAGE_DUMP_FIELD(userNumbersByOwner) }
inline void dumpRecord(std::ostream &out, const PixtureGroupUsage &r) { USAGE_DUMP_FIELD(userNumbersByOwner) }
inline void dumpRecord(std::ostream &out, const SpaceUsage &r)
{
    USAGE_DUMP_FIELD(userNumbers)
    USAGE_DUMP_FIELD(layoutOfRootSpace)
    USAGE_DUMP_FIELD(membersOfSpace)
    USAGE_DUMP_FIELD(fixtureSpaces)
    USAGE_DUMP_FIELD(spaceOfSampler)
}
inline void dumpRecord(std::ostream &out, const TagUsage &r)
{
    USAGE_DUMP_FIELD(userNumbers)
    USAGE_DUMP_FIELD(tagNumbersBySet)
    USAGE_DUMP_FIELD(tagSetCountByKind)
    USAGE_DUMP_FIELD(setOfTag)
    USAGE_DUMP_FIELD(scenesWithTag)
    USAGE_DUMP_FIELD(stationsWithSkinTag)
    USAGE_DUMP_FIELD(tagOfWeekday)
    USAGE_DUMP_FIELD(eventsForTagLookup)
}
inline void dumpRecord(std::ostream &out, const SceneUsage &r)
{
    USAGE_DUMP_FIELD(userNumbers)
    USAGE_DUMP_FIELD(userNumberIndex)
    USAGE_DUMP_FIELD(eventsOfScene)
}
inline void dumpRecord(std::ostream &out, const StationUsage &r)
{
    USAGE_DUMP_FIELD(userNumbers)
    USAGE_DUMP_FIELD(userNumberIndex)
}

#undef USAGE_DUMP_FIELD

// Calls visit with a default instance of every record class.
template <class Visit> void forEachRecordClass(Visit visit)
{
    // The default instances serve as type tags; their contents are not used. A class missing here
    // gets no record in SetUp and no line in dump, and the order of the calls fixes the order of
    // the dump's lines.
    visit(CompositionUsage());
    visit(ControllerUsage());
    visit(DaliInterfaceUsage());
    visit(FixtureUsage());
    visit(FixtureInstanceUsage());
    visit(PixtureUsage());
    visit(FixtureModelUsage());
    visit(FunctionUsage());
    visit(GroupUsage());
    visit(GuiFeatureUsage());
    visit(InterfaceControlUsage());
    visit(IoMInstanceUsage());
    visit(IoModuleUsage());
    visit(KinetPowerSupplyUsage());
    visit(LayoutUsage());
    visit(MediaClipUsage());
    visit(RemoteDeviceUsage());
    visit(StaticSceneUsage());
    visit(TimelineUsage());
    visit(TriggerUsage());
    visit(TriggerScriptUsage());
    visit(UniverseUsage());
    visit(AdjustmentUsage());
    visit(PixtureGroupUsage());
    visit(SpaceUsage());
    visit(TagUsage());
    visit(SceneUsage());
    visit(StationUsage());
}

// Holds one database for the length of a test. The records are committed before the test body
// runs, so the committed view starts out complete and a test can abandon its own transaction
// without losing them.
class UsageDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
        Archive::setCurrentDatabase(db);
        Archive::EditTransaction edit(db);
        forEachRecordClass([&](const auto &prototype) {
            using R = std::decay_t<decltype(prototype)>;
            ensureUsageRecord<R>(UsageArray, R::Kind, db);
        });
        // Without the commit the records would go away with the transaction, and dump would print
        // none for them.
        edit.commit();
    }
    void TearDown() override
    {
        // The cue builds our commands queued run on the process's one build
        // queue and read this database: like a project close, let them end
        // before it goes, so that none runs into the next test's.
        TimelineBuilder::suspend(nullptr, false);
        // Edits still pending are dropped first, while the database they belong to can still be
        // found by its id.
        Archive::Database::find(db).abandonEditTransaction();
        Archive::deleteDatabase(db);
        Archive::setCurrentDatabase(Archive::NoId);
    }

    // Every record in the latest or the committed view.
    std::string dump(bool latest = true) const
    {
        // Prints one line per class, the record's kind and then its members. The latest view
        // includes edits pending in the open transaction and the committed view leaves them out,
        // so comparing the two shows whether a transaction has changed anything so far.
        std::ostringstream out;
        forEachRecordClass([&](const auto &prototype) {
            using R = std::decay_t<decltype(prototype)>;
            const auto record = latest ? latestUsageRecord<R>(db) : committedUsageRecord<R>(db);
            out << R::Kind << ':';
            if (record)
                dumpRecord(out, *record);
            else
                out << "none";
            out << '\n';
        });
        return out.str();
    }

    // Adds an object in its own committed transaction and answers its id.
    ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        // Starts out invalid and is filled in by addObject, which picks the id.
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::EditTransaction edit(db);
        // Callers pass the result of new and keep no claim to it; the handle takes the object
        // over.
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }

    // Runs the edit in one committed transaction.
    void committed(const std::function<void()> &edit)
    {
        // If the edit throws, commit is skipped and the transaction ends without storing anything.
        Archive::EditTransaction transaction(db);
        edit();
        transaction.commit();
    }

    uint32_t db = 0;
};

// --- Builders: only the fields the tracker reads.

inline Space makeSpace(ObjectId id, ObjectId parent, quint8 flag = 0, ObjectId sampler = None)
{
    // The parent is stored as the location's space, so a root space has None there.
    Space space;
    space.setObjectId(id);
    space.location.spaceId = parent;
    space.type = flag;
    space.pixelMatrixId = sampler;
    return space;
}

inline FixtureInstance makeInstance(ObjectId id, ObjectId fixture, ObjectId space)
{
    FixtureInstance instance;
    instance.setObjectId(id);
    instance.fixture = fixture;
    instance.location.spaceId = space;
    return instance;
}

inline Scene makeScene(ObjectId id, ObjectId space, std::initializer_list<quint32> tags = {})
{
    Scene scene;
    scene.setObjectId(id);
    scene.location.spaceId = space;
    for (quint32 tag : tags)
        scene.tags.setBit(tag, true);
    return scene;
}

inline Universe makeUniverse(ObjectId id, ObjectId controller, quint16 kind, quint32 number, quint16 port = 0)
{
    UniverseKey key;
    key.kind = kind;
    key.number = number;
    key.port = port;
    Universe universe(controller, key);
    universe.setObjectId(id);
    return universe;
}

inline DaliAddress usageDaliAddress(quint8 interface)
{
    DaliAddress address;
    address.bytes[0] = interface;
    return address;
}

// An action of the given kind: the kind can only be set by reading it.
inline TriggerActionSpec usageActionOfKind(qint32 kind)
{
    // Writes just the head of a stored action, its kind and one further value, and reads it back.
    // The kind is taken over before the data runs out; it is written as one byte, so it has to lie
    // between 0 and 255.
    TriggerActionSpec spec;
    TestStreams::MemoryOutStream head(CurrentStreamVersion);
    const bool dali = (kind >= 24 && kind <= 28) || kind == 40;
    // As a quint32, -5 wraps to 4294967291; the kinds listed above get that as their second value
    // and the rest get 3.
    head << quint8(kind) << quint32(dali ? -5 : 3);
    TestStreams::MemoryInStream in(CurrentStreamVersion, head.tokens());
    try {
        spec.read(in);
    } catch (const std::runtime_error &) {
        // Only the kind is wanted; its fields are set by the test.
    }
    return spec;
}

// A model object with its user number set.
template <class T> T *usageBuildNumbered(T *object, quint32 number)
{
    // Hands back the pointer it was given, so it can wrap a new expression inside a call; it takes
    // no ownership.
    object->id = UserObjectId(number, QStringLiteral("n"));
    return object;
}

inline bitvector bitsOf(std::initializer_list<quint32> bits, quint32 size = 0)
{
    // With the default size of 0 the set relies on setBit to enlarge it. Pass a size when the
    // exact length matters to a comparison, because dumps include it.
    bitvector result(size);
    for (quint32 bit : bits)
        result.setBit(bit, true);
    return result;
}

} // namespace UsageTestSupport
