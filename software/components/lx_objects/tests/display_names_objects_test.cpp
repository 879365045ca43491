/*
 * Checks the texts that DisplayNames builds for the objects of a lighting project and for plain
 * codes such as protocols, page kinds and byte counts. The database tests create objects, store
 * them in a test database and then ask for names by object id; this works because their SetUp
 * makes that database the current one, so it has to run before a lookup. An object id says where
 * an object is stored, while the number inside its UserObjectId is what appears in the text, and
 * the tests keep the two apart. The label tests need no database. Two of them start outside
 * programs, grep and lupdate, and read back what those produce.
 */
#include "model_fixture.h"

#include "lx_objects/composition.h"
#include "lx_objects/controller.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/display_names.h"
#include "lx_objects/group.h"
#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/layout.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/pixture_group.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/station.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/universe.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/tag.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Test fixture for lookups that take an id but no database. Timeline, group and similar names are
// asked for without passing db, so the database has to be registered as the current one
// beforehand.
class ObjectNamesDatabase : public ModelFixture::Database
{
protected:
    void SetUp() override
    {
        // The base class has to prepare db before it is registered on the next line.
        ModelFixture::Database::SetUp();
        Archive::setCurrentDatabase(db);
    }

    // Stores a new T under an id picked by the caller, so tests can write that id as a literal in
    // later lookups. T needs a public id member, as Space, Tag and StaticScene have; types that
    // set their UserObjectId in another way go through add() instead. The id and the number are
    // separate: addNamed<Space>(array, 3, 5, "") is looked up as 3 but reads "Space 5".
    template <class T> Archive::ObjectId addNamed(Archive::ArrayId array, Archive::ObjectId id, quint32 number,
                                                  const QString &name)
    {
        auto *object = new T;
        object->id = UserObjectId(number, name);
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        edit.commit();
        return id;
    }
};

} // namespace

TEST_F(ObjectNamesDatabase, OwnNamesNumberedDefaultsAndTheNumberPrefix)
{
    // The user numbers 11 and 12 are given here, while the lookups use the ids that add() returns,
    // so a number in the text has to come from the object itself.
    auto *timeline = new Timeline;
    timeline->setUserId(UserObjectId(11, QString()));
    const Archive::ObjectId unnamedTimeline = add(Timeline::ARRAY_ID, timeline);
    auto *named = new Timeline;
    named->setUserId(UserObjectId(12, QStringLiteral("Intro")));
    const Archive::ObjectId namedTimeline = add(Timeline::ARRAY_ID, named);
    // Space 0 is a special case: despite its number 1 it reads "Project Space", while the unnamed
    // space stored at 3 takes the usual default built from its number 5.
    addNamed<Space>(Space::ARRAY_ID, 0, 1, QString());
    addNamed<Space>(Space::ARRAY_ID, 3, 5, QString());
    addNamed<Tag>(Tag::ARRAY_ID, 2, 7, QString());
    addNamed<StaticScene>(StaticScene::ARRAY_ID, 4, 9, QString());

    // Starts as false, so the true expected after the call must have been written by timelineName.
    bool isDefault = false;
    EXPECT_EQ(DisplayNames::timelineName(qint32(unnamedTimeline), false, &isDefault), QStringLiteral("Timeline 11"));
    EXPECT_TRUE(isDefault);
    isDefault = false;
    EXPECT_EQ(DisplayNames::timelineName(qint32(namedTimeline), true, &isDefault), QStringLiteral("12: Intro"));
    EXPECT_FALSE(isDefault);
    EXPECT_EQ(DisplayNames::spaceName(0), QStringLiteral("Project Space"));
    EXPECT_EQ(DisplayNames::spaceName(3), QStringLiteral("Space 5"));
    EXPECT_EQ(DisplayNames::tagName(2), QStringLiteral("Tag 7"));
    EXPECT_EQ(DisplayNames::staticSceneName(4), QStringLiteral("Scene 9"));
    isDefault = false;
    // A negative id and two ids with no timeline behind them. The result is fully empty although
    // the number prefix is requested, so there is no stray ": " left over.
    for (qint32 absent : {-1, 9, 1000})
        EXPECT_EQ(DisplayNames::timelineName(absent, true, &isDefault), QString()) << absent;
    EXPECT_FALSE(isDefault) << "an absent object leaves the flag alone";
}

// Scenes of each kind carry the same number, 4, so the differences in the texts come from the kind
// and the name alone.
TEST_F(ObjectNamesDatabase, SceneNamesFollowTheirKind)
{
    struct Case
    {
        quint8 kind;
        const char *name;
        const char *expected;
    };
    // An empty name yields the word for the kind plus the number, and a name replaces both. Two
    // rows break that pattern: an Off scene reads "Off" even when it is named "Mine", and a scene
    // of kind None has no word, which leaves the bare number "4".
    const Case cases[] = {{Scene::Static, "", "Static 4"},         {Scene::Dynamic, "", "Dynamic 4"},
                          {Scene::TimelineScene, "", "Timeline 4"}, {Scene::Off, "Mine", "Off"},
                          {Scene::None, "", "4"},                   {Scene::Static, "Mine", "Mine"}};
    for (const Case &c : cases) {
        auto *scene = new Scene;
        scene->id = UserObjectId(4, QString::fromUtf8(c.name));
        scene->type = c.kind;
        // The scenes pile up in the database from case to case with equal user numbers. They don't
        // disturb each other, because each lookup uses the id returned here.
        const Archive::ObjectId id = add(Scene::ARRAY_ID, scene);
        EXPECT_EQ(DisplayNames::sceneName(qint32(id)), QString::fromUtf8(c.expected)) << int(c.kind);
    }
}

