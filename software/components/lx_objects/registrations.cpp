/*
 * Ties numeric type codes to a name and, except for the two abstract bases, to a factory that
 * makes an instance. Most entries take a template factory from registration_factories.h. The
 * makers written out here cover instances that need a clear() call, an explicit zero or a
 * constructor argument, and codes that share one function. A name may stand for several codes:
 * "Universe" covers 189 and 190, and 189 comes first so that the name leads to it.
 * registrationCount adds the length of this table to the counts of the other groups.
 */
#include "lx_objects/registrations.h"

#include "lx_objects/bitmap_font.h"
#include "lx_objects/composition.h"
#include "lx_objects/controller.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/frame_array.h"
#include "lx_objects/free_user_numbers.h"
#include "lx_objects/function.h"
#include "lx_objects/hue_table.h"
#include "lx_objects/interface/theme.h"
#include "lx_objects/layout.h"
#include "lx_objects/legacy_output_settings.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/pixture_container.h"
#include "lx_objects/programming/dali_el.h"
#include "lx_objects/programming/lkel.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/timeline_el.h"
#include "lx_objects/project_records.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/universe.h"
#include "lx_objects/value_records.h"
#include "lx_objects/web_interface_properties.h"

#include "scheduling/event/event.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/object_tag.h"
#include "lx_objects/registration_factories.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using Archive::Registry;
using LxObjects::classFactory;
using LxObjects::valueFactory;

// Returns an Archive::ObjectBase pointer, unlike the makers below, which return void pointers. The
// conversion from FixtureModel to its base happens here, where the compiler knows both types;
// passing through void * would lose any address adjustment, so the return type should stay.
Archive::ObjectBase *makeFixtureModel()
{
    auto *model = new FixtureModel;
    // Runs before the pointer is handed out, so the caller receives the state clear() sets up and
    // not merely what the constructor left.
    model->clear();
    return model;
}

// Makes the value for code 114. The receiver gets a plain new allocation behind void * and has to
// turn it back into a Parameter pointer before using or deleting it, since deleting through void *
// is undefined.
void *makeParameter()
{
    auto *parameter = new Parameter;
    parameter->clear();
    return parameter;
}

// Makes the value for code 130. A template factory could replace this only if the constructor
// alone left the same state as clear().
void *makeFixtureModelElement()
{
    auto *element = new FixtureModelElement;
    element->clear();
    return element;
}

// Code 112 is registered as "RangeMode", but its value is a bare 16-bit number, so the maker has
// to spell out quint16.
void *makeRangeMode()
{
    // The explicit 0 matters: new quint16 without an initialiser leaves the value indeterminate
    // until something is stored in it.
    return new quint16(0);
}

// Codes 115 and 299 share one factory: a 32-bit record the reader fills.
void *makeChannelInfo()
{
    return new ConstChanInfo();
}

// Codes 129, 252 and 510 share one factory.
void *makePatchRecord()
{
    return new PatchRecord();
}

// Codes 172 and 298 share one factory: an empty map.
void *makeLookSequence()
{
    return new LookSequence();
}

// Codes 449 and 452 share one factory: one byte.
void *makeStationModelClass()
{
    return new StationModelClass();
}

// Code 254 has its own maker because the object is built with an argument. The table holds just a
// function that takes none, so 65536 has to be fixed here.
void *makeFreeUserNumbers()
{
    return new FreeUserNumbers(65536);
}

