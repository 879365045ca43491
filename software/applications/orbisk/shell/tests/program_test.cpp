// The real program under a private X server: it starts, shows its window,
// fills the crash information block, and ends with code 0 when the window is
// closed. Every wait is bounded; a program left running is killed.
#include "shell_test_support.h"
#include "small_disk.h"
#include "browser_test_project.h"
#include "file_test_support.h"
#include "test_x_server.h"
#include "x_client.h"

#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_objects/controller.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/flavour_definition.h"
#include "lx_objects/gui_features.h"
#include "lx_objects/layout.h"
#include "lx_objects/project_defaults.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/tests/operations_project_support.h"
#include "lx_objects/fixture_instance.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_database.h"
#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/archive/project_names.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/working_folder.h"
#include "tarnix_core/util/running_version.h"

#include "hardware/controller_network/net_message.h"

#include "found_node.h"
#include "network_test_support.h"
#include "network_namespace.h"

#include "crash_monitor/tests/minidump_reader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSettings>
#include <QSharedMemory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <cstring>
#include <iterator>
#include <map>
#include <functional>
#include <memory>

namespace {

bool programWaitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

// Processes whose command line holds all the given words.
QList<qint64> programProcessesWith(const QStringList &words)
{
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        // The kernel reports these files as empty: read to the end. A process
        // that ends while it is read fails the read, and is no longer running.
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        const QByteArray all = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        // The whole of it: the arguments are separated by NULs.
        const QStringList parts = QString::fromUtf8(all.constData(), all.size()).split(QChar(0));
        if (std::all_of(words.begin(), words.end(), [&](const QString &word) { return parts.contains(word); }))
            found.append(pid);
    }
    return found;
}

// A private X server at the DPI the screenshots are made at.
class ProgramXServer : public WidgetTestSupport::TestXServer
{
public:
    ProgramXServer()
        : TestXServer({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1600x900x24"),
                       QStringLiteral("-dpi"), QStringLiteral("96")})
    {
    }
};

// One run of a program with private folders; killed if it outlives the test.
class ProgramRun
{
public:
    ProgramRun(const QString &program, const QStringList &arguments, const QString &display, const QString &home,
               const QString &workingFolder = QString())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *folder : {"home", "config", "data", "cache", "run"})
            QDir(home).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ShellTest::writeLoopbackServiceSettings(home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("HOME"), home + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
        environment.remove(QStringLiteral("XAUTHORITY"));
        if (display.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        environment.insert(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("0"));
        // Under the sanitizers: the X keyboard library trips the strict
        // string check, and the platform's own allocations, the GL driver's
        // among them, are kept for the process's life, as in the widget
        // tests.
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan + QStringLiteral(":strict_string_checks=0"));
        const QString suppressions = home + QStringLiteral("/lsan.supp");
        QFile file(suppressions);
        if (file.open(QIODevice::WriteOnly))
            file.write("leak:libqoffscreen.so\nleak:libqxcb.so\nleak:libQt5XcbQpa.so\nleak:libfontconfig.so\n"
                       "leak:libdbus-1.so\nleak:libxkbcommon.so\nleak:swrast_dri.so\n");
        file.close();
        environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
        process.setProcessEnvironment(environment);
        // Into a file, not a pipe: the test reads nothing while it waits, and
        // a program writing into a full pipe would stop.
        static int runs = 0;
        m_log = home + QStringLiteral("/program-%1.log").arg(++runs);
        process.setStandardOutputFile(m_log, QIODevice::Append);
        process.setStandardErrorFile(m_log, QIODevice::Append);
        if (!workingFolder.isEmpty())
            process.setWorkingDirectory(workingFolder);
        process.start(program, arguments);
        process.waitForStarted(10000);
    }
    ~ProgramRun()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    bool finish(int timeoutMs = 60000) { return process.waitForFinished(timeoutMs); }
    QString output() const { return QString::fromLocal8Bit(TestSupport::readFile(m_log)); }

    WidgetTestSupport::TiedProcess process;

private:
    QString m_log;
};

QString programScreenshotFolder()
{
    const QString folder = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots");
    QDir().mkpath(folder);
    return folder;
}

unsigned long programWindow(const QString &display, int count = 1)
{
    QList<unsigned long> windows;
    programWaitFor(
        [&] {
            windows = XClient::windowsTitled(display, QStringLiteral("Orbisk"));
            return windows.size() >= count;
        },
        60000);
    return windows.size() >= count ? windows.first() : 0;
}

QByteArray programCrashBlock(qint64 pid)
{
    QSharedMemory memory(QStringLiteral("YuxhoqFGLye_") + QString::number(pid));
    if (!memory.attach(QSharedMemory::ReadOnly))
        return QByteArray();
    const QByteArray block(static_cast<const char *>(memory.constData()), 436);
    memory.detach();
    return block;
}

QByteArray programField(const QByteArray &block, int offset, int width)
{
    const QByteArray field = block.mid(offset, width);
    return field.left(field.indexOf('\0') < 0 ? width : field.indexOf('\0'));
}

void programCloseAndExpectZero(ProgramRun &run, const QString &display, unsigned long window)
{
    ASSERT_TRUE(XClient::requestClose(display, window));
    ASSERT_TRUE(run.finish()) << "the program did not end after its window was closed";
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0) << run.output().toStdString();
}

// A tool's output, or empty when it failed or outlived ten seconds.
QByteArray programTool(const QString &tool, const QStringList &arguments, const QString &display = QString())
{
    WidgetTestSupport::TiedProcess process;
    if (!display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.remove(QStringLiteral("XAUTHORITY"));
        process.setProcessEnvironment(environment);
    }
    process.start(tool, arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << tool.toStdString() << " did not finish";
        return QByteArray();
    }
    EXPECT_EQ(process.exitCode(), 0) << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// Keys typed into the window as a user would, through the XTEST extension.
void programKeys(const QString &display, unsigned long window, const QString &keys)
{
    programTool(QStringLiteral("xdotool"),
                {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window),
                 QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys},
                display);
}

// Types a path into the file dialog and accepts it, once the dialog holds
// the keyboard: the program focuses a dialog only after it has seen it
// mapped, and keys sent before would reach the main window.
void programTypeIntoDialog(const QString &display, unsigned long dialog, const QString &text)
{
    const QByteArray id = QByteArray::number(qulonglong(dialog));
    EXPECT_TRUE(programWaitFor(
        [&] { return programTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")},
                                 display).trimmed() == id; },
        20000))
        << "the dialog never took the keyboard";
    programTool(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), text},
                display);
    programTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")}, display);
}

// A small plan: the layout's canvas, the root space, a coloured space with
// two large fixtures in it and a scene.
void programPlanContent(uint32_t db)
{
    const auto layout = Archive::addNewObject<Layout>(db);
    layout->canvas.size = QSize(4000, 3000);
    auto space = [&](Archive::ObjectId parent, const QRectF &rect, uint32_t colour) {
        const auto made = Archive::addNewObject<Space>(db);
        made->location.spaceId = parent;
        made->location.position = rect.topLeft();
        made->colour = colour;
        const QRectF local(QPointF(), rect.size());
        made->outline = {local.topLeft(), local.topRight(), local.bottomRight(), local.bottomLeft(), local.topLeft()};
        return made->objectId();
    };
    const Archive::ObjectId root = space(0xFFFFFFFF, QRectF(0, 0, 4000, 3000), 0);
    const Archive::ObjectId room = space(root, QRectF(500, 500, 3000, 2000), 0xFF2060C0);
    for (int i = 0; i < 2; ++i) {
        const auto instance = Archive::addNewObject<FixtureInstance>(db);
        instance->location.spaceId = room;
        instance->location.position = QPointF(800 + 1400 * i, 1000);
        instance->width = 600;
        instance->height = 600;
    }
    const auto scene = Archive::addNewObject<Scene>(db);
    scene->type = Scene::Static;
    scene->location.spaceId = room;
    scene->location.position = QPointF(1500, 1600);
}

// A project file made with the model's own classes and a real database;
// the edit adds what a test needs besides the defaults.
void programProjectFile(const QString &path, const std::function<void(uint32_t db)> &edit = {},
                        const FlavourDefinition *edition = nullptr)
{
    const QUuid uuid = QUuid::createUuid();
    VastelOrbiskProject project(edition ? edition : ShellTest::app().flavour(), false);
    ASSERT_TRUE(project.createNew(uuid, QString())) << project.lastError().toStdString();
    Archive::LoadSettings settings = ProjectDatabase::loadSettings(
        project.folderPath(), false, CreatorBlock::write(runningSoftwareVersion(), buildRevision()));
    const uint32_t db = ProjectDatabase::open(settings);
    Archive::setDatabaseUuid(uuid, db);
    project.setDbId(int32_t(db));
    project.setProjectUuid(uuid);
    {
        Archive::EditTransaction transaction(db);
        ensureProjectDefaults(db);
        if (edit)
            edit(db);
        transaction.commit();
    }
    Archive::saveDatabase(db, Archive::SaveAll);
    EXPECT_TRUE(project.saveToFile(path, nullptr)) << project.lastError().toStdString();
    Archive::deleteDatabase(db);
}

