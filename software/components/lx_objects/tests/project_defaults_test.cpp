/*
 * Sets up project databases and checks the records every project must hold, their fixed slots, and
 * what a repeated set-up leaves alone. ensureProjectDefaults() adds what is lacking and can run
 * again on a loaded project; initialiseNewProject() follows it in the same transaction and applies
 * the wizard's choices. The first test creates, saves and reloads a project folder itself, while
 * the later ones build on the Defaults fixture. Several of them put an object in place first to
 * see whether it is kept or refused.
 */
#include "lx_objects/audio_buses.h"
#include "lx_objects/custom_properties.h"
#include "lx_objects/dali_project_properties.h"
#include "lx_objects/direct_connect_addresses.h"
#include "lx_objects/ethernet_sources.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_keywords.h"
#include "lx_objects/flavour_definitions.h"
#include "lx_objects/function.h"
#include "lx_objects/group.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/hadrel_config_data.h"
#include "lx_objects/interface_manager_state.h"
#include "lx_objects/io_m_type_tracker.h"
#include "lx_objects/object_folder.h"
#include "lx_objects/onboarding_state.h"
#include "lx_objects/programming/built_in_curve_sets.h"
#include "lx_objects/programming/crossfade_path.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/dimmer_curve.h"
#include "lx_objects/programming/fx_table.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger_directories.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/project_replication.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/timecode_buses.h"
#include "lx_objects/timeline_view_state.h"
#include "lx_objects/vastel_project_resource_manager.h"
#include "lx_objects/view_states.h"
#include "lx_objects/web_interface_properties.h"

#include "model_fixture.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <map>

