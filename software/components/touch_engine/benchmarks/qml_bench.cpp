// Loading a station's project with a small theme, against creating the same
// window file with a bare component; the colour wheel's touch, against
// making the colours alone.

#include "touch_engine/appengine/app_engine.h"
#include "touch_engine/qml/colour_picker_object.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QResource>
#include <QStringListModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// The first call makes the application, unless the process already has one, which is then handed
// out on each call. The static pointer is never deleted, so the application lives until the
// process ends.
QCoreApplication &qmlApplication()
{
    // QGuiApplication keeps a reference to argc and uses argv as long as it lives, so these must
    // be static and not locals of the first call.
    static int argc = 1;
    static char name[] = "touch_engine_bench";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Set before the application is made, so that Qt Quick finds it when it picks its renderer;
    // the software one draws without a GPU. Unlike the platform above, a value from the
    // environment is overwritten.
    qputenv("QT_QUICK_BACKEND", "software");
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

// Both model names are context properties, so whoever creates this file must provide them first;
// the reference benchmark does so by hand.
const char *const window = R"(import QtQuick 2.12
Rectangle {
    color: "white"
    Column {
        Repeater { model: spaceModel; Text { text: model.display } }
    }
    Column {
        x: 200
        Repeater { model: tagSetModel; Text { text: model.display } }
    }
}
)";

const QString themeId = QStringLiteral("6d3b2a1c-4e5f-4a7b-8c9d-0e1f2a3b4c5d");

// An installed theme compiled by Qt's own rcc; empty when that failed.
QString installTheme(const QTemporaryDir &folder)
{
    const QString theme = folder.filePath("small");
    QDir().mkpath(theme + "/src");
    QFile qml(theme + "/src/ProjectWindow.qml");
    QFile qrc(theme + "/src/theme.qrc");
    QFile json(theme + "/theme.json");
    if (!qml.open(QIODevice::WriteOnly) || !qrc.open(QIODevice::WriteOnly) || !json.open(QIODevice::WriteOnly))
        return {};
    // The files are closed before rcc starts, as written data may sit in QFile's buffer until
    // then.
    qml.write(window);
    qml.close();
    qrc.write("<RCC><qresource prefix=\"/\"><file>ProjectWindow.qml</file></qresource></RCC>\n");
    qrc.close();
    json.write("{\"uuid\": \"{" + themeId.toUtf8() + "}\", \"name\": \"Small\"}");
    json.close();
    // This waits for rcc to finish. A program that can't be started or crashes gives a negative
    // code, so comparing with 0 covers those cases as well as rcc's own errors.
    if (QProcess::execute(QStringLiteral(TIRNEL_QT_RCC), {"-binary", theme + "/src/theme.qrc", "-o", theme + "/theme.rcc"}) != 0)
        return {};
    // The path of the window's source, not of the compiled theme: callers test it for emptiness,
    // and the reference finds theme.rcc one folder above it.
    return theme + "/src/ProjectWindow.qml";
}

std::unique_ptr<Touch::ProjectData> spaces200()
{
    auto data = std::make_unique<Touch::ProjectData>();
    data->themeUuid = QUuid(themeId);
    data->rootSpaceId = 1;
    // Ids start at 1, as the parent formula below counts from there. Scene ids are the space's id
    // times ten plus the scene, so space 7 has 70, 71 and 72 and no two spaces share one.
    for (Touch::SpaceId id = 1; id <= 200; ++id) {
        Touch::SpaceData &space = data->spaces[id];
        space.userNumber = int(id);
        space.name = QStringLiteral("Space %1").arg(id);
        for (int scene = 0; scene < 3; ++scene)
            space.scenes[Touch::SceneId(id * 10 + scene)] = {scene, QStringLiteral("Scene %1").arg(scene)};
        if (id > 1)
            data->spaces[(id - 2) / 4 + 1].childSpaceIds.insert(id);
    }
    // Four children a space: ids 2 to 5 give (id - 2) / 4 + 1 = 1 and hang below the root, 6 to 9
    // below space 2. A parent's id is smaller than its child's, so its entry has been filled
    // before.
    return data;
}

