// The hue/saturation wheel images at a side of 400, against filling the same disc
// pixel by pixel with QColor::fromHsvF without mirroring; and painting a colour
// slider 400 px long.

#include "tarnix_widgets/colour_slider.h"
#include "tarnix_widgets/hs_picker.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Widgets need an application object, so each benchmark calls this first. The object is made once
// and is not deleted.
QApplication& colourBenchApplication()
{
    // QApplication keeps referring to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "colour_widgets_bench";
    static char* argv[] = {name, nullptr};
    // The platform is chosen when the application is constructed, so the variable is set before
    // that. Offscreen needs no display, and a value already in the environment wins.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication*>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

void BM_ColourWheelImages(benchmark::State& state)
{
    colourBenchApplication();
    for (auto _ : state)
        benchmark::DoNotOptimize(HSPicker::buildWheelImages(400));
}
BENCHMARK(BM_ColourWheelImages)->Unit(benchmark::kMillisecond);

void BM_ColourWheelReferenceDirect(benchmark::State& state)
{
    colourBenchApplication();
    const int side = 400, r = 200;
    for (auto _ : state) {
        QImage colour(side, side, QImage::Format_ARGB32);
        QImage grey(side, side, QImage::Format_ARGB32);
        colour.fill(Qt::transparent);
        grey.fill(Qt::transparent);
        for (int y = 0; y < side; ++y) {
            // Both middle rows, 199 and 200, map to 0, and rows 0 and 399 to -199 and 199, so the
            // disc is symmetric on an even side. Columns work the same way.
            const int v = y < r ? y - r + 1 : y - r;
            for (int x = 0; x < side; ++x) {
                const int h = x < r ? x - r + 1 : x - r;
                // With h 199, v 19 gives 39962 and is painted; v 20 gives 40001, above 40000, and
                // stays transparent.
                if (h * h + v * v > r * r)
                    continue;
                // The angle starts at straight up and grows clockwise, hence the swapped arguments
                // and the negated v. For h 100 and v 0 it is a quarter turn, hue 0.25.
                double angle = std::atan2(double(h), double(-v));
                if (angle < 0)
                    angle += 2 * M_PI;
                const QRgb c = QColor::fromHsvF(std::fmod(angle / (2 * M_PI), 1.0), std::sqrt(double(h * h + v * v)) / r, 1.0).rgba();
                // The weights add up to 32, which the shift divides out: pure red gives 2805 >> 5,
                // which is 87.
                const int g = (qRed(c) * 11 + qGreen(c) * 16 + qBlue(c) * 5) >> 5;
                colour.setPixel(x, y, c);
                grey.setPixel(x, y, qRgba(g, g, g, 255));
            }
        }
        // Counts the pixels as used, so the compiler cannot drop the work that made them.
        benchmark::DoNotOptimize(colour.constBits());
        benchmark::DoNotOptimize(grey.constBits());
    }
}
BENCHMARK(BM_ColourWheelReferenceDirect)->Unit(benchmark::kMillisecond);

void BM_ColourSliderPaint(benchmark::State& state)
{
    colourBenchApplication();
    ColourSlider slider(ColourSlider::Hue, Qt::Horizontal);
    slider.resize(400, 20);
    slider.setColour(QColor(200, 100, 40));
    slider.setLevel(0.4f);
    QImage target(slider.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // render() paints the widget into the image without it being shown.
        slider.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_ColourSliderPaint)->Unit(benchmark::kMicrosecond);

} // namespace
