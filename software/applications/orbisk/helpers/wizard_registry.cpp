/*
 * Fills the launcher's table with a runner per wizard name, and holds the shared routine that runs
 * a wizard and deletes it. A launch's arguments arrive as a QVariantList; the runner unpacks them
 * by position, builds the wizard on the heap and passes it to runHelper, whose result travels back
 * through WizardLauncher::exec. Each runner settles missing or unusable arguments itself: some
 * return 0 before building anything, others go on with a default value. The lambdas capture
 * nothing, so the engine comes with the launch. registerWizards has to run before the first launch
 * by name, which would otherwise count as cancelled.
 */
#include "orbisk/helpers/wizard_registry.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/about/about_helper.h"
#include "orbisk/helpers/announcements/announcement_helper.h"
#include "orbisk/helpers/assign_controller/assign_controller_helper.h"
#include "orbisk/helpers/assign_station/assign_station_helper.h"
#include "orbisk/helpers/authenticate_user_helper.h"
#include "orbisk/helpers/cloud/add_to_cloud_site_helper.h"
#include "orbisk/helpers/cloud/configure_cloud_helper.h"
#include "orbisk/helpers/configure_canvas/configure_canvas_helper.h"
#include "orbisk/helpers/configure_integrations/configure_integration_bindings_helper.h"
#include "orbisk/helpers/configure_outputs/configure_outputs_helper.h"
#include "orbisk/helpers/configure_station/configure_station_helper.h"
#include "orbisk/helpers/configure_tags/configure_tags_helper.h"
#include "orbisk/helpers/controller_configuration/configure_controller_helper.h"
#include "orbisk/helpers/controller_log/controller_log_viewer_helper.h"
#include "orbisk/helpers/dali_discovery/dali_discovery_helper.h"
#include "orbisk/helpers/download_project/download_project_helper.h"
#include "orbisk/helpers/firmware/reload_firmware_helpers.h"
#include "orbisk/helpers/fixture_library/fixture_model_helper.h"
#include "orbisk/helpers/help/help_center_helper.h"
#include "orbisk/helpers/live_output/enable_live_output_helper.h"
#include "orbisk/helpers/preferences/preferences_helper.h"
#include "orbisk/helpers/project_properties/project_properties_helper.h"
#include "orbisk/helpers/project_settings/configure_controller_gpio_helper.h"
#include "orbisk/helpers/project_settings/configure_simple_ethernet_api_helper.h"
#include "orbisk/helpers/project_settings/gui_feature_helper.h"
#include "orbisk/helpers/rdm_discovery/rdm_discovery_helper.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_helper.h"
#include "orbisk/helpers/schedule/schedule_helper.h"
#include "orbisk/helpers/set_location/set_location_helper.h"
#include "orbisk/helpers/style_helper/style_helper.h"
#include "orbisk/helpers/touch_station/configure_touch_station_helper.h"
#include "orbisk/helpers/update_software/update_software_helper.h"
#include "orbisk/helpers/upload_project/upload_project_helper.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_info.h"

#include <QPointer>

// Takes ownership of the wizard: hand over a heap object that nothing else deletes, and don't
// touch it after the call. Blocks until exec() returns, then deletes at once instead of waiting
// for the event loop.
int runHelper(HelperWidget *wizard)
{
    // A null wizard counts as cancelled, so a runner can pass on a factory's result without
    // testing it.
    if (!wizard)
        return 0;
    // Events are handled while exec() runs, and one of them may delete the wizard, for example
    // along with its parent. The guard then turns null, where the raw pointer would be left
    // dangling.
    QPointer<HelperWidget> guard(wizard);
    const int result = wizard->exec();
    // Deletes through the guard, not through the parameter: if the wizard is already gone this is
    // a delete of null, which does nothing.
    delete guard.data();
    return result;
}

