#include "lx_objects/util/time_zone_rules.h"
#include "lx_objects/audio_buses.h"
#include "lx_objects/custom_properties.h"
#include "lx_objects/dali_interface.h"
#include "lx_objects/dali_project_properties.h"
#include "lx_objects/direct_connect_addresses.h"
#include "lx_objects/ethernet_sources.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/hadrel_config_data.h"
#include "lx_objects/io_m_type_tracker.h"
#include "lx_objects/object_folder.h"
#include "lx_objects/onboarding_state.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/programming/text_properties.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/project_replication.h"
#include "lx_objects/registrations.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/simple_ethernet_api_settings.h"
#include "lx_objects/timecode_buses.h"
#include "lx_objects/timeline_view_state.h"
#include "lx_objects/user_interface_state.h"
#include "lx_objects/vastel_project_resource_manager.h"
#include "lx_objects/view_states.h"
#include "lx_objects/web_interface_properties.h"

#include "memory_stream.h"
#include "python_full_match.h"
#include "model_fixture.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/text_in_stream.h"
#include "tarnix_core/io/text_out_stream.h"

#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace TestStreams;

namespace {

const QUuid U1("{6f1c3a52-0b8e-4d2a-9a51-2c4e1f0a7b31}");
const QUuid U2("{0d9e2b44-7c1f-4e55-8b20-91aa3c6d5e07}");

// Writes the object to a real stream file and reads it into a fresh object
// that the registry makes for its type code.
std::unique_ptr<Archive::ObjectBase> throughFile(const Archive::ObjectBase &object, bool text)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("object.wrel");
    std::unique_ptr<Archive::ObjectBase> copy(
        static_cast<Archive::ObjectBase *>(Archive::Registry::create(object.typeCode())));
    if (text) {
        TextOutStream out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
        TextInStream in;
        in.open(path, CurrentStreamVersion);
        copy->read(in);
    } else {
        BinaryOutStream out(CurrentStreamVersion);
        out.open(path);
        object.write(out);
        out.close();
        BinaryInStream in;
        in.open(path, CurrentStreamVersion);
        copy->read(in);
        EXPECT_EQ(in.bytesRemaining(), 0u) << object.typeCode();
    }
    return copy;
}

template <typename T> T readTokens(quint16 version, const Tokens &tokens)
{
    MemoryInStream in(version, tokens);
    T object;
    object.read(in);
    EXPECT_TRUE(in.atEnd());
    return object;
}

