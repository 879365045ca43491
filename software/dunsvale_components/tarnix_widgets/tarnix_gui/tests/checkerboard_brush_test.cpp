/*
 * Checks the brush by reading pixels back from its tile and from painted canvases, one of them
 * painted on a second thread, and checks the sharing by counting cached textures. Each test first
 * makes sure that a Qt application exists. Counts are compared with the value at the start of the
 * test, so textures already alive do not disturb them.
 */
#include "tarnix_gui/checkerboard_brush.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

void checkerboardEnsureApplication()
{
    if (QCoreApplication::instance())
        return;
    // The platform is chosen when the application is built, so this has to come first. The
    // offscreen one needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps a reference to argc and uses argv later, so both must last as long as the
    // application.
    static int argc = 1;
    static char name[] = "tarnix_gui_tests";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

TEST(CheckerboardBrush, SquaresOfTheGivenSize)
{
    checkerboardEnsureApplication();
    const CheckerboardBrush brush(4);
    EXPECT_EQ(brush.firstColour(), QColor(128, 128, 128));
    EXPECT_EQ(brush.secondColour(), QColor(192, 192, 192));
    const QImage texture = brush.textureImage();
    ASSERT_EQ(texture.size(), QSize(8, 8));
    // The top-left and bottom-right squares take the second colour.
    EXPECT_EQ(texture.pixel(0, 0), qRgb(192, 192, 192));
    EXPECT_EQ(texture.pixel(3, 3), qRgb(192, 192, 192));
    EXPECT_EQ(texture.pixel(4, 0), qRgb(128, 128, 128));
    EXPECT_EQ(texture.pixel(0, 4), qRgb(128, 128, 128));
    EXPECT_EQ(texture.pixel(7, 7), qRgb(192, 192, 192));

    // Painted, the pattern repeats every two squares.
    QImage canvas(16, 16, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.fillRect(canvas.rect(), brush);
    painter.end();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(canvas.pixel(x, y), ((x / 4 + y / 4) % 2 == 0) ? qRgb(192, 192, 192) : qRgb(128, 128, 128))
                << x << "," << y;
}

TEST(CheckerboardBrush, TexturesAreSharedAndReleasedWithTheLastUser)
{
    checkerboardEnsureApplication();
    const int before = CheckerboardBrush::cachedTextureCount();
    {
        auto a = std::make_unique<CheckerboardBrush>(6);
        CheckerboardBrush b(6);
        EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before + 1);
        // Equal cache keys show that both brushes hold the same pixels, not two equal copies.
        EXPECT_EQ(a->textureImage().cacheKey(), b.textureImage().cacheKey());
        CheckerboardBrush other(Qt::red, Qt::blue, 6);
        EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before + 2);
        EXPECT_EQ(other.textureImage().pixel(0, 0), qRgb(0, 0, 255));
        const CheckerboardBrush copy(b);
        a.reset();
        // b and its copy still use the grey tile, so two entries remain: the grey one and the red
        // and blue one.
        EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before + 2);
    }
    EXPECT_EQ(CheckerboardBrush::cachedTextureCount(), before);
}

TEST(CheckerboardBrush, PaintsIntoImagesOnAnotherThread)
{
    checkerboardEnsureApplication();
    QImage canvas(8, 8, QImage::Format_RGB32);
    std::thread worker([&] {
        QPainter painter(&canvas);
        // The temporary brush takes and releases its texture on the worker itself.
        painter.fillRect(canvas.rect(), CheckerboardBrush(2));
    });
    // The pixels are read after the join, when the worker has finished with the canvas.
    worker.join();
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(192, 192, 192));
    EXPECT_EQ(canvas.pixel(2, 0), qRgb(128, 128, 128));
}

} // namespace

// The font database that the GUI application loads keeps fontconfig's
// caches to the end of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
