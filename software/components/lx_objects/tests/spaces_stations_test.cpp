#include "lx_objects/physical_station.h"
#include "lx_objects/touch_station.h"

#include "model_fixture.h"
#include "spaces_stream_helpers.h"

#include "tarnix_core/archive/registry.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>

namespace {

using SpacesStreams::throughBinary;

StationModel panelModel(quint8 modelClass)
{
    StationModel model;
    model.name = QStringLiteral("Panel");
    model.modelId = QUuid::createUuid();
    model.modelClass = modelClass;
    model.screenSize = QSize(480, 272);
    return model;
}

TouchStation sampleTouchStation()
{
    TouchStation station(panelModel(3));
    station.identity = UserObjectId(7, "Hall");
    station.location = {2, QPointF(1.5, 2.5)};
    station.settingA = 5;
    station.settingB = -123456789012ll;
    PageSet pages;
    pages.spacePages[4] = {{Touch::SceneRecall, Touch::SceneRecallShowOffScene}};
    pages.defaultPage.pageType = Touch::SceneRecall;
    pages.defaultPage.spaceId = 4;
    pages.welcome.zoneB = {Touch::Image, QStringLiteral("/img/b.png")};
    station.pageSets = {pages, PageSet()};
    station.setPageNames({{Touch::Tags, QStringLiteral("Moods")}, {Touch::Spaces, QStringLiteral("Rooms")}});
    station.theme = {QUuid::createUuid(), 3};
    station.defaultSkin = 1;
    station.taggedSkins = {{9, 2}, {11, 0}};
    station.landscape = false;
    station.settingC = 8;
    station.settingD = 6;
    station.flagE = true;
    station.wakeOnProximity = true;
    station.accessCodeRequired = true;
    station.setAccessCodeText(QStringLiteral("0042"));
    station.setWelcomeZoneImageId(0, QUuid::createUuid());
    station.setWelcomeZoneImagePath(0, QStringLiteral("/img/a.png"));
    return station;
}

void expectSameStation(const Station &a, const Station &b)
{
    EXPECT_EQ(a.identity, b.identity);
    EXPECT_EQ(a.location, b.location);
    EXPECT_EQ(a.model, b.model);
    EXPECT_EQ(a.settingA, b.settingA);
    EXPECT_EQ(a.settingB, b.settingB);
}

void expectSameTouchStation(const TouchStation &a, const TouchStation &b)
{
    expectSameStation(a, b);
    EXPECT_EQ(a.pageSets, b.pageSets);
    EXPECT_EQ(a.pageNames(), b.pageNames());
    EXPECT_EQ(a.theme, b.theme);
    EXPECT_EQ(a.defaultSkin, b.defaultSkin);
    EXPECT_EQ(a.taggedSkins, b.taggedSkins);
    EXPECT_EQ(a.landscape, b.landscape);
    EXPECT_EQ(std::make_tuple(a.settingC, a.settingD, a.flagE, a.wakeOnProximity, a.accessCodeRequired),
              std::make_tuple(b.settingC, b.settingD, b.flagE, b.wakeOnProximity, b.accessCodeRequired));
    EXPECT_EQ(a.accessCodeText(), b.accessCodeText());
    EXPECT_EQ(a.welcomeImages(), b.welcomeImages());
}

} // namespace