// Option names come from the model, not from the element: the lookup goes from the element to its
// owning fixture, on to that fixture's model, and there to the ranges of the requested parameter.
TEST_F(ObjectNamesDatabase, OptionNamesListEveryOptionWithTheElementsLabels)
{
    auto *model = new FixtureModel;
    FixtureModelElement modelElement;
    Parameter parameter;
    for (const char *name : {"open", "red", "blue"}) {
        ParamRange range;
        range.name = QString::fromUtf8(name);
        parameter.ranges.append(range);
    }
    // The parameter is filed under 11, the value later passed to optionNames; asking for 12 finds
    // nothing.
    modelElement.parameters.insert(11, parameter);
    model->elements.append(modelElement);
    const Archive::ObjectId modelId = add(34, model);
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    {
        // Adding the fixture and linking its model share one transaction, so both are committed
        // together. addObject fills in fixtureId, which starts out as INVALID_OBJECT and is needed
        // below as the element's owner.
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
        fixture->setFixtureModel(modelId, db);
        edit.commit();
    }
    FixtureElement element;
    // Element 0 of the fixture corresponds to the single element the model was given above.
    element.setOwner(fixtureId, 0);
    // Each entry pairs the position of a range with its name, so the three ranges give 0 "open", 1
    // "red" and 2 "blue". The last one is compared with getOptionName to keep the list and the
    // single lookup in agreement.
    const auto names = element.optionNames(11, db);
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], qMakePair(quint32(0), QStringLiteral("open")));
    EXPECT_EQ(names[2], qMakePair(quint32(2), element.getOptionName(11, 2, db)));
    EXPECT_TRUE(element.optionNames(12, db).isEmpty());
    FixtureElement orphan;
    // No fixture is stored at this id, so the chain from element to model ends early and the list
    // has to come back empty.
    orphan.setOwner(fixtureId + 9, 0);
    EXPECT_TRUE(orphan.optionNames(11, db).isEmpty());
}