// The switches of the project's optional areas (feature number to state) as
// a saved project file holds them, read with an edition that may open it.
std::map<int, int> programSavedFeatures(const QString &path, const FlavourDefinition &edition)
{
    std::map<int, int> states;
    VastelOrbiskProject project(&edition, false);
    if (project.openFile(path, nullptr) != WorkingFolder::OpenOk) {
        ADD_FAILURE() << project.lastError().toStdString();
        return states;
    }
    Archive::LoadSettings settings = ProjectDatabase::loadSettings(
        project.folderPath(), true, CreatorBlock::write(runningSoftwareVersion(), buildRevision()));
    const uint32_t db = ProjectDatabase::open(settings);
    if (const auto features = Archive::ObjectPtr<GuiFeatures>(Archive::getObject(0, GuiFeatures::OBJECT_ID, db)))
        for (int feature = 0; feature < GuiFeatures::FEATURE_COUNT; ++feature)
            states[feature] = features->getFeature(feature);
    Archive::deleteDatabase(db);
    return states;
}

// The window of that exact title, waited for; 0 when none came.
unsigned long programWindowTitled(const QString &display, const QString &title)
{
    QList<unsigned long> windows;
    programWaitFor(
        [&] {
            windows = XClient::windowsTitled(display, title);
            return !windows.isEmpty();
        },
        60000);
    return windows.isEmpty() ? 0 : windows.first();
}

// "New Project..." from the shortcut, answered as a person does: the
// wizard's green "Create Project" button, found on the window's picture and
// clicked, until the new project's title shows (bounded).
unsigned long programNewProjectFromTheWizard(const QString &display, unsigned long window, const QString &title)
{
    programKeys(display, window, QStringLiteral("ctrl+n"));
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QList<unsigned long> made = XClient::windowsTitled(display, title);
        if (!made.isEmpty())
            return made.first();
        const QImage shot = XClient::grab(display, window);
        qint64 sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < shot.height(); y += 2) {
            for (int x = 0; x < shot.width(); x += 2) {
                const QColor c = shot.pixelColor(x, y);
                if (c.green() > 170 && c.green() > c.red() + 90 && c.green() > c.blue() + 90) {
                    sumX += x;
                    sumY += y;
                    ++count;
                }
            }
        }
        if (count > 50) {
            programTool(QStringLiteral("xdotool"),
                        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                         QString::number(sumX / count), QString::number(sumY / count), QStringLiteral("click"),
                         QStringLiteral("1")},
                        display);
        }
        programWaitFor([&] { return !XClient::windowsTitled(display, title).isEmpty(); }, 1000);
    }
    return programWindowTitled(display, title);
}

bool programSaveShot(const QImage &shot, const char *name)
{
    return !shot.isNull() && shot.save(programScreenshotFolder() + QLatin1Char('/') + QLatin1String(name));
}

// A window that has just been mapped may not have painted yet: its grab is
// one colour. Waits (bounded) for more than one.
QImage programPaintedShot(const QString &display, unsigned long window)
{
    QImage shot;
    programWaitFor(
        [&] {
            shot = XClient::grab(display, window);
            if (shot.isNull())
                return false;
            const QRgb first = shot.pixel(0, 0);
            for (int y = 0; y < shot.height(); y += 7)
                for (int x = 0; x < shot.width(); x += 7)
                    if (shot.pixel(x, y) != first)
                        return true;
            return false;
        },
        10000);
    return shot;
}

} // namespace

TEST(OrbiskProgram, OpensAProjectFromTheCommandLineSavesItAndOpensItAgain)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/show.kmproj");
    programProjectFile(path, programPlanContent);
    const QByteArray written = TestSupport::readFile(path);
    ASSERT_FALSE(written.isEmpty());
    const QString program = ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk");
    const QString copy = home.path() + QStringLiteral("/copy.kmproj");
    {
        ProgramRun run(program, {QStringLiteral("-d"), path}, server.display(), home.path());
        const unsigned long window = programWindowTitled(server.display(), QStringLiteral("show.kmproj - Orbisk"));
        ASSERT_NE(window, 0u) << run.output().toStdString();
        EXPECT_TRUE(programTool(QStringLiteral("xprop"),
                                {QStringLiteral("-display"), server.display(), QStringLiteral("-id"),
                                 QString::number(window), QStringLiteral("_NET_WM_NAME")})
                        .contains("\"show.kmproj - Orbisk\""));
        const QImage shot = programPaintedShot(server.display(), window);
        EXPECT_TRUE(programSaveShot(shot, "orbisk_project_dark.png"));
        // The plan shows the project: its fixtures in the pale tint of
        // their space's colour.
        int tinted = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                tinted += std::abs(c.red() - 199) <= 1 && std::abs(c.green() - 215) <= 1 && std::abs(c.blue() - 239) <= 1;
            }
        }
        EXPECT_GT(tinted, 200);
        programKeys(server.display(), window, QStringLiteral("ctrl+shift+alt+t"));
        QThread::msleep(500);
        EXPECT_TRUE(programSaveShot(programPaintedShot(server.display(), window), "orbisk_project_light.png"));

        // The main menu, opened with the mouse.
        programTool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                     QStringLiteral("30"), QStringLiteral("15"), QStringLiteral("click"), QStringLiteral("1")},
                    server.display());
        QThread::msleep(500);
        EXPECT_TRUE(programSaveShot(XClient::grab(server.display(), 0), "orbisk_main_menu.png"));
        programTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")}, server.display());
        QThread::msleep(200);

        // Unmodified, Save has nothing to do; Save as New asks for a name.
        programKeys(server.display(), window, QStringLiteral("ctrl+s"));
        // A starved program may still hold the menu open and take the keys
        // there: Save as New is pressed until its dialog shows (bounded).
        unsigned long dialog = 0;
        for (int attempt = 0; attempt < 10 && dialog == 0; ++attempt) {
            programKeys(server.display(), window, QStringLiteral("ctrl+shift+s"));
            programWaitFor(
                [&] {
                    const QList<unsigned long> shown =
                        XClient::windowsTitled(server.display(), QStringLiteral("Choose a disk location for this file"));
                    dialog = shown.isEmpty() ? 0 : shown.first();
                    return dialog != 0;
                },
                6000);
        }
        ASSERT_NE(dialog, 0u) << run.output().toStdString();
        programTypeIntoDialog(server.display(), dialog, copy);
        EXPECT_NE(programWindowTitled(server.display(), QStringLiteral("copy.kmproj - Orbisk")), 0u)
            << run.output().toStdString();

        // Saved as new over the very file it has open: once confirmed, the
        // file is replaced by a new copy and stays the open one.
        const QByteArray before = TestSupport::readFile(copy);
        programKeys(server.display(), window, QStringLiteral("ctrl+shift+s"));
        const unsigned long again =
            programWindowTitled(server.display(), QStringLiteral("Choose a disk location for this file"));
        ASSERT_NE(again, 0u) << run.output().toStdString();
        programTypeIntoDialog(server.display(), again, copy);
        const unsigned long confirm = programWindowTitled(server.display(), QStringLiteral("Overwrite"));
        ASSERT_NE(confirm, 0u);
        programKeys(server.display(), confirm, QStringLiteral("Return"));
        EXPECT_TRUE(programWaitFor([&] { return TestSupport::readFile(copy) != before; }, 20000));
        EXPECT_NE(programWindowTitled(server.display(), QStringLiteral("copy.kmproj - Orbisk")), 0u);
        programCloseAndExpectZero(run, server.display(), window);
    }
    EXPECT_EQ(TestSupport::readFile(path), written) << "the first file stays as it was";

    // The saved file: its header and the packed working folder behind it.
    const QByteArray saved = TestSupport::readFile(copy);
    ASSERT_FALSE(saved.isEmpty());
    const QByteArray header =
        programTool(QStringLiteral("xxd"), {QStringLiteral("-p"), QStringLiteral("-l"), QStringLiteral("29"), copy})
            .simplified()
            .replace(" ", "");
    ASSERT_EQ(header.size(), 58) << header.toStdString();
    EXPECT_EQ(header.left(12), "5772656c0004") << "magic and header version";
    EXPECT_EQ(header.mid(54, 2), "02") << "kind";
    EXPECT_EQ(header.mid(56, 2), QByteArray::number(ShellTest::app().flavour()->edition(), 16).rightJustified(2, '0'));
    const QString body = home.path() + QStringLiteral("/body");
    TestSupport::writeFile(body, saved.mid(ProjectFileHeader::CurrentLength));
    const QByteArray listing = programTool(QStringLiteral("bsdtar"), {QStringLiteral("-tvf"), body});
    EXPECT_TRUE(listing.contains(DatabaseFolderName.toUtf8() + '/')) << listing.toStdString();

    // The copy opened again: its own title.
    ProgramRun again(program, {copy}, server.display(), home.path());
    const unsigned long window = programWindowTitled(server.display(), QStringLiteral("copy.kmproj - Orbisk"));
    ASSERT_NE(window, 0u) << again.output().toStdString();
    programCloseAndExpectZero(again, server.display(), window);
    EXPECT_EQ(TestSupport::readFile(copy), saved) << "closing an unmodified project writes nothing";
}

