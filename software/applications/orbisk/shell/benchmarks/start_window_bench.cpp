// Start of the desktop program, from the exec to its first top-level window
// mapped on an X server, against a bare Qt main window started the same way,
// and against that window on a raster surface, which loads no GL driver, as
// the program's windows are.
// Each iteration starts both in turn, each as a fresh process with empty
// folders of its own; the map is told by the server's own MapNotify event.
// The offscreen platform shows nothing that another process could see, so
// this runs under Xvfb only.

#include <benchmark/benchmark.h>

#include "bench_median.h"
#include "test_x_server.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Last: Xlib's macros (None, Bool, Status) must meet no other header.
#include <X11/Xlib.h>

extern char **environ;

namespace {

double startWindowNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The environment of one start: this process's, with its own empty home,
// settings, data, cache and runtime folders and the test server's display.
std::vector<std::string> startWindowEnvironment(const QString &home, const QString &display)
{
    const char *dropped[] = {"HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=",
                             "DISPLAY=", "QT_QPA_PLATFORM=", "XAUTHORITY=", "QT_AUTO_SCREEN_SCALE_FACTOR="};
    std::vector<std::string> result;
    for (char **entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (std::none_of(std::begin(dropped), std::end(dropped),
                         [&](const char *name) { return variable.rfind(name, 0) == 0; }))
            result.push_back(variable);
    }
    const std::string root = home.toStdString();
    result.push_back("HOME=" + root + "/home");
    result.push_back("XDG_CONFIG_HOME=" + root + "/config");
    result.push_back("XDG_DATA_HOME=" + root + "/data");
    result.push_back("XDG_CACHE_HOME=" + root + "/cache");
    result.push_back("XDG_RUNTIME_DIR=" + root + "/run");
    result.push_back("DISPLAY=" + display.toStdString());
    result.push_back("QT_QPA_PLATFORM=xcb");
    result.push_back("QT_AUTO_SCREEN_SCALE_FACTOR=0");
    return result;
}

// Waits for the next top-level window the server maps (not a popup: those
// bypass a window manager); false when none comes within the bound.
bool startWindowAwaitMap(Display *display, double deadline)
{
    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect)
                return true;
        }
        const double left = deadline - startWindowNow();
        if (left <= 0)
            return false;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{long(left), long((left - double(long(left))) * 1e6)};
        if (select(fd + 1, &readable, nullptr, nullptr, &wait) < 0 && errno != EINTR)
            return false;
    }
}

// Seconds from the exec to the program's first mapped top-level window, or
// a negative value when it did not show one. The program is then ended.
double startWindowTimeOneStart(Display *display, const QString &displayName, const char *program,
                               const char *argument = nullptr)
{
    QTemporaryDir home;
    for (const char *folder : {"home", "config", "data", "cache", "run"})
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    chmod((home.path() + QStringLiteral("/run")).toLocal8Bit().constData(), 0700);
    std::vector<std::string> environment = startWindowEnvironment(home.path(), displayName);
    std::vector<char *> envp;
    for (std::string &variable : environment)
        envp.push_back(&variable[0]);
    envp.push_back(nullptr);
    std::string path = program;
    std::string option = argument ? argument : "";
    char *argv[] = {&path[0], argument ? &option[0] : nullptr, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Events of the run before, if any, are not this start's.
    XSync(display, True);
    const double start = startWindowNow();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    const bool mapped = startWindowAwaitMap(display, start + 60);
    const double seconds = startWindowNow() - start;
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return mapped ? seconds : -1;
}

void BM_StartToMappedWindow(benchmark::State &state)
{
    WidgetTestSupport::TestXServer server({QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1600x900x24"), QStringLiteral("-dpi"),
                                           QStringLiteral("96")});
    if (server.display().isEmpty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    Display *display = XOpenDisplay(server.display().toLocal8Bit().constData());
    if (!display) {
        state.SkipWithError("the test server refused a connection");
        return;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);

    std::vector<double> program, bare, raster, ratios, rasterRatios;
    for (auto _ : state) {
        const double reference = startWindowTimeOneStart(display, server.display(), TIRNEL_BARE_WINDOW_PROGRAM);
        const double rasterReference =
            startWindowTimeOneStart(display, server.display(), TIRNEL_BARE_WINDOW_PROGRAM, "--raster");
        const double started = startWindowTimeOneStart(display, server.display(), TIRNEL_ORBISK_PROGRAM);
        if (reference <= 0 || rasterReference <= 0 || started <= 0) {
            state.SkipWithError(started <= 0 ? "the program did not show a window" : "the bare window did not show");
            break;
        }
        state.SetIterationTime(started);
        bare.push_back(reference);
        raster.push_back(rasterReference);
        program.push_back(started);
        ratios.push_back(started / reference);
        rasterRatios.push_back(started / rasterReference);
    }
    XCloseDisplay(display);
    state.counters["program_ms"] = benchMedian(program) * 1e3;
    state.counters["bare_ms"] = benchMedian(bare) * 1e3;
    state.counters["x_ref"] = benchMedian(ratios);
    const double fewest = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["x_ref_min"] = fewest;
    state.counters["raster_ms"] = benchMedian(raster) * 1e3;
    state.counters["x_raster"] = benchMedian(rasterRatios);
    std::printf(
        "start to mapped window: program %.1f ms, bare window %.1f ms, median ratio %.2fx, least %.2fx "
        "(goal 1.5x); bare raster window %.1f ms, median ratio %.2fx\n",
        benchMedian(program) * 1e3, benchMedian(bare) * 1e3, benchMedian(ratios), fewest, benchMedian(raster) * 1e3,
        benchMedian(rasterRatios));
}
BENCHMARK(BM_StartToMappedWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
