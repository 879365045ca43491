// Filling the city and time-zone models from the built-in lists, against
// reading the same files line by line and splitting them at tabs without a
// pattern ("x_ref" is the time over the reference's, same run).

#include "lx_gui/benchmarks/bench_project.h"
#include "lx_gui/models/city_model.h"
#include "lx_gui/models/geo_resources.h"
#include "lx_gui/models/time_zone_model.h"

#include <QFile>
#include <QTextStream>
#include <QVector>

#include <benchmark/benchmark.h>

namespace {

// Returns the number of fields over all lines, which gives the splitting a result to hand on. A
// line with two tabs adds 3 and an empty line adds 1, since empty parts are kept.
int geoBenchSplit(const QString &name, const char *codec)
{
    QFile file(geoFilePath(geoResourceFolder(), name));
    // A file that can't be opened counts as 0 fields.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QTextStream in(&file);
    // With a null codec the stream keeps its default, as for dstrules.txt.
    if (codec)
        in.setCodec(codec);
    int fields = 0;
    QString line;
    // One string is filled again for each line. The references from splitRef() point into it, so
    // they must not outlive the turn; only their number is used.
    while (in.readLineInto(&line))
        fields += line.splitRef(QLatin1Char('\t')).size();
    return fields;
}

void geoBenchCityReference()
{
    benchmark::DoNotOptimize(geoBenchSplit(QStringLiteral("citylist.txt"), "UTF-8"));
    benchmark::DoNotOptimize(geoBenchSplit(QStringLiteral("dstrules.txt"), nullptr));
}

void geoBenchZoneReference()
{
    benchmark::DoNotOptimize(geoBenchSplit(QStringLiteral("timeoffsets.txt"), "UTF-8"));
}

void geoBenchCities()
{
    // A new model for each run, so that nothing loaded by an earlier one is reused through the
    // object.
    CityModel model(geoResourceFolder());
    benchmark::DoNotOptimize(model.rowCount());
}

void geoBenchZones()
{
    TimeZoneModel model(geoResourceFolder());
    benchmark::DoNotOptimize(model.rowCount());
}

void timed(benchmark::State &state, void (*run)(), void (*reference)())
{
    // Measured again on every call and not kept in a static, because the reference differs between
    // the callers.
    const double referenceSeconds = BenchProject::bestSeconds(reference, 20);
    const auto start = BenchProject::Clock::now();
    for (auto _ : state)
        run();
    const double seconds = std::chrono::duration<double>(BenchProject::Clock::now() - start).count();
    if (state.iterations() > 0)
        state.counters["x_ref"] = seconds / double(state.iterations()) / referenceSeconds;
}

// The reference benchmarks pass the same function twice, so their x_ref compares the split with
// itself and shows the spread of the measurement.
void GeoCitySplitReference(benchmark::State &state) { timed(state, geoBenchCityReference, geoBenchCityReference); }
void GeoCityModel(benchmark::State &state) { timed(state, geoBenchCities, geoBenchCityReference); }
void GeoTimeZoneSplitReference(benchmark::State &state) { timed(state, geoBenchZoneReference, geoBenchZoneReference); }
void GeoTimeZoneModel(benchmark::State &state) { timed(state, geoBenchZones, geoBenchZoneReference); }

// Runs during static initialization, which puts the four benchmarks on the library's list before
// main() starts.
[[maybe_unused]] const bool geoBenchRegistered = [] {
    benchmark::RegisterBenchmark("GeoCitySplitReference", GeoCitySplitReference)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GeoCityModel", GeoCityModel)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GeoTimeZoneSplitReference", GeoTimeZoneSplitReference)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("GeoTimeZoneModel", GeoTimeZoneModel)->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
