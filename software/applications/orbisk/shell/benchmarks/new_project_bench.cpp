// The new-project wizard's two sums over what the user chose: "Fit to
// background" over 50 images of 20 megapixels, against reading the same 50
// headers with QImageReader::size; and the function count over 200 fixture
// types, against building a QSet of the same names. "x_ref" is the time
// over the reference's, both timed in the same iteration.

#include "bench_environment.h"

#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/helpers/configure_canvas/background_element_property_model.h"
#include "orbisk/helpers/new_project/new_project_background_element_model.h"
#include "orbisk/helpers/new_project/new_project_canvas_property_model.h"
#include "orbisk/helpers/new_project/new_project_helper.h"

#include "lx_gui/operations/fixture_model_operations.h"

#include <QApplication>
#include <QBitArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Both benchmarks share one application, since Qt allows only one at a time. It is never deleted,
// and argc and argv are static because QApplication goes on referring to them. The environment is
// set up before the application is constructed.
QApplication &newProjectBenchApplication()
{
    shellBenchEnvironment();
    static int argc = 1;
    static char name[] = "new_project_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *application = new QApplication(argc, argv);
    return *application;
}

double newProjectSecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FitToFiftyLargeImages(benchmark::State &state)
{
    newProjectBenchApplication();
    QTemporaryDir folder;
    // Five files of 20 megapixels, each placed ten times: headers are what is
    // read, so the pixels need not differ.
    QStringList files;
    // 5472 x 3648 is 19,961,856 pixels. Writing the files is slow but happens before the timed
    // loop, and a failed save ends the benchmark, as later steps need all five.
    for (int i = 0; i < 5; ++i) {
        QImage image(5472, 3648, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 60, 200, 200));
        const QString path = QDir(folder.path()).filePath(QStringLiteral("plan%1.png").arg(i));
        if (!image.save(path, "PNG", 100)) {
            state.SkipWithError("the images could not be written");
            return;
        }
        files << path;
    }
    // The three refer to one another: the buffer takes the canvas, the model takes the buffer, and
    // the canvas is then told of the model. Fitting needs that last link to find the elements.
    NewProjectCanvasPropertyModel canvas;
    BackgroundElementPropertyModel buffer(&canvas);
    NewProjectBackgroundElementModel model(&buffer);
    canvas.setBackgroundModel(&model);
    // Elements step by 100 across and 50 down, so the last one, i = 49, lies at (4900, 2450) and
    // alone decides the far edges. The check after the loop depends on these numbers.
    for (int i = 0; i < 50; ++i) {
        BackgroundElement element;
        element.name = files[i % 5];
        element.position = QPointF(i * 100, i * 50);
        element.scale = 0.5;
        model.createElement(element);
    }
    BackgroundElementModel::IdSet all = BackgroundElementModel::emptyIds();
    // Assumes that the 50 elements created above have the ids 0 to 49.
    for (int i = 0; i < 50; ++i)
        all.set(size_t(i));

    double total = 0, reference = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        qint64 area = 0;
        for (int i = 0; i < 50; ++i) {
            // A new reader is made for each of the 50 placements, so every file is opened ten
            // times per iteration. For PNG the size comes from the header, without decoding
            // pixels.
            const QSize size = QImageReader(files[i % 5]).size();
            // Widened before multiplying: 50 areas of about 20 million come to roughly 998
            // million, and the sum is kept in 64 bits throughout.
            area += qint64(size.width()) * size.height();
        }
        reference += newProjectSecondsSince(start);
        benchmark::DoNotOptimize(area);

        // Moving by nothing drops the cached bounds, as any edit does.
        model.offsetElements(all, QPointF());
        // Shrinks the canvas again, so that every fit has a size to change; otherwise later
        // iterations would start from the result of the first. This and the move above are done
        // before the clock starts.
        canvas.setSize(QSize(100, 100));
        start = std::chrono::steady_clock::now();
        canvas.fitToBackground();
        const double seconds = newProjectSecondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // At scale 0.5 an image covers 2736 x 1824. Added to the last position this gives 7636 x 4274.
    // Only the size left by the last iteration is checked.
    if (canvas.value(CanvasPropertyModel::Size).toSize() != QSize(4900 + 2736, 2450 + 1824))
        state.SkipWithError("the canvas did not reach the far edges");
    // Both sums cover the same iterations, so their ratio needs no division by the count.
    state.counters["x_ref"] = total / reference;
}
BENCHMARK(BM_FitToFiftyLargeImages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FunctionCountOverTwoHundredTypes(benchmark::State &state)
{
    newProjectBenchApplication();
    QTemporaryDir root;
    const QString system = root.path() + QStringLiteral("/system");
    QDir().mkpath(system + QStringLiteral("/fixtures/maker"));
    // True only if the file opened and every byte was taken, so a short write counts as a failure
    // too.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    // The list holds 61 names: Intensity and Own 0 to Own 59. The fixture files below refer to
    // them by name, so the spelling must match.
    QByteArray functions = "Intensity = i\n";
    for (int i = 0; i < 60; ++i)
        functions += "Own " + QByteArray::number(i) + " = c\n";
    bool written = write(system + QStringLiteral("/fixtures/manufacturers.txt"), "Maker = 42\n") &&
                   write(system + QStringLiteral("/fixtures/functions.txt"), functions);
    QList<FixtureModelKey> keys;
    // The loop stops at the first file that cannot be written. The manufacturer number 42 must
    // agree between the list above, the fixture text and the key, or the look-up by key finds
    // nothing.
    for (int model = 1; model <= 200 && written; ++model) {
        QByteArray text = "fixture = Type " + QByteArray::number(model) + "\nmanuid = 42\nmodelid = " +
                          QByteArray::number(model) + "\nclass = led\npatchgroup = fixture\n" +
                          "parameter = Intensity\ntype = htp8bit\nrange = 0, 255, %\n";
        // Steps of 7 give a type six different functions: model 1 uses Own 1, 8, 15, 22, 29 and
        // 36. With p = 0 alone, models 1 to 60 already reach all 60, so the whole set is in use.
        for (int p = 0; p < 6; ++p)
            text += "parameter = Own " + QByteArray::number((model + p * 7) % 60) +
                    "\ntype = ltp8bit\nrange = 0, 255, %\n";
        written = write(system + QStringLiteral("/fixtures/maker/t%1.txt").arg(model), text);
        keys << FixtureModelKey(42, quint16(model), 0);
    }
    if (!written) {
        state.SkipWithError("the library could not be written");
        return;
    }
    // Only the system folder has been filled; the other two paths are never created here.
    FixtureLibrary library(system, root.path() + QStringLiteral("/user"), root.path() + QStringLiteral("/down"));
    library.load(nullptr);
    // The reference gathers the same names the count finds, beforehand.
    QStringList names;
    for (const FixtureModelKey &key : keys) {
        const FixtureModel *model = library.findModelData(key);
        if (!model)
            continue;
        // The bits are indexes into the library's function list. The size check keeps a bit beyond
        // that list from being read as a function.
        QBitArray used;
        VastelOperations::modelFunctionIndexes(used, *model);
        // Names shared by several types are added once per type. The reference set therefore has
        // repeats to drop, as the count does.
        for (int index = 0; index < used.size(); ++index)
            if (used.testBit(index) && size_t(index) < library.functions().size())
                names << library.functions()[size_t(index)].name();
    }

    double total = 0, reference = 0;
    int counted = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // A fresh set per iteration, so the reference pays for its growth every time.
        QSet<QString> set;
        for (const QString &name : names)
            set.insert(name);
        reference += newProjectSecondsSince(start);
        benchmark::DoNotOptimize(set.size());

        start = std::chrono::steady_clock::now();
        counted = NewProjectHelper::countFunctions(&library, keys);
        const double seconds = newProjectSecondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // All 60 own functions are in use, so they make up the first term. The test sees the result of
    // the last iteration only.
    if (counted != 60 + 32)
        state.SkipWithError("the count missed names");
    state.counters["x_ref"] = total / reference;
}
BENCHMARK(BM_FunctionCountOverTwoHundredTypes)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