// One object of every class of the family, with values away from the defaults.
std::vector<std::unique_ptr<Archive::ObjectBase>> filledObjects()
{
    std::vector<std::unique_ptr<Archive::ObjectBase>> all;
    auto add = [&](Archive::ObjectBase *object) { all.emplace_back(object); };

    auto *properties = new ProjectProperties;
    properties->setProfile("Hall", "Ann", "two\nlines");
    properties->fileName = "hall.wrel";
    properties->resourceFlags = 0x26;
    properties->location.latitude = GeoCoord::fromDegrees(51.5);
    properties->location.longitude = GeoCoord::fromDegrees(-0.125);
    properties->location.utcOffsetMinutes = -300;
    properties->location.timeZoneName = "Zone";
    properties->location.dstStart = {3, 0, 0, 1, 60};
    properties->location.dstEnd = {10, 0, 8, 2, 120};
    properties->locale.twelveHourClock = true;
    properties->networkPrimaryController = 0;
    properties->timelineAudioEnabled = true;
    properties->playbackSetting = -4;
    properties->lengthUnit = ProjectProperties::Feet;
    properties->scriptApiLevel = 7;
    properties->cloudSiteId = "S-1";
    properties->canvas.backgroundElements = {4, 5};
    properties->canvas.gridSpacing = 12;
    add(properties);

    auto *features = new GuiFeatures;
    features->setFeature(3, GuiFeatures::Enabled);
    add(features);

    auto *audio = new AudioBuses;
    audio->acquire(1);
    audio->setChannels(1, 2);
    add(audio);

    auto *timecode = new TimecodeBuses;
    timecode->settings.resize(14);
    timecode->settings[13] = {true, 5, 6};
    add(timecode);

    auto *sources = new EthernetSources;
    sources->sources[4] = {3, 0x0A000001, 5000};
    add(sources);

    auto *addresses = new DirectConnectAddresses;
    addresses->add("ab.cd:80");
    addresses->add("10.0.0.1");
    add(addresses);

    auto *folder = new ObjectFolder;
    folder->name = "Media";
    folder->insertItem({0, 7, 3}, 0);
    folder->insertItem({0, 7, 1}, 5);
    folder->linkId = 4;
    folder->idList = {9, 8};
    add(folder);

    auto *tracker = new IoMTypeTracker;
    tracker->initialise(40, 8, 0);
    tracker->usage[16].setBit(39, false);
    tracker->typeNumbers[{5, 1}] = 10;
    add(tracker);

    auto *provenance = new ProjectProvenance;
    provenance->addRecord({SoftwareVersion(3, 2, 1, 0x41), "r1", 505, "Linux"});
    provenance->addRecord({SoftwareVersion(3, 3), "r2", 505, "Linux"});
    add(provenance);

    auto *replication = new ProjectReplication;
    replication->name = "North";
    replication->uuid = U1;
    add(replication);

    auto *onboarding = new OnboardingState;
    onboarding->setSuggestionDone(U1, true);
    onboarding->setSuggestionIgnored(U2, true);
    onboarding->setSuggestionIgnored(U1, true);
    add(onboarding);

    auto *custom = new CustomProperties;
    custom->kinds[2]["Colour"] = {{5, "red"}, {9, "blue"}};
    custom->kinds[4]["Zone"] = {{1, "east"}};
    add(custom);

    auto *dali = new DaliProjectProperties;
    dali->testSettings.firstTestEnabled = true;
    dali->testSettings.functionTest.subKind = 1;
    dali->testSettings.functionTest.value = 86400;
    dali->testSettings.durationTest.kind = 3;
    dali->testSettings.durationTest.word = 700;
    add(dali);

    auto *web = new WebInterfaceProperties;
    web->flag = true;
    web->text = "panel";
    add(web);

    auto *hadrel = new HadrelConfigData;
    hadrel->dataA = "alpha";
    hadrel->label = "cfg";
    hadrel->mapB["k"] = {3, 1};
    add(hadrel);

    auto *colours = new ColourDataState;
    colours->listA = {0xFFFF0000, 0xFF00FF00};
    add(colours);

    auto *browser = new BrowserState;
    browser->paths = {{"node2"}, {"node1"}};
    add(browser);

    auto *layouts = new LayoutManagerState;
    layouts->tabs = {3, 4};
    layouts->currentTab = 4;
    layouts->planTransforms[12] = {150, QPointF(1.5, -2), true};
    add(layouts);

    auto *matrices = new PixelMatrixViewState;
    matrices->planTransforms[1] = {};
    add(matrices);

    auto *daliView = new DaliViewState;
    daliView->tabs = {1};
    add(daliView);

    auto *modules = new IoMManagerState;
    modules->currentTab = 2;
    add(modules);

    auto *reports = new ReportWidgetState;
    reports->reportMaps.append({{4, {5, 6}}});
    add(reports);

    auto *exports = new ExportWizardState;
    exports->stringSets[2] = {"b", "a"};
    add(exports);

    auto *timelines = new TimelineViewState;
    timelines->setTransform(2, {100, 900});
    timelines->setShortList({7, 70000});
    timelines->idList = {99};
    add(timelines);

    auto *triggers = new TriggerViewState;
    triggers->intList = {-1, 5};
    triggers->editorStates[8] = {1, 2, 3};
    add(triggers);

    auto *patch = new PatchViewState;
    patch->columnValues[9] = -3;
    add(patch);

    auto *schedule = new ScheduleViewState;
    schedule->viewSetting = ScheduleViewState::GridView;
    schedule->setTagSetVisible(40, true);
    schedule->setSpaceVisible(2, true);
    schedule->savedState = "state";
    add(schedule);

    auto *ui = new UserInterfaceState;
    ui->colourListB = {1, 2};
    ui->targetFlags = {{0x341207, true}};
    ui->layoutTabs = {5};
    ui->extraTabs = {6};
    ui->timelineTransforms[3] = {0, 500};
    ui->triggerInts = {-3};
    ui->reportMaps.append(ViewStates::ReportMap());
    ui->exportSets[1] = {"x"};
    add(ui);

    auto *slotValues = new TextSlotValues;
    slotValues->values = {{"greeting", "Hello"}, {"time", ""}};
    add(slotValues);

    auto *templates = new PresetTemplateState;
    templates->orderNumbers = {{U1, 4}, {U2, 0}};
    add(templates);

    auto *mask = new PlanItemMaskState;
    mask->maskedArrays = {48, 4};
    add(mask);

    auto *sampler = new FixtureSampler;
    sampler->resolution = std::make_pair(quint16(16), quint16(9));
    sampler->geometry = FixtureSamplerGeometry{QPointF(5, 6), QSizeF(100, 50), 30.0};
    add(sampler);

    auto *api = new SimpleEthernetApiSettings;
    api->enabled = true;
    api->listenPort = 2430;
    api->feedbackAddress = 0x7F000001;
    api->feedbackPort = 2431;
    add(api);

    auto *line = new DaliInterface;
    line->userObjectId = UserObjectId(3, "Line");
    line->groups[0] = {"All", ~quint64(0)};
    line->groups[7] = {"Two", (quint64(1) << 63) | 1};
    line->flag = true;
    line->testSettings.durationTest.kind = 1;
    add(line);
    return all;
}

} // namespace

