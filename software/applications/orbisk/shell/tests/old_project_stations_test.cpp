// What older project files carry beyond fixtures and scenes: touch stations
// and the devices that drive them, opening-times tag sets, and controllers
// that already had their video output.
#include "old_project_support.h"
#include "shell_test_support.h"
#include "unanswered_modals.h"

#include "app_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/station_project_data.h"
#include "orbisk/shell/lumek_app.h"

#include "touch_engine/appengine/project_data.h"

#include "lx_objects/controller.h"
#include "lx_objects/group.h"
#include "lx_objects/interface/interface_theme.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/station.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTemporaryDir>
#include <QTime>
#include <QUuid>

#include <gtest/gtest.h>

#include <vector>

using AppTestSupport::ModalScript;
using namespace OldFiles;

namespace {

// The null id and these two are the three cases of the touch station test: a station with this
// model ends up with a device of type 111, one with the next id with type 112, and one whose id is
// neither with type 255 and no link.
const QUuid TouchFive(QStringLiteral("{62CDCAC9-4AB5-4735-9FCE-38C456163194}"));
const QUuid TouchSeven(QStringLiteral("{800A3FA3-8032-4A85-BB1B-BEC259606A2F}"));

// A touch station as streams from 355 to 369 hold it: no screen size, the
// default skin as a byte, the discarded words before 370 and 382, no theme,
// page names or welcome images; one page set without pages.
QByteArray touchStationBody(const QString &name, quint32 number, const QUuid &model, quint8 modelClass)
{
    // The order of the writes is the layout itself. Nothing in the bytes names a field, so a value
    // added, dropped or resized here shifts everything read after it.
    Bytes w;
    w.tag(441).u32(number).s(name);
    w.tag(445).u32(0xFFFFFFFF).f64(120.0).f64(80.0);
    w.tag(450).s(QStringLiteral("Touch")).uuid(model).u8(modelClass);
    w.u32(0xFFFFFFFF).i64(0);
    // The count of page sets, so the loaded station has exactly one, and its page list is empty.
    w.tag(7).u32(1);
    w.tag(453).tag(8).u32(0).tag(6).u32(0).tag(6).u32(0);
    w.u8(2);        // default skin
    w.u32(77);      // discarded below 382
    // One entry, tag id 5 with skin 1, which reads back as taggedSkins {{5, 1}}.
    w.tag(8).u32(1).u32(5).u8(1);
    w.b(false);     // portrait
    w.u32(0xFFFFFFFF);
    w.u16(0).u8(0); // discarded below 370
    // The last two numbers are the access code and its width: 42 padded to 4 digits reads back as
    // "0042", so the leading zeros survive only through the width.
    w.u8(127).b(false).b(true).b(true).i32(42).i32(4);
    return w.bytes();
}

// Up to 375 a tag ends with a word that nothing reads.
QByteArray tagBody(quint16 version, quint32 number, const QString &name)
{
    Bytes w;
    w.tag(441).u32(number).s(name).s(QString());
    if (version <= 375)
        w.u32(0);
    return w.bytes();
}

// The part every tag set shares, as streams below 434 hold it: the fade
// time in seconds, and no colour up to 360.
void tagSetHead(Bytes &w, quint16 version, const QString &name, const std::vector<quint32> &tags)
{
    // The 30 is the fade time. Stored in seconds, it is expected back as 3000 after loading, a
    // factor of 100.
    w.tag(441).u32(1).s(name).b(true).u32(0).u32(30).u8(0);
    if (version > 360)
        w.u32(0xFF00AA00);
    w.b(true).b(true);
    // The count must match the ids that follow. The order matters too: for opening times the first
    // id is the closed tag and the second the open one.
    w.tag(6).u32(quint32(tags.size()));
    for (quint32 tag : tags)
        w.u32(tag);
}

// An opening-times set is the shared head followed by its periods, one for each entry of
// periodEvents. Passing {10, 11} gives day 1 with event 10 and day 2 with event 11, both from 9:00
// to 17:30.
QByteArray openingTimesBody(quint16 version, const std::vector<quint32> &tags, const std::vector<quint32> &periodEvents)
{
    Bytes w;
    tagSetHead(w, version, QStringLiteral("Shop"), tags);
    w.tag(6).u32(quint32(periodEvents.size()));
    quint8 day = 1;
    for (quint32 event : periodEvents) {
        // Opening and closing use the same day, so no period runs past midnight.
        w.tag(513).u8(day).time(QTime(9, 0)).u8(day).time(QTime(17, 30)).u32(event);
        ++day;
    }
    return w.bytes();
}

// A DVI universe as streams from 251 to 361 hold it.
QByteArray dviUniverseBody(quint32 controller, quint16 number)
{
    // Only the owner and the number vary. They are what the video test reads back through
    // controllerId() and key().number.
    return Bytes().u32(controller).tag(190).u32(32).u16(number).tag(9).u32(0).tag(9).u32(0).bytes();
}

// A startup trigger as streams from 150 to 154 hold it: name, text and
// number in the old order, the extra flag stored inverted.
QByteArray startupTriggerBody(quint32 number, const QString &name, const std::vector<quint32> &conditions,
                              const std::vector<quint32> &actions)
{
    Bytes w;
    // The last flag is the inverted one: false here is expected back as extraFlag true.
    w.s(name).s(QString()).u32(number).u8(0).b(true).b(true).b(false);
    // The ids are written as given, whether or not such a condition or action exists. The trigger
    // test relies on this to plant ids 40 and 41, which have no object behind them.
    w.tag(7).u32(quint32(conditions.size()));
    for (quint32 id : conditions)
        w.u32(id);
    w.tag(7).u32(quint32(actions.size()));
    for (quint32 id : actions)
        w.u32(id);
    w.u8(0).i32(-2).i32(-6);
    return w.bytes();
}

// A member naming a group: kind 3, then the group's id high byte first,
// byte 0 being the lowest of the 64 bits.
constexpr quint64 groupMember(quint16 group)
{
    // Shifts bind tighter than the bitwise or, so no brackets are needed. Group 5 gives 3 | 0 << 8
    // | 5 << 16 = 0x50003, and group 0x0102 gives 0x20103, with the high byte in the lower
    // position.
    return 3u | quint64(group >> 8) << 8 | quint64(group & 0xFF) << 16;
}

// A group as older streams hold it: below 300 the number and name untagged;
// up to 263 the model key untagged, as manufacturer and the 16-bit word of
// model and mode.
QByteArray groupBody(quint16 version, quint32 number, const QString &name, quint16 model, quint8 mode,
                     const std::vector<quint64> &members)
{
    // The two version limits are independent, which makes three layouts: both parts untagged up to
    // 263, only the model key tagged from 264 to 299, and both tagged from 300.
    Bytes w;
    if (version < 300)
        w.u32(number).s(name);
    else
        w.tag(441).u32(number).s(name);
    if (version <= 263)
        w.u16(0).u16(quint16(model << 6 | mode));
    else
        w.tag(421).u16(0).u16(model).u16(mode);
    w.tag(6).u32(quint32(members.size()));
    // Each 64-bit member goes out as two words, the upper half first. Group 5 is therefore written
    // as 0 and then 0x50003.
    for (quint64 member : members)
        w.tag(127).u32(quint32(member >> 32)).u32(quint32(member));
    return w.bytes();
}

// Makes a one-colour picture. With no edges or gradients, scaling cannot change its colour, and
// PNG is lossless, so the theme test can compare a pixel exactly even after a resize.
QByteArray png(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    // The buffer writes straight into the byte array it is given, so that array holds the encoded
    // picture once save returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes one image as its byte count, the bytes and two zero fields. Empty data is allowed and
// gives a count of 0 with nothing after it, which is how themeBody fills the image places it
// leaves unused.
void sharedImage(Bytes &w, const QByteArray &data)
{
    w.tag(159).tag(158).u32(quint32(data.size())).raw(data).u32(0).i32(0);
}

// A touch interface theme with two images in its first table and nothing
// else; its layout has no version branches.
QByteArray themeBody(const QByteArray &large, const QByteArray &small)
{
    Bytes w;
    w.s(QStringLiteral("Lobby"));
    sharedImage(w, QByteArray());
    sharedImage(w, QByteArray());
    // Two entries, each a key followed by its image. The large image gets key 1 and the small one
    // key 2, the keys the test looks up in imageTables[0].
    w.tag(8).u32(2).u32(1);
    sharedImage(w, large);
    w.u32(2);
    sharedImage(w, small);
    // The other three image tables still need their zero counts, or the reader would take later
    // fields for table contents.
    for (int table = 1; table < 4; ++table)
        w.tag(8).u32(0);
    w.tag(8).u32(0).u32(0).u32(0).u32(0);
    return w.bytes();
}

// Shared ground for the tests: each builds an old project from hand-written streams, opens it
// through the application, checks the result, saves and reopens it, and checks again.
class OldProjectStations : public ::testing::Test
{
protected:
    ShellTest::UnansweredModals unanswered;
    // Runs even when a failed ASSERT has left the test early, and before the members are
    // destroyed, so the project is closed while its temporary folder still exists.
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    // Packs the streams into a project file in the temporary folder, opens it and returns the path
    // for saveAndReopen. A failed open is only recorded here, so callers go on to assert that
    // app.project() is set.
    QString open(const QString &name, const OldProject &old)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        writeFile(path, old.pack(folder.path()));
        // Has to be set up before the open call, because any dialog appears while that call is
        // still running.
        ModalScript script(2000);
        script.click(QStringLiteral("Ignore"));
        const bool opened = app.openProjectFile(path);
        // Collects what every dialog said, so that a failed open reports the application's own
        // explanation.
        QString asked;
        for (const auto &seen : script.seen)
            asked += seen.title + QStringLiteral(": ") + seen.text + QLatin1Char(' ') + seen.informative + QLatin1Char('\n');
        // EXPECT and not ASSERT, since a fatal assertion needs a function returning void and this
        // one returns the path.
        EXPECT_TRUE(opened) << asked.toStdString();
        return path;
    }
    // Project properties at their test defaults. They are stamped with the same version as the
    // other streams of the project, so the whole file looks as if one version wrote it.
    static QByteArray misc(quint16 version)
    {
        return arrayFile(version, {{0, ProjectProperties::TYPE_CODE, propertiesBody(version, OldProperties())}});
    }
    // Asked for anew on every call and not kept, because the checks run again on the project that
    // saveAndReopen loads.
    uint32_t db() const { return uint32_t(app.project()->dbId()); }
    template <typename T> Archive::ObjectPtr<T> tagSet(Archive::ObjectId id) const
    {
        // Looks in the array that all kinds of tag set share and then narrows the result to T, so
        // a test can name the kind it expects at an id.
        return Archive::ObjectPtr<T>(Archive::getObject(TagSet::ARRAY_ID, id, db()));
    }

    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
};

} // namespace