// A project file named on the command line as a user would name it: from
// the folder it is in, with characters that mean something elsewhere, or a
// path that names no readable project. What opens shows its name; what
// cannot is reported in a box, and the program still answers.
TEST(OrbiskProgram, AProjectNamedOnTheCommandLineOpensOrIsReported)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString folder = home.path() + QStringLiteral("/projects");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString good = folder + QStringLiteral("/show.kmproj");
    programProjectFile(good);
    const QByteArray goodBytes = TestSupport::readFile(good);
    ASSERT_FALSE(goodBytes.isEmpty());
    // Blanks, an ampersand and letters of other scripts, in the file's name
    // and in its folder's.
    const QString odd = QString::fromUtf8("a b & c \u706f\u5149/x & y \u0441\u0432\u0435\u0442 \u706f.kmproj");
    ASSERT_TRUE(QDir(folder).mkpath(QFileInfo(odd).path()));
    for (const char *name : {"a[*]b.kmproj", "100% [*][*] %1 \u00e9t\u00e9.kmproj", "-dash.kmproj"})
        TestSupport::writeFile(folder + QLatin1Char('/') + QString::fromUtf8(name), goodBytes);
    TestSupport::writeFile(folder + QLatin1Char('/') + odd, goodBytes);
    TestSupport::writeFile(folder + QStringLiteral("/short.kmproj"), goodBytes.left(goodBytes.size() / 2));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/picture.kmproj"), "PNG"));
    const QString pipe = folder + QStringLiteral("/pipe.kmproj");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString locked = folder + QStringLiteral("/locked.kmproj");
    TestSupport::writeFile(locked, goodBytes);
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));

    const QString program = ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk");
    // Without the right to pass over file permissions, as a user is.
    const QStringList asUser{QStringLiteral("--bounding-set=-dac_override,-dac_read_search"), program};
    struct Case
    {
        const char *what;
        QString program;
        QStringList arguments;
        // The title of the window that answers: the project's, or the box.
        QString title;
    };
    const Case cases[] = {
        {"a name relative to the folder it was started in", program, {QStringLiteral("show.kmproj")},
         QStringLiteral("show.kmproj - Orbisk")},
        {"brackets and a star", program, {folder + QStringLiteral("/a[*]b.kmproj")},
         QStringLiteral("a[*]b.kmproj - Orbisk")},
        {"percent signs, doubled brackets and accents", program,
         {folder + QStringLiteral("/100% [*][*] %1 \u00e9t\u00e9.kmproj")},
         QStringLiteral("100% [*][*] %1 \u00e9t\u00e9.kmproj - Orbisk")},
        {"a leading dash after the end of the options", program, {QStringLiteral("--"), QStringLiteral("-dash.kmproj")},
         QStringLiteral("-dash.kmproj - Orbisk")},
        {"blanks, an ampersand and other scripts", program, {odd}, QFileInfo(odd).fileName() + QStringLiteral(" - Orbisk")},
        {"two paths: the first is opened", program, {QStringLiteral("show.kmproj"), QStringLiteral("missing.kmproj")},
         QStringLiteral("show.kmproj - Orbisk")},
        {"a missing file", program, {folder + QStringLiteral("/missing.kmproj")}, QStringLiteral("Open project")},
        {"a named pipe no one writes to", program, {pipe}, QStringLiteral("Open project")},
        {"a file the user may not read", QStringLiteral("setpriv"), asUser + QStringList{locked},
         QStringLiteral("Open project")},
        {"a folder", program, {folder}, QStringLiteral("Open project")},
        {"a project cut short", program, {QStringLiteral("short.kmproj")}, QStringLiteral("Open project")},
        {"a picture", program, {QStringLiteral("picture.kmproj")}, QStringLiteral("Open project")},
    };
    int refused = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run(c.program, c.arguments, server.display(), home.path() + QStringLiteral("/home"), folder);
        const unsigned long answer = programWindowTitled(server.display(), c.title);
        if (answer == 0) {
            ADD_FAILURE() << "no window titled " << c.title.toStdString() << "\n" << run.output().toStdString();
            continue;
        }
        const bool opened = c.title.endsWith(QStringLiteral(" - Orbisk"));
        const unsigned long window = opened ? answer : programWindow(server.display());
        ASSERT_NE(window, 0u);
        if (!opened) {
            EXPECT_TRUE(programSaveShot(programPaintedShot(server.display(), answer),
                                        ("orbisk_not_opened_" + std::to_string(refused++) + ".png").c_str()));
            // The box is dismissed; the window then closes as usual.
            programKeys(server.display(), answer, QStringLiteral("Return"));
            EXPECT_TRUE(programWaitFor([&] { return XClient::windowsTitled(server.display(), c.title).isEmpty(); },
                                       20000));
            EXPECT_FALSE(XClient::windowsTitled(server.display(), QStringLiteral("Orbisk")).isEmpty());
        }
        programCloseAndExpectZero(run, server.display(), window);
    }
    EXPECT_EQ(TestSupport::readFile(good), goodBytes) << "opening and closing writes nothing";
    EXPECT_TRUE(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
}

// Saves onto a disk that has no room left: each is reported, the file it
// would have replaced stays whole and nothing half-written is left beside
// it; with room again the same save goes through, under an unusual name too.
TEST(OrbiskProgram, ASaveOnAFullDiskIsReportedAndTheOldFileStaysWhole)
{
    QTemporaryDir home;
    const QString disk = ShellTest::smallDisk(home.path(), QStringLiteral("2m"));
    if (disk.isEmpty())
        return;
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const QString show = disk + QStringLiteral("/show.kmproj");
    const QString old = disk + QStringLiteral("/old.kmproj");
    programProjectFile(show, programPlanContent);
    programProjectFile(old);
    const QByteArray showBytes = TestSupport::readFile(show);
    const QByteArray oldBytes = TestSupport::readFile(old);
    const QString program = ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk");
    ProgramRun run(program, {show}, server.display(), home.path() + QStringLiteral("/home"));
    const QString display = server.display();
    const unsigned long window = programWindowTitled(display, QStringLiteral("show.kmproj - Orbisk"));
    ASSERT_NE(window, 0u) << run.output().toStdString();
    const QString filler = disk + QStringLiteral("/filler");
    ASSERT_GT(ShellTest::fillDisk(filler), 0);
    const QStringList expected{QStringLiteral("show.kmproj"), QStringLiteral("old.kmproj"), QStringLiteral("filler")};

    // Types the path into the save dialog, confirms the overwrite when asked
    // and returns the box that answers (0 when none).
    auto saveThrough = [&](const QString &keys, const QString &path, bool overwrite, const QString &answer) {
        programKeys(display, window, keys);
        const unsigned long dialog = programWindowTitled(display, QStringLiteral("Choose a disk location for this file"));
        EXPECT_NE(dialog, 0u) << run.output().toStdString();
        if (dialog == 0)
            return 0ul;
        programTypeIntoDialog(display, dialog, path);
        if (overwrite) {
            const unsigned long confirm = programWindowTitled(display, QStringLiteral("Overwrite"));
            EXPECT_NE(confirm, 0u);
            programKeys(display, confirm, QStringLiteral("Return"));
        }
        return programWindowTitled(display, answer);
    };
    auto dismiss = [&](unsigned long box, const QString &title, const char *shot) {
        EXPECT_TRUE(programSaveShot(programPaintedShot(display, box), shot));
        programKeys(display, box, QStringLiteral("Return"));
        EXPECT_TRUE(programWaitFor([&] { return XClient::windowsTitled(display, title).isEmpty(); }, 20000));
    };

    // Save as new over another file.
    const QString asNew = QStringLiteral("Save Project as New...");
    const unsigned long refused = saveThrough(QStringLiteral("ctrl+shift+s"), old, true, asNew);
    ASSERT_NE(refused, 0u) << run.output().toStdString();
    dismiss(refused, asNew, "orbisk_save_as_new_on_a_full_disk.png");
    EXPECT_NE(programWindowTitled(display, QStringLiteral("show.kmproj - Orbisk")), 0u)
        << "the open project is still the one it was";
    EXPECT_EQ(TestSupport::readFile(old), oldBytes);

    // A new project saved over the open one's file.
    programNewProjectFromTheWizard(display, window, QStringLiteral("Unsaved* - Orbisk"));
    // A new project has never been saved: it shows the modified mark.
    ASSERT_NE(programWindowTitled(display, QStringLiteral("Unsaved* - Orbisk")), 0u) << run.output().toStdString();
    const QString save = QStringLiteral("Save Project");
    const unsigned long failed = saveThrough(QStringLiteral("ctrl+s"), show, true, save);
    ASSERT_NE(failed, 0u) << run.output().toStdString();
    dismiss(failed, save, "orbisk_save_on_a_full_disk.png");
    EXPECT_NE(programWindowTitled(display, QStringLiteral("Unsaved* - Orbisk")), 0u);
    EXPECT_EQ(TestSupport::readFile(show), showBytes);
    EXPECT_EQ(ShellTest::strays(disk, expected), QStringList());

    // Room again: the same project saves under a name with quotes, an
    // ampersand, a per cent sign and brackets, and closes without a question.
    ASSERT_TRUE(QFile::remove(filler));
    const QString odd = QStringLiteral("Lobby 'east' & %1 [a].kmproj");
    ASSERT_NE(saveThrough(QStringLiteral("ctrl+s"), disk + QLatin1Char('/') + odd, false, odd + QStringLiteral(" - Orbisk")),
              0u)
        << run.output().toStdString();
    programCloseAndExpectZero(run, display, window);
    EXPECT_EQ(TestSupport::readFile(disk + QLatin1Char('/') + odd).left(4), "Wrel");
    EXPECT_EQ(TestSupport::readFile(show), showBytes);
    EXPECT_EQ(TestSupport::readFile(old), oldBytes);
    EXPECT_EQ(ShellTest::strays(disk, {QStringLiteral("show.kmproj"), QStringLiteral("old.kmproj"), odd}),
              QStringList());
}

