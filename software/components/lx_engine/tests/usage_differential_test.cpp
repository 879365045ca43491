/*
 * Runs 400 random creations and removals of spaces, fixtures, instances and scenes through the
 * paired index updates, then compares the usage records they leave with those of the same project
 * saved, reloaded and registered anew. A step makes its array changes and index updates in one
 * transaction, so they commit together. usageDiffDump turns both sets of records into text and
 * strips the accepted differences. UsageDiffLive mirrors the ids still stored, so that later steps
 * pick objects that exist.
 */
#include "usage_test_support.h"

#include "lx_engine/appengine/usage_index_build.h"
#include "lx_engine/appengine/usage_user_numbers.h"

#include "lx_objects/fixture.h"
#include "lx_objects/registrations.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include <QTemporaryDir>

#include <random>
#include <regex>

using namespace UsageTestSupport;

namespace {

// The committed records as text, less what the build and the updates are
// documented to do differently: the number cursors (the build leaves each at
// the last object walked), empty member sets that a removal leaves behind,
// and the space chosen per fixture.
std::string usageDiffDump(uint32_t db)
{
    std::ostringstream out;
    forEachRecordClass([&](const auto &prototype) {
        using R = std::decay_t<decltype(prototype)>;
        const auto record = committedUsageRecord<R>(db);
        // The kind is printed even when the record is missing, so both dumps keep their lines
        // aligned and a missing record shows as an empty one.
        out << R::Kind << ':';
        if (record)
            dumpRecord(out, *record);
        out << '\n';
    });
    std::string text = out.str();
    text = std::regex_replace(text, std::regex(",cursor [0-9]+"), "");
    // An entry such as "7:bits40{} " goes as a whole, with its trailing space, while "7:bits40{2}
    // " stays, because the braces must be empty to match.
    text = std::regex_replace(text, std::regex("[0-9]+:bits[0-9]+\\{\\} "), "");
    text = std::regex_replace(text, std::regex("[0-9]+:\\{\\} "), "");
    // [^=]* cannot cross another equals sign, so the cut ends at the label that directly follows
    // and takes no further field with it.
    text = std::regex_replace(text, std::regex(" fixtureSpaces=[^=]* spaceOfSampler="), " spaceOfSampler=");
    return text;
}

// A removal step drops the id from here as it removes the object. An instance or scene may still
// name a removed space, since case 1 takes spaces without looking at their users.
struct UsageDiffLive
{
    std::vector<ObjectId> spaces;
    std::vector<ObjectId> fixtures;
    std::vector<ObjectId> instances;
    std::vector<ObjectId> scenes;
};

template <class T> Archive::ObjectPtr<T> usageDiffGet(Archive::ArrayId array, ObjectId id, uint32_t db)
{
    return Archive::ObjectPtr<T>(Archive::getLatestObject(array, id, db));
}

} // namespace

