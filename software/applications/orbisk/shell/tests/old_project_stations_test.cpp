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

#include <QTemporaryDir>
#include <QTime>
#include <QUuid>

#include <gtest/gtest.h>

#include <vector>

using AppTestSupport::ModalScript;
using namespace OldFiles;

namespace {

const QUuid TouchFive(QStringLiteral("{62CDCAC9-4AB5-4735-9FCE-38C456163194}"));
const QUuid TouchSeven(QStringLiteral("{800A3FA3-8032-4A85-BB1B-BEC259606A2F}"));

// A touch station as streams from 355 to 369 hold it: no screen size, the
// default skin as a byte, the discarded words before 370 and 382, no theme,
// page names or welcome images; one page set without pages.
QByteArray touchStationBody(const QString &name, quint32 number, const QUuid &model, quint8 modelClass)
{
    Bytes w;
    w.tag(441).u32(number).s(name);
    w.tag(445).u32(0xFFFFFFFF).f64(120.0).f64(80.0);
    w.tag(450).s(QStringLiteral("Touch")).uuid(model).u8(modelClass);
    w.u32(0xFFFFFFFF).i64(0);
    w.tag(7).u32(1);
    w.tag(453).tag(8).u32(0).tag(6).u32(0).tag(6).u32(0);
    w.u8(2);        // default skin
    w.u32(77);      // discarded below 382
    w.tag(8).u32(1).u32(5).u8(1);
    w.b(false);     // portrait
    w.u32(0xFFFFFFFF);
    w.u16(0).u8(0); // discarded below 370
    w.u8(127).b(false).b(true).b(true).i32(42).i32(4);
    return w.bytes();
}

QByteArray tagBody(quint32 number, const QString &name)
{
    return Bytes().tag(441).u32(number).s(name).s(QString()).bytes();
}

// An opening-times tag set between 361 and 433: fade time in seconds.
QByteArray openingTimesBody(const std::vector<quint32> &tags, const std::vector<quint32> &periodEvents)
{
    Bytes w;
    w.tag(441).u32(1).s(QStringLiteral("Shop")).b(true).u32(0).u32(30).u8(0).u32(0xFF00AA00).b(true).b(true);
    w.tag(6).u32(quint32(tags.size()));
    for (quint32 tag : tags)
        w.u32(tag);
    w.tag(6).u32(quint32(periodEvents.size()));
    quint8 day = 1;
    for (quint32 event : periodEvents) {
        w.tag(513).u8(day).time(QTime(9, 0)).u8(day).time(QTime(17, 30)).u32(event);
        ++day;
    }
    return w.bytes();
}

// A DVI universe as streams from 251 to 361 hold it.
QByteArray dviUniverseBody(quint32 controller, quint16 number)
{
    return Bytes().u32(controller).tag(190).u32(32).u16(number).tag(9).u32(0).tag(9).u32(0).bytes();
}

class OldProjectStations : public ::testing::Test
{
protected:
    ShellTest::UnansweredModals unanswered;
    void TearDown() override { ShellTest::closeProjectUnsaved(); }

    QString open(const QString &name, const OldProject &old)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        writeFile(path, old.pack(folder.path()));
        ModalScript script(2000);
        script.click(QStringLiteral("Ignore"));
        EXPECT_TRUE(app.openProjectFile(path));
        return path;
    }
    static QByteArray misc(quint16 version)
    {
        return arrayFile(version, {{0, ProjectProperties::TYPE_CODE, propertiesBody(version, OldProperties())}});
    }
    uint32_t db() const { return uint32_t(app.project()->dbId()); }

    LumekApp &app = ShellTest::app();
    QTemporaryDir folder;
};

} // namespace

TEST_F(OldProjectStations, TouchStationsBefore358GetTheirDevicesAndShowTheWelcomePage)
{
    const quint16 version = 357;
    OldProject old;
    old.files[QStringLiteral("misc.wrel")] = misc(version);
    old.files[QStringLiteral("station.wrel")] = arrayFile(
        version, {{3, TouchStation::TYPE_CODE, touchStationBody(QStringLiteral("Foyer"), 1, TouchFive, 0)},
                  {5, TouchStation::TYPE_CODE, touchStationBody(QStringLiteral("Bar"), 2, TouchSeven, 0)},
                  {8, TouchStation::TYPE_CODE, touchStationBody(QStringLiteral("Odd"), 3, QUuid(), 0)}});
    const QString path = open(QStringLiteral("stations.kmproj"), old);
    ASSERT_TRUE(app.project());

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
    for (const Case c : {Case{382, true}, Case{383, false}}) {
        SCOPED_TRACE(c.version);
        OldProject old;
        old.files[QStringLiteral("misc.wrel")] = misc(c.version);
        old.files[QStringLiteral("project_value.wrel")] =
            arrayFile(c.version, {{0, Tag::TYPE_CODE, tagBody(1, QStringLiteral("Closed"))},
                                  {1, Tag::TYPE_CODE, tagBody(2, QStringLiteral("Open"))}});
        old.files[QStringLiteral("project_condition.wrel")] = arrayFile(
            c.version, {{0, OpeningTimesTagSet::TYPE_CODE, openingTimesBody({0, 1}, {10, 11})}});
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
            const auto open = Archive::getObject<Tag>(set->tagIds[1], db());
            ASSERT_TRUE(open);
            EXPECT_EQ(open->id.name(), "Open");
            EXPECT_EQ(open->id.number(), 2u);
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
            int tags = 0;
            for (auto it = Archive::objects<Tag>(db()); it.next();)
                ++tags;
            EXPECT_EQ(tags, 2);
        };
        expectOpened();
        saveAndReopen(app, path);
        expectOpened();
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