// Opening a project or closing the window while the open one has unsaved
// changes asks first: declined, nothing changes; saved, the other opens.
TEST(OrbiskProgram, OpeningOrClosingOverUnsavedChangesAsksFirst)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const QString display = server.display();
    QTemporaryDir home;
    const QString show = home.path() + QStringLiteral("/show.kmproj");
    programProjectFile(show, programPlanContent);
    const QByteArray showBytes = TestSupport::readFile(show);
    ProgramRun run(ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk"), {}, display,
                   home.path() + QStringLiteral("/home"));
    const unsigned long window = programWindowTitled(display, QStringLiteral("Orbisk"));
    ASSERT_NE(window, 0u) << run.output().toStdString();
    programNewProjectFromTheWizard(display, window, QStringLiteral("Unsaved* - Orbisk"));
    const QString unsaved = QStringLiteral("Unsaved* - Orbisk");
    ASSERT_NE(programWindowTitled(display, unsaved), 0u) << run.output().toStdString();

    const QString asked = QStringLiteral("Project is modified");
    const QString choose = QStringLiteral("Choose a project to open");
    // Declined with Escape: the question goes and the new project stays.
    auto decline = [&] {
        const unsigned long box = programWindowTitled(display, asked);
        EXPECT_NE(box, 0u) << run.output().toStdString();
        if (box == 0)
            return;
        programKeys(display, box, QStringLiteral("Escape"));
        EXPECT_TRUE(programWaitFor([&] { return XClient::windowsTitled(display, asked).isEmpty(); }, 20000));
        EXPECT_TRUE(XClient::windowsTitled(display, choose).isEmpty());
        EXPECT_NE(programWindowTitled(display, unsaved), 0u);
    };
    programKeys(display, window, QStringLiteral("ctrl+o"));
    decline();
    ASSERT_TRUE(XClient::requestClose(display, window));
    decline();
    EXPECT_EQ(run.process.state(), QProcess::Running);

    // Saved first (the question's default), then the chosen project opens.
    programKeys(display, window, QStringLiteral("ctrl+o"));
    const unsigned long box = programWindowTitled(display, asked);
    ASSERT_NE(box, 0u);
    programKeys(display, box, QStringLiteral("Return"));
    const unsigned long saveDialog = programWindowTitled(display, QStringLiteral("Choose a disk location for this file"));
    ASSERT_NE(saveDialog, 0u) << run.output().toStdString();
    const QString saved = home.path() + QStringLiteral("/first.kmproj");
    programTypeIntoDialog(display, saveDialog, saved);
    const unsigned long openDialog = programWindowTitled(display, choose);
    ASSERT_NE(openDialog, 0u) << run.output().toStdString();
    programTypeIntoDialog(display, openDialog, show);
    EXPECT_NE(programWindowTitled(display, QStringLiteral("show.kmproj - Orbisk")), 0u) << run.output().toStdString();
    programCloseAndExpectZero(run, display, window);
    EXPECT_EQ(TestSupport::readFile(saved).left(4), "Wrel");
    EXPECT_EQ(TestSupport::readFile(show), showBytes) << "opened and closed unchanged, it is not written";
}

// "New Project..." asks the new-project wizard: Escape on its first page
// leaves the landing page as it was; a name typed and "Create Project"
// clicked make the project.
TEST(OrbiskProgram, ANewProjectIsDescribedInTheWizardOrCancelled)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    ProgramRun run(ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk"), {}, server.display(), home.path());
    const unsigned long window = programWindowTitled(server.display(), QStringLiteral("Orbisk"));
    ASSERT_NE(window, 0u) << run.output().toStdString();
    const QString unsaved = QStringLiteral("Unsaved* - Orbisk");

    programKeys(server.display(), window, QStringLiteral("ctrl+n"));
    QThread::msleep(500);
    EXPECT_TRUE(programSaveShot(programPaintedShot(server.display(), window), "program_new_project_wizard.png"));
    programKeys(server.display(), window, QStringLiteral("Escape"));
    EXPECT_FALSE(programWaitFor([&] { return !XClient::windowsTitled(server.display(), unsaved).isEmpty(); }, 2000))
        << "a cancelled wizard makes no project";
    EXPECT_FALSE(XClient::windowsTitled(server.display(), QStringLiteral("Orbisk")).isEmpty());

    ASSERT_NE(programNewProjectFromTheWizard(server.display(), window, unsaved), 0u) << run.output().toStdString();
    QThread::msleep(300);
    EXPECT_TRUE(programSaveShot(programPaintedShot(server.display(), window), "program_new_project_created.png"));
}

TEST(OrbiskProgram, ANewProjectFromTheShortcutIsShownSavedAndClosed)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    ProgramRun run(ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk"), {}, server.display(), home.path());
    const unsigned long window = programWindowTitled(server.display(), QStringLiteral("Orbisk"));
    ASSERT_NE(window, 0u) << run.output().toStdString();
    programNewProjectFromTheWizard(server.display(), window, QStringLiteral("Unsaved* - Orbisk"));
    // A new project has never been saved: its settled title shows the
    // modified mark; the title without it lasts only while it opens.
    EXPECT_NE(programWindowTitled(server.display(), QStringLiteral("Unsaved* - Orbisk")), 0u)
        << run.output().toStdString();
    QThread::msleep(300);
    EXPECT_TRUE(programSaveShot(programPaintedShot(server.display(), window), "orbisk_new_project.png"));

    // A new project counts as changed: saved under a name, it closes
    // without a question.
    const QString path = home.path() + QStringLiteral("/new.kmproj");
    programKeys(server.display(), window, QStringLiteral("ctrl+s"));
    const unsigned long dialog =
        programWindowTitled(server.display(), QStringLiteral("Choose a disk location for this file"));
    ASSERT_NE(dialog, 0u) << run.output().toStdString();
    programTypeIntoDialog(server.display(), dialog, path);
    EXPECT_NE(programWindowTitled(server.display(), QStringLiteral("new.kmproj - Orbisk")), 0u)
        << run.output().toStdString();
    programCloseAndExpectZero(run, server.display(), window);
    EXPECT_EQ(TestSupport::readFile(path).left(4), "Wrel");
}

TEST(OrbiskProgram, TheWindowComesBackWhereItWasOrOnAScreenThatShowsIt)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString program = ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk");
    auto run = [&] {
        ProgramRun once(program, {}, server.display(), home.path());
        const unsigned long window = programWindow(server.display());
        EXPECT_NE(window, 0u) << once.output().toStdString();
        const QRect placed = window ? XClient::geometry(server.display(), window) : QRect();
        if (window)
            programCloseAndExpectZero(once, server.display(), window);
        return placed;
    };
    const QRect first = run();
    ASSERT_TRUE(first.isValid());
    const QString ini = home.path() + QStringLiteral("/config/Tirnel Controls/Orbisk.conf");
    ASSERT_TRUE(QFileInfo::exists(ini));
    // The stored place, as another program would edit it.
    auto store = [&](const QString &position) {
        static const char script[] = "import configparser, sys\n"
                                     "c = configparser.RawConfigParser()\n"
                                     "c.optionxform = str\n"
                                     "c.read(sys.argv[1])\n"
                                     "key = 'Geometry\\\\LumekGui\\\\Position'\n"
                                     "found = [s for s in c.sections() if c.has_option(s, key)]\n"
                                     "assert found, 'no stored position'\n"
                                     "c.set(found[0], key, sys.argv[2])\n"
                                     "with open(sys.argv[1], 'w') as f:\n"
                                     "    c.write(f)\n";
        programTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), ini, position});
    };
    // Elsewhere on the screen: kept.
    store(QStringLiteral("@Point(100 20)"));
    const QRect second = run();
    EXPECT_EQ(second.topLeft(), QPoint(100, 20));
    // Off every screen: centred on the first.
    store(QStringLiteral("@Point(-5000 -5000)"));
    const QRect lost = run();
    EXPECT_EQ(lost.size(), first.size());
    EXPECT_EQ(lost.center().x() / 10, QRect(0, 0, 1600, 900).center().x() / 10) << lost.x();
    EXPECT_EQ(lost.center().y() / 10, QRect(0, 0, 1600, 900).center().y() / 10) << lost.y();
    // Damaged: the default place.
    store(QStringLiteral("somewhere"));
    EXPECT_EQ(run().topLeft(), first.topLeft());

    // Moved, then ended with the Exit command, which leaves the window shown
    // to the end: its place is kept all the same.
    {
        ProgramRun once(program, {}, server.display(), home.path());
        const unsigned long window = programWindow(server.display());
        ASSERT_NE(window, 0u) << once.output().toStdString();
        programTool(QStringLiteral("xdotool"),
                    {QStringLiteral("windowmove"), QString::number(window), QStringLiteral("300"), QStringLiteral("40")},
                    server.display());
        EXPECT_TRUE(programWaitFor(
            [&] { return XClient::geometry(server.display(), window).topLeft() == QPoint(300, 40); }, 10000));
        programKeys(server.display(), window, QStringLiteral("ctrl+q"));
        ASSERT_TRUE(once.finish());
        EXPECT_EQ(once.process.exitCode(), 0) << once.output().toStdString();
    }
    EXPECT_EQ(run().topLeft(), QPoint(300, 40));

    // On a screen smaller than the stored window: a window that still
    // shows on it keeps its stored place and size.
    store(QStringLiteral("@Point(100 50)"));
    WidgetTestSupport::TestXServer small({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x700x24"),
                                          QStringLiteral("-dpi"), QStringLiteral("96")});
    ASSERT_FALSE(small.display().isEmpty());
    ProgramRun once(program, {}, small.display(), home.path());
    const unsigned long window = programWindow(small.display());
    ASSERT_NE(window, 0u) << once.output().toStdString();
    const QRect placed = XClient::geometry(small.display(), window);
    EXPECT_EQ(placed.topLeft(), QPoint(100, 50));
    EXPECT_EQ(placed.size(), first.size());
    programCloseAndExpectZero(once, small.display(), window);
}