TEST_F(OldProjectStations, TouchStationsBefore358GetTheirDevicesAndShowTheWelcomePage)
{
    // Lies within the versions touchStationBody is laid out for, and is the last one the upgrade
    // under test applies to.
    const quint16 version = 357;
    OldProject old;
    old.files[QStringLiteral("misc.wrel")] = misc(version);
    // The slots 3, 5 and 8 have gaps and differ from the station numbers 1, 2 and 3, so a link
    // made by position or number instead of object id would show up.
    old.files[QStringLiteral("station.wrel")] = arrayFile(
        version, {{3, TouchStation::TYPE_CODE, touchStationBody(QStringLiteral("Foyer"), 1, TouchFive, 0)},
                  {5, TouchStation::TYPE_CODE, touchStationBody(QStringLiteral("Bar"), 2, TouchSeven, 0)},
                  {8, TouchStation::TYPE_CODE, touchStationBody(QStringLiteral("Odd"), 3, QUuid(), 0)}});
    const QString path = open(QStringLiteral("stations.kmproj"), old);
    ASSERT_TRUE(app.project());

    // Run once after the upgrade and once after saving and reopening. The second run shows that
    // the result was stored and that the upgrade is not applied twice. A failed ASSERT in here
    // leaves only the lambda, not the test.
    auto expectOpened = [&] {
        struct Expected
        {
            quint32 station;
            QString name;
            quint8 type;
            quint32 link;
        };
        const Expected expected[] = {
            {3, QStringLiteral("Foyer"), 111, 3},
            {5, QStringLiteral("Bar"), 112, 5},
            {8, QStringLiteral("Odd"), 255, 0xFFFFFFFF},
        };
        std::vector<Archive::ObjectPtr<RemoteDevice>> devices;
        for (auto it = Archive::objects<RemoteDevice>(db()); it.next();)
            devices.push_back(it.current());
        ASSERT_EQ(devices.size(), 3u) << "one device per touch station, and none more after a save";
        // Devices are matched to stations by position, so this also relies on the iterator
        // returning them in station order: Foyer's device first with variant 1, Odd's last with
        // variant 3.
        for (size_t i = 0; i < 3; ++i) {
            const Expected &e = expected[i];
            SCOPED_TRACE(e.name.toStdString());
            EXPECT_EQ(devices[i]->key().type, e.type);
            EXPECT_EQ(devices[i]->key().variant, i + 1) << "numbered in station order";
            EXPECT_EQ(devices[i]->stationId(), e.link);
            EXPECT_EQ(devices[i]->remoteWord(), 0u);

            const auto station = Archive::getObject<TouchStation>(e.station, db());
            ASSERT_TRUE(station);
            EXPECT_EQ(station->name(), e.name);
            // The stream holds no screen size, so this value is filled in on loading. It is the
            // same for all three stations, the one with the null model included.
            EXPECT_EQ(station->model.screenSize, QSize(800, 480));
            EXPECT_EQ(station->defaultSkin, 2);
            EXPECT_EQ(station->taggedSkins, (std::map<quint32, quint8>{{5, 1}}));
            EXPECT_FALSE(station->landscape);
            EXPECT_TRUE(station->accessCodeRequired);
            EXPECT_EQ(station->accessCodeText(), "0042");

            // What the simulated panel is handed: the Welcome page, with
            // the greeting in its first zone.
            const auto data = makeStationProjectData(e.station);
            ASSERT_TRUE(data);
            // The stored page set had no pages, so the single Welcome page checked below is
            // supplied on the way to the panel.
            ASSERT_EQ(data->pageSettings.size(), 1u);
            const Touch::PageSettings &pages = data->pageSettings.front();
            ASSERT_EQ(pages.projectPages.size(), 1u);
            EXPECT_EQ(pages.projectPages.front().type, Touch::Welcome);
            EXPECT_EQ(pages.welcomePageZoneAMode, Touch::TextAndTime);
            EXPECT_EQ(pages.welcomePageZoneAData.toString(), "Welcome");
            EXPECT_EQ(pages.welcomePageZoneBMode, Touch::Nothing);
        }
    };
    expectOpened();
    saveAndReopen(app, path);
    expectOpened();
}

