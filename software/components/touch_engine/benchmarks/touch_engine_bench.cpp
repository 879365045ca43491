// Loading a large station record into the runtime's models, against making
// as many plain objects and model rows; reading ten packed themes of 5 MB
// into the theme library, against unpacking the same archives alone.

#include "touch_engine/appengine/project_manager.h"
#include "touch_engine/appengine/theme_library.h"

#include "tarnix_core/io/file_archive.h"

#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Makes the application on the first call or hands out the one the process has. It stays alive to
// the end, as the pointer is never deleted.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "touch_engine_bench";
    static char *argv[] = {name, nullptr};
    // One application for every benchmark here; the QML ones need a GUI one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

// The record and the reference's object count both use these four numbers, so a change here keeps
// the two comparable.
constexpr int Spaces = 1000;
constexpr int ScenesPerSpace = 5;
constexpr int TagSets = 50;
constexpr int TagsPerSet = 50;

// Each space has four children, so that 1000 spaces reach six levels.
std::unique_ptr<Touch::ProjectData> largeRecord()
{
    auto data = std::make_unique<Touch::ProjectData>();
    data->rootSpaceId = 1;
    Touch::PageSettings pages;
    for (Touch::SpaceId id = 1; id <= Spaces; ++id) {
        Touch::SpaceData &space = data->spaces[id];
        space.userNumber = int(id);
        space.name = QStringLiteral("Space %1").arg(id);
        // A scene's id is the space's id times ten plus its position, so space 12 has 120 to 124.
        // More than ten scenes a space would make the ids of neighbours collide.
        for (int scene = 0; scene < ScenesPerSpace; ++scene)
            space.scenes[Touch::SceneId(id * 10 + scene)] = {scene, QStringLiteral("Scene %1").arg(scene)};
        if (id > 1)
            data->spaces[(id - 2) / 4 + 1].childSpaceIds.insert(id);
        // The pages are gathered by space id, two for each space, and put into the record as its
        // one set of page settings after the loop.
        pages.spacePages[id] = {{Touch::SceneRecall, 0}, {Touch::IntensityMaster, 1}};
    }
    data->pageSettings = {pages};
    for (int set = 0; set < TagSets; ++set) {
        Touch::TagSetData tags;
        tags.tagSetId = Touch::TagSetId(set);
        tags.name = QStringLiteral("Set %1").arg(set);
        // Tag ids leave room for a hundred a set: set 3 has 300 to 349. TagsPerSet must stay at or
        // below 100 for the ids to be unique.
        for (int tag = 0; tag < TagsPerSet; ++tag)
            tags.tags.push_back({Touch::TagId(set * 100 + tag), QStringLiteral("Tag %1").arg(tag)});
        data->tagSets.push_back(tags);
    }
    return data;
}