TEST(ProjectRecords, EveryClassRoundTripsThroughRealStreams)
{
    ASSERT_GT(LxObjects::registrationCount(), 0);
    for (bool text : {false, true}) {
        for (const auto &object : filledObjects()) {
            // Raw version bytes are no text word.
            if (text && object->typeCode() == ProjectProvenance::TYPE_CODE)
                continue;
            const auto copy = throughFile(*object, text);
            EXPECT_TRUE(sameTokens(tokensOf(*object), tokensOf(*copy)))
                << object->typeCode() << (text ? " text" : " binary");
            const std::unique_ptr<Archive::ObjectBase> clone(object->clone());
            EXPECT_TRUE(sameTokens(tokensOf(*object), tokensOf(*clone))) << object->typeCode();
        }
    }
}

TEST(ProjectRecords, ConstructionDefaults)
{
    const ProjectProperties p;
    EXPECT_EQ(p.lengthUnit, ProjectProperties::Centimeters);
    EXPECT_EQ(ProjectProperties::lengthUnitName(p.lengthUnit), "Centimeters");
    EXPECT_EQ(p.locale.dateFormat, "dd/MM/yyyy");
    EXPECT_EQ(p.canvas.size, QSize(8000, 6000));
    EXPECT_EQ(std::make_tuple(p.canvas.gridSpacing, p.canvas.gridSubdivisions, p.canvas.canvasColour,
                              p.canvas.gridColour),
              std::make_tuple(240u, 4u, 0xFFFFFFFFu, 0xFFA0A0A4u));
    EXPECT_EQ(p.networkPrimaryController, 0xFFFFFFFFu);
    EXPECT_EQ(std::make_tuple(p.resourceFlags, p.textTimeFormat, p.textDateFormat, p.colourA, p.colourB),
              std::make_tuple(2u, QString("%X"), QString("%x"), 0xFFFF0000u, 0xFF0000FFu));
    EXPECT_FALSE(p.location.isSet());
    EXPECT_FALSE(p.location.timeZone().isValid());

    const DaliTestSchedule schedule;
    EXPECT_EQ(std::make_tuple(schedule.byteA, schedule.byteB, schedule.kind, schedule.first, schedule.subKind,
                              schedule.second, schedule.third),
              std::make_tuple(0, 0, 2, 1, 0, 1, 0));
    EXPECT_EQ(PatchViewState().columnValues,
              (std::map<quint16, qint32>{{1, 150}, {3, 150}, {4, 150}, {6, 175}, {7, 150}}));
    EXPECT_EQ(ScheduleViewState().viewSetting, ScheduleViewState::WeekView);
    EXPECT_EQ(TimecodeBuses().settings.size(), 12u);
    for (const auto &source : EthernetSources().sources)
        EXPECT_EQ(std::make_tuple(source.mode, source.address, source.port),
                  std::make_tuple(0, 0xE0000001u, 0));
    const SourceCodeEditorData editor;
    EXPECT_EQ(std::make_tuple(editor.value1, editor.value2, editor.value3), std::make_tuple(0, -1, -1));
    EXPECT_EQ(TextProperties().font, 0xFFFFFFFFu);
    EXPECT_EQ(TextProperties().setting9, 4);
    EXPECT_EQ(ObjectFolder().linkId, 0xFFFFFFFFu);
    EXPECT_FALSE(FixtureSampler().resolution.has_value());
}

TEST(ProjectRecords, ProjectPropertiesProfileLocationAndLegacyBits)
{
    ProjectProperties p;
    p.setProfile("Big\nHall", "A\r\nB", "one\ntwo");
    EXPECT_EQ(p.projectName, "Big Hall");
    EXPECT_EQ(p.author, "A B");
    EXPECT_EQ(p.notes, "one\ntwo");

    const GeoCoord south = GeoCoord::fromDegrees(-33.875);
    EXPECT_EQ(std::make_tuple(south.hemisphere, south.degrees, south.minutes, south.seconds),
              std::make_tuple(1, 33, 52, 30));
    EXPECT_DOUBLE_EQ(south.toDegrees(), -33.875);

    p.location.latitude = south;
    EXPECT_FALSE(p.location.timeZone().isValid());
    p.location.longitude = GeoCoord::fromDegrees(151.2);
    p.location.utcOffsetMinutes = 600;
    p.location.dstStart.month = 10;
    const TimeZoneRules zone = p.location.timeZone();
    EXPECT_EQ(zone.utcOffset, 600);
    EXPECT_EQ(zone.dstStart.month, 10);

    // A stored grid spacing of 0 reads as 1.
    p.canvas.gridSpacing = 0;
    ProjectProperties back = ModelFixture::roundTrip(p);
    EXPECT_EQ(back.canvas.gridSpacing, 1u);
    EXPECT_EQ(back.location, p.location);
}