// First start on a screen smaller than the default window: the landing page
// takes the whole screen and no more.
TEST(OrbiskProgram, OnASmallScreenTheFirstWindowFitsIt)
{
    WidgetTestSupport::TestXServer small({QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x600x24"),
                                          QStringLiteral("-dpi"), QStringLiteral("96")});
    ASSERT_FALSE(small.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    ProgramRun run(ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk"), {}, small.display(), home.path());
    const unsigned long window = programWindow(small.display());
    ASSERT_NE(window, 0u) << run.output().toStdString();
    QThread::msleep(300);
    const QRect placed = XClient::geometry(small.display(), window);
    EXPECT_TRUE(placed == QRect(0, 0, 1024, 600))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    EXPECT_TRUE(programSaveShot(programPaintedShot(small.display(), window), "orbisk_landing_small_screen.png"));
    programCloseAndExpectZero(run, small.display(), window);
}

TEST(OrbiskProgram, StartsShowsItsWindowFillsTheCrashBlockAndQuitsWithZero)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    ProgramRun run(ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk"), {}, server.display(), home.path());
    const unsigned long window = programWindow(server.display());
    ASSERT_NE(window, 0u) << run.output().toStdString();
    const qint64 pid = run.process.processId();

    // The block as another process sees it.
    const QByteArray block = programCrashBlock(pid);
    ASSERT_EQ(block.size(), 436);
    EXPECT_EQ(programField(block, 0, 32), "Orbisk");
    EXPECT_EQ(programField(block, 32, 32), "Tirnel Orbisk");
    EXPECT_EQ(programField(block, 64, 16), "Tirnel");
    EXPECT_EQ(programField(block, 80, 8), "kmproj");
    EXPECT_EQ(programField(block, 88, 32), "archive.wrel");
    EXPECT_EQ(block.mid(120, 4).toHex(), "01000100");
    // The build's revision: seven characters of the checkout's commit.
    EXPECT_EQ(programField(block, 124, 32), buildRevision().toLatin1());
    EXPECT_EQ(buildRevision().size(), 7);
    EXPECT_EQ(block.mid(156, 4).toHex(), "6c657257");
    EXPECT_EQ(block.mid(160, 16), QByteArray(16, '\0'));
    EXPECT_EQ(int(block.at(176)), 2);
    EXPECT_EQ(block.mid(177), QByteArray(436 - 177, '\0'));

    // The crash monitor watches this process.
    EXPECT_TRUE(programWaitFor(
        [&] { return programProcessesWith({QString::number(pid), QStringLiteral("TirnelLumekCrashServices")}).size() == 1; },
        20000)) << run.output().toStdString();

    const QImage shot = XClient::grab(server.display(), window);
    ASSERT_FALSE(shot.isNull());
    // 1024 x 768 at 96 DPI, widened only as far as the tool bars and the
    // fixed-width properties panel need.
    EXPECT_EQ(shot.height(), 768);
    EXPECT_GE(shot.width(), 1024);
    EXPECT_LE(shot.width(), 1600);
    EXPECT_TRUE(shot.save(programScreenshotFolder() + QStringLiteral("/orbisk_started.png")));

    programCloseAndExpectZero(run, server.display(), window);
    // The monitor leaves with the program.
    const QStringList monitorWords{QString::number(pid), QStringLiteral("TirnelLumekCrashServices")};
    if (!programWaitFor([&] { return programProcessesWith(monitorWords).isEmpty(); }, 20000)) {
        for (qint64 left : programProcessesWith(monitorWords))
            ::kill(pid_t(left), SIGKILL);
        ADD_FAILURE() << "the crash monitor outlived the program";
    }
}

TEST(OrbiskProgram, StartsWithoutTheMonitorAndWithADamagedLibrary)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir folder;
    const QString bin = folder.path() + QStringLiteral("/bin");
    QDir().mkpath(bin + QStringLiteral("/system_library/fixtures/maker"));
    ASSERT_TRUE(QFile::copy(ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk"), bin + QStringLiteral("/tirnel_orbisk")));
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(bin + QStringLiteral("/system_library/fixtures/manufacturers.txt"), "Maker = 42\n");
    write(bin + QStringLiteral("/system_library/fixtures/functions.txt"), "Intensity = i\n");
    write(bin + QStringLiteral("/system_library/fixtures/maker/broken.txt"),
          "colour of the sky = blue\n");
    const QString notABundle = folder.path() + QStringLiteral("/theme.rcc");
    write(notABundle, "not a resource bundle\n");

    ProgramRun run(bin + QStringLiteral("/tirnel_orbisk"),
                   {QStringLiteral("-d"), QStringLiteral("-f"), QStringLiteral("hadrel"), QStringLiteral("--theme_rcc"),
                    notABundle},
                   server.display(), folder.path() + QStringLiteral("/home"));
    const unsigned long window = programWindow(server.display());
    ASSERT_NE(window, 0u) << run.output().toStdString();
    programCloseAndExpectZero(run, server.display(), window);
    const QString output = run.output();
    EXPECT_TRUE(output.contains(QStringLiteral("Could not start the crash monitor"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Internal crash dump generation"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Fixture library: Library Error in file '"))) << output.toStdString();
}

// The program itself, from the build tree and from an install of it: it
// starts, reads the library shipped beside it without a message and quits.
TEST(OrbiskProgram, StartsFromTheBuildTreeAndFromAnInstallWithItsShippedLibrary)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir prefix;
    const QString installed = ShellTest::installBuildInto(prefix.path());
    ASSERT_TRUE(installed.isEmpty()) << installed.toStdString();
    for (const QString &program : {ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk"),
                                   prefix.path() + QStringLiteral("/bin/tirnel_orbisk")}) {
        SCOPED_TRACE(program.toStdString());
        QTemporaryDir home;
        ProgramRun run(program, {}, server.display(), home.path());
        const unsigned long window = programWindow(server.display());
        ASSERT_NE(window, 0u) << run.output().toStdString();
        programCloseAndExpectZero(run, server.display(), window);
        EXPECT_FALSE(run.output().contains(QStringLiteral("Fixture library:"))) << run.output().toStdString();
    }
}

TEST(OrbiskProgram, TwoInstancesRunSideBySide)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString program = ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk");
    ProgramRun first(program, {}, server.display(), home.path());
    ASSERT_NE(programWindow(server.display(), 1), 0u) << first.output().toStdString();
    ProgramRun second(program, {}, server.display(), home.path());
    ASSERT_NE(programWindow(server.display(), 2), 0u) << second.output().toStdString();
    EXPECT_TRUE(QFileInfo::exists(home.path() + QStringLiteral("/run/tirnel_lumek-{C4CE8C1C-5AA4-4156-B026-50B1961488E6}.lock")));
    for (unsigned long window : XClient::windowsTitled(server.display(), QStringLiteral("Orbisk")))
        EXPECT_TRUE(XClient::requestClose(server.display(), window));
    for (ProgramRun *run : {&first, &second}) {
        ASSERT_TRUE(run->finish());
        EXPECT_EQ(run->process.exitCode(), 0) << run->output().toStdString();
    }
}

TEST(OrbiskProgram, HelpListsTheShownOptionsAndABadOptionEndsWithOne)
{
    QTemporaryDir home;
    const QString program = ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk");
    ProgramRun help(program, {QStringLiteral("--help")}, QString(), home.path());
    ASSERT_TRUE(help.finish());
    EXPECT_EQ(help.process.exitCode(), 0);
    const QString text = help.output();
    for (const char *shown : {"-d, --developer", "Enable developer mode.", "project", "Project file to open.", "--help"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(shown))) << shown << "\n" << text.toStdString();
    for (const char *hidden : {"flavour", "theme_rcc", "RCC"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(hidden))) << hidden;

    ProgramRun bad(program, {QStringLiteral("--bogus")}, QString(), home.path());
    ASSERT_TRUE(bad.finish());
    EXPECT_EQ(bad.process.exitCode(), 1);
    EXPECT_TRUE(bad.output().contains(QStringLiteral("Unknown option 'bogus'"))) << bad.output().toStdString();
}

TEST(OrbiskProgram, FetchesTheCloudProviderListFromTheConfiguredAddress)
{
    QTcpServer downloads;
    ASSERT_TRUE(downloads.listen(QHostAddress::LocalHost));
    QTemporaryDir home;
    {
        QSettings settings(home.path() + QStringLiteral("/config/Tirnel Controls/Orbisk.conf"), QSettings::IniFormat);
        settings.setValue(runningSoftwareVersion().toString(true) + QStringLiteral("/Cloud/ProviderListAddress"),
                          QStringLiteral("http://127.0.0.1:%1/base").arg(downloads.serverPort()));
    }
    ProgramRun run(ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk"), {}, QString(), home.path());
    ASSERT_TRUE(downloads.waitForNewConnection(60000)) << run.output().toStdString();
    QTcpSocket *client = downloads.nextPendingConnection();
    QByteArray request;
    while (!request.contains("\r\n\r\n") && client->waitForReadyRead(10000))
        request += client->readAll();
    EXPECT_TRUE(request.startsWith("GET /base/cloud_providers.json HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nIf-None-Match: \r\n")) << "no cached list yet: " << request.toStdString();
}

TEST(OrbiskProgram, FindsAControllerOnTheNetworkAndOpensItsSession)
{
    // The fake controller lives in a namespace of its own, joined to this one by a veth pair.
    NetTest::FakeNode fake;
    ASSERT_TRUE(fake.startPeer());
    fake.command(NetTest::nodeSpec());
    QTemporaryDir home;
    ProgramRun run(ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk"), {}, QString(), home.path());
    // It asks for the configuration only of a node in its table whose session is up.
    EXPECT_FALSE(NetTest::waitForMessage(fake, "tcp", NetMessage::CONFIG_REQUEST, 0, 60000).isEmpty())
        << run.output().toStdString();
    EXPECT_FALSE(fake.waitForEvent("probe", 1000).isEmpty());
    EXPECT_EQ(run.process.state(), QProcess::Running) << run.output().toStdString();
}

// The browser of the program, shown by its preference, on a project with
// fixtures in two spaces: the screenshot is for the developer to look at;
// the in-process tests compare the rows.
TEST(OrbiskProgram, TheBrowserShowsTheFixturesOfTheProject)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/browser.kmproj");
    programProjectFile(path, [](uint32_t db) { ShellTest::addBrowserFixtures(db); });
    {
        QSettings settings(home.path() + QStringLiteral("/config/Tirnel Controls/Orbisk.conf"), QSettings::IniFormat);
        settings.setValue(runningSoftwareVersion().toString(true) + QStringLiteral("/Preference/UI/BrowserVisible"),
                          QStringLiteral("true"));
    }
    const QString program = ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk");
    ProgramRun run(program, {QStringLiteral("-d"), path}, server.display(), home.path());
    const unsigned long window = programWindowTitled(server.display(), QStringLiteral("browser.kmproj - Orbisk"));
    ASSERT_NE(window, 0u) << run.output().toStdString();
    // The screen: with the browser the window may reach past its edge.
    QThread::msleep(800);
    EXPECT_TRUE(programSaveShot(programPaintedShot(server.display(), 0), "orbisk_browser.png"));
    programCloseAndExpectZero(run, server.display(), window);
}

// The flavour comes from the command line, and only in developer mode: a new
// project saved by the program carries the running flavour's code.
TEST(OrbiskProgram, TheFlavourOfTheCommandLineNamesTheSavedProject)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    {
        // The browser shows which pages the edition's new project has.
        QSettings settings(home.path() + QStringLiteral("/config/Tirnel Controls/Orbisk.conf"), QSettings::IniFormat);
        settings.setValue(runningSoftwareVersion().toString(true) + QStringLiteral("/Preference/UI/BrowserVisible"),
                          QStringLiteral("true"));
    }
    const QString program = ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk");
    struct Case
    {
        QStringList arguments;
        int code;
    };
    const Case cases[] = {
        {{}, 1},
        {{QStringLiteral("--developer")}, 1},
        {{QStringLiteral("--flavour"), QStringLiteral("hadrel")}, 1},
        {{QStringLiteral("--developer"), QStringLiteral("--flavour"), QStringLiteral("hadrel")}, 3},
    };
    int n = 0;
    for (const Case &c : cases) {
        const std::string what = c.arguments.join(QLatin1Char(' ')).toStdString();
        const QString name = QStringLiteral("flavour%1.kmproj").arg(++n);
        const QString path = home.path() + QLatin1Char('/') + name;
        ProgramRun run(program, c.arguments, server.display(), home.path());
        const unsigned long window = programWindowTitled(server.display(), QStringLiteral("Orbisk"));
        ASSERT_NE(window, 0u) << what << run.output().toStdString();
        programNewProjectFromTheWizard(server.display(), window, QStringLiteral("Unsaved* - Orbisk"));
        ASSERT_NE(programWindowTitled(server.display(), QStringLiteral("Unsaved* - Orbisk")), 0u)
            << what << run.output().toStdString();
        QThread::msleep(300);
        EXPECT_TRUE(programSaveShot(programPaintedShot(server.display(), window),
                                    QStringLiteral("orbisk_new_project_of_edition_%1.png").arg(c.code).toLatin1()))
            << what;
        programKeys(server.display(), window, QStringLiteral("ctrl+s"));
        const unsigned long dialog =
            programWindowTitled(server.display(), QStringLiteral("Choose a disk location for this file"));
        ASSERT_NE(dialog, 0u) << what << run.output().toStdString();
        programTypeIntoDialog(server.display(), dialog, path);
        ASSERT_NE(programWindowTitled(server.display(), name + QStringLiteral(" - Orbisk")), 0u)
            << what << run.output().toStdString();
        programCloseAndExpectZero(run, server.display(), window);
        const QByteArray saved = TestSupport::readFile(path);
        ASSERT_GE(saved.size(), 29) << what;
        EXPECT_EQ(saved.left(4), "Wrel") << what;
        EXPECT_EQ(int(quint8(saved.at(28))), c.code) << what;
        // The edition's switches for a new project: DALI, stations and tags
        // off in the other edition, all six on in the main one; scheduling
        // there as a new record has it.
        const std::unique_ptr<FlavourDefinition> reader = createFlavourDefinition(
            c.code == 3 ? QStringLiteral("hadrel") : QString(), true);
        std::map<int, int> features = programSavedFeatures(path, *reader);
        const int on = GuiFeatures::Enabled, off = GuiFeatures::Disabled;
        const int scheduling = GuiFeatures().getFeature(43);
        const std::map<int, int> expected =
            c.code == 3 ? std::map<int, int>{{5, off}, {41, off}, {42, off}, {43, scheduling}, {44, on}, {45, on}}
                        : std::map<int, int>{{5, on}, {41, on}, {42, on}, {43, on}, {44, on}, {45, on}};
        for (const auto &[feature, state] : expected)
            EXPECT_EQ(features[feature], state) << what << " feature " << feature;
    }
}

// Which edition's projects each start opens, given on the command line: the
// running edition's own, and in developer mode the main edition takes any.
TEST(OrbiskProgram, EachEditionOpensTheProjectsItMayAndRefusesTheOthers)
{
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString program = ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk");
    const std::unique_ptr<FlavourDefinition> main = createFlavourDefinition(QString(), false);
    const std::unique_ptr<FlavourDefinition> other = createFlavourDefinition(QStringLiteral("hadrel"), true);
    ASSERT_EQ(other->edition(), 3);
    const QString mainFile = home.path() + QStringLiteral("/main.kmproj");
    const QString otherFile = home.path() + QStringLiteral("/other.kmproj");
    programProjectFile(mainFile, {}, main.get());
    programProjectFile(otherFile, {}, other.get());
    const QByteArray mainBytes = TestSupport::readFile(mainFile);
    const QByteArray otherBytes = TestSupport::readFile(otherFile);
    ASSERT_EQ(int(quint8(mainBytes.at(28))), 1);
    ASSERT_EQ(int(quint8(otherBytes.at(28))), 3);
    struct Case
    {
        QStringList arguments;
        const QString *file;
        bool opens;
        const char *shot;
    };
    const Case cases[] = {
        {{}, &mainFile, true, nullptr},
        {{}, &otherFile, false, "orbisk_edition_refused.png"},
        {{QStringLiteral("-f"), QStringLiteral("hadrel")}, &otherFile, false, nullptr},
        {{QStringLiteral("-d")}, &otherFile, true, nullptr},
        {{QStringLiteral("-d"), QStringLiteral("-f"), QStringLiteral("hadrel")}, &otherFile, true, nullptr},
        {{QStringLiteral("-d"), QStringLiteral("-f"), QStringLiteral("hadrel")}, &mainFile, false,
         "orbisk_other_edition_refused.png"},
    };
    int saves = 0;
    for (const Case &c : cases) {
        const QString name = QFileInfo(*c.file).fileName();
        const std::string what = (c.arguments.join(QLatin1Char(' ')) + QLatin1Char(' ') + name).toStdString();
        ProgramRun run(program, c.arguments + QStringList{*c.file}, server.display(), home.path());
        if (c.opens) {
            const unsigned long window = programWindowTitled(server.display(), name + QStringLiteral(" - Orbisk"));
            ASSERT_NE(window, 0u) << what << run.output().toStdString();
            // Saved again, the project takes the running edition's code.
            const QString copy = home.path() + QStringLiteral("/saved_%1.kmproj").arg(++saves);
            programKeys(server.display(), window, QStringLiteral("ctrl+shift+s"));
            const unsigned long dialog =
                programWindowTitled(server.display(), QStringLiteral("Choose a disk location for this file"));
            ASSERT_NE(dialog, 0u) << what << run.output().toStdString();
            programTypeIntoDialog(server.display(), dialog, copy);
            ASSERT_NE(programWindowTitled(server.display(), QFileInfo(copy).fileName() + QStringLiteral(" - Orbisk")), 0u)
                << what << run.output().toStdString();
            programCloseAndExpectZero(run, server.display(), window);
            const QByteArray saved = TestSupport::readFile(copy);
            ASSERT_GE(saved.size(), 29) << what;
            EXPECT_EQ(int(quint8(saved.at(28))), c.arguments.contains(QStringLiteral("hadrel")) ? 3 : 1) << what;
            continue;
        }
        const unsigned long refusal = programWindowTitled(server.display(), QStringLiteral("Open project"));
        ASSERT_NE(refusal, 0u) << what << run.output().toStdString();
        if (c.shot) {
            EXPECT_TRUE(programSaveShot(programPaintedShot(server.display(), refusal), c.shot)) << what;
        }
        programKeys(server.display(), refusal, QStringLiteral("Return"));
        // The program stays, on its landing page, and leaves the file as it was.
        const unsigned long window = programWindowTitled(server.display(), QStringLiteral("Orbisk"));
        ASSERT_NE(window, 0u) << what << run.output().toStdString();
        EXPECT_EQ(run.process.state(), QProcess::Running) << what;
        programCloseAndExpectZero(run, server.display(), window);
        EXPECT_EQ(TestSupport::readFile(*c.file), c.file == &mainFile ? mainBytes : otherBytes) << what;
    }
}

namespace {

const QString CRASH_SERVICES = QStringLiteral("TirnelLumekCrashServices");

// The folder the crash tools share for one private home of ProgramRun.
QString programCrashFolder(const QString &home)
{
    return home + QStringLiteral("/run/") + CRASH_SERVICES;
}

// The thread of that name in the process, 0 when it has none.
qint64 programThreadNamed(qint64 pid, const QByteArray &name)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString &entry : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (TestSupport::readFile(tasks + QLatin1Char('/') + entry + QStringLiteral("/comm")).trimmed() == name)
            return entry.toLongLong();
    return 0;
}

// Runs the test again in a network namespace of its own, as the program probes the network.
bool programInOwnNetwork()
{
    if (NetNamespace::insideNamespace())
        return true;
    NetNamespace::rerunInNamespace("ip link set lo up", "-n");
    return false;
}

// The crashing program must meet its own crash handler, not the sanitizers'.
void programLetCrashesThrough()
{
    qputenv("ASAN_OPTIONS", qgetenv("ASAN_OPTIONS") +
                                ":handle_segv=0:handle_abort=0:handle_sigfpe=0:handle_sigbus=0:handle_sigill=0");
}

// Ends every process still running with one of the given command-line words sets.
void programEndAll(const QList<QStringList> &wordSets)
{
    for (const QStringList &words : wordSets)
        for (qint64 left : programProcessesWith(words))
            ::kill(pid_t(left), SIGKILL);
}

// Presses Escape in the reporter's window until no reporter of the crashed
// process is left, within a minute: on a loaded machine the window can show
// before it takes keys, and the first press is lost.
bool programReporterClosedByEscape(const QString &display, unsigned long reporter, const QStringList &words)
{
    const auto gone = [&] { return programProcessesWith(words).isEmpty(); };
    // Keys can go only to a window that shows: once one Escape has closed
    // it, a loaded machine may take a while to end the process.
    const auto shown = [&] {
        return XClient::windowsTitled(display, QStringLiteral("Crash Reporter")).contains(reporter);
    };
    for (int press = 0; press < 12 && !gone() && shown(); ++press) {
        programKeys(display, reporter, QStringLiteral("Escape"));
        programWaitFor([&] { return gone() || !shown(); }, 5000);
    }
    return programWaitFor(gone, 60000);
}

} // namespace