TEST_F(OldProjectStations, OpeningTimesBefore383GetTheirScheduledOpenTag)
{
    struct Case
    {
        quint16 version;
        bool upgraded;
    };
    // The two versions on either side of the change: 382 must have its open tag replaced, 383 must
    // keep it.
    for (const Case c : {Case{382, true}, Case{383, false}}) {
        SCOPED_TRACE(c.version);
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] = misc(c.version);
        old.files[QStringLiteral("project_value.wrel")] =
            arrayFile(c.version, {{0, Tag::TYPE_CODE, tagBody(c.version, 1, QStringLiteral("Closed"))},
                                  {1, Tag::TYPE_CODE, tagBody(c.version, 2, QStringLiteral("Open"))}});
        // Tag 0 is the closed tag and tag 1 the open one. The test writes no objects for events 10
        // and 11, as it only checks that their ids are carried over.
        old.files[QStringLiteral("project_condition.wrel")] = arrayFile(
            c.version, {{0, OpeningTimesTagSet::TYPE_CODE, openingTimesBody(c.version, {0, 1}, {10, 11})}});
        const QString path = open(QStringLiteral("shop-%1.kmproj").arg(c.version), old);
        ASSERT_TRUE(app.project());

        auto expectOpened = [&] {
            const auto set = Archive::getObject<OpeningTimesTagSet>(0, db());
            ASSERT_TRUE(set);
            EXPECT_EQ(set->id.name(), "Shop");
            EXPECT_EQ(set->fadeTime, 3000u) << "seconds before 434";
            ASSERT_EQ(set->openPeriods.size(), 2u);
            EXPECT_EQ(set->openPeriods[1].openDay, 2);
            EXPECT_EQ(set->openPeriods[1].closeTime, QTime(17, 30));
            ASSERT_EQ(set->tagIds.size(), 2u) << "the closed tag and one open tag";
            EXPECT_EQ(set->tagIds[0], 0u);
            const auto closed = Archive::getObject<Tag>(0, db());
            ASSERT_TRUE(closed);
            EXPECT_EQ(closed->id.name(), "Closed");
            // Fetched through the id in the set and not as tag 1, since the upgrade gives the open
            // tag a new object. Its name and number must be the same in both cases.
            const auto open = Archive::getObject<Tag>(set->tagIds[1], db());
            ASSERT_TRUE(open);
            EXPECT_EQ(open->id.name(), "Open");
            EXPECT_EQ(open->id.number(), 2u);
            // Asks for the same object as the scheduled kind. For a plain tag the result is empty,
            // which is what version 383 expects.
            const auto scheduled = Archive::getObject<ComplexScheduleTag>(set->tagIds[1], db());
            if (c.upgraded) {
                EXPECT_NE(set->tagIds[1], 1u);
                EXPECT_FALSE(Archive::getObject<Tag>(1, db())) << "the old open tag is gone";
                ASSERT_TRUE(scheduled) << "the open tag follows the opening times";
                EXPECT_EQ(scheduled->scheduledEventIds, (std::vector<quint32>{10, 11}));
            } else {
                EXPECT_EQ(set->tagIds[1], 1u);
                EXPECT_FALSE(scheduled);
            }
            // A scheduled tag is counted here as a tag too, so a total of 2 means the open tag was
            // replaced and not merely joined by another.
            int tags = 0;
            for (auto it = Archive::objects<Tag>(db()); it.next();)
                ++tags;
            EXPECT_EQ(tags, 2);
        };
        expectOpened();
        saveAndReopen(app, path);
        expectOpened();
        // The next case opens its own project, so this one is closed here and not left to
        // TearDown, which runs only once after the whole loop.
        ShellTest::closeProjectUnsaved();
    }
}

