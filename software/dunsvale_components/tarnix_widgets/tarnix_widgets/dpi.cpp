#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/dpi_override.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <cmath>

namespace Tarnix {

namespace {
std::atomic<int> dpiOverride{0};
} // namespace

void setDpiOverride(int dpi) { dpiOverride.store(dpi > 0 ? dpi : 0); }

int screenLogicalDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 96;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInch()));
    return dpi > 0 ? dpi : 96;
}

double dpiScaled(double length)
{
    if (const int dpi = dpiOverride.load(std::memory_order_relaxed))
        return length * dpi / 96.0;
    // Read once (the static's initialisation is thread-safe): a factor that
    // changed mid-run would tear layouts apart.
    static const double factor = screenLogicalDpi() / 96.0;
    return length * factor;
}

} // namespace Tarnix