void BM_LoadProjectWithTheme(benchmark::State &state)
{
    qmlApplication();
    QTemporaryDir folder;
    if (installTheme(folder).isEmpty()) {
        state.SkipWithError("no theme");
        return;
    }
    Touch::ThemeLibrary library;
    library.loadThemes({folder.path()});
    QQmlEngine qml;
    QObject host;
    QQuickItem container;
    // Declared after the QML engine, library, host and container it is given pointers to, so it is
    // destroyed before them.
    Touch::AppEngine engine(&qml, &library, &host);
    engine.setContentContainer(&container);
    for (auto _ : state) {
        state.PauseTiming();
        // A load takes the record over, so each round needs a new one; it is built with the clock
        // stopped.
        auto data = spaces200();
        state.ResumeTiming();
        if (!engine.loadProject(std::move(data))) {
            // SkipWithError doesn't leave the loop by itself, hence the return.
            state.SkipWithError("load failed");
            return;
        }
        // Unloading lets the next round start without a project, and its cost is kept out of the
        // result.
        state.PauseTiming();
        engine.unloadProject();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadProjectWithTheme)->Unit(benchmark::kMillisecond);

// The same window file created afresh from the same resource in a fresh
// context over as many rows, with the engine's cache cleared as an unload
// clears it.
void BM_ReferenceBareComponent(benchmark::State &state)
{
    qmlApplication();
    QTemporaryDir folder;
    const QString file = installTheme(folder);
    if (file.isEmpty()) {
        state.SkipWithError("no theme");
        return;
    }
    // The same file at the same place as the engine reads it.
    const QString rcc = QFileInfo(file).absolutePath() + "/../theme.rcc";
    // A resource root has to begin with a slash. The archive holds the window at its top, so it
    // appears as "/" + themeId + "/ProjectWindow.qml", the path used in the URL below.
    const QString root = QLatin1Char('/') + themeId;
    if (!QResource::registerResource(rcc, root)) {
        state.SkipWithError("no resource");
        return;
    }
    const QUrl url(QStringLiteral("qrc:") + root + QStringLiteral("/ProjectWindow.qml"));
    QQmlEngine qml;
    // The same rows to show as the project's.
    QStringList names;
    for (int id = 1; id <= 200; ++id)
        names << QStringLiteral("Space %1").arg(id);
    QStringListModel spaces(names);
    // Left empty, as the record from spaces200 has no tag sets; the window's second column then
    // has no rows.
    QStringListModel tagSets;
    for (auto _ : state) {
        // Context, component and object are declared in this order so that the object goes first
        // and the context it was created in last.
        QQmlContext context(qml.rootContext());
        context.setContextProperty("spaceModel", &spaces);
        context.setContextProperty("tagSetModel", &tagSets);
        QQmlComponent component(&qml, url);
        std::unique_ptr<QObject> object(component.create(&context));
        benchmark::DoNotOptimize(object.get());
        state.PauseTiming();
        // The object is deleted before the cache is cleared, so that it no longer keeps the
        // compiled window in use. Clearing makes the next round load the file anew instead of
        // taking the cached type.
        object.reset();
        qml.clearComponentCache();
        state.ResumeTiming();
    }
    // Both arguments must match those of the registration, or the resource stays registered.
    QResource::unregisterResource(rcc, root);
}
BENCHMARK(BM_ReferenceBareComponent)->Unit(benchmark::kMillisecond);

// With a million touches a round, a result in milliseconds reads directly as nanoseconds a touch:
// 25 ms is 25 ns.
constexpr int Touches = 1000000;

void BM_CalculateColour(benchmark::State &state)
{
    Touch::ColourPickerObject wheel;
    wheel.setWheelSize(QSizeF(400, 400));
    // The points are wrapped in QVariant beforehand, so that the loop measures the call and not
    // the wrapping. Both coordinates stay between 10 and 390, within the 400 by 400 wheel; i = 0
    // gives (200, 390). The differing factors 0.7 and 1.3 spread the points instead of following
    // one circle.
    std::vector<QVariant> points;
    for (int i = 0; i < 1000; ++i)
        points.emplace_back(QPoint(int(200 + 190 * std::sin(i * 0.7)), int(200 + 190 * std::cos(i * 1.3))));
    const QVariant inWheel(true);
    for (auto _ : state)
        for (int i = 0; i < Touches; ++i)
            benchmark::DoNotOptimize(wheel.calculateColour(points[size_t(i % 1000)], inWheel));
}
BENCHMARK(BM_CalculateColour)->Unit(benchmark::kMillisecond);

void BM_ReferenceFromHsvF(benchmark::State &state)
{
    // Hue and saturation stay below 1, inside the range fromHsvF accepts: i = 725 gives hue 5 /
    // 360 and saturation 0.25. A thousand prepared pairs match the thousand points of the wheel's
    // benchmark.
    std::vector<std::pair<float, float>> values;
    for (int i = 0; i < 1000; ++i)
        values.emplace_back(float(i % 360) / 360.0f, float(i % 100) / 100.0f);
    for (auto _ : state)
        for (int i = 0; i < Touches; ++i) {
            const auto &[h, s] = values[size_t(i % 1000)];
            benchmark::DoNotOptimize(QColor::fromHsvF(h, s, 1.0, 1.0));
        }
}
BENCHMARK(BM_ReferenceFromHsvF)->Unit(benchmark::kMillisecond);

} // namespace