TEST(UsageDifferential, PairedEditsMatchAFreshBuild)
{
    LxObjects::registrationCount();
    QTemporaryDir folder;
    Archive::LoadSettings settings;
    settings.path = folder.filePath(QStringLiteral("work"));
    settings.highestVersion = CurrentStreamVersion;
    settings.openExisting = false;
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::loadDatabase(settings, db);
    Archive::Database &database = Archive::Database::find(db);
    const auto put = [&](Archive::ArrayId array, Archive::ObjectBase *object) {
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        ObjectId id = None;
        Archive::addObject(array, id, handle, db);
        return id;
    };

    std::vector<ObjectId> tags;
    {
        Archive::EditTransaction edit(db);
        auto *set = new OccupancyTagSet;
        set->id = UserObjectId(1, QStringLiteral("s"));
        for (quint32 n = 1; n <= 4; ++n) {
            tags.push_back(put(47, usageBuildNumbered(new Tag, n)));
            set->tagIds.push_back(tags.back());
        }
        put(46, set);
        edit.commit();
    }
    {
        Archive::EditTransaction edit(db);
        // The tags and their set are committed first and get no index update call of their own, so
        // this registration has to pick them up from the arrays.
        registerUsageTypes(db);
        edit.commit();
    }

    // The seed is fixed and draws are reduced with %, not with a standard distribution, whose
    // results differ between libraries, so a failing sequence can be repeated.
    std::mt19937 random(20261217);
    // The list must not be empty, or the modulus is zero; callers check before they pick.
    const auto pick = [&](const std::vector<ObjectId> &from) { return from[random() % from.size()]; };
    // Draws nothing while there are no spaces; otherwise one draw in four gives None and the rest
    // take a second draw for the space.
    const auto anySpace = [&](UsageDiffLive &live) { return live.spaces.empty() || random() % 4 == 0 ? None : pick(live.spaces); };
    const auto drop = [&](std::vector<ObjectId> &from, ObjectId id) { from.erase(std::find(from.begin(), from.end(), id)); };
    UsageDiffLive live;
    for (int step = 0; step < 400; ++step) {
        Archive::EditTransaction edit(db);
        switch (random() % 8) {
        case 0: {
            const quint32 number = peekUserNumber(45, None, db);
            Space space = makeSpace(None, anySpace(live));
            space.id = UserObjectId(number, QStringLiteral("s"));
            const ObjectId id = put(45, space.clone());
            // put stored a clone, so the local copy gets its id here, before addSpace files the
            // space under it.
            space.setObjectId(id);
            claimUserNumber(45, number, true, None, db);
            addSpace(space, db);
            live.spaces.push_back(id);
            break;
        }
        case 1:
            if (!live.spaces.empty()) {
                const ObjectId id = pick(live.spaces);
                const auto space = usageDiffGet<Space>(45, id, db);
                // The stored object supplies the number and the parent to take out of the index,
                // so both calls come before removeObject.
                releaseUserNumber(45, space->id.number(), None, db);
                removeSpace(*space, db);
                database.removeObject(45, space);
                drop(live.spaces, id);
            }
            break;
        case 2: {
            const quint32 number = peekUserNumber(2, None, db);
            auto *fixture = new Fixture;
            fixture->setUserObjectId(UserObjectId(number, QStringLiteral("f")));
            const ObjectId id = put(2, fixture);
            claimUserNumber(2, number, true, id, db);
            live.fixtures.push_back(id);
            break;
        }
        case 3:
            if (!live.fixtures.empty()) {
                const ObjectId id = pick(live.fixtures);
                // This break leaves the switch, not the loop: the step commits without a change,
                // and no instance is left with a removed fixture.
                if (fixtureHasInstances(id, db))
                    break;
                const auto fixture = usageDiffGet<Fixture>(2, id, db);
                releaseUserNumber(2, fixture->userObjectId().number(), id, db);
                database.removeObject(2, fixture);
                drop(live.fixtures, id);
            }
            break;
        case 4:
            if (!live.fixtures.empty()) {
                // Drawn one by one: the order of a call's arguments is the compiler's.
                const ObjectId space = anySpace(live);
                FixtureInstance instance = makeInstance(None, pick(live.fixtures), space);
                const ObjectId id = put(4, instance.clone());
                instance.setObjectId(id);
                addFixtureInstance(instance, db);
                live.instances.push_back(id);
            }
            break;
        case 5:
            if (!live.instances.empty()) {
                const ObjectId id = pick(live.instances);
                const auto instance = usageDiffGet<FixtureInstance>(4, id, db);
                removeFixtureInstance(*instance, db);
                database.removeObject(4, instance);
                drop(live.instances, id);
            }
            break;
        case 6: {
            const quint32 number = peekUserNumber(48, None, db);
            const ObjectId first = tags[random() % 4];
            // Both draws can give the same tag, so a scene may list one tag twice.
            const ObjectId second = tags[random() % 4];
            Scene scene = makeScene(None, anySpace(live), {first, second});
            scene.id = UserObjectId(number, QStringLiteral("c"));
            const ObjectId id = put(48, scene.clone());
            scene.setObjectId(id);
            claimUserNumber(48, number, true, id, db);
            addScene(scene, db);
            live.scenes.push_back(id);
            break;
        }
        default:
            if (!live.scenes.empty()) {
                const ObjectId id = pick(live.scenes);
                const auto scene = usageDiffGet<Scene>(48, id, db);
                releaseUserNumber(48, scene->id.number(), id, db);
                removeScene(*scene, db);
                database.removeObject(48, scene);
                drop(live.scenes, id);
            }
            break;
        }
        edit.commit();
    }
    // The comparison would say little about fixtures or scenes if none were left, so the run has
    // to end with some of both.
    ASSERT_FALSE(live.fixtures.empty());
    ASSERT_FALSE(live.scenes.empty());
    const std::string kept = usageDiffDump(db);
    const QString file = folder.filePath(QStringLiteral("project.wrel"));
    Archive::saveDatabaseAs(file, CurrentStreamVersion, 1, 1, nullptr, db);
    Archive::deleteDatabase(db);

    Archive::LoadSettings reopen;
    reopen.path = file;
    reopen.highestVersion = CurrentStreamVersion;
    const uint32_t fresh = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    Archive::loadDatabase(reopen, fresh);
    {
        Archive::EditTransaction edit(fresh);
        // No add or remove call touches this database; its records come from loading and
        // registering alone.
        registerUsageTypes(fresh);
        edit.commit();
    }
    const std::string rebuilt = usageDiffDump(fresh);
    Archive::deleteDatabase(fresh);
    // Line by line, so that a difference names its record.
    std::istringstream a(kept), b(rebuilt);
    // The loop ends with the shorter text, so extra lines at the end of the other show up in the
    // size check below.
    for (std::string left, right; std::getline(a, left) && std::getline(b, right);)
        EXPECT_EQ(left, right);
    EXPECT_EQ(kept.size(), rebuilt.size());
}