void BM_ProjectManagerLoad(benchmark::State &state)
{
    application();
    // No themes are loaded into this library, so the benchmark measures the models alone. The
    // manager is given a pointer to it and is destroyed first.
    Touch::ThemeLibrary themes;
    Touch::ProjectManager manager(&themes);
    for (auto _ : state) {
        state.PauseTiming();
        // Loading takes the record over, so a new one is made for each round while the clock is
        // stopped.
        auto record = largeRecord();
        state.ResumeTiming();
        manager.load(std::move(record));
        state.PauseTiming();
        if (manager.spaceModel()->rowCount() != Spaces)
            state.SkipWithError("not every space loaded");
        // Clears the manager for the next round, outside the measured time.
        manager.unload();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ProjectManagerLoad)->Unit(benchmark::kMillisecond);

// As many objects and rows as the load makes, with nothing of its own.
void BM_ReferenceObjectsAndRows(benchmark::State &state)
{
    application();
    // 1000 spaces, 5000 scenes, 50 tag sets and 2500 tags make 8550 objects and rows.
    const int objects = Spaces + Spaces * ScenesPerSpace + TagSets + TagSets * TagsPerSet;
    for (auto _ : state) {
        // The owner deletes its child objects and the model its items at the end of the round, so
        // nothing piles up; this teardown is part of the time measured.
        QObject owner;
        QStandardItemModel rows;
        for (int i = 0; i < objects; ++i) {
            auto *object = new QObject(&owner);
            object->setObjectName(QStringLiteral("Object %1").arg(i));
            rows.appendRow(new QStandardItem(object->objectName()));
        }
        benchmark::DoNotOptimize(rows.rowCount());
    }
}
BENCHMARK(BM_ReferenceObjectsAndRows)->Unit(benchmark::kMillisecond);

// Ten packed themes of 5 MB, written by the archive writer.
struct PackedThemes
{
    QTemporaryDir top;
    QString installed;
    std::vector<QString> archives;
    PackedThemes()
    {
        installed = top.filePath(QStringLiteral("installed"));
        QDir().mkpath(installed);
        // The size is a multiple of four, so that the last 32-bit write below ends exactly at the
        // buffer's end.
        QByteArray resource(5 * 1024 * 1024, '\0');
        // Random bytes hardly compress, so the archives stay near 5 MB. The generator is seeded
        // once for all ten themes, so their resources differ from each other but are the same on
        // each run.
        QRandomGenerator random(11);
        for (int theme = 0; theme < 10; ++theme) {
            for (int i = 0; i < resource.size(); i += 4)
                *reinterpret_cast<quint32 *>(resource.data() + i) = random.generate();
            const QString path = installed + QStringLiteral("/theme%1.zip").arg(theme);
            // Declared before the writer that writes through it, so the file is still open when
            // the writer is closed.
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            FileArchive writer;
            writer.open(FileArchive::Write, &file, FileArchive::Zip);
            // The library's index takes a UUID once, so each theme needs its own; with equal ones
            // fewer than ten would be counted.
            writer.addData(QStringLiteral("{\"uuid\": \"%1\", \"name\": \"Theme %2\"}")
                               .arg(QUuid::createUuid().toString())
                               .arg(theme)
                               .toUtf8(),
                           QStringLiteral("theme.json"));
            writer.addData(resource, QStringLiteral("theme.rcc"));
            writer.close();
            archives.push_back(path);
        }
    }
};

// The archives are written on the first call, which the benchmarks make before their loops, and
// their folder is removed when the process ends.
PackedThemes &packedThemes()
{
    static PackedThemes themes;
    return themes;
}

void BM_ThemeLibraryLoadThemes(benchmark::State &state)
{
    application();
    PackedThemes &packed = packedThemes();
    QTemporaryDir work;
    for (auto _ : state) {
        Touch::ThemeLibrary library;
        // This must come before loadThemes, which leaves packed themes unread while the folder is
        // empty.
        library.setUnpackFolder(work.path());
        library.loadThemes({packed.installed});
        if (library.count() != 10)
            state.SkipWithError("not every theme read");
        state.PauseTiming();
        // Removes about 50 MB of unpacked files each round with the clock stopped, before the
        // library's destructor runs.
        library.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ThemeLibraryLoadThemes)->Unit(benchmark::kMillisecond);

void BM_ReferenceExtract(benchmark::State &state)
{
    application();
    PackedThemes &packed = packedThemes();
    for (auto _ : state) {
        QTemporaryDir work;
        for (const QString &archive : packed.archives) {
            // QTemporaryDir replaces the X's with a unique name, so each archive gets a folder of
            // its own below work.
            QTemporaryDir into(work.path() + QStringLiteral("/XXXXXX"));
            if (!FileArchive::extract(into.path(), archive, FileArchive::Zip))
                state.SkipWithError("not unpacked");
            state.PauseTiming();
            // The copy is deleted untimed, as the library's benchmark also leaves out its
            // deletions.
            into.remove();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ReferenceExtract)->Unit(benchmark::kMillisecond);

} // namespace
