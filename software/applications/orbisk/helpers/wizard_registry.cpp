#include "orbisk/helpers/wizard_registry.h"

#include "orbisk/helpers/assign_controller/assign_controller_helper.h"
#include "orbisk/helpers/authenticate_user_helper.h"
#include "orbisk/helpers/configure_canvas/configure_canvas_helper.h"
#include "orbisk/helpers/controller_configuration/configure_controller_helper.h"
#include "orbisk/helpers/preferences/preferences_helper.h"
#include "orbisk/helpers/style_helper/style_helper.h"
#include "orbisk/helpers/update_software/update_software_helper.h"
#include "orbisk/helpers/upload_project/upload_project_helper.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_info.h"

#include <QPointer>

int runHelper(HelperWidget *wizard)
{
    if (!wizard)
        return 0;
    QPointer<HelperWidget> guard(wizard);
    const int result = wizard->exec();
    delete guard.data();
    return result;
}

void registerWizards()
{
    // One row per wizard: its launch name and a runner that builds it from
    // the engine and the launch's arguments.
    WizardLauncher::registerWizard(QStringLiteral("UploadProjectHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       const QString serial = arguments.value(0).toString();
                                       return runHelper(new UploadProjectHelper(engine, serial));
                                   });
    // The patch view hands a title and subtitle for an introduction page.
    WizardLauncher::registerWizard(QStringLiteral("AssignControllerHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       auto *wizard = new AssignControllerHelper(engine);
                                       if (arguments.size() >= 2)
                                           wizard->addIntroPage(arguments.at(0).toString(),
                                                                arguments.at(1).toString());
                                       return runHelper(wizard);
                                   });
    WizardLauncher::registerWizard(QStringLiteral("AuthenticateUserHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       if (arguments.isEmpty() || !arguments.at(0).canConvert<NodeKey>())
                                           return 0;
                                       return runHelper(
                                           new AuthenticateUserHelper(engine, arguments.at(0).value<NodeKey>()));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("ConfigureCanvasHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new ConfigureCanvasHelper(engine));
                                   });
    // The controller page hands the project controller's serial.
    WizardLauncher::registerWizard(QStringLiteral("ConfigureControllerHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &arguments) {
                                       const QString serial = arguments.isEmpty() ? QString() : arguments.at(0).toString();
                                       return runHelper(new ConfigureControllerHelper(engine, serial));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("PreferencesHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new PreferencesHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("UpdateSoftwareHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new UpdateSoftwareHelper(engine));
                                   });
    WizardLauncher::registerWizard(QStringLiteral("StyleHelper"), [](LumekAppEngine *, const QVariantList &) {
        return runHelper(new StyleHelper);
    });
}
