#include "lx_objects/project_defaults.h"

#include "lx_objects/audio_buses.h"
#include "lx_objects/custom_properties.h"
#include "lx_objects/dali_project_properties.h"
#include "lx_objects/direct_connect_addresses.h"
#include "lx_objects/ethernet_sources.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_keywords.h"
#include "lx_objects/function.h"
#include "lx_objects/group.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/hadrel_config_data.h"
#include "lx_objects/interface_manager_state.h"
#include "lx_objects/io_m_type_tracker.h"
#include "lx_objects/object_folder.h"
#include "lx_objects/onboarding_state.h"
#include "lx_objects/programming/built_in_curve_sets.h"
#include "lx_objects/programming/cuelist.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/programming/trigger_directories.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/project_replication.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/timecode_buses.h"
#include "lx_objects/timeline_view_state.h"
#include "lx_objects/vastel_project_resource_manager.h"
#include "lx_objects/view_states.h"
#include "lx_objects/web_interface_properties.h"

#include "tarnix_core/archive/database.h"

#include <QCoreApplication>
#include <QLocale>

const QString DEFAULT_CLOUD_PORTAL_HOST = QStringLiteral("portal.tirnel-cloud.example");
const QString DEFAULT_CLOUD_API_HOST = QStringLiteral("api.tirnel-cloud.example");

namespace {

constexpr Archive::ArrayId Misc = 0;
constexpr Archive::ArrayId Functions = 1;
constexpr Archive::ArrayId UsageTracker = 37;
constexpr Archive::ArrayId UserInterfaceStateArray = 35;
constexpr quint32 IoMTypeBits = 32768;

void ensureGroup(Archive::ObjectId id, const char *name, quint32 dbId, bool *created)
{
    *created = false;
    if (Archive::getObject<Group>(id, dbId).isValid())
        return;
    auto *group = new Group;
    group->id.setName(QCoreApplication::translate("QObject", name));
    Archive::ObjectPtr<Archive::ObjectBase> object(static_cast<Archive::ObjectBase *>(group), 0, 0);
    Archive::addObject(Group::ARRAY_ID, id, object, dbId);
    *created = true;
}

void ensureCuelists(quint32 dbId)
{
    Archive::ObjectIterator<Timeline> timelines = Archive::objects<Timeline>(dbId);
    while (timelines.next()) {
        ensureObject<Cuelist>(Cuelist::ARRAY_ID, timelines->objectId(), dbId);
    }
}

} // namespace

