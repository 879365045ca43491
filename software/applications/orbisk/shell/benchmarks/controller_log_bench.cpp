// One render of a controller's log of 10^4 records (1 MB) into the viewer's
// document, against the same bytes decoded by QString::fromUtf8 and
// inserted into a QTextDocument in one piece, in the same run (ratio should
// stay under 4). The render parses every record, formats its time in the
// record's own offset and puts them newest first.

#include "orbisk/helpers/controller_log/controller_log_viewer_helper.h"

#include "hardware/controller_network/node_controller.h"

#include "bench_environment.h"

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <chrono>

// Named: the benchmarks are compiled in batches, where file-local names meet.
namespace controller_log_bench {

char g_logBenchName[] = "controller_log_bench";
char *g_logBenchArgv[] = {g_logBenchName, nullptr};

constexpr int RECORDS = 10000;
constexpr int RECORD_BYTES = 100;

// BEL, two bytes, the offset + 1440 and the seconds in hex, then a message
// padded to the record's size; the offsets vary as a site's clock changes.
QByteArray logOfTenThousandRecords()
{
    QByteArray bytes;
    bytes.reserve(RECORDS * RECORD_BYTES);
    for (int i = 0; i < RECORDS; ++i) {
        const int offset = (i % 3 - 1) * 60;
        QByteArray record = "\x07" "ab" + QByteArray::number(offset + 1440, 16).toUpper().rightJustified(3, '0') +
                            QByteArray::number(qint64(1700000000) + i * 7, 16).rightJustified(9, '0') +
                            "Scene " + QByteArray::number(i % 40) + " recalled by schedule " +
                            QByteArray::number(i % 12) + " on the lobby panel ";
        record = record.leftJustified(RECORD_BYTES - 1, '.', true) + '\n';
        bytes += record;
    }
    return bytes;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ControllerLogRenderOfTenThousandRecords(benchmark::State &state)
{
    shellBenchEnvironment();
    qputenv("TZ", "UTC");
    int argc = 1;
    QApplication app(argc, g_logBenchArgv);
    NodeController nodes;
    ControllerLogViewerHelperModel model(&nodes, QStringLiteral("C0FFEE"));
    const QByteArray bytes = logOfTenThousandRecords();
    model.receive(model.watcher()->key(), bytes);
    if (model.buffer().bytes().size() != bytes.size()) {
        state.SkipWithError("the buffer did not take the log");
        return;
    }
    double rendered = 0, reference = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // Laid out as the viewer's document is: plain text, no undo.
        QTextDocument plain;
        plain.setDocumentLayout(new QPlainTextDocumentLayout(&plain));
        plain.setUndoRedoEnabled(false);
        QTextCursor cursor(&plain);
        cursor.insertText(QString::fromUtf8(bytes));
        reference = secondsSince(start);
        benchmark::DoNotOptimize(plain.characterCount());

        start = std::chrono::steady_clock::now();
        model.render();
        rendered = secondsSince(start);
        benchmark::DoNotOptimize(model.document()->characterCount());
    }
    if (model.document()->blockCount() < RECORDS) {
        state.SkipWithError("not every record was rendered");
        return;
    }
    state.counters["render_ms"] = rendered * 1000;
    state.counters["fromUtf8_ms"] = reference * 1000;
    state.counters["ratio"] = reference > 0 ? rendered / reference : 0;
}
BENCHMARK(BM_ControllerLogRenderOfTenThousandRecords)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace controller_log_bench
