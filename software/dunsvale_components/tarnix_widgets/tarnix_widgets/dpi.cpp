#include "tarnix_widgets/dpi.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace Tarnix {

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
    // Read once (the static's initialisation is thread-safe): a factor that
    // changed mid-run would tear layouts apart.
    static const double factor = screenLogicalDpi() / 96.0;
    return length * factor;
}

} // namespace Tarnix