TEST(ProjectRecords, GuiFeatureStatesAndStream)
{
    const GuiFeatures fresh;
    EXPECT_EQ(fresh.features().size(), 46u);
    const std::vector<std::pair<int, int>> defaults = {{0, 1},  {13, 1}, {14, 2}, {15, 2}, {16, 1}, {18, 0},
                                                       {19, 2}, {24, 2}, {27, 2}, {30, 0}, {39, 1}, {45, 0}};
    for (const auto &d : defaults)
        EXPECT_EQ(fresh.getFeature(d.first), d.second) << d.first;
    EXPECT_EQ(fresh.getFeature(99), GuiFeatures::Disabled);

    GuiFeatures edited;
    edited.setFeature(99, GuiFeatures::Enabled);
    EXPECT_EQ(edited.features(), fresh.features());

    // Pairs read over the defaults; a stored Auto sticks only where the feature has it.
    const auto read = readTokens<GuiFeatures>(505, {{Kind::U8, 4},
                                                    {Kind::U8, 14},
                                                    {Kind::U8, 0},
                                                    {Kind::U8, 20},
                                                    {Kind::U8, 1},
                                                    {Kind::U8, 16},
                                                    {Kind::U8, 1},
                                                    {Kind::U8, 46},
                                                    {Kind::U8, 1}});
    EXPECT_EQ(read.getFeature(14), GuiFeatures::Disabled);
    EXPECT_EQ(read.getFeature(20), GuiFeatures::Disabled);
    EXPECT_EQ(read.getFeature(16), GuiFeatures::Auto);
    EXPECT_EQ(read.getFeature(46), GuiFeatures::Auto);
    EXPECT_EQ(read.getFeature(19), GuiFeatures::Enabled);
    EXPECT_EQ(read.features().size(), 47u);

    EXPECT_EQ(GuiFeatures::featureName(32), "Timeline audio");
    EXPECT_EQ(GuiFeatures::featureName(77), "Unknown");
    EXPECT_TRUE(GuiFeatures::featureDescription(7).isEmpty());
}

TEST(ProjectRecords, BusPools)
{
    AudioBuses audio;
    audio.acquire(3);
    audio.setChannels(3, 6);
    audio.acquire(3); // reported, still used
    EXPECT_TRUE(audio.isUsed(3));
    audio.release(3);
    EXPECT_FALSE(audio.isUsed(3));
    EXPECT_EQ(audio.channels(3), 0);
    EXPECT_EQ(audio.channels(4), 0);
    audio.setChannels(4, 2);
    audio.acquire(9);

    // The count byte is not trusted: four pairs follow.
    Tokens tokens = {{Kind::U8, 2}};
    for (int i = 0; i < 4; ++i)
        tokens.insert(tokens.end(), {{Kind::Bool, i == 2}, {Kind::U8, i}});
    const auto readAudio = readTokens<AudioBuses>(505, tokens);
    EXPECT_TRUE(readAudio.isUsed(2));
    EXPECT_EQ(readAudio.channels(3), 3);

    TimecodeBuses timecode;
    timecode.settings[3] = {true, 7, 8};
    timecode.release(3);
    EXPECT_EQ(std::make_tuple(timecode.settings[3].isUsed, timecode.settings[3].valueA,
                              timecode.settings[3].valueB),
              std::make_tuple(false, 7, 8));
    timecode.release(3);
    timecode.acquire(12);

    for (quint32 stored : {5u, 14u}) {
        TimecodeBuses source;
        source.settings.assign(stored, {true, 1, 2});
        const TimecodeBuses back = ModelFixture::roundTrip(source);
        ASSERT_EQ(back.settings.size(), std::max<size_t>(stored, 12)) << stored;
        EXPECT_TRUE(back.settings[4].isUsed);
        EXPECT_FALSE(back.settings[11].isUsed && stored == 5);
        EXPECT_EQ(back.settings.back().valueA, stored == 5 ? 0 : 1);
    }
}

// The address table through Qt's engine and Python's re.fullmatch with the
// pattern's own text (Python spells the absolute end \Z where Qt has \z).
TEST(ProjectRecords, PythonAgreesOnTheAddressPattern)
{
    const std::vector<std::pair<const char *, bool>> cases = {
        {"192.168.1.10", true}, {"192.168.1.10:8080", true}, {"ctrl.local", true}, {"256.1.1.1", true},
        {"host", false},        {"-a.b", false},             {"a-.b", false},      {"1.2.3.4:", false},
        {"1.2.3.4\n", false},   {"a b.c", false},            {"ab.cd:80x", false}, {"ctrl.local:8080", true},
    };
    const QString pattern = DirectConnectAddresses::addressPattern().pattern();
    QString forPython = pattern;
    forPython.replace(QStringLiteral("\\z"), QStringLiteral("\\Z"));
    QJsonArray inputs;
    for (const auto &c : cases)
        inputs.append(QString::fromLatin1(c.first));
    const QJsonArray results = pythonFullMatches(QJsonArray{forPython}, inputs);
    ASSERT_EQ(results.size(), int(cases.size()));
    const QRegularExpression qt(pattern);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(qt.match(QString::fromLatin1(cases[i].first)).hasMatch(), cases[i].second) << cases[i].first;
        EXPECT_EQ(results[int(i)].toArray()[0].toBool(), cases[i].second) << cases[i].first;
    }
}