TEST_F(OldProjectStations, AVideoControllerThatHasItsVideoUniverseGetsNoSecond)
{
    const quint16 version = 271;
    struct Case
    {
        const char *what;
        quint32 universeController;
        std::vector<quint16> numbers; // of controller 0's video universes after the open
        int all;                      // video universes in the project
    };
    // If the stored universe 3 belongs to controller 0, it stays the only one. If it belongs to
    // controller 1, controller 0 gets a new one numbered 1, for a total of 2. Controller 1 is
    // given none in either case.
    const Case cases[] = {
        {"its own", 0, {3}, 1},
        {"another controller's", 1, {1}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] = misc(version);
        old.files[QStringLiteral("controller.wrel")] =
            arrayFile(version, {{0, Controller::TYPE_CODE, videoControllerBody(version, 5, true)},
                                {1, Controller::TYPE_CODE, videoControllerBody(version, 4, false)}});
        old.files[QStringLiteral("universe.wrel")] =
            arrayFile(version, {{0, Universe::TYPE_CODE, dviUniverseBody(c.universeController, 3)}});
        const QString path = open(QStringLiteral("video.kmproj"), old);
        ASSERT_TRUE(app.project());
        auto expectOpened = [&] {
            std::vector<quint16> numbers;
            int all = 0;
            for (auto it = Archive::objects<Universe>(db()); it.next();) {
                // Universes of other kinds may be present and do not count here.
                if ((*it)->key().kind != UniverseKey::Dvi)
                    continue;
                ++all;
                if ((*it)->controllerId() == 0)
                    numbers.push_back(quint16((*it)->key().number));
            }
            EXPECT_EQ(numbers, c.numbers);
            EXPECT_EQ(all, c.all);
        };
        expectOpened();
        saveAndReopen(app, path);
        expectOpened();
        ShellTest::closeProjectUnsaved();
    }
}