TEST(Stations, DefaultsOfStationsAndPageSets)
{
    const TouchStation station;
    EXPECT_EQ(station.location.spaceId, 0xFFFFFFFFu);
    EXPECT_EQ(station.model.modelClass, 255);
    EXPECT_FALSE(station.model.screenSize.isValid());
    EXPECT_EQ(station.settingA, 0xFFFFFFFFu);
    EXPECT_EQ(station.settingB, 0);
    EXPECT_TRUE(station.pageSets.isEmpty());
    EXPECT_EQ(station.defaultSkin, 255);
    EXPECT_TRUE(station.landscape);
    EXPECT_EQ(station.settingC, 0xFFFFFFFFu);
    EXPECT_EQ(station.settingD, 127);
    EXPECT_FALSE(station.flagE || station.wakeOnProximity || station.accessCodeRequired);
    EXPECT_EQ(station.accessCodeText(), QStringLiteral("0000"));
    EXPECT_EQ(station.theme.second, 0xFFFFFFFFu);

    const PageSet pages;
    ASSERT_EQ(pages.projectPages.size(), 1);
    EXPECT_EQ(pages.projectPages[0].type, Touch::Welcome);
    EXPECT_EQ(pages.projectPages[0].options, 0u);
    EXPECT_EQ(pages.defaultPage.pageType, Touch::Invalid);
    EXPECT_EQ(pages.defaultPage.spaceId, 0xFFFFFFFFu);
    EXPECT_EQ(pages.welcome.zoneA.mode, Touch::TextAndTime);
    EXPECT_EQ(pages.welcome.zoneA.data.toString(), QStringLiteral("Welcome"));
    EXPECT_EQ(pages.welcome.zoneB.mode, Touch::Nothing);
    EXPECT_FALSE(pages.welcome.zoneB.data.isValid());

    const PhysicalStation physical;
    EXPECT_EQ(std::make_tuple(physical.reference1, physical.number, physical.value, physical.reference2, physical.extra),
              std::make_tuple(0xFFFFFFFFu, 500, 0u, 0xFFFFFFFFu, 0u));
}