TEST(ProjectRecords, DirectConnectAddressPattern)
{
    const QRegularExpression pattern = DirectConnectAddresses::addressPattern();
    const std::vector<std::pair<const char *, bool>> cases = {
        {"192.168.1.20", true}, {"192.168.1.20:8080", true},
        {"ab.cd", true},        {"ab.cd.ef:80", true},
        {"256.1.1.1", true},    {"1.2.3", true},
        {"a.-b", true},         {"abc", false},
        {"-a.b", false},        {"a-.b", false},
        {"a.b:", false},        {"AB.cd", true},
        {"a b.c", false},       {"ab.cd:80x", false},
        // The whole text: a line break after it is no part of an address.
        {"192.168.1.20\n", false}, {"ab.cd:80\n", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pattern.match(c.first).hasMatch(), c.second) << c.first;

    // The pattern takes any digits as a port; an address the network layer
    // cannot open is refused all the same, by the commands too.
    const std::vector<std::pair<const char *, bool>> ports = {
        {"1.2.3.4:65535", true}, {"1.2.3.4:65536", false}, {"1.2.3.4:99999", false},
        {"ctrl.local:0", true},  {"ctrl.local:4294967296", false}, {"ctrl.local", true},
    };
    DirectConnectAddresses set;
    for (const auto &c : ports) {
        EXPECT_EQ(DirectConnectAddresses::isValidAddress(c.first), c.second) << c.first;
        EXPECT_EQ(set.canAdd(c.first), c.second) << c.first;
    }

    EXPECT_TRUE(set.canAdd("ab.cd"));
    set.add("ab.cd");
    set.add("ab.cd");
    EXPECT_EQ(set.addresses.size(), 1u);
    EXPECT_FALSE(set.canAdd("ab.cd"));
    EXPECT_FALSE(set.canAdd("abc"));
    EXPECT_TRUE(set.canRemove("ab.cd"));
    set.remove("ab.cd");
    EXPECT_FALSE(set.canRemove("ab.cd"));

    // The source table has five entries whatever the count byte says.
    Tokens tokens = {{Kind::U8, 3}};
    for (int i = 0; i < 5; ++i)
        tokens.insert(tokens.end(), {{Kind::U8, i}, {Kind::U32, 0x0A000000u + i}, {Kind::U16, 100 + i}});
    const auto sources = readTokens<EthernetSources>(505, tokens);
    EXPECT_EQ(sources.sources[4].mode, 4);
    EXPECT_EQ(sources.sources[4].port, 104);
}

TEST(ProjectRecords, ObjectFolderItems)
{
    ObjectFolder folder;
    const Archive::ObjectTag a{0, 7, 1}, b{0, 7, 2}, c{0, 7, 3}, d{0, 7, 4};
    EXPECT_EQ(folder.insertItem(a, 0), 0);
    EXPECT_EQ(folder.insertItem(b, 99), 1);
    EXPECT_EQ(folder.insertItem(c, 1), 1);
    EXPECT_EQ(folder.insertItem(d, 3), 3);
    EXPECT_EQ(folder.insertItem(d, 0), 3);
    EXPECT_EQ(folder.items, (QList<Archive::ObjectTag>{a, c, b, d}));
    EXPECT_EQ(folder.indexOf(b, 0), 2);
    EXPECT_EQ(folder.indexOf(b, 3), -1);
    EXPECT_EQ(folder.indexOf(d, -1), 3);
    EXPECT_EQ(folder.indexOf(a, -10), 0);
    EXPECT_EQ(folder.indexOf(a, 9), -1);
    EXPECT_EQ(folder.indexOf({1, 7, 1}), -1);
    EXPECT_EQ(folder.removeItem(c), 1);
    EXPECT_EQ(folder.removeItem(c), -1);
}

TEST(ProjectRecords, TypeTrackerNumbers)
{
    IoMTypeTracker tracker;
    tracker.initialise(0x8000, 0x8000, 0x8000);
    tracker.usage[16].setBit(5, false);
    tracker.initialise(10, 10, 10);
    EXPECT_EQ(tracker.usage.at(16).size(), 0x8000u);
    EXPECT_TRUE(tracker.usage.at(16).testBit(5));
    EXPECT_EQ(tracker.usage.at(18).count(), 0u);
    tracker.typeNumbers[{5, 1}] = 10;
    EXPECT_EQ(tracker.numberFor({5, 1}), 10);
    EXPECT_EQ(tracker.numberFor({5, 2}), -1);
}

TEST(ProjectRecords, ProvenanceReplicationsAndSuggestions)
{
    ProjectProvenance provenance;
    EXPECT_EQ(provenance.latestKey(), 0u);
    const ProvenanceRecord same{SoftwareVersion(3, 2, 1), "r1", 505, "Linux"};
    provenance.addRecord(same);
    provenance.addRecord(same);
    EXPECT_EQ(provenance.records.size(), 1u);
    EXPECT_EQ(provenance.latestKey(), 2u);
    provenance.addRecord({SoftwareVersion(3, 3), "r1", 505, "Linux"});
    EXPECT_EQ(provenance.records.size(), 2u);
    EXPECT_EQ(provenance.latestKey(), 3u);
    const ProjectProvenance back = ModelFixture::roundTrip(provenance);
    EXPECT_TRUE(back.records.at(2) == same);

    OnboardingState onboarding;
    onboarding.setSuggestionDone(U1, true);
    onboarding.setSuggestionDone(U1, true);
    EXPECT_EQ(onboarding.doneSuggestions.size(), 1);
    onboarding.setSuggestionIgnored(U2, false);
    EXPECT_TRUE(onboarding.ignoredSuggestions.isEmpty());
    onboarding.setSuggestionDone(U1, false);
    EXPECT_FALSE(onboarding.isSuggestionDone(U1));
}

class ProjectReplicationNames : public ModelFixture::Database
{
};

TEST_F(ProjectReplicationNames, GeneratedAndStoredNames)
{
    auto addReplication = [&](const QString &name) {
        auto *replication = new ProjectReplication;
        replication->name = name;
        return add(ProjectReplication::ARRAY_ID, replication);
    };
    const Archive::ObjectId unnamed = addReplication("");
    ASSERT_EQ(unnamed, 0u);
    addReplication("North");
    addReplication("");
    const Archive::ObjectId third = addReplication("");
    bool generated = false;
    EXPECT_EQ(ProjectReplication::displayName(unnamed, db, &generated), "Default");
    EXPECT_TRUE(generated);
    EXPECT_EQ(ProjectReplication::displayName(third, db, &generated), "Replication 3");
    EXPECT_EQ(ProjectReplication::displayName(1, db, &generated), "North");
    EXPECT_FALSE(generated);
    EXPECT_EQ(ProjectReplication::displayName(0xFFFFFFFF, db), "");
    EXPECT_EQ(ProjectReplication::displayName(50, db), "");
}

TEST(ProjectRecords, CustomPropertiesAddAndQuery)
{
    CustomProperties custom;
    custom.addProperties(2, 5, {{"Colour", "red"}});
    EXPECT_TRUE(custom.kinds.empty());
    custom.kinds[2];
    custom.addProperties(2, 5, {{"Colour", "red"}, {"Zone", ""}});
    custom.addProperties(2, 5, {{"Colour", "blue"}});
    custom.addProperties(2, 6, {{"Colour", "green"}});
    EXPECT_EQ(custom.propertiesOf(2, 5), (QMap<QString, QString>{{"Colour", "red"}}));
    EXPECT_EQ(custom.propertiesOf(2, 6), (QMap<QString, QString>{{"Colour", "green"}}));
    EXPECT_TRUE(custom.propertiesOf(3, 5).isEmpty());
    EXPECT_EQ(custom.kinds[2].count("Zone"), 0u);

    // The reader adds to what is there; a repeated id replaces its value.
    const Tokens tokens = {{Kind::U8, 1},
                           {Kind::U32, 2u},
                           {Kind::U8, 1},
                           {Kind::String, QString("Colour")},
                           {Kind::U16, 2},
                           {Kind::U32, 5u},
                           {Kind::String, QString("pink")},
                           {Kind::U32, 9u},
                           {Kind::String, QString("grey")}};
    MemoryInStream in(505, tokens);
    custom.read(in);
    EXPECT_EQ(custom.kinds[2]["Colour"], (CustomProperties::Values{{5, "pink"}, {6, "green"}, {9, "grey"}}));

    // More entries than a count can say: the stream still reads back whole.
    CustomProperties many;
    for (quint32 kind = 0; kind < 256; ++kind)
        many.kinds[kind]["p"][1] = "v";
    for (int name = 0; name < 256; ++name)
        many.kinds[0][QString::number(name)][1] = "v";
    for (quint32 id = 0; id < 65536; ++id)
        many.kinds[1]["p"][id] = "v";
    const CustomProperties back = ModelFixture::roundTrip(many);
    EXPECT_EQ(back.kinds.size(), 255u);
    EXPECT_EQ(back.kinds.at(0).size(), 255u);
    EXPECT_EQ(back.kinds.at(1).at("p").size(), 65535u);
}

// Additions past what the written counts can say are refused, so that what
// the record holds is what a save keeps.
TEST(ProjectRecords, CustomPropertiesRefuseWhatACountCannotSay)
{
    CustomProperties custom;
    CustomProperties::Names &names = custom.kinds[4];
    for (int name = 0; name < 254; ++name)
        names[QString::number(name)][1] = "v";
    EXPECT_FALSE(custom.addProperties(4, 2, {{"a", "x"}, {"b", "y"}}));
    EXPECT_EQ(names.size(), 254u);
    EXPECT_EQ(names.count("a"), 0u);
    EXPECT_TRUE(custom.addProperties(4, 2, {{"a", "x"}, {"0", "y"}}));
    EXPECT_EQ(names.size(), 255u);
    EXPECT_FALSE(custom.addProperties(4, 3, {{"b", "y"}}));

    CustomProperties::Values &values = names["0"];
    for (quint32 id = 0; values.size() < 65535; ++id)
        values.emplace(id + 100, "w");
    EXPECT_FALSE(custom.addProperties(4, 99, {{"0", "new"}}));
    EXPECT_EQ(values.count(99), 0u);
    // A value that is already there takes no room.
    EXPECT_TRUE(custom.addProperties(4, 100, {{"0", "kept"}}));

    const CustomProperties back = ModelFixture::roundTrip(custom);
    EXPECT_EQ(back.kinds, custom.kinds);
}

TEST(ProjectRecords, ProvenanceNumbersRepeatedSaves)
{
    ProjectProvenance provenance;
    const ProvenanceRecord same{SoftwareVersion(4, 0, 2), "abc1234", 505, "Linux"};
    for (int i = 0; i < 3; ++i)
        provenance.addRecord(same);
    ASSERT_EQ(provenance.records.size(), 1u);
    EXPECT_EQ(provenance.records.begin()->first, 3u);
    provenance.addRecord({SoftwareVersion(4, 0, 2), "abc1234", 505, "Windows"});
    EXPECT_EQ(provenance.latestKey(), 4u);
    EXPECT_EQ(provenance.records.size(), 2u);
}

TEST(ProjectRecords, ScheduleViewStateKeepsOnlyWhatItStores)
{
    ScheduleViewState state;
    state.viewSetting = ScheduleViewState::GridView;
    state.shownDate = QDate(2026, 3, 31);
    state.zoom = 150.0;
    state.dayScrollX = 10;
    state.weekScrollY = 20;
    state.setTagSetVisible(3, true);
    state.setSpaceVisible(70, true);
    state.savedState = QByteArray("\x01splitter", 9);
    const ScheduleViewState back = ModelFixture::roundTrip(state);
    EXPECT_EQ(back.viewSetting, ScheduleViewState::GridView);
    EXPECT_EQ(back.visibleTagSets, state.visibleTagSets);
    EXPECT_EQ(back.visibleSpaces, state.visibleSpaces);
    EXPECT_EQ(back.savedState, state.savedState);
    EXPECT_TRUE(back.shownDate.isNull());
    EXPECT_EQ(back.zoom, 0.0);
    EXPECT_EQ(back.dayScrollX, 0);
    EXPECT_EQ(back.weekScrollY, 0);
}

TEST(ProjectRecords, ResourceManagerRecordClonesAndStreamsNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("clip.wav");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("sound");
    }
    VastelProjectResourceManager manager;
    EXPECT_EQ(manager.typeCode(), Archive::ObjectBase::TypeCode);
    const QUuid uuid = manager.addFile(file);
    ASSERT_FALSE(uuid.isNull());
    const uint32_t db = Archive::createDatabase(projectDatabaseSettings(), ArchiveArrayTable, Archive::NoId);
    manager.refresh(dir.path(), db);
    Archive::deleteDatabase(db);
    manager.pendingCopies.append(qMakePair(QString("from"), QString("to")));
    manager.replacements.insert("old", "new");
    manager.setObjectId(27);

    const std::unique_ptr<VastelProjectResourceManager> copy(manager.clone());
    EXPECT_EQ(copy->objectId(), Archive::INVALID_OBJECT);
    EXPECT_EQ(copy->size(), 1u);
    ASSERT_NE(copy->record(uuid), nullptr);
    EXPECT_EQ(copy->record(uuid)->sourcePath, manager.record(uuid)->sourcePath);
    EXPECT_EQ(copy->workingFolder(), dir.path());
    EXPECT_EQ(copy->pendingCopies, manager.pendingCopies);
    EXPECT_EQ(copy->replacements, manager.replacements);

    TestStreams::MemoryOutStream out(CurrentStreamVersion);
    manager.write(out);
    EXPECT_TRUE(out.tokens().empty());
}

