// The whole run happens in a network namespace of its own, with loopback up:
// the engine's controller discovery and the program under test reach no
// other host. The executable re-runs itself there before anything starts.
#include "os/tests/network_namespace_reexec.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/shell/application_events.h"
#include "orbisk/shell/lumek_app.h"

#include "tarnix_core/io/archive_project.h"
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

__attribute__((constructor)) void shellTestsEnterNetworkNamespace()
{
    reexecInNetworkNamespace("test");
}

class ShellTestRecorder : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && (event->type() == ApplicationLaunchedEvent::eventType() ||
                                event->type() == FileOpenedEvent::eventType())) {
            order.append(event->type());
            return true;
        }
        return false;
    }
    QList<QEvent::Type> order;
};

struct ShellTestState
{
    QTemporaryDir root;
    LumekApp *app = nullptr;
    QList<QEvent::Type> posted;
};

ShellTestState *g_shellState = nullptr;

class ShellEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        g_shellState = new ShellTestState;
        const QString root = g_shellState->root.path();
        for (const char *folder : {"home", "config", "data", "cache", "run"})
            QDir(root).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", (root + QStringLiteral("/home")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/run")).toLocal8Bit());
        // A child run on a test X server keeps the platform it was given.
        if (!qEnvironmentVariableIsSet("TARNIX_X_CHILD")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            // The offscreen platform has no OpenGL; station previews draw in software.
            qputenv("QT_QUICK_BACKEND", "software");
        }
        static int argc = 2;
        static std::string name = "orbisk_shell_tests";
        static std::string project = (root + QStringLiteral("/first.kmproj")).toStdString();
        static char *argv[] = {name.data(), project.data(), nullptr};
        g_shellState->app = new LumekApp(argc, argv);

        // What the constructor posted, held back, then the launch itself.
        ShellTestRecorder recorder;
        g_shellState->app->installEventFilter(&recorder);
        QCoreApplication::sendPostedEvents(g_shellState->app, 0);
        g_shellState->app->removeEventFilter(&recorder);
        g_shellState->posted = recorder.order;
        QCoreApplication::postEvent(g_shellState->app, new ApplicationLaunchedEvent);
        QCoreApplication::sendPostedEvents(g_shellState->app, 0);
        // The tests start as a returning user: the first-project tour would
        // take the first click of every test that makes a new project. Tests
        // of the tour clear the mark themselves.
        if (LumekAppEngine *engine = g_shellState->app->engine())
            setWalkthroughSeen(*engine->versionedSettings(), LumekAppEngine::firstProjectWalkthrough());
    }
    void TearDown() override
    {
        delete g_shellState->app;
        delete g_shellState;
        g_shellState = nullptr;
    }
};

const auto *const shellEnvironment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

} // namespace

namespace ShellTest {

LumekApp &app() { return *g_shellState->app; }
const QList<QEvent::Type> &postedAtConstruction() { return g_shellState->posted; }
QString root() { return g_shellState->root.path(); }

void closeProjectUnsaved()
{
    LumekApp &shell = app();
    if (shell.project() && shell.project()->dbId() >= 0) {
        shell.setProjectModified(false);
        EXPECT_TRUE(shell.closeProject());
    }
    QCoreApplication::processEvents();
}
QString binaryFolder() { return QStringLiteral(TIRNEL_BINARY_DIR "/bin"); }

} // namespace ShellTest