// Builds one or two objects of many kinds, then runs three sets of checks: a table of texts with
// the default flag, some single special cases, and a sweep over ids that lead to no object.
TEST_F(ObjectNamesDatabase, DefaultsAndPrefixesOfEveryKind)
{
    auto *group = new Group;
    // Number 0 counts as no number: the lookup below asks for the prefix and still expects
    // "Front", not "0: Front".
    group->id = UserObjectId(0, QStringLiteral("Front"));
    const Archive::ObjectId front = add(Group::ARRAY_ID, group);
    auto *unnamedGroup = new Group;
    unnamedGroup->id = UserObjectId(6, QString());
    const Archive::ObjectId sixth = add(Group::ARRAY_ID, unnamedGroup);
    auto *fixture = new Fixture;
    fixture->setUserObjectId(UserObjectId(14, QString()));
    const Archive::ObjectId fixtureId = add(Fixture::ARRAY_ID, fixture);
    auto *clip = new MediaClip;
    clip->id = UserObjectId(3, QString());
    // The "%1" is part of the file name and has to survive. If the name were used as the format of
    // a later QString::arg call, the marker would be replaced and the expected "intro%1.mp4" would
    // be lost.
    clip->filePath = QStringLiteral("/media/show/intro%1.mp4");
    const Archive::ObjectId clipWithFile = add(MediaClip::ARRAY_ID, clip);
    auto *bare = new MediaClip;
    bare->id = UserObjectId(4, QString());
    const Archive::ObjectId clipBare = add(MediaClip::ARRAY_ID, bare);
    auto *dali = new DaliInterface;
    dali->userObjectId = UserObjectId(2, QString());
    dali->groups[5].name = QStringLiteral("Corridor");
    // Indexing alone creates the entry, so group 6 exists without a name and reads "Group 6".
    // Group 7 is never touched, and its name is expected to be empty.
    dali->groups[6];
    const Archive::ObjectId daliId = add(DaliInterface::ARRAY_ID, dali);
    auto *supply = new KinetPowerSupply;
    supply->userId = UserObjectId(8, QString());
    // The supply has no name of its own, so the type name takes its place behind the number, as in
    // "8: PDS-150", and still counts as a default.
    supply->typeName = QStringLiteral("PDS-150");
    const Archive::ObjectId supplyId = add(KinetPowerSupply::ARRAY_ID, supply);
    auto *layout = new Layout;
    layout->id = UserObjectId(2, QString());
    const Archive::ObjectId layoutId = add(23, layout);
    auto *script = new TriggerScript;
    script->id = UserObjectId(5, QString());
    const Archive::ObjectId scriptId = add(TriggerScript::ARRAY_ID, script);
    auto *composition = new Composition;
    composition->userId = UserObjectId(7, QString());
    const Archive::ObjectId compositionId = add(36, composition);
    auto *pixtureGroup = new PixtureGroup;
    pixtureGroup->id = UserObjectId(9, QString());
    const Archive::ObjectId pixtureGroupId = add(PixtureGroup::ARRAY_ID, pixtureGroup);
    // A derived tag set stored in the common TagSet array. Unnamed, it is called after its kind,
    // "Occupancy", without its number 1.
    auto *tagSet = new OccupancyTagSet;
    tagSet->id = UserObjectId(1, QString());
    const Archive::ObjectId tagSetId = add(TagSet::ARRAY_ID, tagSet);
    auto *tag = new Tag;
    tag->id = UserObjectId(12, QStringLiteral("Busy"));
    const Archive::ObjectId tagId = add(Tag::ARRAY_ID, tag);

    bool flag = false;
    // Runs one lookup with a fresh false flag and copies the outcome to the outer flag. The text
    // comparison in the loop has to come before the flag comparison, since it is the one that
    // makes the call.
    auto named = [&](const std::function<QString(bool *)> &call) {
        bool f = false;
        const QString text = call(&f);
        flag = f;
        return text;
    };
    // Converts a stored object id to the signed type that the lookups take, where -1 can stand for
    // no object.
    const auto g = [](Archive::ObjectId id) { return qint32(id); };
    // Each row wraps one lookup, so functions with different parameters can share a loop. The
    // number may appear twice, once as prefix and once in the default, as in "6: Group 6".
    // Playback groups have letters up to index 7, which is "H"; index 8 falls back to "Group 8".
    const struct
    {
        std::function<QString(bool *)> call;
        const char *expected;
        // Says whether the text was made up rather than typed in by a user. It can be true for an
        // empty text too: the unnamed power supply asked for with both options off yields "" and
        // still reports a default.
        bool isDefault;
    } cases[] = {
        {[&](bool *d) { return DisplayNames::groupName(g(front), true, d); }, "Front", false},
        {[&](bool *d) { return DisplayNames::groupName(g(sixth), true, d); }, "6: Group 6", true},
        {[&](bool *d) { return DisplayNames::mediaClipName(g(clipWithFile), d); }, "intro%1.mp4", true},
        {[&](bool *d) { return DisplayNames::mediaClipName(g(clipBare), d); }, "Media 4", true},
        {[&](bool *d) { return DisplayNames::daliInterfaceName(g(daliId), d); }, "Interface 2", true},
        {[&](bool *d) { return DisplayNames::daliGroupName(g(daliId), 5, true, d); }, "5: Corridor", false},
        {[&](bool *d) { return DisplayNames::daliGroupName(g(daliId), 6, false, d); }, "Group 6", true},
        {[&](bool *d) { return DisplayNames::kinetPowerSupplyName(g(supplyId), true, true, d); }, "8: PDS-150", true},
        {[&](bool *d) { return DisplayNames::kinetPowerSupplyName(g(supplyId), false, false, d); }, "", true},
        {[&](bool *d) { return DisplayNames::layoutName(g(layoutId), d); }, "Layout 2", true},
        {[&](bool *d) { return DisplayNames::triggerScriptName(g(scriptId), d); }, "Trigger Script 5", true},
        {[&](bool *d) { return DisplayNames::compositionName(g(compositionId), true, d); }, "7: Composition 7", true},
        {[&](bool *d) { return DisplayNames::pixtureGroupName(g(pixtureGroupId), false, d); }, "Group 9", true},
        {[&](bool *d) { return DisplayNames::tagSetName(g(tagSetId), d); }, "Occupancy", true},
        {[&](bool *d) { return DisplayNames::tagName(g(tagId), d); }, "Busy", false},
        {[&](bool *d) { return DisplayNames::playbackGroupName(7, d); }, "H", false},
        {[&](bool *d) { return DisplayNames::playbackGroupName(8, d); }, "Group 8", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(named(c.call), QString::fromUtf8(c.expected));
        EXPECT_EQ(flag, c.isDefault) << c.expected;
    }

    // An unnamed fixture gets no default text, so with the prefix requested only "14: " remains,
    // and without it nothing.
    EXPECT_EQ(DisplayNames::fixtureName(g(fixtureId), true), QStringLiteral("14: "));
    EXPECT_EQ(DisplayNames::fixtureName(g(fixtureId), false), QString());
    // The numbered form ignores the tag's own name "Busy", which tagName returns for the same id.
    EXPECT_EQ(DisplayNames::numberedTagName(g(tagId)), QStringLiteral("Tag 12"));
    EXPECT_EQ(DisplayNames::playbackGroupName(-1), QString());
    EXPECT_EQ(DisplayNames::daliGroupName(g(daliId), 7), QString()) << "a group the interface lacks";
    // The four ids from 0xFFFC to 0xFFFF name built-in groups that need no stored object; 0xFFFC +
    // 2 = 0xFFFE gives "Scenes". They differ from the id -1, which is 0xFFFFFFFF in 32 bits and
    // yields an empty name.
    const char *reserved[] = {"Simulation", "Controllers", "Scenes", "DALI"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(DisplayNames::groupName(0xFFFC + i), QString::fromUtf8(reserved[i]));

    // Ids of -1 and absent objects: empty, and the flag untouched.
    const std::function<QString(qint32, bool *)> all[] = {
        [](qint32 id, bool *d) { return DisplayNames::groupName(id, true, d); },
        [](qint32 id, bool *d) { return DisplayNames::staticSceneName(id, true, d); },
        [](qint32 id, bool *d) { return DisplayNames::mediaClipName(id, d); },
        [](qint32 id, bool *d) { return DisplayNames::daliInterfaceName(id, d); },
        [](qint32 id, bool *d) { return DisplayNames::daliGroupName(id, 1, true, d); },
        [](qint32 id, bool *d) { return DisplayNames::remoteDeviceName(id, 0, true, true, d); },
        [](qint32 id, bool *d) { return DisplayNames::kinetPowerSupplyName(id, true, true, d); },
        [](qint32 id, bool *d) { return DisplayNames::layoutName(id, d); },
        [](qint32 id, bool *d) { return DisplayNames::triggerScriptName(id, d); },
        [](qint32 id, bool *d) { return DisplayNames::compositionName(id, true, d); },
        [](qint32 id, bool *d) { return DisplayNames::adjustmentName(id, true, d); },
        [](qint32 id, bool *d) { return DisplayNames::pixtureGroupName(id, true, d); },
        [](qint32 id, bool *d) { return DisplayNames::tagSetName(id, d); },
        [](qint32 id, bool *d) { return DisplayNames::sceneName(id, true, d); },
        [](qint32 id, bool *) { return DisplayNames::fixtureName(id, true); },
        [](qint32 id, bool *) { return DisplayNames::numberedTagName(id); },
        [](qint32 id, bool *) { return DisplayNames::universeName(id, false); },
        [](qint32 id, bool *) { return DisplayNames::uploadFileName(id, QStringLiteral("kmproj")); },
    };
    int index = 0;
    // The last four entries call functions without a flag parameter; they take the pointer just to
    // fit the common signature.
    for (const auto &call : all) {
        for (qint32 id : {-1, 1900}) {
            // Starts as true, the opposite of the start value in the earlier checks, so a lookup
            // that cleared the flag on a missing object would be noticed.
            bool untouched = true;
            EXPECT_EQ(call(id, &untouched), QString()) << index << " " << id;
            EXPECT_TRUE(untouched) << index;
        }
        ++index;
    }
}

// Covers names that depend on other objects: a universe key of some kinds holds the id of a power
// supply, remote device or DALI interface, whose name then becomes part of the description.
TEST_F(ObjectNamesDatabase, RemoteDevicesAndUniverseKeys)
{
    auto *node = new RemoteDevice(RDKey{109, 0});
    node->block<RemoteDeviceBlocks::WvkNode>()->nodeByte1 = 11;
    node->setName(QStringLiteral("Stage node"));
    const Archive::ObjectId nodeId = add(RemoteDevice::ARRAY_ID, node);
    auto *unnamed = new RemoteDevice(RDKey{100, 3});
    const Archive::ObjectId unnamedId = add(RemoteDevice::ARRAY_ID, unnamed);
    auto *supply = new KinetPowerSupply;
    supply->userId = UserObjectId(2, QStringLiteral("Left"));
    const Archive::ObjectId supplyId = add(KinetPowerSupply::ARRAY_ID, supply);
    auto *dali = new DaliInterface;
    dali->userObjectId = UserObjectId(1, QStringLiteral("Line A"));
    const Archive::ObjectId daliId = add(DaliInterface::ARRAY_ID, dali);

    bool isDefault = false;
    EXPECT_EQ(DisplayNames::remoteDeviceName(qint32(unnamedId), 0, true, true, &isDefault), QStringLiteral("3: ??? 3"));
    EXPECT_TRUE(isDefault);
    // The last argument just chooses between "Any" at the start of a label and "any" within a
    // sentence.
    EXPECT_EQ(DisplayNames::remoteDeviceModelLabel(100, 0, true, true), QStringLiteral("Any ???"));
    EXPECT_EQ(DisplayNames::remoteDeviceModelLabel(100, 0, true, false), QStringLiteral("any ???"));
    EXPECT_EQ(DisplayNames::remoteDeviceModelLabel(100, 0, false), QStringLiteral("??? ???"));
    // The model text is fetched instead of written out, so the checks below test how names are put
    // together and don't depend on the wording of the model.
    const QString model = deviceModelName(109, 0, false);
    // The first argument packs two values: 109 | 4 << 8 is 0x046D, with type 109 in the low byte
    // and 4 in the high byte. The 4 is what gets appended to the model name; the 7 passed next to
    // it doesn't appear.
    EXPECT_EQ(DisplayNames::remoteDeviceModelLabel(quint16(109 | 4 << 8), 7, false), model + QStringLiteral(" 4"));
    EXPECT_EQ(DisplayNames::remoteDeviceName(qint32(nodeId), 0, false, true),
              QStringLiteral("Stage node (%1)").arg(model));

    // Marks a key whose power supply or remote device has not been chosen. That gives a message of
    // its own, unlike an id such as 1900 that points to a missing object and gives an empty text.
    const quint32 none = 0xFFFFFFFF;
    // Keys hold a kind, a number and a port. Plain numbers and ports count from 0 but are shown
    // from 1: number 9 reads "universe 10" and port 3 reads "port 4". Art-Net is split by hex
    // digits instead, so 0x0123 is net 1, sub-net 2, universe 3, and its short form is the same
    // value in decimal, 291.
    const struct
    {
        UniverseKey key;
        // Shortens DMX and Art-Net keys to the number. In the rows for a missing power supply and
        // for a device port the full text stays, since a bare number would not say which device is
        // meant.
        bool shortForm;
        int edition;
        QString expected;
    } keys[] = {
        {{4, 0x0123, 0}, false, 4, QStringLiteral("Art-Net Net 1 Sub-Net 2 Universe 3")},
        {{4, 0x0123, 0}, true, 4, QStringLiteral("291")},
        {{1, 0, 0}, false, 4, QStringLiteral("DMX universe 1")},
        {{1, 0, 0}, true, 4, QStringLiteral("1")},
        {{16, 9, 0}, false, 1, QStringLiteral("sACN (Net3) universe 10")},
        {{8, none, 0}, false, 4, QStringLiteral("No power supply assigned")},
        {{8, none, 0}, true, 4, QStringLiteral("No power supply assigned")},
        {{8, quint32(supplyId), 3}, false, 4, QStringLiteral("2: Left (port 4)")},
        {{64, none, 0}, false, 4, QStringLiteral("No remote device assigned")},
        {{64, quint32(nodeId), 0}, false, 4, QStringLiteral("Stage node")},
        {{256, quint32(nodeId), 0}, false, 4, QStringLiteral("Stage node (UltraDMX port 1)")},
        {{128, quint32(nodeId), 1}, true, 4, QStringLiteral("Stage node (DMX port 2)")},
        {{256, quint32(unnamedId), 0}, false, 4, QStringLiteral("??? 3 (SDI port 1)")},
        {{128, 1900, 0}, false, 4, QString()},
        {{512, quint32(daliId), 0}, false, 4, QStringLiteral("Line A")},
        {{7, 1, 0}, false, 4, QStringLiteral("Unknown universe 2")},
    };
    for (const auto &k : keys)
        EXPECT_EQ(DisplayNames::universeKeyDescription(k.key, k.shortForm, k.edition), k.expected)
            << k.key.kind << " " << k.key.number;

    // The stored number 4 is shown as 5, the same shift as for a key described directly.
    auto *universe = new Universe(0, UniverseKey{1, 4, 0});
    const Archive::ObjectId universeId = add(Universe::ARRAY_ID, universe);
    EXPECT_EQ(DisplayNames::universeName(qint32(universeId), false), QStringLiteral("DMX universe 5"));
}

// Exercises names addressed by packed keys, followed by names that are built from objects passed
// as pointers and by upload file names, which have to be usable on a file system.
TEST_F(ObjectNamesDatabase, TargetsFadersInstancesAndUploads)
{
    auto *model = new FixtureModel;
    model->spec.name = QStringLiteral("Wash");
    FixtureModelElement head;
    head.name = QStringLiteral("Head");
    model->elements.append(head);
    // Patch group 2 is the one entry with a name, so group 1 of the same model serves as the
    // unnamed case further down.
    model->patchGroupNames.insert(2, QStringLiteral("Base"));
    const Archive::ObjectId modelId = add(34, model);
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    quint32 elementId = 0;
    {
        Archive::EditTransaction edit(db);
        auto *fixture = new Fixture;
        Archive::ObjectPtr<Archive::ObjectBase> handle(fixture, 0, 0);
        Archive::addObject(Fixture::ARRAY_ID, fixtureId, handle, db);
        fixture->setFixtureModel(modelId, db);
        fixture->setUserObjectId(UserObjectId(21, QStringLiteral("Left wash")));
        // The element ids are read after the model has been set, since the fixture's elements
        // follow from its model. value(0) returns 0 instead of failing if the list is empty.
        elementId = fixture->elementIds().value(0);
        edit.commit();
    }
    // Packs a target into a 64-bit key, one byte per step: kind in byte 0, high byte of the id in
    // byte 1, low byte in byte 2, then two extra bytes. key(3, 0xFFFE) gives 0xFEFF03. The casts
    // come before the shifts so that b4, moved up by 32 bits, is not shifted in a 32-bit int.
    auto key = [](quint8 kind, quint16 id, quint8 b3 = 0, quint8 b4 = 0) {
        return quint64(kind) | quint64(id >> 8) << 8 | quint64(id & 0xFF) << 16 | quint64(b3) << 24 |
               quint64(b4) << 32;
    };
    // The element id takes both extra bytes, high byte first, in the same order as the fixture id.
    const quint64 elementKey = key(2, quint16(fixtureId), quint8(elementId >> 8), quint8(elementId));
    EXPECT_EQ(DisplayNames::targetName(elementKey, false, false), QStringLiteral("Head"));
    EXPECT_EQ(DisplayNames::targetName(elementKey, true, false), QStringLiteral("21: Left wash - Head"));
    EXPECT_EQ(DisplayNames::targetName(key(1, quint16(fixtureId)), false, true), QStringLiteral("Left wash"));
    EXPECT_EQ(DisplayNames::targetName(key(7, quint16(fixtureId)), false, false), QStringLiteral("21: Left wash"));
    // For this kind the first extra byte selects the patch group, here 2, and the name comes from
    // the model of the fixture.
    EXPECT_EQ(DisplayNames::targetName(key(9, quint16(fixtureId), 2), false, false), QStringLiteral("Base"));
    EXPECT_EQ(DisplayNames::targetName(key(20, quint16(fixtureId), 3), false, false), QString());
    // A group target with a reserved id gives the same built-in name as groupName(0xFFFE).
    EXPECT_EQ(DisplayNames::targetName(key(3, 0xFFFE), false, false), QStringLiteral("Scenes"));
    EXPECT_EQ(DisplayNames::targetName(key(5, 0), false, false), QStringLiteral("Scenes"));
    EXPECT_EQ(DisplayNames::targetName(key(15, 0), false, false), QStringLiteral("Adjustments"));
    EXPECT_EQ(DisplayNames::targetName(key(17, 0), false, false), QStringLiteral("All Fixtures"));
    EXPECT_EQ(DisplayNames::targetName(key(19, 40), false, false), QStringLiteral("Simulation Audio"));
    // The last byte holds two values: 0x12 splits into 1, the content target, and 2, a position
    // counted from 0 and shown as "[3]".
    EXPECT_EQ(DisplayNames::targetName(key(14, 0, 0, 0x12), false, false),
              Station::contentTargetName(1) + QStringLiteral(" [3]"));
    // Kinds that name no target. The result is empty even with the fixture part requested, so no
    // separator is left behind.
    for (quint8 kind : {0, 23, 200})
        EXPECT_EQ(DisplayNames::targetName(key(kind, 1), true, false), QString()) << int(kind);
    EXPECT_EQ(DisplayNames::targetName(key(2, 5, 0x07, 0x00), true, false), QString() + QStringLiteral(" - "))
        << "no fixture, no element: only the separator";

    EXPECT_EQ(DisplayNames::patchPointName(qint32(modelId), 2, false), QStringLiteral("Base"));
    // An unnamed patch group and a missing model both read "Unknown", whereas most lookups in
    // these tests return an empty text for a missing object.
    EXPECT_EQ(DisplayNames::patchPointName(qint32(modelId), 1, false), QStringLiteral("Unknown"));
    EXPECT_EQ(DisplayNames::patchPointName(1900, 1, false), QStringLiteral("Unknown"));

    addNamed<Space>(Space::ARRAY_ID, 4, 6, QString());
    // The low byte of a fader key is its kind and decides how the rest is read. 0xFFFE0401 is kind
    // 1 with the group 0xFFFE in the upper half; 0x0403 is kind 3 with space 4 in the second byte;
    // 0x01000002 is kind 2 with content target 1 in the top byte. A low byte of 9 matches no kind
    // and gives the error text.
    EXPECT_EQ(DisplayNames::groupFaderName(0x0401u | 0xFFFEu << 16), QStringLiteral("Scenes"));
    EXPECT_EQ(DisplayNames::groupFaderName(0x0403u, true), QStringLiteral("6: Space 6"));
    EXPECT_EQ(DisplayNames::groupFaderName(0x01000002u), Station::contentTargetName(1));
    EXPECT_EQ(DisplayNames::groupFaderName(9), QStringLiteral("Invalid GroupFaderKey"));

    // Timeline rows: a space by its name alone, the other targets numbered.
    addNamed<Space>(Space::ARRAY_ID, 7, 8, QStringLiteral("Foyer"));
    EXPECT_EQ(DisplayNames::fixOrGroupKeyName(FixOrGroupKey(22, 7)), QStringLiteral("Foyer"));
    EXPECT_EQ(DisplayNames::fixOrGroupKeyName(FixOrGroupKey(22, 4)), QStringLiteral("Space 6"));
    // The key can also be built from the packed 64-bit form, and then reads the same as targetName
    // for that fixture or element.
    EXPECT_EQ(DisplayNames::fixOrGroupKeyName(FixOrGroupKey(key(7, quint16(fixtureId)))), QStringLiteral("21: Left wash"));
    EXPECT_EQ(DisplayNames::fixOrGroupKeyName(FixOrGroupKey(elementKey)), QStringLiteral("21: Left wash - Head"));
    EXPECT_EQ(DisplayNames::fixOrGroupKeyName(FixOrGroupKey(22, 900)), QString()) << "an absent space";

    // Module and instance are passed as pointers, so neither has to be stored in the database.
    IoModule module;
    module.name = QStringLiteral("Doors");
    IoMInstance instance;
    // Without a name the instance is called after its module and number, "Doors 3". Once it is
    // named, the module no longer shows.
    instance.userId = UserObjectId(3, QString());
    EXPECT_EQ(DisplayNames::ioModuleInstanceName(&module, &instance), QStringLiteral("Doors 3"));
    instance.userId = UserObjectId(3, QStringLiteral("Lobby"));
    EXPECT_EQ(DisplayNames::ioModuleInstanceName(&module, &instance), QStringLiteral("Lobby"));
    // A null module gives an empty text even though the instance is named "Lobby" at this point.
    EXPECT_EQ(DisplayNames::ioModuleInstanceName(nullptr, &instance), QString());

    auto *controller = new Controller;
    controller->setUserObjectId(UserObjectId(1, QStringLiteral("Main")));
    // The name set here wins over "Main" in the upload file name. It contains characters that file
    // systems reserve, each of which becomes one underscore: the colon before the 2 and the nine
    // characters after it. Its leading dot is kept and not doubled, while "Back:room" below has a
    // dot put in front.
    controller->setNameFor(0, QStringLiteral(".Rack:2/\\?|*^<>\""));
    const Archive::ObjectId controllerId = add(Controller::ARRAY_ID, controller, 0);
    EXPECT_EQ(DisplayNames::uploadFileName(qint32(controllerId), QStringLiteral("kmproj")),
              QStringLiteral(".Rack_2_________.upload.kmproj"));
    auto *plain = new Controller;
    plain->setUserObjectId(UserObjectId(2, QStringLiteral("Back:room")));
    const Archive::ObjectId plainId = add(Controller::ARRAY_ID, plain);
    EXPECT_EQ(DisplayNames::uploadFileName(qint32(plainId), QStringLiteral("kmproj")),
              QStringLiteral(".Back_room.upload.kmproj"));

    // Triggers are named through a pointer and need no stored object; a null pointer gives an
    // empty text.
    Trigger trigger;
    trigger.id = UserObjectId(4, QString());
    bool isDefault = false;
    EXPECT_EQ(DisplayNames::triggerName(&trigger, &isDefault), QStringLiteral("Trigger 4"));
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(DisplayNames::triggerName(nullptr, &isDefault), QString());
}

namespace {

// From here on plain TEST is enough, because these functions map numbers to texts without looking
// at a database.
TEST(DisplayNameLabels, ProtocolsLogLevelsTagSetKindsAndPages)
{
    // In these rows the edition matters for sACN alone, where edition 1 adds "(Net3)". Kinds are
    // compared as whole values and not as bit flags: 3 is "Unknown", not a mix of 1 and 2.
    const struct
    {
        quint16 kind;
        int edition;
        const char *label;
    } protocols[] = {{1, 0, "DMX"},        {2, 4, "Pathport"},     {4, 4, "Art-Net"},   {8, 4, "KiNET"},
                     {16, 0, "sACN"},      {16, 1, "sACN (Net3)"}, {16, 4, "sACN"},     {32, 4, "DVI"},
                     {64, 4, "TEM DMX"},   {128, 4, "WVK DMX"},    {256, 1, "WVK SDI"}, {512, 4, "DALI"},
                     {3, 4, "Unknown"},    {0, 1, "Unknown"}};
    for (const auto &p : protocols)
        EXPECT_EQ(DisplayNames::protocolName(p.kind, p.edition), QString::fromUtf8(p.label)) << p.kind;

    const char *levels[] = {"Critical", "Terse", "Normal", "Extended", "Verbose", "Debug"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(DisplayNames::logLevelName(i), QString::fromUtf8(levels[i]));
    // One past the last level and one below the first, both expected to be empty.
    EXPECT_TRUE(DisplayNames::logLevelName(6).isEmpty());
    EXPECT_TRUE(DisplayNames::logLevelName(-1).isEmpty());

    const char *kinds[] = {"Occupancy", "Day or night", "24-hour rhythm", "Type of day", "Opening times",
                           "Emergency", "Season",       "Daylight",       "Rotary dial"};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(DisplayNames::tagSetKindName(i), QString::fromUtf8(kinds[i]));
    EXPECT_EQ(DisplayNames::tagSetKindName(254), QStringLiteral("Custom"));
    // 0x100 + 3 is 259, whose low byte 3 selects "Type of day".
    EXPECT_EQ(DisplayNames::tagSetKindName(0x100 + 3), QStringLiteral("Type of day")) << "the low byte counts";
    for (int kind : {9, 253, 255})
        EXPECT_TRUE(DisplayNames::tagSetKindName(kind).isEmpty()) << kind;

    // Pages 0 to 4 have a name but no description, and 200 to 203 have both. The rows 5 and 204
    // lie just past each range and give two empty texts.
    const struct
    {
        int kind;
        const char *name;
        const char *description;
    } pages[] = {{0, "Scene recall", ""},
                 {1, "Intensity master", ""},
                 {2, "Intensity override", ""},
                 {3, "Colour temperature override", ""},
                 {4, "Colour override", ""},
                 {200, "Tags", "View and activate tags"},
                 {201, "Schedule", "View the schedule"},
                 {202, "Spaces", "Control fixtures in spaces"},
                 {203, "Welcome", "Introduction page"},
                 {5, "", ""},
                 {204, "", ""}};
    for (const auto &p : pages) {
        EXPECT_EQ(DisplayNames::builtinPageName(p.kind), QString::fromUtf8(p.name)) << p.kind;
        EXPECT_EQ(DisplayNames::builtinPageDescription(p.kind), QString::fromUtf8(p.description)) << p.kind;
    }
}

// With nothing left the sentence changes as a whole instead of showing a 0; otherwise the count
// and the label for the array number are filled in.
TEST(DisplayNameLabels, CapacityMessagesUseThePluralLabelOfTheArray)
{
    EXPECT_EQ(DisplayNames::remainingCapacityMessage(2, 0),
              QStringLiteral("You cannot create any more fixture(s) in this project."));
    EXPECT_EQ(DisplayNames::remainingCapacityMessage(2, 3),
              QStringLiteral("You can only create 3 more fixture(s) in this project."));
    // Different arrays may share a label: 6, 13 and 48 all read "scene(s)", and 12 and 22 both
    // read "interface(s)".
    const struct
    {
        quint32 array;
        const char *label;
    } labels[] = {{3, "fixture element(s)"}, {4, "fixture instance(s)"}, {6, "scene(s)"},
                  {8, "function(s)"},        {10, "custom preset(s)"},   {11, "font(s)"},
                  {12, "interface(s)"},      {13, "scene(s)"},           {14, "timeline(s)"},
                  {16, "trigger(s)"},        {20, "remote device(s)"},   {21, "power supply(s)"},
                  {22, "interface(s)"},      {23, "layout(s)"},          {24, "page(s)"},
                  {26, "control(s)"},        {27, "theme(s)"},           {28, "folder(s)"},
                  {30, "universe(s)"},       {34, "fixture personality(s)"},
                  {36, "composition(s)"},    {40, "IO module(s)"},       {41, "instance(s)"},
                  {45, "space(s)"},          {46, "tag set(s)"},         {47, "tag(s)"},
                  {48, "scene(s)"}};
    for (const auto &l : labels)
        EXPECT_EQ(DisplayNames::remainingCapacityMessage(l.array, 1),
                  QStringLiteral("You can only create 1 more %1 in this project.").arg(QString::fromUtf8(l.label)))
            << l.array;
}

// Accepted and refused lists per protocol, checked through Qt's engine and
// through grep's PCRE engine on the same samples.
struct UniverseSample
{
    quint16 kind;
    const char *text;
    bool accepted;
};

// The samples sit on the limits of each kind: 1 to 63999 for kind 1, 1 to 64 for 2, 0 to 32767 for
// 4, 1 to 65536 for 8 and 1 to 20 for 128 and 256. Others test the spacing: blanks around the dash
// and after a comma are accepted, a blank before the comma or a trailing comma is not. The order
// matters, as grep's output is compared as an ordered list.
const UniverseSample UNIVERSE_SAMPLES[] = {
    {1, "1-4, 10", true},      {1, "1", true},         {1, "63999", true},       {1, "0", false},
    {1, "64000", false},       {1, "1 - 4, 7", true}, {1, "1 - 4 ,7", false},  {1, "1,", false},         {1, "a", false},
    {16, "512", true},         {64, "1-2,3-4", true},  {2, "64", true},          {2, "65", false},
    {2, "0", false},           {4, "0", true},         {4, "32767", true},       {4, "32768", false},
    {4, "0-15, 300", true},    {8, "65536", true},     {8, "65537", false},      {8, "0", false},
    {128, "20", true},         {128, "21", false},     {256, "1-20", true},      {256, "0", false},
};

TEST(DisplayNameLabels, UniversePatternsAcceptListsAndRanges)
{
    const QString dmx = DisplayNames::universeNumberPattern(1);
    EXPECT_TRUE(dmx.startsWith(QStringLiteral("^([1-9]\\d{0,3}|")));
    EXPECT_EQ(DisplayNames::universeNumberPattern(16), dmx);
    EXPECT_EQ(DisplayNames::universeNumberPattern(64), dmx);
    EXPECT_EQ(DisplayNames::universeNumberPattern(128), DisplayNames::universeNumberPattern(256));
    // These kinds get "*", which is not a valid regular expression. None of them occurs in the
    // samples, so it is never compiled here.
    for (quint16 kind : {32, 512, 0, 3})
        EXPECT_EQ(DisplayNames::universeNumberPattern(kind), QStringLiteral("*")) << kind;
    // The template with its four places filled by one alternative.
    const QString one = QStringLiteral("([1-9]|1[0-9]|20)");
    // The template has 37 characters, 8 of them taken by four two-character places. The
    // alternative has 17, so the result is 37 - 8 + 4 * 17 = 97.
    EXPECT_EQ(DisplayNames::universeNumberPattern(128).size(), 37 - 8 + 4 * one.size());

    for (const UniverseSample &s : UNIVERSE_SAMPLES) {
        const QRegularExpression pattern(DisplayNames::universeNumberPattern(s.kind));
        // An invalid pattern matches nothing, which would let all the refused samples pass
        // unnoticed, so validity is checked first.
        ASSERT_TRUE(pattern.isValid());
        // match() searches anywhere in the text. A refused sample such as "1," therefore depends
        // on the pattern's own anchors; without them the leading 1 would count as a hit.
        EXPECT_EQ(pattern.match(QString::fromUtf8(s.text)).hasMatch(), s.accepted) << s.kind << " " << s.text;
    }

    QTemporaryDir dir;
    // One kind for each distinct pattern; the others share one of these, as checked above.
    for (quint16 kind : {1, 2, 4, 8, 128}) {
        QFile samples(dir.filePath(QStringLiteral("samples%1").arg(kind)));
        ASSERT_TRUE(samples.open(QIODevice::WriteOnly));
        QStringList expected;
        for (const UniverseSample &s : UNIVERSE_SAMPLES) {
            // Sorts samples under the kind whose pattern they share: 16 and 64 go with 1, and 256
            // goes with 128. The file for kind 1 thus also holds "512" and "1-2,3-4".
            const quint16 family = s.kind == 16 || s.kind == 64 ? 1 : s.kind == 256 ? 128 : s.kind;
            if (family != kind)
                continue;
            samples.write(s.text);
            // grep judges line by line, so each sample needs a line of its own.
            samples.write("\n");
            if (s.accepted)
                expected << QString::fromUtf8(s.text);
        }
        // Closing flushes the buffered samples to disk before grep opens the file.
        samples.close();
        QProcess grep;
        grep.start(QStringLiteral("grep"),
                   {QStringLiteral("-P"), DisplayNames::universeNumberPattern(kind), samples.fileName()});
        // Also fails if grep could not be started, not just when it takes longer than ten seconds.
        ASSERT_TRUE(grep.waitForFinished(10000));
        // Skipping empty parts drops the piece after the final newline, which would otherwise
        // count as an extra match.
        const QStringList matched =
            QString::fromUtf8(grep.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(matched, expected) << kind;
    }
}

// Sizes step up by factors of 1024 and are cut off, not rounded. 1536 bytes is 1.5 KB but reads
// "1KB"; from MB on two decimals appear unless the value is whole. 1.1 GB is 1181116006.4 bytes,
// so 1181116006 still reads "1.09GB" and the next byte makes it "1.10GB".
TEST(DisplayNameLabels, ByteSizes)
{
    const struct
    {
        quint64 bytes;
        const char *text;
    } sizes[] = {{0, "0 bytes"},           {1023, "1023 bytes"},        {1024, "1KB"},
                 {1536, "1KB"},            {1048575, "1023KB"},         {1048576, "1MB"},
                 {1572864, "1.50MB"},      {1073741823, "1023.99MB"},   {1073741824, "1GB"},
                 {2147483648ull, "2GB"},   {1181116006ull, "1.09GB"},   {1181116007ull, "1.10GB"}};
    for (const auto &s : sizes)
        EXPECT_EQ(DisplayNames::byteSize(s.bytes), QString::fromUtf8(s.text)) << s.bytes;
}

// Every translatable text of the display names lies in the one context the
// translations are looked up in.
TEST(DisplayNameLabels, TranslationContextIsQObject)
{
    QTemporaryDir dir;
    // The macro must expand to a string literal, since it is joined with the path at compile time.
    const QString sources = QStringLiteral(TIRNEL_SOURCE_DIR "/software/components/lx_objects/");
    const QString ts = dir.filePath(QStringLiteral("names.ts"));
    QProcess lupdate;
    // Extracts the translatable texts from the two source files into a fresh ts file, so lupdate
    // has to be found on the PATH of the machine running the test.
    lupdate.start(QStringLiteral("lupdate"), {QStringLiteral("-silent"), sources + "display_names.cpp",
                                              sources + "display_names_objects.cpp", QStringLiteral("-ts"), ts});
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().constData();
    QFile file(ts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context;
    QStringList messages;
    // atEnd() also becomes true on an XML error, so a damaged file ends the loop instead of
    // hanging it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        // In a ts file the name of a context comes before its messages, so the last name read
        // applies to each source text until the next one. The name has to be remembered across
        // loop passes for this reason.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("source")) {
            const QString text = xml.readElementText();
            EXPECT_EQ(context, QStringLiteral("QObject")) << text.toStdString();
            messages << text;
        }
    }
    // Guards against an empty extraction: with no messages found, the loop above would have
    // nothing to compare and would pass. The samples mix number templates, fixed names, a plural
    // label and whole sentences.
    for (const char *text : {"Group %1", "Media %1", "Trigger Script %1", "Project Space", "Off", "fixture(s)",
                             "You cannot create any more %1 in this project.", "%1 Net %2 Sub-Net %3 Universe %4",
                             "No remote device assigned", "Unknown", "Simulation Audio"})
        EXPECT_TRUE(messages.contains(QString::fromUtf8(text))) << text;
}

} // namespace