TEST(ProjectRecords, ProgrammingState)
{
    TextProperties base;
    TextProperties change = TextProperties::unsetChange();
    base.merge(change);
    EXPECT_TRUE(base == TextProperties());
    change.font = 3;
    change.setting7 = -9;
    base.merge(change);
    EXPECT_EQ(base.font, 3u);
    EXPECT_EQ(base.setting7, -9);
    EXPECT_EQ(base.setting9, 4);
    TextProperties all;
    all.setting1 = 4;
    all.setting9 = 12;
    TextProperties target;
    target.merge(all);
    EXPECT_TRUE(target == all);

    PresetTemplateState templates;
    EXPECT_EQ(templates.nextNumber(), 0);
    templates.orderNumbers = {{U1, 0}, {U2, 4}, {QUuid::createUuid(), 2}};
    EXPECT_EQ(templates.nextNumber(), 5);
    templates.orderNumbers[U1] = 65535;
    EXPECT_EQ(templates.nextNumber(), 0);

    const auto mask = readTokens<PlanItemMaskState>(505, {{Kind::Tag, 9u},
                                                          {Kind::U32, 3u},
                                                          {Kind::U32, 48u},
                                                          {Kind::U32, 4u},
                                                          {Kind::U32, 48u},
                                                          {Kind::EndTag, 9u}});
    EXPECT_EQ(mask.maskedArrays, (std::set<quint32>{4, 48}));
    EXPECT_TRUE(mask.isMasked(48));
    EXPECT_FALSE(mask.isMasked(45));

    const auto slotValues = readTokens<TextSlotValues>(505, {{Kind::Tag, 8u},
                                                             {Kind::U32, 2u},
                                                             {Kind::String, QString("a")},
                                                             {Kind::String, QString("1")},
                                                             {Kind::String, QString("a")},
                                                             {Kind::String, QString("2")},
                                                             {Kind::EndTag, 8u}});
    EXPECT_EQ(slotValues.values, (std::map<QString, QString>{{"a", "2"}}));
}