TEST_F(OldProjectStations, TriggersBefore154KeepOnlyTheConditionsAndActionsTheyHave)
{
    struct Case
    {
        quint16 version;
        QList<quint32> conditions; // of the first trigger after the open
        QList<quint32> actions;
        quint32 owner; // of the condition and the action
    };
    // The stored lists are {0, 40} and {0, 41}, and the stored owner is trigger 1. At 153 the ids
    // without an object are dropped, and the owner becomes trigger 0, which lists them. At 154
    // lists and owner stay as stored, although they disagree.
    const Case cases[] = {
        {153, {0}, {0}, 0},
        {154, {0, 40}, {0, 41}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] = misc(c.version);
        old.files[QStringLiteral("trigger.wrel")] = arrayFile(
            c.version, {{0, Trigger::TYPE_CODE, startupTriggerBody(1, QStringLiteral("Doors"), {0, 40}, {0, 41})},
                        {1, Trigger::TYPE_CODE, startupTriggerBody(2, QStringLiteral("Night"), {}, {})}});
        // Both kept by the second trigger although the first lists them.
        old.files[QStringLiteral("condition.wrel")] =
            arrayFile(c.version, {{0, TriggerCondition::TYPE_CODE, Bytes().u32(1).b(true).u8(17).bytes()}});
        // The leading 1 is the owner, the second trigger, just as in the condition above.
        old.files[QStringLiteral("action.wrel")] =
            arrayFile(c.version, {{0, TriggerAction::TYPE_CODE, Bytes().u32(1).u8(7).i32(-2).bytes()}});
        const QString path = open(QStringLiteral("triggers-%1.kmproj").arg(c.version), old);
        ASSERT_TRUE(app.project());
        auto expectOpened = [&] {
            const auto doors = Archive::getObject<Trigger>(0, db());
            ASSERT_TRUE(doors);
            EXPECT_EQ(doors->id.name(), "Doors");
            EXPECT_EQ(doors->id.number(), 1u);
            EXPECT_TRUE(doors->extraFlag) << "stored inverted";
            EXPECT_EQ(doors->event.type(), 0);
            EXPECT_EQ(doors->conditionIds, c.conditions);
            EXPECT_EQ(doors->actionIds, c.actions);
            const auto condition = Archive::getObject<TriggerCondition>(0, db());
            ASSERT_TRUE(condition);
            EXPECT_EQ(condition->owner, c.owner);
            EXPECT_TRUE(condition->negate);
            const auto action = Archive::getObject<TriggerAction>(0, db());
            ASSERT_TRUE(action);
            EXPECT_EQ(action->owner, c.owner);
            EXPECT_EQ(action->action.type(), 7);
            // Its list stays empty in both cases, even at 154, where it is still the owner of the
            // condition: ownership alone does not add an entry.
            const auto night = Archive::getObject<Trigger>(1, db());
            ASSERT_TRUE(night);
            EXPECT_TRUE(night->conditionIds.isEmpty());
        };
        expectOpened();
        saveAndReopen(app, path);
        expectOpened();
        ShellTest::closeProjectUnsaved();
    }
}

