#include "lx_objects/registrations.h"

#include "lx_objects/audio_buses.h"
#include "lx_objects/custom_properties.h"
#include "lx_objects/dali_project_properties.h"
#include "lx_objects/direct_connect_addresses.h"
#include "lx_objects/ethernet_sources.h"
#include "lx_objects/fixture_sampler.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/interface_manager_state.h"
#include "lx_objects/hadrel_config_data.h"
#include "lx_objects/io_m_type_tracker.h"
#include "lx_objects/object_folder.h"
#include "lx_objects/onboarding_state.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/programming/text_properties.h"
#include "lx_objects/project_properties.h"
#include "lx_objects/project_provenance.h"
#include "lx_objects/project_replication.h"
#include "lx_objects/schedule_view_state.h"
#include "lx_objects/simple_ethernet_api_settings.h"
#include "lx_objects/timecode_buses.h"
#include "lx_objects/timeline_view_state.h"
#include "lx_objects/user_interface_state.h"
#include "lx_objects/view_states.h"
#include "lx_objects/web_interface_properties.h"

#include "lx_objects/registration_factories.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using LxObjects::classFactory;
using LxObjects::valueFactory;

const Registration projectTable[] = {
    {100, "GuiFeatures", classFactory<GuiFeatures>()},
    {101, "ProjectProperties", classFactory<ProjectProperties>()},
    {103, "UserInterfaceState", classFactory<UserInterfaceState>()},
    {104, "TimecodeBuses", classFactory<TimecodeBuses>()},
    {105, "AudioBuses", classFactory<AudioBuses>()},
    {106, "EthernetSources", classFactory<EthernetSources>()},
    {117, "TimecodeBuses", valueFactory<TimecodeBuses::Setting>()},
    {177, "WebInterfaceProperties", classFactory<WebInterfaceProperties>()},
    {179, "ObjectFolder", classFactory<ObjectFolder>()},
    {181, "DaliProjectProperties", classFactory<DaliProjectProperties>()},
    {195, "TextProperties", valueFactory<TextProperties>()},
    {203, "CustomProperties", classFactory<CustomProperties>()},
    {207, "TextSlotValues", classFactory<TextSlotValues>()},
    {212, "DirectConnectAddresses", classFactory<DirectConnectAddresses>()},
    {259, "ColourDataState", classFactory<ColourDataState>()},
    {260, "BrowserState", classFactory<BrowserState>()},
    {261, "LayoutManagerState", classFactory<LayoutManagerState>()},
    {262, "InterfaceManagerState", classFactory<InterfaceManagerState>()},
    {263, "ReportWidgetState", classFactory<ReportWidgetState>()},
    {264, "ExportWizardState", classFactory<ExportWizardState>()},
    {265, "PixelMatrixViewState", classFactory<PixelMatrixViewState>()},
    {266, "DaliViewState", classFactory<DaliViewState>()},
    {267, "TimelineViewState", classFactory<TimelineViewState>()},
    {268, "TriggerViewState", classFactory<TriggerViewState>()},
    {284, "IoMTypeTracker", classFactory<IoMTypeTracker>()},
    {330, "IoMManagerState", classFactory<IoMManagerState>()},
    {334, "PatchViewState", classFactory<PatchViewState>()},
    {336, "ProjectReplication", classFactory<ProjectReplication>()},
    {365, "ProjectProvenance", classFactory<ProjectProvenance>()},
    {366, "ProvenanceRecord", valueFactory<ProvenanceRecord>()},
    {447, "FixtureSampler", classFactory<FixtureSampler>()},
    {448, "FixtureSamplerGeometry", valueFactory<FixtureSamplerGeometry>()},
    {500, "HadrelConfigData", classFactory<HadrelConfigData>()},
    {502, "PresetTemplateState", classFactory<PresetTemplateState>()},
    {514, "ScheduleViewState", classFactory<ScheduleViewState>()},
    {517, "OnboardingState", classFactory<OnboardingState>()},
    {520, "PlanItemMaskState", classFactory<PlanItemMaskState>()},
    {553, "SimpleEthernetApiSettings", classFactory<SimpleEthernetApiSettings>()},
};

} // namespace

// Project properties and project-level records.
int LxObjects::Registrations::project()
{
    return int(sizeof(projectTable) / sizeof(projectTable[0]));
}