TEST(ProjectRecords, SamplerResolutionAndGeometry)
{
    FixtureSampler unset;
    MemoryOutStream out(505);
    unset.write(out);
    EXPECT_EQ(out.tokens()[0].value.toUInt(), 0u);
    EXPECT_EQ(out.tokens()[1].value.toUInt(), 0u);

    FixtureSampler sampler;
    sampler.resolution = std::make_pair(quint16(4), quint16(3));
    sampler.geometry = FixtureSamplerGeometry{};
    MemoryInStream in(
        505, {{Kind::U16, 5}, {Kind::U16, 0}, {Kind::Tag, 37u}, {Kind::Bool, false}, {Kind::EndTag, 37u}});
    sampler.read(in);
    EXPECT_EQ(sampler.resolution, std::make_pair(quint16(4), quint16(3)));
    EXPECT_FALSE(sampler.geometry.has_value());
}

TEST(ProjectRecords, DaliGroupBits)
{
    DaliInterface line;
    line.groups[1] = {"Ends", (quint64(1) << 63) | 1};
    MemoryOutStream out(505);
    line.write(out);
    std::vector<uint> bytes;
    bool inBits = false;
    for (const Token &t : out.tokens()) {
        if (t.kind == Kind::Tag && t.value.toUInt() == 19)
            inBits = true;
        else if (t.kind == Kind::EndTag && t.value.toUInt() == 19)
            inBits = false;
        else if (inBits)
            bytes.push_back(t.value.toUInt());
    }
    EXPECT_EQ(bytes, (std::vector<uint>{1, 0, 0, 0, 0, 0, 0, 128}));
}

