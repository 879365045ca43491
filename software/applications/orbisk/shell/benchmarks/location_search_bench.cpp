// One keystroke in the location wizard's city search: the fixed filter
// string set on the case-blind proxy over the built-in city list, against
// QStringList::filter over the same display texts ("x_ref" is the time
// over the reference's, same run).

#include "lx_gui/models/city_model.h"
#include "lx_gui/models/geo_resources.h"

#include <QSortFilterProxyModel>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using BenchClock = std::chrono::steady_clock;

// Four keys type one word letter by letter; the other two narrow differently, one of them across a
// space. An iteration runs all six, so the reported time is for six filter changes, not one.
const QStringList searchBenchKeys = {QStringLiteral("l"), QStringLiteral("lo"), QStringLiteral("lon"),
                                     QStringLiteral("lond"), QStringLiteral("ne"), QStringLiteral("new y")};

// Built on first use and never deleted, so loading the cities stays out of the timed spans and no
// destructor runs at exit.
CityModel &searchBenchCities()
{
    static CityModel *cities = new CityModel(geoResourceFolder());
    return *cities;
}

// Returns the fastest of 20 rounds over all the keys, which leaves out rounds slowed by other work
// on the machine. The starting value only has to be larger than any real round.
double searchBenchReferenceSeconds(const QStringList &texts)
{
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
        const auto start = BenchClock::now();
        for (const QString &key : searchBenchKeys)
            benchmark::DoNotOptimize(texts.filter(key, Qt::CaseInsensitive).size());
        best = std::min(best, std::chrono::duration<double>(BenchClock::now() - start).count());
    }
    return best;
}

void LocationCitySearch(benchmark::State &state)
{
    CityModel &cities = searchBenchCities();
    QStringList texts;
    for (int row = 0; row < cities.rowCount(); ++row)
        texts << cities.index(row).data().toString();
    const double reference = searchBenchReferenceSeconds(texts);
    QSortFilterProxyModel proxy;
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setSourceModel(&cities);
    const auto start = BenchClock::now();
    for (auto _ : state) {
        for (const QString &key : searchBenchKeys) {
            proxy.setFilterFixedString(key);
            // The proxy builds its row mapping lazily. The first count makes it; after that,
            // setting the filter updates the mapping already there.
            benchmark::DoNotOptimize(proxy.rowCount());
        }
    }
    const double seconds = std::chrono::duration<double>(BenchClock::now() - start).count();
    if (state.iterations() > 0) {
        // Both sides cover the six keys once, so the mean iteration divides directly by the
        // reference round.
        state.counters["x_ref"] = seconds / double(state.iterations()) / reference;
        state.counters["cities"] = double(cities.rowCount());
    }
}

} // namespace

BENCHMARK(LocationCitySearch)->Unit(benchmark::kMicrosecond);