namespace {

// One expected record: its array and id, and a check of the stored object's class. The check is a
// function pointer, so records of unrelated classes fit one table.
struct Slot
{
    Archive::ArrayId array;
    Archive::ObjectId id;
    bool (*holds)(const Archive::ObjectBase *);
    const char *what;
};

// dynamic_cast of a null pointer gives null, so an absent record fails just like one of the wrong
// class.
template <class T> bool isA(const Archive::ObjectBase *object)
{
    return dynamic_cast<const T *>(object) != nullptr;
}

// The singleton records every project holds, at their fixed places.
const Slot Singletons[] = {
    {0, 0, isA<ProjectProperties>, "ProjectProperties"},
    {0, 3, isA<TimecodeBuses>, "TimecodeBuses"},
    {0, 4, isA<AudioBuses>, "AudioBuses"},
    {0, 5, isA<EthernetSources>, "EthernetSources"},
    {0, 6, isA<WebInterfaceProperties>, "WebInterfaceProperties"},
    {0, 7, isA<TriggerDirectory>, "TriggerDirectory"},
    {0, 8, isA<DaliSceneDirectory>, "DaliSceneDirectory"},
    {0, 9, isA<DaliProjectProperties>, "DaliProjectProperties"},
    {0, 10, isA<CustomProperties>, "CustomProperties"},
    {0, 11, isA<TextSlotValues>, "TextSlotValues"},
    {0, 13, isA<DirectConnectAddresses>, "DirectConnectAddresses"},
    {0, 15, isA<ProjectProvenance>, "ProjectProvenance"},
    {0, 17, isA<HadrelConfigData>, "HadrelConfigData"},
    {0, 18, isA<PresetTemplateState>, "PresetTemplateState"},
    {37, 27, isA<VastelProjectResourceManager>, "VastelProjectResourceManager"},
    {0, 14, isA<IoMTypeTracker>, "IoMTypeTracker"},
    {0, 2, isA<GuiFeatures>, "GuiFeatures"},
    {42, 0, isA<ProjectReplication>, "ProjectReplication"},
    {5, 0, isA<Group>, "All Groups"},
    {5, 1, isA<Group>, "All Fixtures"},
    {5, 2, isA<Group>, "All Pixel Matrices"},
    {28, 0, isA<ObjectFolder>, "ObjectFolder 0"},
    {28, 1, isA<ObjectFolder>, "ObjectFolder 1"},
    {28, 2, isA<ObjectFolder>, "ObjectFolder 2"},
    {35, 0, isA<ColourDataState>, "ColourDataState"},
    {35, 1, isA<BrowserState>, "BrowserState"},
    {35, 2, isA<LayoutManagerState>, "LayoutManagerState"},
    {35, 3, isA<InterfaceManagerState>, "InterfaceManagerState"},
    {35, 4, isA<ReportWidgetState>, "ReportWidgetState"},
    {35, 5, isA<ExportWizardState>, "ExportWizardState"},
    {35, 6, isA<PixelMatrixViewState>, "PixelMatrixViewState"},
    {35, 7, isA<DaliViewState>, "DaliViewState"},
    {35, 12, isA<ScheduleViewState>, "ScheduleViewState"},
    {35, 8, isA<TimelineViewState>, "TimelineViewState"},
    {35, 9, isA<TriggerViewState>, "TriggerViewState"},
    {35, 11, isA<PatchViewState>, "PatchViewState"},
    {35, 13, isA<OnboardingState>, "OnboardingState"},
    {35, 14, isA<PlanItemMaskState>, "PlanItemMaskState"},
};

// The arrays whose object counts are compared across save and reload and which are searched for
// pending changes. An array left out of this list is passed over by both checks.
const Archive::ArrayId DefaultArrays[] = {0, 1, 5, 15, 28, 31, 32, 33, 35, 37, 42};

std::map<Archive::ArrayId, uint32_t> countsOf(uint32_t db)
{
    std::map<Archive::ArrayId, uint32_t> counts;
    for (Archive::ArrayId array : DefaultArrays)
        counts[array] = Archive::arrayObjectCount(array, db);
    return counts;
}

void expectDefaults(uint32_t db)
{
    for (const Slot &slot : Singletons) {
        const auto object = Archive::getObject(slot.array, slot.id, db);
        EXPECT_TRUE(slot.holds(object.get())) << slot.what;
    }
    const char *groups[] = {"All Groups", "All Fixtures", "All Pixel Matrices"};
    for (Archive::ObjectId id = 0; id < 3; ++id)
        EXPECT_EQ(Archive::getObject<Group>(id, db)->id.name(), groups[id]);
    EXPECT_EQ(Archive::getObject<Group>(0, db)->members, (QVector<quint64>{FixOrGroupKey(3, 1).value}));
    // For (3, 1) the value is 1 * 65536 + 3, so group 0 holds exactly one member, with that key.
    EXPECT_EQ(FixOrGroupKey(3, 1).value, 0x010003u);
    EXPECT_TRUE(Archive::getObject<Group>(1, db)->members.isEmpty());
    EXPECT_EQ(Archive::getObject<ProjectReplication>(0, db)->uuid, Archive::databaseUuid(db));
    const auto tracker = Archive::getObject(0, 14, db);
    const auto &usage = dynamic_cast<const IoMTypeTracker &>(*tracker).usage;
    ASSERT_EQ(usage.size(), 3u);
    for (quint32 key : {16u, 17u, 18u})
        EXPECT_EQ(usage.at(key).size(), 32768u) << key;
    EXPECT_EQ(Archive::arrayObjectCount(CrossfadePath::ARRAY_ID, db), 14u);
    EXPECT_EQ(Archive::arrayObjectCount(FxTable::ARRAY_ID, db), 18u);
    EXPECT_EQ(Archive::arrayObjectCount(DimmerCurve::ARRAY_ID, db), 8u);
    // Cuelists are added one for each timeline, and no timeline exists here.
    EXPECT_EQ(Archive::arrayObjectCount(Cuelist::ARRAY_ID, db), 0u);
}

TEST(ProjectDefaults, ANewDatabaseHoldsEveryDefaultAndKeepsThemThroughASave)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::map<Archive::ArrayId, uint32_t> counts;
    {
        // false starts a new project in the folder; the second open below passes true and loads
        // what was saved there.
        Archive::LoadSettings settings = ProjectDatabase::loadSettings(folder.path(), false, "version 505");
        const uint32_t db = ProjectDatabase::open(settings);
        {
            Archive::EditTransaction edit(db);
            // The order matters: initialiseNewProject() works on records that
            // ensureProjectDefaults() has put in place, and one commit stores the results of both.
            ensureProjectDefaults(db);
            initialiseNewProject(db, VastelProjectInitialiser());
            edit.commit();
        }
        expectDefaults(db);
        EXPECT_EQ(Archive::arrayObjectCount(1, db), 28u);
        const auto colours = Archive::getObject(35, 0, db);
        const auto &state = dynamic_cast<const ColourDataState &>(*colours);
        EXPECT_EQ(state.listA, (QList<quint32>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
        EXPECT_EQ(state.listB, (QList<quint32>{0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FFFF, 0xFFFF00FF,
                                               0xFFFFFF00, 0xFFFFFFFF, 0xFF000000}));
        counts = countsOf(db);
        Archive::saveDatabase(db, 0);
        Archive::deleteDatabase(db);
    }

    Archive::LoadSettings settings = ProjectDatabase::loadSettings(folder.path(), true, QByteArray());
    const uint32_t db = ProjectDatabase::open(settings);
    // Only the run-time record of the transient array is rebuilt.
    EXPECT_FALSE(Archive::getObject(37, 27, db).isValid());
    {
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        edit.commit();
    }
    expectDefaults(db);
    // Equal counts show that the second set-up restored the transient record and added no
    // duplicates.
    EXPECT_EQ(countsOf(db), counts);
    {
        // A third run on a complete project must write nothing. pendingView() is read before the
        // transaction ends, as it shows changes not yet committed; null and empty both mean there
        // are none.
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        for (Archive::ArrayId array : DefaultArrays) {
            const auto *pending = Archive::findArray(array, db)->pendingView();
            EXPECT_TRUE(pending == nullptr || pending->empty()) << array;
        }
        edit.abandon();
    }
    Archive::deleteDatabase(db);
}

// Gives each test an open database without project defaults, so a test can place its own objects
// before it calls run().
class Defaults : public ModelFixture::Database
{
protected:
    void run(bool newProject = false,
             const VastelProjectInitialiser &initialiser = VastelProjectInitialiser())
    {
        Archive::EditTransaction edit(db);
        ensureProjectDefaults(db);
        if (newProject)
            initialiseNewProject(db, initialiser);
        edit.commit();
    }
};

TEST_F(Defaults, StandardFunctionsTakeTheirIdsInRowOrder)
{
    ASSERT_EQ(STANDARD_FUNCTIONS.size(), 28u);
    // The rows aren't sorted by id: row 10 has id 11 and row 11 has id 10, and rows 12 and 13 are
    // swapped in the same way. A row's position must not be taken for its id.
    EXPECT_EQ(STANDARD_FUNCTIONS[10].id, 11);
    EXPECT_EQ(STANDARD_FUNCTIONS[11].id, 10);
    EXPECT_EQ(STANDARD_FUNCTIONS[12].id, 13);
    EXPECT_EQ(STANDARD_FUNCTIONS[13].id, 12);
    run(true);
    struct Case
    {
        Archive::ObjectId id;
        const char *name;
        qint32 mask;
    };
    // Each mask here has a single bit set. The id is the slot the function is stored in, so 10
    // must hold Colour Mode and 11 Colour. Amber has 0x80, not the 0x04 of the other colour
    // functions listed.
    const Case cases[] = {
        {0, "Intensity", 0x01},      {4, "Colour Temperature", 0x04},
        {5, "Amber", 0x80},          {8, "Pan", 0x02},
        {10, "Colour Mode", 0x04},   {11, "Colour", 0x04},
        {12, "Colour Mode 2", 0x04}, {13, "Colour 2", 0x04},
        {17, "Gobo <>", 0x08},       {22, "Iris", 0x10},
        {27, "Brightness", 0x80},
    };
    for (const Case &c : cases) {
        const auto object = Archive::getObject(1, c.id, db);
        const auto *function = dynamic_cast<const Function *>(object.get());
        ASSERT_NE(function, nullptr) << c.id;
        EXPECT_EQ(function->name(), c.name);
        EXPECT_EQ(function->categories(), c.mask) << c.name;
    }
}

TEST_F(Defaults, GroupZeroGainsTheMemberOnlyWithANewGroupOne)
{
    auto *fixtures = new Group;
    fixtures->id.setName("Mine");
    // An id set beforehand asks for that slot, so this group takes the place of the default group
    // 1.
    Archive::ObjectId id = 1;
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> object(fixtures, 0, 0);
        Archive::addObject(Group::ARRAY_ID, id, object, db);
        edit.commit();
    }
    run();
    // Group 0 is created by run() but gets its member only when group 1 is created too. The group
    // found at id 1 keeps its name.
    EXPECT_TRUE(Archive::getObject<Group>(0, db)->members.isEmpty());
    EXPECT_EQ(Archive::getObject<Group>(1, db)->id.name(), "Mine");
}

TEST_F(Defaults, EveryTimelineGetsItsCuelist)
{
    for (int i = 0; i < 3; ++i)
        add(Timeline::ARRAY_ID, new Timeline);
    // A cuelist already stands at id 1, so run() has only 0 and 2 to fill: one cuelist under each
    // timeline's id, three in all.
    Archive::ObjectId existing = 1;
    {
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<Archive::ObjectBase> object(new Cuelist, 0, 0);
        Archive::addObject(Cuelist::ARRAY_ID, existing, object, db);
        edit.commit();
    }
    const auto before = Archive::getObject(Cuelist::ARRAY_ID, 1, db);
    run();
    EXPECT_EQ(Archive::arrayObjectCount(Cuelist::ARRAY_ID, db), 3u);
    for (Archive::ObjectId id = 0; id < 3; ++id)
        EXPECT_TRUE(Archive::getObject<Cuelist>(id, db).isValid()) << id;
    EXPECT_EQ(Archive::getObject(Cuelist::ARRAY_ID, 1, db).get(), before.get());
}

// The edition adds its own features in the same transaction, before the defaults.
TEST_F(Defaults, PendingEditionFeaturesAreKept)
{
    // The features are pending, not committed, when the defaults are ensured. Slot 2 must count as
    // taken within the open transaction, or the set-up would try to add a second record there.
    Archive::EditTransaction edit(db);
    Archive::ObjectId slot = 2;
    Archive::ObjectPtr<Archive::ObjectBase> features(new GuiFeatures, 0, 0);
    Archive::addObject(0, slot, features, db);
    EXPECT_NO_THROW(ensureProjectDefaults(db));
    edit.commit();
    EXPECT_EQ(Archive::getObject(0, 2, db).get(), features.get());
}

// A minimal edition with a product code of choice. It disables feature 14, which serves as a mark
// that the edition's own defaults reached the stored record.
class TestEdition : public FlavourDefinition
{
public:
    explicit TestEdition(quint8 number)
        : FlavourDefinition(std::make_unique<TirnelRotaryDialProperties>(), std::make_unique<TirnelGpioProperties>()),
          m_number(number)
    {
    }
    // The edition's name follows from this code: 2 has a name, while 4 has none and gives
    // "unknown".
    quint8 productCode() const override { return m_number; }
    void applyFeatureDefaults(GuiFeatures &features) const override
    {
        features.setFeature(14, GuiFeatures::Disabled);
    }

private:
    quint8 m_number;
};

TEST_F(Defaults, TheEditionsFeaturesComeFirstAndStay)
{
    const TestEdition edition(2);
    EXPECT_EQ(edition.editionName(), "Vardel Vimo");
    EXPECT_EQ(TestEdition(4).editionName(), "unknown");
    {
        Archive::EditTransaction edit(db);
        // The edition must go first. A record already in slot 2 is left alone, as the repeated
        // call below shows, so after ensureProjectDefaults() the edition could no longer disable
        // feature 14.
        edition.projectDefaults(db);
        ensureProjectDefaults(db);
        edit.commit();
    }
    const auto features = Archive::getObject(0, 2, db);
    EXPECT_EQ(dynamic_cast<const GuiFeatures &>(*features).getFeature(14), GuiFeatures::Disabled);
    Archive::EditTransaction edit(db);
    edition.projectDefaults(db);
    edit.commit();
    EXPECT_EQ(Archive::getObject(0, 2, db).get(), features.get());
}

TEST_F(Defaults, ASlotHoldingAnotherClassFailsTheSetUp)
{
    add(0, new AudioBuses); // lands at misc 0, where the project properties belong
    ASSERT_TRUE(Archive::getObject(0, 0, db).isValid());
    Archive::EditTransaction edit(db);
    // The slot is taken, but by another class, and the set-up throws instead of replacing the
    // object. Abandoning the edit drops whatever was added until then, so the one object remains.
    EXPECT_THROW(ensureProjectDefaults(db), Archive::archive_exception);
    edit.abandon();
    EXPECT_EQ(Archive::arrayObjectCount(0, db), 1u);
}

TEST_F(Defaults, WizardChoicesAndLocaleFormats)
{
    struct Case
    {
        QLocale locale;
        const char *dateFormat;
        bool twelveHour;
    };
    // Date order and clock are chosen separately: the German locale gets MM/dd/yyyy with a 24-hour
    // clock, the Australian one dd/MM/yyyy with a 12-hour clock.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yyyy", false},
        {QLocale(QLocale::English, QLocale::UnitedStates), "MM/dd/yyyy", true},
        {QLocale(QLocale::German, QLocale::Germany), "MM/dd/yyyy", false},
        {QLocale(QLocale::English, QLocale::Australia), "dd/MM/yyyy", true},
    };
    // The default locale is shared by the whole process and is put back after the loop. An ASSERT
    // failing inside the loop would return before that and leave later tests with another locale.
    const QLocale saved;
    VastelProjectInitialiser initialiser;
    // Line breaks must vanish from the name and author but stay in the notes. Only the first five
    // letters of the name are compared, so what takes the place of the break is left open.
    initialiser.projectName = "North\nHall";
    initialiser.author = "A\r\nB";
    initialiser.notes = "line\nbreaks";
    initialiser.location.latitude.hemisphere = 0;
    initialiser.location.latitude.degrees = 51;
    initialiser.location.timeZoneName = "Europe/London";
    // Differs from the initialiser's own default of 2, so a choice that was not carried over would
    // show.
    initialiser.lengthUnit = 3;
    bool first = true;
    for (const Case &c : cases) {
        QLocale::setDefault(c.locale);
        // The first locale goes through the full set-up. The later ones only renew the locale of
        // the same project, which keeps the wizard's other choices for the checks after the loop.
        if (first) {
            run(true, initialiser);
            first = false;
        } else {
            Archive::EditTransaction edit(db);
            auto properties = Archive::editObject<ProjectProperties>(0, db);
            properties->locale = LocaleData::fromSystemLocale();
            edit.commit();
        }
        const auto properties = Archive::getObject<ProjectProperties>(0, db);
        EXPECT_EQ(properties->locale.dateFormat, c.dateFormat) << c.locale.name().toStdString();
        EXPECT_EQ(properties->locale.twelveHourClock, c.twelveHour) << c.locale.name().toStdString();
    }
    QLocale::setDefault(saved);
    const auto properties = Archive::getObject<ProjectProperties>(0, db);
    EXPECT_FALSE(properties->projectName.contains('\n'));
    EXPECT_EQ(properties->projectName.left(5), "North");
    EXPECT_FALSE(properties->author.contains('\n'));
    EXPECT_EQ(properties->notes, "line\nbreaks");
    EXPECT_EQ(properties->location, initialiser.location);
    EXPECT_EQ(properties->lengthUnit, 3);
    EXPECT_EQ(properties->scriptApiLevel, 7);
    EXPECT_FALSE(properties->cloudApiHost.isEmpty());
    EXPECT_FALSE(properties->cloudOriginDomain.isEmpty());
    EXPECT_EQ(VastelProjectInitialiser().lengthUnit, 2);
    EXPECT_NE(VastelProjectInitialiser().uuid, VastelProjectInitialiser().uuid);
}