TEST(ProjectRecords, ViewStateOperations)
{
    ScheduleViewState schedule;
    schedule.setTagSetVisible(0xFFFFFFFF, true);
    EXPECT_EQ(schedule.visibleTagSets.size(), 0u);
    schedule.setTagSetVisible(40, true);
    EXPECT_EQ(schedule.visibleTagSets.size(), 41u);
    EXPECT_TRUE(schedule.isTagSetVisible(40));
    EXPECT_FALSE(schedule.isTagSetVisible(400));
    schedule.setSpaceVisible(9, false);
    EXPECT_EQ(schedule.visibleSpaces.size(), 0u);
    schedule.setTagSetVisible(40, false);
    EXPECT_FALSE(schedule.isTagSetVisible(40));

    TimelineViewState timelines;
    timelines.setShortList({1, 65536 + 2});
    EXPECT_EQ(timelines.shortListAsInts(), (QList<quint32>{1, 2}));
    struct Case
    {
        TimelineTransformData before;
        qint32 length;
        TimelineTransformData after;
    };
    const qint32 unset = TimelineTransformData::UNSET;
    const std::vector<Case> cases = {
        {{1000, 5000}, 3000, {0, 3000}},  {{2000, 3000}, 2500, {1500, 2500}}, {{100, 900}, 1000, {100, 900}},
        {{unset, 8000}, 4000, {0, 4000}}, {{100, unset}, 50, {100, unset}},
    };
    for (const Case &c : cases) {
        timelines.setTransform(1, c.before);
        timelines.fitToLength(1, c.length);
        TimelineTransformData now;
        ASSERT_TRUE(timelines.transformFor(1, now));
        EXPECT_EQ(std::make_pair(now.first, now.second), std::make_pair(c.after.first, c.after.second))
            << c.length;
    }
    timelines.fitToLength(7, 10);
    TimelineTransformData none;
    EXPECT_FALSE(timelines.transformFor(7, none));

    // Stored columns replace the defaults.
    const auto patch = readTokens<PatchViewState>(505, {{Kind::Tag, 8u},
                                                        {Kind::U32, 2u},
                                                        {Kind::U16, 1},
                                                        {Kind::I32, 90},
                                                        {Kind::U16, 2},
                                                        {Kind::I32, 80},
                                                        {Kind::EndTag, 8u}});
    EXPECT_EQ(patch.columnValues, (std::map<quint16, qint32>{{1, 90}, {2, 80}}));
}
