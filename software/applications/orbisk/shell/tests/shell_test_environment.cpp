// The whole run happens in a network namespace of its own, with loopback up:
// the engine's controller discovery and the program under test reach no
// other host. The executable re-runs itself there before anything starts.
// The services the program reaches at its start are pointed at loopback, and
// every host name the run asks for is recorded and sent to a closed loopback
// proxy, so that no name is looked up and one that should not be fails the run.
#include "os/tests/network_namespace_reexec.h"
#include "child_launch_variables.h"
#include "shell_test_support.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/online_notification_monitor.h"
#include "orbisk/appengine/walkthrough/walkthrough.h"
#include "orbisk/cloud/online_cloud_provider_library.h"
#include "orbisk/fixture_library/online_fixture_library.h"
#include "orbisk/shell/application_events.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/lumek_project_initialiser.h"

#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/tarnix_app/tests/app_test_support.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/running_version.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QHostAddress>
#include <QMutex>
#include <QNetworkProxyFactory>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool g_newProjectWizard = false;

// Every test makes new projects; only those that drive the new-project
// wizard meet it, the others get its default answers at once.
class ShellTestApp : public LumekApp
{
public:
    using LumekApp::LumekApp;
    std::unique_ptr<ArchiveProjectInitialiser> newProjectInitialiser() override
    {
        if (g_newProjectWizard)
            return LumekApp::newProjectInitialiser();
        return std::make_unique<LumekProjectInitialiser>();
    }
};

} // namespace

namespace {

__attribute__((constructor)) void shellTestsEnterNetworkNamespace()
{
    reexecInNetworkNamespace("test");
}

// Nothing listens on port 1 of the run's own loopback.
const char *const ClosedLoopbackAddress = "http://127.0.0.1:1";

QMutex g_loopbackNamesMutex;
QStringList g_loopbackNames;

bool isOutsideName(const QString &host)
{
    if (host.isEmpty() || !QHostAddress(host).isNull() ||
        host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return false;
    QMutexLocker lock(&g_loopbackNamesMutex);
    return !g_loopbackNames.contains(host, Qt::CaseInsensitive);
}

// Asked by every request and connection that has no proxy of its own, on
// whichever thread makes it. A name goes to the closed proxy rather than to
// the resolver.
class HostRecordingProxyFactory : public QNetworkProxyFactory
{
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const QString host = query.peerHostName();
        if (!host.isEmpty()) {
            QMutexLocker lock(&m_mutex);
            m_hosts.append(host);
        }
        if (isOutsideName(host) && query.queryType() != QNetworkProxyQuery::UdpSocket)
            return {QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1)};
        return {QNetworkProxy(QNetworkProxy::NoProxy)};
    }
    QStringList hosts()
    {
        QMutexLocker lock(&m_mutex);
        return m_hosts;
    }

private:
    QMutex m_mutex;
    QStringList m_hosts;
};

HostRecordingProxyFactory *g_proxyFactory = nullptr;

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
        g_proxyFactory = new HostRecordingProxyFactory;
        QNetworkProxyFactory::setApplicationProxyFactory(g_proxyFactory);
        static std::string name = "orbisk_shell_tests";
        static std::string developer = "--developer";
        static std::string project = (root + QStringLiteral("/first.kmproj")).toStdString();
        static std::vector<char *> argv{name.data(), project.data()};
        // A child on a test X server whose suite reaches what only a
        // developer's launch shows is started as a developer starts it.
        if (qEnvironmentVariableIsSet(ShellTest::DeveloperLaunchVariable))
            argv.insert(argv.begin() + 1, developer.data());
        static int argc = int(argv.size());
        argv.push_back(nullptr);
        g_shellState->app = new ShellTestApp(argc, argv.data());
        // The settings exist once the application has its name; the engine
        // reads them at the launch.
        for (const auto &setting : ShellTest::loopbackServiceSettings())
            VersionedSettings::instance().setValue(setting.first, setting.second);
        // A release feed the parent started on loopback for its child.
        const QString feed = qEnvironmentVariable(ShellTest::ReleaseFeedServerVariable);
        if (!feed.isEmpty())
            VersionedSettings::instance().setValue(QLatin1String(OnlineNotificationMonitor::FeedServerSetting), feed);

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
        if (LumekAppEngine *engine = g_shellState->app->engine()) {
            setWalkthroughSeen(*engine->versionedSettings(), LumekAppEngine::firstProjectWalkthrough());
            // Tests look the project page's panels up by name, in whatever
            // order their groups run: the page is made before the first.
            if (LumekGui *gui = engine->gui())
                gui->ensureProjectPage();
        }
    }
    void TearDown() override
    {
        const QStringList outside = ShellTest::outsideHostNames();
        EXPECT_TRUE(outside.isEmpty()) << "the run asked for outside host names: "
                                       << outside.join(QStringLiteral(", ")).toStdString();
        delete g_shellState->app;
        delete g_shellState;
        g_shellState = nullptr;
    }
};