// Entries that share a name stay in one table, lowest code first: the name
// answers the code registered first, and tables of different files initialise
// in no fixed order.
const Registration registrations[] = {
    // Abstract bases: no factory.
    {137, "InterfaceControl"},
    {151, "SkinProperty"},

    // Devices, fixtures and models.
    {111, "Controller", classFactory<Controller>()},
    {112, "RangeMode", &makeRangeMode},
    {113, "ParamRange", valueFactory<ParamRange>()},
    {114, "Parameter", &makeParameter},
    {115, "ConstChanInfo", &makeChannelInfo},
    {116, "PatchPointData", valueFactory<PatchPointData>()},
    {120, "Fixture", classFactory<Fixture>()},
    {121, "FixtureModelSpec", valueFactory<FixtureModelSpec>()},
    {123, "Function", classFactory<Function>()},
    {124, "PatchMapEntry", valueFactory<PatchMapEntry>()},
    {125, "FixtureElement", classFactory<FixtureElement>()},
    {127, "FixOrGroupKey", valueFactory<FixOrGroupKey>()},
    {128, "PixelMatrix", classFactory<PixelMatrix>()},
    {129, "Vastel", &makePatchRecord},
    {130, "FixtureModelElement", &makeFixtureModelElement},
    {131, "Layout", classFactory<Layout>()},
    {132, "DaliGroup", valueFactory<DaliGroup>()},
    {133, "DaliScene", classFactory<DaliScene>()},
    {134, "DaliInterface", classFactory<DaliInterface>()},
    {162, "RDKey", valueFactory<RDKey>()},
    {166, "RemoteDevice", classFactory<RemoteDevice>()},
    {167, "FrameArray", classFactory<FrameArray>()},
    {169, "LayoutProperties", valueFactory<LayoutProperties>()},
    {178, "PixmatFixtureInfo", valueFactory<PixmatFixtureInfo>()},
    {189, "Universe", classFactory<Universe>()},
    {190, "Universe", valueFactory<UniverseKey>()},
    {199, "DaliFixtureProperties", valueFactory<DaliFixtureProperties>()},
    {230, "FixtureModel", &makeFixtureModel},
    {250, "Composition", classFactory<Composition>()},
    {252, "DruPatchRecord", &makePatchRecord},
    {253, "ContentTarget", valueFactory<ContentTarget>()},
    {254, "FreeUserNumbers", &makeFreeUserNumbers},
    {255, "PixtureContainer", classFactory<PixtureContainer>()},
    {256, "Pixture", valueFactory<Pixture>()},
    {257, "ContentTargetInstance", valueFactory<ContentTargetInstance>()},
    {258, "Vastel", valueFactory<LegacyOutputSettings>()},
    {270, "HueTable", valueFactory<HueTable>()},
    {297, "RdmKey", valueFactory<RdmKey>()},
    {299, "DuplicateChanInfo", &makeChannelInfo},
    {400, "Vastel", valueFactory<PatchGroupRecord>()},
    {456, "Vastel", valueFactory<WebInterfaceLegacyEntry>()},
    {504, "Vastel", valueFactory<ThemeLegacyEntry>()},
    {401, "Adjustment", classFactory<Adjustment>()},
    {402, "OutputMask", valueFactory<OutputMask>()},
    {407, "Controller", valueFactory<ControllerDeviceAssignment>()},
    {421, "FixtureModelKey", valueFactory<FixtureModelKey>()},
    {441, "UserObjectId", valueFactory<UserObjectId>()},
    {442, "Space", classFactory<Space>()},
    {510, "PatchRecord", &makePatchRecord},

    // Programming content and looks.
    {171, "Lkel", valueFactory<Lkel>()},
    {172, "LookSequence", &makeLookSequence},
    {173, "Look", valueFactory<Look>()},
    {186, "RGBData", valueFactory<RGBData>()},
    {193, "TimelineEl", valueFactory<TimelineEl>()},
    {251, "LookFragment", valueFactory<LookFragment>()},
    {275, "DaliEl", valueFactory<DaliEl>()},
    {298, "Look", &makeLookSequence},

    // Value records of the neighbouring families.
    {118, "GeoCoord", valueFactory<GeoCoord>()},
    {119, "DaylightSavingRule", valueFactory<DaylightSavingRule>()},
    {150, "SkinPropertyKey", valueFactory<SkinPropertyKey>()},
    {158, "ImageData", valueFactory<ImageData>()},
    {159, "SharedImageData", valueFactory<SharedImageData>()},
    {161, "DateTimeMask", valueFactory<DateTimeMask>()},
    {165, "PlanTransformData", valueFactory<PlanTransformData>()},
    {188, "DaliTestSchedule", valueFactory<DaliTestSchedule>()},
    {192, "TimelineTransformData", valueFactory<TimelineTransformData>()},
    {204, "BitmapFont", valueFactory<BitmapFont>()},
    {335, "BitmapFont", valueFactory<BitmapFont::Glyph>()},
    {206, "DaliTestSettings", valueFactory<DaliTestSettings>()},
    {285, "SourceCodeEditorData", valueFactory<SourceCodeEditorData>()},
    {331, "IoMTypeKey", valueFactory<IoMTypeKey>()},
    {378, "LocationData", valueFactory<LocationData>()},
    {380, "NodeKey", valueFactory<NodeKey>()},
    {445, "SpaceLocation", valueFactory<SpaceLocation>()},
    {449, "StationModelClass", &makeStationModelClass},
    {450, "StationModel", valueFactory<StationModel>()},
    {452, "PageTemplateType", &makeStationModelClass},
    {513, "OpenPeriod", valueFactory<OpenPeriod>()},
    {521, "IntegrationPropertyKey", valueFactory<IntegrationPropertyKey>()},
    {523, "LocaleData", valueFactory<LocaleData>()},
    {550, "PageIdentifier", valueFactory<PageIdentifier>()},
    {554, "WelcomePageSettings", valueFactory<WelcomePageSettings>()},
    {555, "WelcomePageZoneSettings", valueFactory<WelcomePageZoneSettings>()},
    {163, "MidiMessage", valueFactory<MidiMessage>()},
    {164, "SerialString", valueFactory<SerialString>()},
    {168, "TriggerWildcard", valueFactory<TriggerWildcard>()},
    {197, "DynamicText", valueFactory<DynamicText>()},
    {198, "DynamicTextPart", valueFactory<DynamicTextPart>()},
    {269, "BrowserModelPath", valueFactory<BrowserModelPath>()},
    {332, "WaypointSection", valueFactory<WaypointSection>()},
    {333, "WaypointSection", valueFactory<WaypointPoint>()},
    {408, "DaliEl", valueFactory<DaliElValue>()},

    // Scheduling records.
    {354, "Scheduling", classFactory<Scheduling::Event>()},
    {364, "Scheduling", valueFactory<Scheduling::Recurrence>()},
    {516, "Scheduling", valueFactory<Scheduling::Extent>()},
    {518, "Scheduling", valueFactory<Scheduling::DateRange>()},
};

} // namespace

// Counts entries, not distinct names or factories: codes 129, 252 and 510 add three although they
// share makePatchRecord, and the abstract bases count although they have no factory.
int LxObjects::registrationCount()
{
    using namespace LxObjects::Registrations;
    // A new row in the table above is counted through sizeof, but a new group with its own
    // function must be added to this sum by hand. Each call also refers to the file that defines
    // the function. When objects come from a static library, a linker normally takes in only
    // members that something refers to, so these calls help to keep those files and their static
    // data in the program.
    return int(sizeof(registrations) / sizeof(registrations[0])) + timelines() + triggers() + tags() + spaces() +
           project() + controls() + pages() + io_modules() + yix();
}