void ensureProjectDefaults(quint32 dbId)
{
    ensureObject<ProjectProperties>(Misc, 0, dbId);
    ensureObject<TimecodeBuses>(Misc, 3, dbId);
    ensureObject<AudioBuses>(Misc, 4, dbId);
    ensureObject<EthernetSources>(Misc, 5, dbId);
    ensureObject<WebInterfaceProperties>(Misc, 6, dbId);
    ensureObject<TriggerDirectory>(Misc, 7, dbId);
    ensureObject<DaliSceneDirectory>(Misc, 8, dbId);
    ensureObject<DaliProjectProperties>(Misc, 9, dbId);
    ensureObject<CustomProperties>(Misc, 10, dbId);
    ensureObject<TextSlotValues>(Misc, 11, dbId);
    ensureObject<DirectConnectAddresses>(Misc, 13, dbId);
    ensureObject<ProjectProvenance>(Misc, 15, dbId);
    ensureObject<HadrelConfigData>(Misc, 17, dbId);
    ensureObject<PresetTemplateState>(Misc, 18, dbId);
    ensureObject<VastelProjectResourceManager>(UsageTracker, VastelProjectResourceManager::OBJECT_ID, dbId);

    const Archive::ObjectPtr<Archive::ObjectBase> tracker =
        Archive::getObject(Misc, IoMTypeTracker::OBJECT_ID, dbId);
    if (!dynamic_cast<const IoMTypeTracker *>(tracker.get())) {
        auto *created = new IoMTypeTracker;
        created->initialise(IoMTypeBits, IoMTypeBits, IoMTypeBits);
        Archive::ObjectPtr<Archive::ObjectBase> object(static_cast<Archive::ObjectBase *>(created), 0, 0);
        Archive::ObjectId id = IoMTypeTracker::OBJECT_ID;
        Archive::addObject(Misc, id, object, dbId);
    }

    // The edition's own features are still pending in this transaction.
    const Archive::ObjectPtr<Archive::ObjectBase> features = Archive::getLatestObject(Misc, 2, dbId);
    if (!dynamic_cast<const GuiFeatures *>(features.get())) {
        Archive::ObjectPtr<Archive::ObjectBase> object(static_cast<Archive::ObjectBase *>(new GuiFeatures), 0,
                                                       0);
        Archive::ObjectId id = 2;
        Archive::addObject(Misc, id, object, dbId);
    }

    const Archive::ObjectPtr<Archive::ObjectBase> replication =
        Archive::getObject(ProjectReplication::ARRAY_ID, 0, dbId);
    if (!dynamic_cast<const ProjectReplication *>(replication.get())) {
        auto *created = new ProjectReplication;
        created->uuid = Archive::databaseUuid(dbId);
        Archive::ObjectPtr<Archive::ObjectBase> object(static_cast<Archive::ObjectBase *>(created), 0, 0);
        Archive::ObjectId id = 0;
        Archive::addObject(ProjectReplication::ARRAY_ID, id, object, dbId);
    }

    bool created = false;
    ensureGroup(0, QT_TRANSLATE_NOOP("QObject", "All Groups"), dbId, &created);
    ensureGroup(1, QT_TRANSLATE_NOOP("QObject", "All Fixtures"), dbId, &created);
    if (created) {
        // Only a newly made "All Fixtures" joins "All Groups".
        const Archive::ObjectPtr<Group> all = Archive::editObject<Group>(0, dbId);
        if (all.isValid())
            all->insertMember(FixOrGroupKey(Group::GroupMember, 1).value, -1);
    }
    ensureGroup(2, QT_TRANSLATE_NOOP("QObject", "All Pixel Matrices"), dbId, &created);

    for (Archive::ObjectId folder = 0; folder < 3; ++folder)
        ensureObject<ObjectFolder>(ObjectFolder::ARRAY_ID, folder, dbId);
    ensureObject<ColourDataState>(UserInterfaceStateArray, 0, dbId);
    ensureObject<BrowserState>(UserInterfaceStateArray, 1, dbId);
    ensureObject<LayoutManagerState>(UserInterfaceStateArray, 2, dbId);
    ensureObject<InterfaceManagerState>(UserInterfaceStateArray, 3, dbId);
    ensureObject<ReportWidgetState>(UserInterfaceStateArray, 4, dbId);
    ensureObject<ExportWizardState>(UserInterfaceStateArray, 5, dbId);
    ensureObject<PixelMatrixViewState>(UserInterfaceStateArray, 6, dbId);
    ensureObject<DaliViewState>(UserInterfaceStateArray, 7, dbId);
    ensureObject<ScheduleViewState>(UserInterfaceStateArray, 12, dbId);
    ensureObject<TimelineViewState>(UserInterfaceStateArray, 8, dbId);
    ensureObject<TriggerViewState>(UserInterfaceStateArray, 9, dbId);
    ensureObject<PatchViewState>(UserInterfaceStateArray, 11, dbId);
    ensureObject<OnboardingState>(UserInterfaceStateArray, 13, dbId);
    ensureObject<PlanItemMaskState>(UserInterfaceStateArray, 14, dbId);

    ensureCuelists(dbId);
    ensureDefaultCrossfadePaths(dbId);
    ensureDefaultFxTables(dbId);
    ensureDefaultDimmerCurves(dbId);
}

void createStandardFunctions(quint32 dbId)
{
    for (const StandardFunction &row : STANDARD_FUNCTIONS) {
        Archive::ObjectPtr<Archive::ObjectBase> object(
            static_cast<Archive::ObjectBase *>(new Function(row.name, qint32(1) << row.groupBit)), 0, 0);
        Archive::ObjectId id = Archive::ObjectId(row.id);
        Archive::addObject(Functions, id, object, dbId);
    }
}

void setDefaultColourData(quint32 dbId)
{
    const Archive::ObjectPtr<Archive::ObjectBase> edited =
        Archive::editObject(UserInterfaceStateArray, ColourDataState::OBJECT_ID, dbId);
    auto *colours = dynamic_cast<ColourDataState *>(edited.get());
    if (!colours)
        return;
    colours->listA = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    colours->listB = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF00FFFF,
                      0xFFFF00FF, 0xFFFFFF00, 0xFFFFFFFF, 0xFF000000};
}

void initialiseNewProject(quint32 dbId, const VastelProjectInitialiser &initialiser)
{
    createStandardFunctions(dbId);

    const Archive::ObjectPtr<ProjectProperties> properties =
        Archive::editObject<ProjectProperties>(ProjectProperties::OBJECT_ID, dbId);
    if (properties.isValid()) {
        properties->setProfile(initialiser.projectName, initialiser.author, initialiser.notes);
        properties->location = initialiser.location;
        properties->lengthUnit = initialiser.lengthUnit;
        properties->locale = LocaleData::fromSystemLocale();
        properties->scriptApiLevel = 7;
        properties->cloudOriginDomain = DEFAULT_CLOUD_PORTAL_HOST;
        properties->cloudApiHost = DEFAULT_CLOUD_API_HOST;
    }

    setDefaultColourData(dbId);
}
