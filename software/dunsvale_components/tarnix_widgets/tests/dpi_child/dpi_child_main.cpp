// Reports the DPI factor one process sees; the factor is fixed per process,
// so the DPI test runs this once per screen setting.

#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "use96") == 0)
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    // Concurrent first calls all see the one factor.
    std::vector<QThread *> threads;
    std::atomic<int> disagreements{0};
    for (int i = 0; i < 4; ++i) {
        threads.push_back(QThread::create([&] {
            if (dpiScaled(10) != dpiScaled(10))
                ++disagreements;
        }));
        threads.back()->start();
    }
    const double scaled = dpiScaled(10);
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    std::printf("dpi-report %d %g %d\n", screenLogicalDpi(), scaled, disagreements.load());
    std::fflush(stdout);
    return 0;
}
