// Packing the copy a controller receives, for a project that holds 200 MB
// of media clips, against copying the same files into one file with QFile
// in the same run (ratio should stay under 2). The package is a tar stream
// deflated by zlib at its default level on a thread beside the tar writer;
// the clips are random bytes, as compressed media are to deflate.

#include "orbisk/project/vastel_orbisk_project.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/io/archive_project.h"

#include "bench_environment.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

char g_packageBenchName[] = "upload_package_bench";
char *g_packageBenchArgv[] = {g_packageBenchName, nullptr};

constexpr int CLIPS = 4;
constexpr qint64 CLIP_BYTES = 50LL << 20;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The reference: every clip appended to one file in 1 MiB reads.
bool copyInto(const QStringList &sources, const QString &target)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (const QString &source : sources) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        for (qint64 n; (n = in.read(buffer.data(), buffer.size())) > 0;)
            if (out.write(buffer.constData(), n) != n)
                return false;
    }
    return out.flush();
}

void BM_PackageWithTwoHundredMegabytesOfClips(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    ShellBenchApp app(argc, g_packageBenchArgv);
    QCoreApplication::sendPostedEvents(&app, 0);
    QTemporaryDir folder;
    if (!folder.isValid() || !app.newProject()) {
        state.SkipWithError("no project");
        return;
    }
    const uint32_t db = uint32_t(app.project()->dbId());
    std::mt19937_64 random(38);
    QStringList clips;
    {
        Archive::EditTransaction edit(db);
        auto table =
            Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, db);
        for (int i = 0; i < CLIPS; ++i) {
            const QString path = folder.filePath(QStringLiteral("clip%1.mp4").arg(i));
            if (!writeRandomBenchFile(path, CLIP_BYTES, random)) {
                state.SkipWithError("no room for the clips");
                return;
            }
            clips << path;
            table->setUsage(table->addFile(path), VastelProjectResourceManager::MediaClipFile, true);
        }
        edit.commit();
    }
    SaveOptions options;
    options.controller = 0;
    options.secondNumber = -1;
    options.resourceKinds = 38;

    double reference = 0, packed = 0;
    qint64 packageBytes = 0;
    for (auto _ : state) {
        // Both read the clips from the page cache: the copy first warms it.
        auto start = std::chrono::steady_clock::now();
        if (!copyInto(clips, folder.filePath(QStringLiteral("copy.bin")))) {
            state.SkipWithError("copy failed");
            return;
        }
        reference = secondsSince(start);
        QFile package(folder.filePath(QStringLiteral("package.kmproj")));
        if (!package.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no package file");
            return;
        }
        int64_t total = 0;
        QString message;
        start = std::chrono::steady_clock::now();
        const bool written =
            LumekApp::writeProjectForController(options, package, total, nullptr, &message) &&
            package.flush();
        packed = secondsSince(start);
        if (!written) {
            state.SkipWithError(message.isEmpty() ? "packing failed" : qPrintable(message));
            return;
        }
        packageBytes = package.size();
    }
    state.counters["package_s"] = packed;
    state.counters["copy_s"] = reference;
    state.counters["package_MB"] = double(packageBytes) / (1 << 20);
    state.counters["ratio"] = reference > 0 ? packed / reference : 0;
    app.setProjectModified(false);
    app.closeProject();
}
BENCHMARK(BM_PackageWithTwoHundredMegabytesOfClips)->Iterations(2)->Unit(benchmark::kSecond);

} // namespace
