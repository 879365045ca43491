#include "orbisk/helpers/wizard_registry.h"

#include "orbisk/helpers/configure_canvas/configure_canvas_helper.h"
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
    WizardLauncher::registerWizard(QStringLiteral("ConfigureCanvasHelper"),
                                   [](LumekAppEngine *engine, const QVariantList &) {
                                       return runHelper(new ConfigureCanvasHelper(engine));
                                   });
}
