/*
 * Measures loading a fixture library of 5000 generated definition files, against reading the same
 * files' bytes alone. The tree is written to a temporary directory on the first call of tree() and
 * then shared by the benchmarks, so what one of them reads can already be cached for the next.
 * load() builds a new library each time and checks its entry count, so a load that drops
 * definitions is reported as an error instead of looking fast.
 */
#include "orbisk/fixture_library/fixture_library.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int FILES = 5000;

// A library tree of FILES definitions in 50 maker folders, written once.
struct Tree
{
    QTemporaryDir root;
    QString system() const { return root.path() + QStringLiteral("/system"); }
    QString user() const { return root.path() + QStringLiteral("/user"); }
    QString downloads() const { return root.path() + QStringLiteral("/downloads"); }

    Tree()
    {
        const QString fixtures = system() + QStringLiteral("/fixtures");
        QDir().mkpath(fixtures);
        QFile functions(fixtures + QStringLiteral("/functions.txt"));
        functions.open(QIODevice::WriteOnly);
        functions.write("Intensity = i\nCyan = c\nMagenta = c\nYellow = c\nPan = p\nTilt = p\nStrobe = b\n");
        for (int i = 0; i < FILES; ++i) {
            const QString folder = fixtures + QStringLiteral("/maker%1").arg(i % 50);
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/model%1.txt").arg(i));
            file.open(QIODevice::WriteOnly);
            // The pair of manuid and modelid is unique per file: i = 4321 gives manuid 5 and
            // modelid 321, in folder maker21. The manuid steps once per thousand files and does
            // not follow the folder.
            QByteArray text = "version = 3\nfixture = Model " + QByteArray::number(i) + "\nmanuid = " +
                              QByteArray::number(1 + i / 1000) + "\nmodelid = " + QByteArray::number(i % 1000) +
                              "\nclass = spot\npatchgroup = fixture\n";
            for (const char *function : {"Pan", "Tilt", "Intensity", "Cyan", "Magenta", "Yellow", "Strobe"})
                text += QByteArray("parameter = ") + function + "\ntype = ltp8bit\nrange = 0, 127, Low\n"
                        "range = 128, 255, High spin>\n";
            file.write(text);
        }
    }
};

Tree &tree()
{
    static Tree t;
    return t;
}

// The floor: every definition's bytes read once, nothing parsed.
void readFloor()
{
    QDirIterator it(tree().system() + QStringLiteral("/fixtures"), QDir::Files, QDirIterator::Subdirectories);
    qint64 bytes = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    benchmark::DoNotOptimize(bytes);
}

void BM_ReadFloor(benchmark::State &state)
{
    // Called ahead of the loop so that writing the files is not timed.
    tree();
    for (auto _ : state)
        readFloor();
    state.SetItemsProcessed(state.iterations() * FILES);
}

void load(benchmark::State &state)
{
    FixtureLibrary library(tree().system(), tree().user(), tree().downloads());
    library.load(nullptr);
    if (library.entryCount() != FILES)
        state.SkipWithError("not every definition loaded");
}

// Cold: the first load after the tree was written, with fresh library state.
void BM_LoadCold(benchmark::State &state)
{
    tree();
    for (auto _ : state)
        load(state);
    state.SetItemsProcessed(state.iterations() * FILES);
}

void BM_LoadWarm(benchmark::State &state)
{
    // An untimed load first, which also writes the tree if this benchmark runs alone.
    load(state);
    for (auto _ : state)
        load(state);
    state.SetItemsProcessed(state.iterations() * FILES);
}

} // namespace

// One iteration only, since a repeat would find the files already read, and registered first
// because benchmarks run in registration order by default.
BENCHMARK(BM_LoadCold)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond);
