#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

class LumekAppEngine;

// The one way a wizard is started: by name, with its constructor's arguments
// after the engine. The wizard packages register a runner per name; a test
// installs an observer and sees every launch without a modal loop.
class WizardLauncher
{
public:
    struct Launch
    {
        QString wizard;
        QVariantList arguments;
    };
    // The wizard's exec result: 0 when it was cancelled or could not run.
    using Runner = std::function<int(LumekAppEngine *engine, const QVariantList &arguments)>;
    using Observer = std::function<int(const Launch &launch)>;

    // Builds the named wizard, runs it modally and destroys it. A wizard with
    // no runner yet is noted in the engine log and counts as cancelled.
    static int exec(LumekAppEngine *engine, const QString &wizard, const QVariantList &arguments = {});

    static void registerWizard(const QString &wizard, Runner runner);
    static bool isRegistered(const QString &wizard);
    // While set, the observer answers every launch in place of the runners.
    static void setObserver(Observer observer);
};
