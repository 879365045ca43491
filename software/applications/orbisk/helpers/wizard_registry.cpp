#include "orbisk/helpers/wizard_registry.h"

#include "orbisk/helpers/upload_project/upload_project_helper.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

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
}