// The names are a contract with the launch sites. WizardLauncher::exec looks them up exactly,
// letter case included, so renaming a row here without its callers turns their launches into a 0
// result, with a log note only if the engine log is active. A second call replaces runners of the
// same names, including ones installed in between, and leaves rows under other names alone.
void registerWizards()
{
    // One row per wizard: its launch name and a runner that builds it from
    // the engine and the launch's arguments.
    WizardLauncher::registerWizard(QStringLiteral("UploadProjectHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // value(0) gives an invalid variant when the list is empty,
                                       // where at(0) would assert. Its toString() is an empty
                                       // string, so a launch without arguments still opens the
                                       // wizard, with an empty serial.
                                       const QString serial = arguments.value(0).toString();
                                       return runHelper(new UploadProjectHelper(engine, serial));
                                   });
    // The patch view hands a title and subtitle for an introduction page.
    WizardLauncher::registerWizard(QStringLiteral("AssignControllerHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // Held in a variable because the introduction page is added
                                       // to the finished object. That has to happen before
                                       // runHelper, which returns only after the wizard has ended
                                       // and been deleted.
                                       auto *wizard = new AssignControllerHelper(engine);
                                       // Title and subtitle count only as a pair. With none or one
                                       // argument the wizard runs without the introduction, and
                                       // arguments after the second are ignored.
                                       if (arguments.size() >= 2)
                                           wizard->addIntroPage(arguments.at(0).toString(),
                                                                arguments.at(1).toString());
                                       return runHelper(wizard);
                                   });
    WizardLauncher::registerWizard(QStringLiteral("AuthenticateUserHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // The key is required, so a launch without one returns 0,
                                       // which the caller can't tell from a cancelled wizard. The
                                       // empty test must come first because at(0) needs an
                                       // element. canConvert looks at the type the variant holds,
                                       // not at the key's contents, so a default-constructed
                                       // NodeKey passes.
                                       if (arguments.isEmpty() || !arguments.at(0).canConvert<NodeKey>())
                                           return 0;
                                       return runHelper(
                                           new AuthenticateUserHelper(engine, arguments.at(0).value<NodeKey>()));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ConfigureCanvasHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       // The argument list is unnamed in rows like this one:
                                       // whatever a launch hands over is ignored and doesn't make
                                       // it fail.
                                       return runHelper(new ConfigureCanvasHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("DaliDiscoveryHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new DaliDiscoveryHelper(engine));
                                   });
    // The patch panel hands the universe's key as kind, number and port.
    WizardLauncher::registerWizard(QStringLiteral("RdmDiscoveryHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // The three parts form a list inside the first argument;
                                       // they aren't three arguments of the launch. If a caller
                                       // passes them flat, say 1, 2, 3, toList() on the number 1
                                       // gives an empty list and the size test below ends the
                                       // launch with 0.
                                       const QVariantList parts =
                                           arguments.isEmpty() ? QVariantList() : arguments.at(0).toList();
                                       // Exactly three parts, so the at() calls below stay in
                                       // range and a longer list is refused instead of cut short.
                                       if (parts.size() != 3)
                                           return 0;
                                       UniverseKey universe;
                                       // toUInt() gives 0 for a part that doesn't read as a
                                       // number. Kind and port are then narrowed to 16 bits, while
                                       // the number keeps its full width.
                                       universe.kind = quint16(parts.at(0).toUInt());
                                       universe.number = parts.at(1).toUInt();
                                       universe.port = quint16(parts.at(2).toUInt());
                                       // Tested after the narrowing, so it judges the value the
                                       // wizard would really get. A kind other than these two ends
                                       // the launch with 0 before a wizard is built. Number and
                                       // port aren't checked here and go on as they came.
                                       if (universe.kind != UniverseKey::Dmx && universe.kind != UniverseKey::ArtNet)
                                           return 0;
                                       return runHelper(new RdmDiscoveryHelper(engine, universe));
                                   });
    // The controller page hands the controller's device.
    WizardLauncher::registerWizard(QStringLiteral("AddToCloudSiteHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // The same rule as for AuthenticateUserHelper: without a
                                       // NodeKey in first place no wizard is built and the result
                                       // is 0.
                                       if (arguments.isEmpty() || !arguments.at(0).canConvert<NodeKey>())
                                           return 0;
                                       return runHelper(
                                           new AddToCloudSiteHelper(engine, arguments.at(0).value<NodeKey>()));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("FixtureModelHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new FixtureModelHelper(engine));
                                   });
    // The controller page hands the controller's serial, the station page the
    // station's device.
    WizardLauncher::registerWizard(QStringLiteral("ReloadControllerFirmwareHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // The serial is optional here: a missing first argument
                                       // reaches the wizard as an empty string and doesn't stop
                                       // the launch.
                                       return runHelper(
                                           new ReloadControllerFirmwareHelper(engine, arguments.value(0).toString()));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ReloadRemoteDeviceFirmwareHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // This row takes a NodeKey, while
                                       // ReloadControllerFirmwareHelper takes a serial as text.
                                       // The two launches aren't interchangeable: a serial handed
                                       // over here would not be used as a key unless a conversion
                                       // to NodeKey is registered.
                                       NodeKey key;
                                       // Set before the argument is looked at, so it survives only
                                       // when the launch brings no usable key. A usable key
                                       // replaces the whole object, this field included.
                                       key.deviceType = 255;
                                       // Unlike the rows that need a key, a failed test doesn't
                                       // end the launch: the wizard opens with the key prepared
                                       // above.
                                       if (!arguments.isEmpty() && arguments.at(0).canConvert<NodeKey>())
                                           key = arguments.at(0).value<NodeKey>();
                                       return runHelper(new ReloadRemoteDeviceFirmwareHelper(engine, key));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ConfigureIntegrationBindingsHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new ConfigureIntegrationBindingsHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ConfigureOutputsHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new ConfigureOutputsHelper(engine));
                                   });
    // The controller page hands the project controller's serial.
    WizardLauncher::registerWizard(QStringLiteral("ConfigureControllerHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // Has the same effect as value(0).toString() in other rows:
                                       // with no arguments the wizard gets an empty serial and
                                       // still opens.
                                       const QString serial = arguments.isEmpty() ? QString() : arguments.at(0).toString();
                                       return runHelper(new ConfigureControllerHelper(engine, serial));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ConfigureTagsHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new ConfigureTagsHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ScheduleHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new ScheduleHelper(engine));
                                   });
    // The launch hands the selection kind: 48 scenes, 45 spaces, -1 either.
    WizardLauncher::registerWizard(QStringLiteral("SceneTaggingHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // toInt() returns 0 and sets ok to false when the argument
                                       // is missing or isn't a number, for instance the text
                                       // "scenes".
                                       bool ok = false;
                                       const int kind = arguments.value(0).toInt(&ok);
                                       // Only the two known kinds are cast to the enum, so a stray
                                       // number doesn't become an ArrayId. A launch with 48 gives
                                       // ArrayId(48); with -1, 47 or no argument the result is
                                       // INVALID_OBJECT. A further selection kind has to be added
                                       // to this test, or it is treated like -1.
                                       const Archive::ArrayId selectionKind =
                                           ok && (kind == 48 || kind == 45) ? Archive::ArrayId(kind)
                                                                            : Archive::INVALID_OBJECT;
                                       return runHelper(new SceneTaggingHelper(engine, selectionKind));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ProjectPropertiesHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new ProjectPropertiesHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("SetLocationHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new SetLocationHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ConfigureSimpleEthernetApiHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new ConfigureSimpleEthernetApiHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ConfigureControllerGpioHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new ConfigureControllerGpioHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("GuiFeatureHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new GuiFeatureHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ConfigureCloudHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new ConfigureCloudHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("AboutHelper"), [](LumekAppEngine *engine, const QVariantList &) {
        return runHelper(new AboutHelper(engine));
    });
    // The help centre's topic page, when it has one.
    WizardLauncher::registerWizard(QStringLiteral("HelpCenterHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // The one row that doesn't call runHelper: openHelpCenter
                                       // gets the engine and the page, and its return value is the
                                       // launch's result. Without an argument the URL is empty; a
                                       // page given as text is converted by toUrl().
                                       return openHelpCenter(engine, arguments.value(0).toUrl());
                                   });
    WizardLauncher::registerWizard(QStringLiteral("WalkthroughsHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new WalkthroughsHelper(engine));
                                   });
    // The controller page hands the project controller's serial.
    WizardLauncher::registerWizard(QStringLiteral("ControllerLogViewerHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // Without an argument the serial is empty, and the wizard
                                       // is built all the same.
                                       return runHelper(new ControllerLogViewerHelper(engine, arguments.value(0).toString()));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("DownloadProjectHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new DownloadProjectHelper(engine));
                                   });
    // The live-output manager hands the project controller's key.
    WizardLauncher::registerWizard(QStringLiteral("EnableLiveOutputHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // This wizard is built from two parts of the engine instead
                                       // of the engine itself. The engine is therefore
                                       // dereferenced in the runner, so a launch of this name
                                       // needs a non-null engine. A missing or unsuitable argument
                                       // gives a default-constructed NodeKey, with no early return
                                       // as in the rows that test canConvert.
                                       return runHelper(new EnableLiveOutputHelper(
                                           engine->nodeController(), engine->liveOutputManager(),
                                           arguments.value(0).value<NodeKey>()));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("EnablePatchHighlightHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // Takes the same inputs as EnableLiveOutputHelper under the
                                       // same rules: a non-null engine, and a default-constructed
                                       // key when the launch brings none.
                                       return runHelper(new EnablePatchHighlightHelper(
                                           engine->nodeController(), engine->liveOutputManager(),
                                           arguments.value(0).value<NodeKey>()));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("AnnouncementHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new AnnouncementHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("PreferencesHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new PreferencesHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("UpdateSoftwareHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new UpdateSoftwareHelper(engine));
                                   });
    // The station page hands the selected stations.
    WizardLauncher::registerWizard(QStringLiteral("ConfigureTouchStationHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // The variant has to hold a bitvector or something
                                       // convertible to it. Otherwise, and for an empty launch,
                                       // value() gives a default-constructed one, which is passed
                                       // to create() like any other.
                                       const bitvector stations = arguments.value(0).value<bitvector>();
                                       // This wizard comes from a factory that returns an owning
                                       // pointer. release() gives that ownership up so that
                                       // runHelper's delete is the only one; with get() the wizard
                                       // would be deleted twice. If the pointer holds null,
                                       // runHelper returns 0.
                                       return runHelper(ConfigureTouchStationHelper::create(stations, engine).release());
                                   });
    // The station page hands the station's id.
    WizardLauncher::registerWizard(QStringLiteral("AssignStationHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // The flag is what separates station 0 from no station,
                                       // since toUInt() returns 0 in both cases.
                                       bool ok = false;
                                       const uint station = arguments.value(0).toUInt(&ok);
                                       // An argument of 7 gives 7 and one of 0 gives 0, while a
                                       // missing or unreadable one gives -1. The wizard is built
                                       // in each case, so it has to cope with -1.
                                       return runHelper(new AssignStationHelper(engine, ok ? int(station) : -1));
                                   });
    // The station page hands the station's remote device.
    WizardLauncher::registerWizard(QStringLiteral("ConfigureStationHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       // Handled like ReloadRemoteDeviceFirmwareHelper: the key
                                       // starts with the device type below and is replaced as a
                                       // whole by a usable argument. Without one the wizard still
                                       // opens.
                                       NodeKey key;
                                       key.deviceType = 255;
                                       if (!arguments.isEmpty() && arguments.at(0).canConvert<NodeKey>())
                                           key = arguments.at(0).value<NodeKey>();
                                       return runHelper(new ConfigureStationHelper(engine, key));
                                   });
    // The only row that leaves the engine unused, so it also runs when the launch passes a null
    // engine.
    WizardLauncher::registerWizard(QStringLiteral("StyleHelper"), [](LumekAppEngine *, const QVariantList &) {
        return runHelper(new StyleHelper);
    });
}