TEST(Stations, RoundTripsAndClones)
{
    TouchStation station = sampleTouchStation();
    expectSameTouchStation(throughBinary(station), station);
    station.setObjectId(4);
    const std::unique_ptr<TouchStation> copy(station.clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    expectSameTouchStation(*copy, station);

    for (quint8 modelClass : {103, 104}) {
        PhysicalStation physical(panelModel(modelClass));
        physical.identity = UserObjectId(2, "Door");
        physical.reference1 = 1;
        physical.number = -4;
        physical.value = 3;
        physical.reference2 = 2;
        physical.extra = modelClass == 103 ? 15 : 0;
        const PhysicalStation read = throughBinary(physical);
        expectSameStation(read, physical);
        EXPECT_EQ(std::make_tuple(read.reference1, read.number, read.value, read.reference2, read.extra),
                  std::make_tuple(1u, -4, 3u, 2u, physical.extra));
        const std::unique_ptr<PhysicalStation> physicalCopy(physical.clone());
        EXPECT_EQ(physicalCopy->extra, physical.extra);
    }
    EXPECT_EQ(Station().clone(), nullptr);
}

// The digit count pads the code wherever it is shown, so a stored count that
// no code can have is refused instead of driving a string of that length.
TEST(Stations, StoredAccessCodeDigitsOutOfRangeAreRefused)
{
    struct Case
    {
        qint32 digits;
        const char *readBack;
    };
    const Case kept[] = {{0, "42"}, {4, "0042"}, {9, "000000042"}, {10, "0000000042"}};
    for (const Case &c : kept) {
        TouchStation station = sampleTouchStation();
        station.accessCodeDigits = c.digits;
        EXPECT_EQ(throughBinary(station).accessCodeText(), QString(c.readBack)) << c.digits;
    }
    for (qint32 digits : {11, 1 << 30, std::numeric_limits<qint32>::max(), -1, std::numeric_limits<qint32>::min()}) {
        TouchStation station = sampleTouchStation();
        station.accessCodeDigits = digits;
        EXPECT_THROW(throughBinary(station), std::runtime_error) << digits;
        EXPECT_THROW(SpacesStreams::throughText(station), std::runtime_error) << digits;
    }
}

TEST(Stations, MadeFromAModelByItsClass)
{
    struct Case
    {
        quint8 modelClass;
        quint32 typeCode;
    };
    for (const Case &c : {Case{0, 454}, Case{99, 454}, Case{100, 455}, Case{254, 455}, Case{255, 0}}) {
        const std::unique_ptr<Station> station = Station::createFromModel(panelModel(c.modelClass));
        EXPECT_EQ(station ? station->typeCode() : 0u, c.typeCode) << int(c.modelClass);
        if (station) {
            EXPECT_EQ(station->model.modelClass, c.modelClass);
            EXPECT_EQ(station->model.name, QStringLiteral("Panel"));
        }
    }
    const auto touch = Station::createFromModel(panelModel(3));
    EXPECT_TRUE(static_cast<TouchStation &>(*touch).pageSets.isEmpty());
}

TEST(Stations, BuiltInModelsAndTheirDeviceKinds)
{
    const QVector<StationModel> &models = builtInStationModels();
    ASSERT_EQ(models.size(), 1);
    EXPECT_EQ(models[0].name, QStringLiteral("Touch 5"));
    EXPECT_EQ(models[0].modelId, QUuid(QStringLiteral("{62CDCAC9-4AB5-4735-9FCE-38C456163194}")));
    EXPECT_EQ(models[0].modelClass, 0);
    EXPECT_EQ(models[0].screenSize, QSize(800, 480));

    const std::pair<const char *, int> cases[] = {
        {"62CDCAC9-4AB5-4735-9FCE-38C456163194", 111}, {"{800a3fa3-8032-4a85-bb1b-bec259606a2f}", 112},
        {"F841592A-8796-40E8-9B11-23E4B75294DA", 113}, {"F841592A-8796-40E8-9B11-23E4B75294DB", 255},
        {"", 255},
    };
    for (const auto &c : cases)
        EXPECT_EQ(stationKindForModelUuid(QUuid(QLatin1String(c.first))), c.second) << c.first;
}

TEST(Stations, PageNamesWelcomeImagesAndAccessCode)
{
    TouchStation station;
    station.setPageNames({{Touch::Tags, "Moods"}, {Touch::Schedule, "Plan"}});
    station.setPageNames({{Touch::Tags, ""}, {Touch::Spaces, "Rooms"}});
    EXPECT_EQ(station.pageNames(),
              (std::map<quint8, QString>{{Touch::Schedule, "Plan"}, {Touch::Spaces, "Rooms"}}));

    EXPECT_EQ(station.welcomeZoneImagePath(1), QString());
    EXPECT_TRUE(station.welcomeZoneImageId(1).isNull());
    station.setWelcomeZoneImagePath(1, "/img/x.png");
    EXPECT_TRUE(station.welcomeZoneImageId(1).isNull());
    EXPECT_EQ(station.welcomeZoneImagePath(1), QStringLiteral("/img/x.png"));
    const QUuid id = QUuid::createUuid();
    station.setWelcomeZoneImageId(0, id);
    EXPECT_EQ(station.welcomeZoneImageId(0), id);
    EXPECT_EQ(station.welcomeZoneImagePath(0), QString());

    struct Case
    {
        const char *text;
        qint32 code;
        qint32 digits;
        const char *readBack;
    };
    const Case cases[] = {{"0042", 42, 4, "0042"}, {"123456", 123456, 6, "123456"}, {"12a4", 0, 4, "0000"}, {"", 0, 0, "0"}};
    for (const Case &c : cases) {
        station.setAccessCodeText(c.text);
        EXPECT_EQ(station.accessCode, c.code) << c.text;
        EXPECT_EQ(station.accessCodeDigits, c.digits) << c.text;
        EXPECT_EQ(station.accessCodeText(), QString(c.readBack)) << c.text;
    }
}

TEST(Stations, ImageZonePathsHoldOnlyImageZones)
{
    PageSet pages;
    EXPECT_TRUE(pages.imageZonePaths().empty());
    pages.welcome.zoneA = {Touch::Image, QStringLiteral("/a.png")};
    pages.welcome.zoneB = {Touch::Text, QStringLiteral("hello")};
    EXPECT_EQ(pages.imageZonePaths(), (std::map<quint8, QString>{{0, "/a.png"}}));
    pages.welcome.zoneB = {Touch::Image, QStringLiteral("/b.png")};
    EXPECT_EQ(pages.imageZonePaths(), (std::map<quint8, QString>{{0, "/a.png"}, {1, "/b.png"}}));
}

TEST(Stations, ContentTargetNames)
{
    const std::pair<qint32, const char *> cases[] = {{0, "Primary"},     {1, "Secondary"},          {7, "Target 8"},
                                                     {8, "Unknown"},     {255, "All Content Targets"}, {-1, "All Content Targets"},
                                                     {0x100, "Primary"}, {200, "Unknown"}};
    for (const auto &c : cases)
        EXPECT_EQ(Station::contentTargetName(c.first), QString(c.second)) << c.first;
}

class StationsDatabase : public ModelFixture::Database
{
};

TEST_F(StationsDatabase, DisplayNames)
{
    auto *unnamed = new TouchStation(panelModel(3));
    unnamed->identity = UserObjectId(7, "");
    const Archive::ObjectId unnamedId = add(Station::ARRAY_ID, unnamed);
    auto *named = new PhysicalStation(panelModel(104));
    named->identity = UserObjectId(3, "Door");
    const Archive::ObjectId namedId = add(Station::ARRAY_ID, named);

    bool flag = false;
    EXPECT_EQ(Station::getDisplayName(unnamedId, false, &flag, db), QStringLiteral("Panel 7"));
    EXPECT_TRUE(flag);
    EXPECT_EQ(Station::getDisplayName(unnamedId, true, nullptr, db), QStringLiteral("7: Panel 7"));
    EXPECT_EQ(Station::getDisplayName(namedId, true, &flag, db), QStringLiteral("3: Door"));
    EXPECT_FALSE(flag);

    flag = true;
    EXPECT_EQ(Station::getDisplayName(40, true, &flag, db), QString());
    EXPECT_EQ(Station::getDisplayName(0xFFFFFFFF, true, &flag, db), QString());
    EXPECT_TRUE(flag);
}

namespace {

TEST(StationPages, PageIdentifierKeepsOnlyPagesThatExist)
{
    constexpr quint32 none = 0xFFFFFFFF;
    const struct
    {
        quint8 type;
        quint32 space;
        bool kept;
    } cases[] = {
        {201, none, true}, {201, 5, false}, {3, 5, true}, {3, none, false}, {255, none, false}, {4, 0, true},
        {5, 0, false},     {199, none, false}, {203, none, true}, {204, none, false},
    };
    for (const auto &c : cases) {
        PageIdentifier page;
        page.set(3, 9); // something to overwrite
        page.set(c.type, c.space);
        EXPECT_EQ(page.pageType, c.kept ? c.type : quint8(255)) << int(c.type) << " " << c.space;
        EXPECT_EQ(page.spaceId, c.kept ? c.space : none) << int(c.type) << " " << c.space;
        EXPECT_EQ(page.isStationTemplatePage(), c.kept && c.type <= 4);
        EXPECT_EQ(page.isProjectTemplatePage(), c.kept && c.type >= 200);
    }
}

TEST(StationPages, DefaultPageStaysOnlyWhereItIsOffered)
{
    const auto entry = [](quint8 type) {
        PageSet::PageEntry e;
        e.type = type;
        return e;
    };
    PageSet pages;
    pages.spacePages.clear();
    pages.projectPages.clear();
    pages.defaultPage.set(3, 5);
    pages.projectPages = {entry(3)}; // the space id is not compared there
    pages.validateDefaultPage();
    EXPECT_EQ(pages.defaultPage.pageType, 3);

    pages.projectPages = {entry(201)};
    pages.spacePages[5] = {entry(3)};
    pages.validateDefaultPage();
    EXPECT_EQ(pages.defaultPage.spaceId, 5u);

    pages.spacePages.erase(5);
    pages.spacePages[6] = {entry(3)};
    pages.validateDefaultPage();
    EXPECT_TRUE(pages.defaultPage.isNoPage());

    // The no-page value stays as it is.
    pages.validateDefaultPage();
    EXPECT_TRUE(pages.defaultPage.isNoPage());
}

TEST(StationPages, WelcomeSettingsDifferInEitherZone)
{
    WelcomePageSettings a;
    WelcomePageSettings b = a;
    EXPECT_FALSE(a != b);
    b.zoneB.data = QStringLiteral("Good morning");
    EXPECT_TRUE(a != b);
    b = a;
    b.zoneA.mode = 1;
    EXPECT_TRUE(a != b);
}

} // namespace
