// The announcement key of 1000 releases against hashing the same bytes with
// QCryptographicHash (the reference, same run; aim: ratio under 1.5), and
// 1000 transform sentences against one fixed QString::arg sentence 1000 times.
#include "orbisk/appengine/announcements.h"
#include "orbisk/shell/integration_texts.h"

#include "lx_objects/integrations/integration_transform_definition.h"

#include <QCryptographicHash>

#include <benchmark/benchmark.h>

namespace {

// Times two kinds of text and key work, each beside a reference that does the same amount of it.
// The two key benchmarks both take their input from this function, so they work on equal, sorted
// versions. Its first two values alone keep the 1000 versions distinct: index 0 gives 1 and 0,
// index 250 gives 2 and 0, and index 999 gives 4 and 249. The two sentence benchmarks each make
// 1000 strings per iteration.
std::vector<SoftwareVersion> thousandVersions()
{
    std::vector<SoftwareVersion> versions;
    for (int i = 0; i < 1000; ++i)
        versions.emplace_back(uint8_t(1 + i / 250), uint8_t(i % 250), uint8_t(i % 7), uint8_t(i % 3 == 0 ? 0x41 : 0));
    std::sort(versions.begin(), versions.end());
    return versions;
}

void BM_AnnouncementKey(benchmark::State &state)
{
    const std::vector<SoftwareVersion> versions = thousandVersions();
    const SoftwareVersion running(2, 1, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(SoftwareReleaseAnnouncement::keyFor(running, versions));
}
BENCHMARK(BM_AnnouncementKey);

void BM_AnnouncementKeyReferenceSha1(benchmark::State &state)
{
    const std::vector<SoftwareVersion> versions = thousandVersions();
    const SoftwareVersion running(2, 1, 0);
    for (auto _ : state) {
        // The buffer is built anew in each iteration, so the reference pays for joining the bytes
        // as well as for hashing them.
        QByteArray bytes = running.toByteArray();
        for (const SoftwareVersion &version : versions)
            bytes += version.toByteArray();
        benchmark::DoNotOptimize(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1));
    }
}
BENCHMARK(BM_AnnouncementKeyReferenceSha1);

void BM_TransformSentences(benchmark::State &state)
{
    std::vector<std::shared_ptr<IntegrationTransformDefinition>> definitions;
    for (int i = 0; i < 1000; ++i) {
        // The two kinds alternate, 500 of each, and the values differ throughout: index 1 gives an
        // off level of 0.001, index 998 a step of -0.998.
        if (i % 2) {
            auto pair = std::make_shared<FractionPairTransformDefinition>();
            pair->offLevel = i / 1000.0;
            definitions.push_back(pair);
        } else {
            auto step = std::make_shared<FractionRaiseLowerTransformDefinition>();
            step->step = -i / 1000.0;
            definitions.push_back(step);
        }
    }
    for (auto _ : state)
        for (const auto &definition : definitions)
            benchmark::DoNotOptimize(integrationTransformDescription(definition));
}
BENCHMARK(BM_TransformSentences);

void BM_TransformSentencesReferenceArg(benchmark::State &state)
{
    const QString pattern = QStringLiteral("Toggle between %1% and %2%");
    for (auto _ : state)
        for (int i = 0; i < 1000; ++i)
            benchmark::DoNotOptimize(pattern.arg(QString::number(i / 10.0, 'g', 6), QStringLiteral("100")));
}
BENCHMARK(BM_TransformSentencesReferenceArg);

} // namespace
