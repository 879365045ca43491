#include "orbisk/shell/orbisk_main.h"

#include "orbisk/shell/lumek_app.h"

#include "os/named_mutex.h"

#include "tarnix_core/util/crash_client.h"

#include <QQuickStyle>

const char *const OrbiskInstanceMutexName = "tirnel_lumek-{C4CE8C1C-5AA4-4156-B026-50B1961488E6}";

// Outside any namespace, as the resource initialisers are.
static void orbiskRegisterResources()
{
    Q_INIT_RESOURCE(tarnix_widgets);
    Q_INIT_RESOURCE(colour_gradient_schema);
    Q_INIT_RESOURCE(orbisk_shell_resources);
}

int orbiskMain(int &argc, char **argv)
{
    orbiskRegisterResources();
    // Held for the life of the process and never waited on: a second
    // instance starts all the same.
    static Os::NamedMutex instanceMutex;
    instanceMutex.create(OrbiskInstanceMutexName, true);

    CrashClient settings;
    prepareCrashClient(argc, argv, settings, QStringLiteral("lumek"));
    settings.servicesName = QStringLiteral("TirnelLumekCrashServices");
    const CrashClient client(CrashClient::REGISTER, settings);

    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    auto application = std::make_unique<LumekApp>(argc, argv);
    const int result = application->exec();
    application.reset();
    return result;
}
