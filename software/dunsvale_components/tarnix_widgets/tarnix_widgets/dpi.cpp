#include "tarnix_widgets/dpi.h"

#include <QGuiApplication>
#include <QScreen>

namespace Tarnix {

namespace {

double readFactor()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 1.0;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1.0;
    const double dpi = screen->logicalDotsPerInch();
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

} // namespace

double dpiScaled(double length)
{
    // Read once: a factor that changed mid-run would tear layouts apart.
    static const double factor = readFactor();
    return length * factor;
}

} // namespace Tarnix