const auto *const shellEnvironment = ::testing::AddGlobalTestEnvironment(new ShellEnvironment);

} // namespace

namespace ShellTest {

LumekApp &app() { return *g_shellState->app; }
void setNewProjectWizardShown(bool shown) { g_newProjectWizard = shown; }
const QList<QEvent::Type> &postedAtConstruction() { return g_shellState->posted; }
QString root() { return g_shellState->root.path(); }

bool activate(QWidget *window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

void closeProjectUnsaved()
{
    LumekApp &shell = app();
    if (shell.project() && shell.project()->dbId() >= 0) {
        shell.setProjectModified(false);
        EXPECT_TRUE(shell.closeProject());
    }
    QCoreApplication::processEvents();
}

bool saveAsAndReopen(const QString &path)
{
    LumekApp &shell = app();
    {
        AppTestSupport::ModalScript script;
        script.pick(path);
        if (!shell.saveProject()) {
            ADD_FAILURE() << "saving " << path.toStdString();
            return false;
        }
    }
    shell.setProjectModified(false);
    if (!shell.closeProject()) {
        ADD_FAILURE() << "closing before reopening " << path.toStdString();
        return false;
    }
    QCoreApplication::processEvents();
    if (!shell.openProjectFile(path)) {
        ADD_FAILURE() << "reopening " << path.toStdString();
        return false;
    }
    QCoreApplication::processEvents();
    return true;
}

QString shotPath(const char *name)
{
    const QString folder = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

QString binaryFolder() { return QStringLiteral(TIRNEL_BINARY_DIR "/bin"); }

bool inFolderChild() { return qEnvironmentVariableIsSet("TIRNEL_FOLDER_CHILD"); }

QString installBuildInto(const QString &prefix)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(TIRNEL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(TIRNEL_BINARY_DIR), QStringLiteral("--prefix"), prefix});
    if (!install.waitForFinished(120000)) {
        install.kill();
        install.waitForFinished(5000);
        return QStringLiteral("the install did not end within two minutes");
    }
    if (install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
        return QStringLiteral("the install failed: ") + QString::fromLocal8Bit(install.readAll());
    return QString();
}

int runTestFromFolder(const QString &folder, const QString &test, QString *output)
{
    const QString program = QDir(folder).filePath(QStringLiteral("orbisk_shell_tests"));
    QFile::remove(program);
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    // A hard link, so that the child's own path is the folder's.
    if (::link(QFile::encodeName(self).constData(), QFile::encodeName(program).constData()) != 0 &&
        !QFile::copy(self, program)) {
        ADD_FAILURE() << "could not place the tests in " << folder.toStdString();
        return -1;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TIRNEL_FOLDER_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(program, {QStringLiteral("--gtest_filter=") + test});
    const bool ended = child.waitForFinished(240000);
    if (!ended) {
        child.kill();
        child.waitForFinished(10000);
    }
    if (output)
        *output = QString::fromLocal8Bit(child.readAll());
    QFile::remove(program);
    return ended && child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

QList<QPair<QString, QString>> loopbackServiceSettings()
{
    const QString closed = QLatin1String(ClosedLoopbackAddress);
    return {{QLatin1String(OnlineFixtureLibrary::AddressSetting), closed},
            {OnlineCloudProviderLibrary::DownloadAddressKey, closed}};
}

void writeLoopbackServiceSettings(const QString &configFolder)
{
    QSettings settings(configFolder + QStringLiteral("/Tirnel Controls/Orbisk.conf"), QSettings::IniFormat);
    const QString group = runningSoftwareVersion().toString(true) + QLatin1Char('/');
    for (const auto &setting : loopbackServiceSettings())
        if (!settings.contains(group + setting.first))
            settings.setValue(group + setting.first, setting.second);
}

QStringList requestedHosts() { return g_proxyFactory ? g_proxyFactory->hosts() : QStringList(); }

void allowLoopbackName(const QString &host)
{
    QMutexLocker lock(&g_loopbackNamesMutex);
    if (!g_loopbackNames.contains(host, Qt::CaseInsensitive))
        g_loopbackNames.append(host);
}

QStringList outsideHostNames()
{
    QStringList outside;
    for (const QString &host : requestedHosts())
        if (isOutsideName(host) && !outside.contains(host))
            outside.append(host);
    return outside;
}

} // namespace ShellTest