TEST(OrbiskProgramCrash, EachFaultIsDumpedWithItsThreadAndReportedWhileTheProjectStaysWhole)
{
    if (!programInOwnNetwork())
        return;
    programLetCrashesThrough();
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/show.kmproj");
    programProjectFile(path, programPlanContent);
    const QByteArray written = TestSupport::readFile(path);
    ASSERT_FALSE(written.isEmpty());
    const QString bin = ShellTest::binaryFolder();
    const QString crashFolder = programCrashFolder(home.path());

    const struct
    {
        const char *name;
        int signal;
        const char *thread; // empty: the main thread
    } cases[] = {
        {"segv", SIGSEGV, ""}, {"bus", SIGBUS, ""},   {"fpe", SIGFPE, ""},
        {"ill", SIGILL, ""},   {"abort", SIGABRT, ""}, {"engine segv", SIGSEGV, "playback"},
    };
    bool shot = false;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every start after the first opens the working folder a crash left locked, without a question.
        ProgramRun run(bin + QStringLiteral("/tirnel_orbisk"), {path}, server.display(), home.path());
        const unsigned long window = programWindowTitled(server.display(), QStringLiteral("show.kmproj - Orbisk"));
        ASSERT_NE(window, 0u) << run.output().toStdString();
        const qint64 pid = run.process.processId();
        const QStringList monitorWords{bin + QStringLiteral("/tirnel_monitor"), QString::number(pid), CRASH_SERVICES};
        ASSERT_TRUE(programWaitFor([&] { return programProcessesWith(monitorWords).size() == 1; }, 20000));
        // Registered once the monitor's socket answers; the log says so.
        ASSERT_TRUE(programWaitFor([&] { return run.output().contains(QStringLiteral("Registered with crash dump server")); },
                                   20000))
            << run.output().toStdString();
        qint64 tid = pid;
        if (*c.thread) {
            programKeys(server.display(), window, QStringLiteral("shift+space"));
            ASSERT_TRUE(programWaitFor([&] { return (tid = programThreadNamed(pid, c.thread)) != 0; }, 10000));
            QThread::msleep(500);
        }
        ASSERT_EQ(::tgkill(pid_t(pid), pid_t(tid), c.signal), 0);
        ASSERT_TRUE(run.finish(60000));
        EXPECT_EQ(run.process.exitStatus(), QProcess::CrashExit);

        // The reporter, started by the monitor with the crashed process and its hand-over.
        const QString reporterProgram = bin + QStringLiteral("/tirnel_reporter");
        const unsigned long reporter = programWindowTitled(server.display(), QStringLiteral("Crash Reporter"));
        ASSERT_NE(reporter, 0u) << run.output().toStdString();
        const QList<qint64> reporters = programProcessesWith({reporterProgram, QString::number(pid)});
        ASSERT_EQ(reporters.size(), 1);
        EXPECT_TRUE(programWaitFor([&] { return programProcessesWith(monitorWords).isEmpty(); }, 20000))
            << "the monitor leaves once the reporter has taken over";

        // One dump of this process, named after the crashing thread, for this user only.
        const QStringList dumps = QDir(crashFolder).entryList({QStringLiteral("%1-*-%2.dmp").arg(pid).arg(tid)}, QDir::Files);
        ASSERT_EQ(dumps.size(), 1) << QDir(crashFolder).entryList().join(QLatin1Char(' ')).toStdString();
        const QString dumpPath = crashFolder + QLatin1Char('/') + dumps.first();
        EXPECT_EQ(QFileInfo(dumpPath).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFile::Permissions());
        const MonitorTestMinidump dump(TestSupport::readFile(dumpPath));
        ASSERT_TRUE(dump.valid);
        EXPECT_EQ(dump.exception.threadId, uint32_t(tid));
        EXPECT_EQ(dump.exception.code, uint32_t(c.signal));
        EXPECT_GT(dump.threads.size(), 2u) << "every thread, not only the crashing one";
        bool crashingThread = false;
        for (const auto &thread : dump.threads)
            crashingThread |= thread.id == uint32_t(tid) && !thread.stack.isEmpty();
        EXPECT_TRUE(crashingThread);
        const QString program = QFileInfo(bin + QStringLiteral("/tirnel_orbisk")).canonicalFilePath();
        EXPECT_TRUE(std::any_of(dump.modules.begin(), dump.modules.end(),
                                [&](const MonitorTestMinidump::Module &m) { return m.name == program; }));
        const QByteArray misc = dump.streams.count(Os::Minidump::STREAM_MISC_INFO)
                                    ? dump.streams.at(Os::Minidump::STREAM_MISC_INFO)
                                    : QByteArray();
        ASSERT_GE(misc.size(), 12);
        uint32_t dumpedPid = 0;
        std::memcpy(&dumpedPid, misc.constData() + 8, 4);
        EXPECT_EQ(dumpedPid, uint32_t(pid));

        // The hand-over is read and gone; the project file is as it was.
        EXPECT_TRUE(programWaitFor([&] { return QDir(crashFolder).entryList({QStringLiteral("PlantrixSystem.*")}).isEmpty(); },
                                   10000));
        EXPECT_EQ(TestSupport::readFile(path), written);
        if (!shot) {
            QThread::msleep(300);
            shot = programSaveShot(programPaintedShot(server.display(), reporter), "crash_reporter_after_crash.png");
        }

        // Closing the report ends the reporter and removes the dump and the packed project.
        const bool ended =
            programReporterClosedByEscape(server.display(), reporter, {reporterProgram, QString::number(pid)});
        EXPECT_TRUE(ended);
        if (!ended)
            programEndAll({{reporterProgram, QString::number(pid)}});
        EXPECT_FALSE(QFileInfo::exists(dumpPath));
        EXPECT_TRUE(QDir(crashFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty())
            << QDir(crashFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_TRUE(shot);
}

TEST(OrbiskProgramCrash, ASecondInstanceCrashesAloneAndWithoutItsMonitorTheProgramDumpsItself)
{
    if (!programInOwnNetwork())
        return;
    programLetCrashesThrough();
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    QTemporaryDir home;
    const QString path = home.path() + QStringLiteral("/show.kmproj");
    programProjectFile(path);
    const QByteArray written = TestSupport::readFile(path);
    const QString bin = ShellTest::binaryFolder();
    const QString crashFolder = programCrashFolder(home.path());
    const QString reporterProgram = bin + QStringLiteral("/tirnel_reporter");

    ProgramRun first(bin + QStringLiteral("/tirnel_orbisk"), {path}, server.display(), home.path());
    ASSERT_NE(programWindowTitled(server.display(), QStringLiteral("show.kmproj - Orbisk")), 0u) << first.output().toStdString();
    ProgramRun second(bin + QStringLiteral("/tirnel_orbisk"), {}, server.display(), home.path());
    ASSERT_NE(programWindow(server.display(), 1), 0u) << second.output().toStdString();
    const qint64 firstPid = first.process.processId();
    const qint64 secondPid = second.process.processId();
    auto monitorOf = [&](qint64 pid) {
        return programProcessesWith({bin + QStringLiteral("/tirnel_monitor"), QString::number(pid), CRASH_SERVICES});
    };
    ASSERT_TRUE(programWaitFor([&] { return monitorOf(firstPid).size() == 1 && monitorOf(secondPid).size() == 1; }, 20000));
    ASSERT_TRUE(programWaitFor([&] {
        return first.output().contains(QStringLiteral("Registered with crash dump server")) &&
               second.output().contains(QStringLiteral("Registered with crash dump server"));
    }, 20000));

    // The second crashes: its own reporter comes; the first and its monitor go on.
    ::kill(pid_t(secondPid), SIGSEGV);
    ASSERT_TRUE(second.finish(60000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::CrashExit);
    const unsigned long reporter = programWindowTitled(server.display(), QStringLiteral("Crash Reporter"));
    ASSERT_NE(reporter, 0u);
    EXPECT_EQ(programProcessesWith({reporterProgram, QString::number(secondPid)}).size(), 1);
    EXPECT_TRUE(programProcessesWith({reporterProgram, QString::number(firstPid)}).isEmpty());
    EXPECT_EQ(first.process.state(), QProcess::Running);
    EXPECT_EQ(monitorOf(firstPid).size(), 1);
    EXPECT_EQ(QDir(crashFolder).entryList({QStringLiteral("%1-*.dmp").arg(secondPid)}, QDir::Files).size(), 1);
    EXPECT_TRUE(programReporterClosedByEscape(server.display(), reporter, {reporterProgram, QString::number(secondPid)}));

    // The first's monitor is killed, then the first crashes: it writes the dump itself, of its
    // crashing thread, and nobody is left to start a reporter.
    const QList<qint64> monitor = monitorOf(firstPid);
    ASSERT_EQ(monitor.size(), 1);
    ::kill(pid_t(monitor.first()), SIGKILL);
    ASSERT_TRUE(programWaitFor([&] { return monitorOf(firstPid).isEmpty(); }, 10000));
    ::kill(pid_t(firstPid), SIGSEGV);
    ASSERT_TRUE(first.finish(60000));
    EXPECT_EQ(first.process.exitStatus(), QProcess::CrashExit);
    const QStringList dumps = QDir(crashFolder).entryList({QStringLiteral("%1-*.dmp").arg(firstPid)}, QDir::Files);
    ASSERT_EQ(dumps.size(), 1);
    const MonitorTestMinidump dump(TestSupport::readFile(crashFolder + QLatin1Char('/') + dumps.first()));
    ASSERT_TRUE(dump.valid);
    EXPECT_EQ(dump.exception.code, uint32_t(SIGSEGV));
    EXPECT_EQ(dump.exception.threadId, uint32_t(firstPid));
    ASSERT_EQ(dump.threads.size(), 1u);
    EXPECT_FALSE(dump.threads.front().stack.isEmpty());
    QThread::msleep(1000);
    EXPECT_TRUE(programProcessesWith({reporterProgram, QString::number(firstPid)}).isEmpty());
    EXPECT_EQ(TestSupport::readFile(path), written);
    programEndAll({{reporterProgram, QString::number(firstPid)}, {reporterProgram, QString::number(secondPid)}});
}

// The upload as a designer starts it in the running program: a project
// bound to the fake controller beside it, Ctrl+U, a click on the start
// page's "Upload Project", and the project arrives.
TEST(OrbiskProgram, CtrlUUploadsTheProjectToItsController)
{
    NETTEST_IN_NAMESPACE();
    const char *serial = "0B0E11";
    QTemporaryDir home;
    const QString received = home.path() + QStringLiteral("/received.bin");
    NetTest::FakeNode fake;
    ASSERT_TRUE(fake.startPeer());
    QJsonObject spec = NetTest::nodeSpec(serial);
    QJsonObject config = spec["config"].toObject();
    config["clockSeconds"] = double(QDateTime::currentSecsSinceEpoch());
    spec["config"] = config;
    // Its session already holds the rights: no login is asked.
    spec["groups"] = 4;
    spec["upload_path"] = received;
    fake.command(spec);

    const QString path = home.path() + QStringLiteral("/show.kmproj");
    programProjectFile(path, [serial](uint32_t db) {
        programPlanContent(db);
        // The project's controller, object 0 of its array.
        auto controller = Archive::editObject<Controller>(0, db);
        if (!controller.isValid())
            controller = Archive::addNewObject<Controller>(db);
        ASSERT_TRUE(controller.isValid());
        ASSERT_EQ(controller->objectId(), 0u);
        controller->setKind(7);
        controller->setNameFor(0, QString::fromLatin1(serial));
    });
    ProgramXServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    const QString program = ShellTest::binaryFolder() + QStringLiteral("/tirnel_orbisk");
    ProgramRun run(program, {QStringLiteral("-d"), path}, server.display(), home.path());
    const unsigned long window = programWindowTitled(server.display(), QStringLiteral("show.kmproj - Orbisk"));
    ASSERT_NE(window, 0u) << run.output().toStdString();
    // The program has found the controller and holds a session with it.
    ASSERT_FALSE(fake.waitForEvent("connected", 30000).isEmpty()) << run.output().toStdString();
    // Until the controller's configuration report is in, the program knows
    // no clock of the controller's and the wizard opens on the clock question.
    ASSERT_FALSE(fake.waitForEvent("config_reported", 30000).isEmpty()) << run.output().toStdString();

    programKeys(server.display(), window, QStringLiteral("ctrl+u"));
    // The wizard's card covers the window's middle, its Next ("Upload
    // Project") at the card's lower right: clicked as a person does, once
    // the wizard shows.
    const auto clickNext = [&] {
        const QRect box = XClient::geometry(server.display(), window);
        const int x = box.width() / 2 + 170;
        const int y = box.height() - 82;
        programTool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                     QString::number(x), QString::number(y), QStringLiteral("click"), QStringLiteral("1")},
                    server.display());
    };
    const auto begun = [&] { return !fake.waitForEvent("upload_begin", 0).isEmpty(); };
    // A second a click: two minutes leave a sanitizer build on two loaded
    // cores time to show the wizard.
    for (int i = 0; i < 120 && !begun(); ++i) {
        if (i == 1) {
            EXPECT_TRUE(programSaveShot(programPaintedShot(server.display(), window), "program_upload_start.png"));
        }
        clickNext();
        programWaitFor(begun, 1000);
    }
    // What the controller saw, in order, repeats folded: a session that was
    // closed under the upload shows as "closed".
    const auto seen = [&] {
        std::string events;
        QString last;
        for (const QJsonObject &e : fake.events()) {
            const QString name = e.value(QStringLiteral("event")).toString();
            if (name != last)
                events += " " + name.toStdString();
            last = name;
        }
        return events;
    };
    ASSERT_TRUE(begun()) << "the controller saw:" << seen() << "\n" << run.output().toStdString();
    ASSERT_FALSE(fake.waitForEvent("upload_end", 60000).isEmpty())
        << "the controller saw:" << seen() << "\n" << run.output().toStdString();
    programWaitFor([] { return false; }, 1000);
    EXPECT_TRUE(programSaveShot(programPaintedShot(server.display(), window), "program_upload_succeeded.png"));
    const QByteArray got = TestSupport::readFile(received);
    EXPECT_GT(got.size(), 1000) << "the package arrived";
    EXPECT_EQ(fake.received("tcp", NetMessage::AUTH).size(), 0u) << "no login was needed";
}