TEST_F(OldProjectStations, TagSetsOfOlderVersionsByTheirKind)
{
    struct Case
    {
        quint16 version;
        bool occupancyEdits; // "Allow tag changes to be scheduled?" after the open
        bool emergencyEdits;
    };
    // Both versions lie below the limits in tagBody and tagSetHead, so the tag and tag set bodies
    // are identical byte for byte. The differing results come from the version stamp alone.
    for (const Case c : {Case{357, false, false}, Case{358, true, true}}) {
        SCOPED_TRACE(c.version);
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] = misc(c.version);
        std::vector<Slot> tags;
        // Eight tags, two for each of the four sets: ids 0 and 1 for the first, up to 6 and 7 for
        // the last. The numbers alternate between 1 and 2, so each set has its own pair.
        for (quint32 id = 0; id < 8; ++id)
            tags.push_back({id, Tag::TYPE_CODE, tagBody(c.version, id % 2 + 1, QStringLiteral("Tag %1").arg(id))});
        old.files[QStringLiteral("project_value.wrel")] = arrayFile(c.version, tags);
        Bytes occupancy;
        tagSetHead(occupancy, c.version, QStringLiteral("Rooms"), {0, 1});
        occupancy.b(false);
        Bytes emergency;
        tagSetHead(emergency, c.version, QStringLiteral("Alarm"), {2, 3});
        // The field that only this kind has, the exit fade time. It is expected back as 9, without
        // the factor applied to the fade time in the shared head.
        emergency.u32(9);
        Bytes input;
        tagSetHead(input, c.version, QStringLiteral("Key switch"), {4, 5});
        input.u32(0);
        Bytes custom;
        tagSetHead(custom, c.version, QStringLiteral("Events"), {6, 7});
        custom.s(QStringLiteral("Evenings"));
        old.files[QStringLiteral("project_condition.wrel")] =
            arrayFile(c.version, {{0, OccupancyTagSet::TYPE_CODE, occupancy.bytes()},
                                  {1, EmergencyTagSet::TYPE_CODE, emergency.bytes()},
                                  {2, HardwareInputTagSet::TYPE_CODE, input.bytes()},
                                  {3, CustomTagSet::TYPE_CODE, custom.bytes()}});
        const QString path = open(QStringLiteral("tags-%1.kmproj").arg(c.version), old);
        ASSERT_TRUE(app.project());
        auto expectOpened = [&] {
            const auto rooms = tagSet<OccupancyTagSet>(0);
            ASSERT_TRUE(rooms);
            EXPECT_EQ(rooms->allowScheduleEdits, c.occupancyEdits);
            EXPECT_FALSE(rooms->blinkWarning);
            const auto alarm = tagSet<EmergencyTagSet>(1);
            ASSERT_TRUE(alarm);
            EXPECT_EQ(alarm->allowScheduleEdits, c.emergencyEdits);
            EXPECT_EQ(alarm->exitFadeTime, 9u);
            // Looked up without a type, so the check fails if anything at all is left in the slot.
            EXPECT_FALSE(Archive::getObject(TagSet::ARRAY_ID, 2, db()).isValid()) << "hardware inputs are gone";
            const auto events = tagSet<CustomTagSet>(3);
            ASSERT_TRUE(events);
            // True at both versions, unlike the occupancy and emergency sets, whose setting
            // changes at 358.
            EXPECT_TRUE(events->allowScheduleEdits);
            EXPECT_EQ(events->description, "Evenings");
            EXPECT_EQ(events->tagIds, (std::vector<quint32>{6, 7}));
            std::vector<quint32> left;
            for (auto it = Archive::objects<Tag>(db()); it.next();)
                left.push_back((*it)->objectId());
            // Only 4 and 5, the tags of the removed hardware input set, may be missing. The tags
            // of the other sets keep their ids.
            EXPECT_EQ(left, (std::vector<quint32>{0, 1, 2, 3, 6, 7})) << "with their tags";
        };
        expectOpened();
        saveAndReopen(app, path);
        expectOpened();
        ShellTest::closeProjectUnsaved();
    }
}

