/*
 * Keeps one process-wide table of runners by wizard name and starts a wizard by looking its name
 * up there. An observer, while set, is asked first and its answer is final: the table isn't
 * consulted, so even an unregistered name reaches it.
 */
#include "orbisk/helpers/wizard_launcher.h"

#include "orbisk/appengine/engine_log.h"

#include <QHash>

namespace {

struct Registry
{
    QHash<QString, WizardLauncher::Runner> runners;
    WizardLauncher::Observer observer;
};

Registry &registry()
{
    // Built on the first call, so registration works whenever it happens, static initialisation
    // included.
    static Registry instance;
    return instance;
}

} // namespace

int WizardLauncher::exec(LumekAppEngine *engine, const QString &wizard, const QVariantList &arguments)
{
    Registry &reg = registry();
    if (reg.observer)
        return reg.observer(Launch{wizard, arguments});
    const auto runner = reg.runners.constFind(wizard);
    if (runner == reg.runners.constEnd()) {
        if (EngineLog::active())
            EngineLog::note(wizard + QStringLiteral("::exec"));
        return 0;
    }
    // A copy: the wizard may register or replace runners while it runs.
    const Runner run = runner.value();
    return run(engine, arguments);
}

void WizardLauncher::registerWizard(const QString &wizard, Runner runner)
{
    // An empty runner removes the row, and isRegistered then returns false for that name.
    if (runner)
        registry().runners.insert(wizard, std::move(runner));
    else
        registry().runners.remove(wizard);
}

bool WizardLauncher::isRegistered(const QString &wizard)
{
    return registry().runners.contains(wizard);
}

void WizardLauncher::setObserver(Observer observer) { registry().observer = std::move(observer); }