// Answers every lookup, so any name looked up after start-up would change.
class Everything : public QTranslator
{
public:
    QString translate(const char *, const char *source, const char *, int) const override
    {
        return QStringLiteral("<%1>").arg(QString::fromLatin1(source));
    }
    // The base class counts a translator with nothing loaded as empty, and installTranslator()
    // returns false for an empty one.
    bool isEmpty() const override { return false; }
};

TEST_F(Defaults, CurveNamesKeepTheirSourceWordingUnderALaterTranslator)
{
    // QCoreApplication refers to argc and argv for as long as it lives, so both are declared
    // before it and outlive it.
    int argc = 1;
    char name[] = "test";
    char *argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app = std::make_unique<QCoreApplication>(argc, argv);
    Everything translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    // Proves that the translator is active; without this, unchanged names would prove nothing.
    ASSERT_EQ(QCoreApplication::translate("QObject", "Linear", "XFade Path"), "<Linear>");
    run();
    QCoreApplication::removeTranslator(&translator);

    const char *paths[] = {"Default",      "Linear",         "Start",        "End",
                           "Braked",       "Accelerated",    "Damped",       "Overshoot",
                           "Col At Start", "Col At End",     "Int At Start", "Int At End",
                           "Colour First", "Intensity First"};
    for (Archive::ObjectId id = 0; id < 14; ++id)
        EXPECT_EQ(Archive::getObject<CrossfadePath>(id, db)->name(), paths[id]);
    const char *shapes[] = {"None", "Square", "Triangle", "Sawtooth", "Sine", "Cosine"};
    // The condition keeps shapes from being read past its six entries, as ids 6 to 17 lie beyond
    // them.
    for (Archive::ObjectId id = 0; id < 18; ++id)
        EXPECT_EQ(Archive::getObject<FxTable>(id, db)->name(), id < 6 ? shapes[id] : "") << id;
}

} // namespace