TEST_F(OldProjectStations, GroupsOfOlderVersionsLoseTheOldGroupThree)
{
    struct Case
    {
        quint16 version;
        bool groupThree;                // stored, and kept
        std::vector<quint64> allGroups; // group 0's members after the open
        quint8 stairsMode;              // of the generic key model 12 mode 7
    };
    // What group 0 lists in every case: groups 3 and 5.
    const std::vector<quint64> stored = {groupMember(3), groupMember(5)};
    // Versions 37, 272 and 305 cover the three layouts of groupBody. At 305 no group 3 is stored,
    // yet the reference to it is still dropped; at 307 it is kept. The mode of Stairs changes from
    // 7 to 65 only in the two oldest cases.
    const Case cases[] = {
        {37, true, {groupMember(5)}, 65},
        {272, true, {groupMember(5)}, 65},
        {305, false, {groupMember(5)}, 7},
        {307, false, stored, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] = misc(c.version);
        // The largest model that fits in 10 bits. With mode 63 the packed word of the oldest
        // layout becomes 0xFFFF, all bits set.
        const quint16 none = 0x3FF;
        std::vector<Slot> groups = {
            {0, Group::TYPE_CODE, groupBody(c.version, 0, QStringLiteral("All Groups"), none, 63, stored)},
            {1, Group::TYPE_CODE, groupBody(c.version, 0, QStringLiteral("All Fixtures"), none, 63, {})},
            {5, Group::TYPE_CODE, groupBody(c.version, 4, QStringLiteral("Stairs"), 12, 7, {})},
        };
        // Inserted at the third place so that the slots stay in ascending order: 0, 1, 3, 5.
        if (c.version < 300)
            groups.insert(groups.begin() + 2, {3, Group::TYPE_CODE, groupBody(c.version, 0, QStringLiteral("Old"), none, 63, {})});
        old.files[QStringLiteral("group.wrel")] = arrayFile(c.version, groups);
        const QString path = open(QStringLiteral("groups-%1.kmproj").arg(c.version), old);
        ASSERT_TRUE(app.project());
        auto expectOpened = [&] {
            const auto all = Archive::getObject<Group>(0, db());
            ASSERT_TRUE(all);
            // Copied into a plain vector so that order and content are compared in one step.
            EXPECT_EQ(std::vector<quint64>(all->members.begin(), all->members.end()), c.allGroups);
            EXPECT_FALSE(Archive::getObject<Group>(3, db())) << "the old group 3 is gone";
            const auto stairs = Archive::getObject<Group>(5, db());
            ASSERT_TRUE(stairs);
            EXPECT_EQ(stairs->id.name(), "Stairs");
            EXPECT_EQ(stairs->id.number(), 4u);
            EXPECT_EQ(stairs->modelKey.manufacturerId(), 0);
            EXPECT_EQ(stairs->modelKey.modelId(), 12);
            EXPECT_EQ(stairs->modelKey.modeId(), c.stairsMode);
        };
        expectOpened();
        saveAndReopen(app, path);
        expectOpened();
        ShellTest::closeProjectUnsaved();
    }
}

