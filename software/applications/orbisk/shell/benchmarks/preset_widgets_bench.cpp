// What rebuilding and refreshing the preset parameter panel costs for the
// built-in template with the most parameters, against building as many plain
// label and spin box rows in a grid; and what filtering 200 templates by two
// checked tags through the library's sort filter model costs, against
// std::copy_if over the same tag lists. "x_ref" is the time over the
// reference's of the same run.

#include "bench_environment.h"

#include "orbisk/widgets/presets/preset_template_property_editor_widget.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/presets/preset_library_models.h"

#include "lx_engine/appengine/media_metadata_provider.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

constexpr int PresetBenchRounds = 100;
constexpr int PresetBenchTemplates = 200;
char g_presetBenchName[] = "orbisk_shell_bench";
char *g_presetBenchArgv[] = {g_presetBenchName, nullptr};

double presetBenchSecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PresetPanelRebuildAndRefresh(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_presetBenchArgv);
    PresetTemplates::registerMetaTypes();
    MediaMetaDataProvider media;
    PresetTemplates::LumekPresetLibrary library(media);
    QMap<QUuid, quint16> indexes;
    for (const PresetTemplates::Library::Entry &e : library.entries())
        indexes.insert(e.uuid, quint16(indexes.size()));
    library.assignIndices(indexes);
    TimelineElementPainterParameters parameters(&library);
    int widest = 0;
    size_t most = 0;
    for (int i = 0; i < indexes.size(); ++i) {
        parameters.setPresetTemplate(PresetTemplates::PresetTemplateId(i));
        if (parameters.properties().size() > most)
            most = parameters.properties().size(), widest = i;
    }
    parameters.setPresetTemplate(PresetTemplates::PresetTemplateId(widest));
    PresetTemplatePropertyEditorWidget panel(&parameters);

    auto reference = [&] {
        QWidget host;
        auto *grid = new QGridLayout(&host);
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < PresetBenchRounds; ++round) {
            while (QLayoutItem *item = grid->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            for (int row = 0; row < int(most); ++row) {
                grid->addWidget(new QLabel(QStringLiteral("Label"), &host), row, 0);
                auto *spin = new QSpinBox(&host);
                spin->setValue(row);
                grid->addWidget(spin, row, 1);
            }
        }
        return presetBenchSecondsSince(start);
    };
    const double referenceSeconds = reference();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < PresetBenchRounds; ++round) {
            panel.rebuild();
            panel.refreshValues();
        }
        const double seconds = presetBenchSecondsSince(start);
        total += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["descriptors"] = double(most);
    state.counters["x_ref"] = total / double(state.iterations()) / referenceSeconds;
    state.counters["reference_ms"] = referenceSeconds * 1000;
}
BENCHMARK(BM_PresetPanelRebuildAndRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// 200 templates over a few effect-style tags each.
class TaggedLibrary : public PresetTemplates::Library
{
public:
    TaggedLibrary()
    {
        const QStringList words{QStringLiteral("Abstract"), QStringLiteral("Basic"),  QStringLiteral("Nature"),
                                QStringLiteral("Fire"),     QStringLiteral("Water"),  QStringLiteral("Linear"),
                                QStringLiteral("Wave"),     QStringLiteral("Static")};
        for (int i = 0; i < PresetBenchTemplates; ++i) {
            QStringList tags;
            for (int w = 0; w < words.size(); ++w)
                if ((i >> (w % 5)) & 1 || (i + w) % 3 == 0)
                    tags.append(words[w]);
            tagLists.push_back(tags);
            Entry entry;
            entry.index = quint16(i);
            entry.uuid = QUuid::createUuid();
            const QString name = QStringLiteral("Template %1").arg(i);
            entry.factory = std::make_unique<PresetTemplates::ConcreteFactory<PresetTemplates::AbstractPresetTemplate>>(
                [name] { return name; },
                [](PresetTemplates::Library &) { return std::unique_ptr<PresetTemplates::AbstractPresetTemplate>(); },
                tags);
            addTemplate(std::move(entry));
        }
    }
    QUuid defaultTemplateUuid() const override { return QUuid(); }

    std::vector<QStringList> tagLists;
};

void BM_PresetTagFilter(benchmark::State &state)
{
    shellBenchEnvironment();
    int argc = 1;
    QApplication app(argc, g_presetBenchArgv);
    TaggedLibrary library;
    PresetTemplates::LibraryModel model(&library);
    PresetTemplates::TagModel tags;
    tags.setTags(library.allTags());
    PresetTemplates::LibrarySortFilterModel filter;
    filter.setTagModel(&tags);
    filter.setSourceModel(&model);
    const QStringList checked{QStringLiteral("Nature"), QStringLiteral("Wave")};
    std::vector<int> rows;
    for (int r = 0; r < tags.rowCount(); ++r)
        if (checked.contains(tags.index(r).data().toString()))
            rows.push_back(r);

    std::vector<QStringList> kept;
    const auto referenceStart = std::chrono::steady_clock::now();
    constexpr int referenceRounds = 100;
    for (int round = 0; round < referenceRounds; ++round) {
        kept.clear();
        std::copy_if(library.tagLists.begin(), library.tagLists.end(), std::back_inserter(kept),
                     [&](const QStringList &own) {
                         return std::all_of(checked.begin(), checked.end(),
                                            [&](const QString &t) { return own.contains(t); });
                     });
        benchmark::DoNotOptimize(kept.data());
    }
    const double referenceSeconds = presetBenchSecondsSince(referenceStart) / referenceRounds;

    double total = 0;
    int shown = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int r : rows)
            tags.setData(tags.index(r), Qt::Checked, Qt::CheckStateRole);
        shown = filter.rowCount();
        const double seconds = presetBenchSecondsSince(start);
        tags.clearChecks();
        total += seconds;
        state.SetIterationTime(seconds);
    }
    if (shown != int(kept.size()))
        state.SkipWithError("the model and the reference disagree");
    state.counters["kept"] = shown;
    state.counters["x_ref"] = total / double(state.iterations()) / referenceSeconds;
    state.counters["reference_us"] = referenceSeconds * 1e6;
}
BENCHMARK(BM_PresetTagFilter)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