TEST_F(OldProjectStations, ThemeImagesBefore267FitTheSmallPanel)
{
    const QByteArray large = png(QSize(1024, 768));
    const QByteArray small = png(QSize(400, 200));
    struct Case
    {
        quint16 version;
        QSize shown; // of the large image after the open
    };
    // At 266 the large image is scaled to a height of 272 with its proportions kept: 1024 * 272 /
    // 768 = 362.67, cut to a width of 362. At 267 it keeps its stored size.
    for (const Case c : {Case{266, QSize(362, 272)}, Case{267, QSize(1024, 768)}}) {
        SCOPED_TRACE(c.version);
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] = misc(c.version);
        old.files[QStringLiteral("interface_theme.wrel")] =
            arrayFile(c.version, {{0, InterfaceTheme::TYPE_CODE, themeBody(large, small)}});
        const QString path = open(QStringLiteral("theme-%1.kmproj").arg(c.version), old);
        ASSERT_TRUE(app.project());
        auto expectOpened = [&] {
            const auto theme = Archive::ObjectPtr<InterfaceTheme>(Archive::getObject(InterfaceTheme::ARRAY_ID, 0, db()));
            ASSERT_TRUE(theme);
            EXPECT_EQ(theme->name, "Lobby");
            const auto &images = theme->imageTables[0];
            ASSERT_EQ(images.size(), 2u);
            ASSERT_TRUE(images.at(1).image);
            QImage shown;
            // The size is read from the decoded picture, so the stored bytes themselves must have
            // been replaced and not just a size noted beside them.
            ASSERT_TRUE(shown.loadFromData(images.at(1).image->data));
            EXPECT_EQ(shown.size(), c.shown);
            EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(200, 40, 40));
            // The hash has to belong to the bytes now held. After scaling these are new, so a hash
            // taken from the original image would fail here.
            EXPECT_EQ(images.at(1).image->hash, QCryptographicHash::hash(images.at(1).image->data, QCryptographicHash::Md5));
            ASSERT_TRUE(images.at(2).image);
            // Compared byte for byte, so an image that needs no scaling must not even be encoded
            // again.
            EXPECT_EQ(images.at(2).image->data, small) << "an image that fits stays as stored";
        };
        expectOpened();
        saveAndReopen(app, path);
        expectOpened();
        ShellTest::closeProjectUnsaved();
    }
}
