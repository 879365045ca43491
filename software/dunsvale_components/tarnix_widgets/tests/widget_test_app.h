#pragma once

#include <QApplication>

#include <cstdlib>

namespace WidgetTestSupport {

// One application object for the widget tests; offscreen unless the caller
// chose a platform (the DPI checks run under a real X server).
inline QApplication &application()
{
    static int argc = 1;
    static char name[] = "tarnix_widgets_tests";
    static char *argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication *app = qobject_cast<QApplication *>(QCoreApplication::instance())
                                   ? qobject_cast<QApplication *>(QCoreApplication::instance())
                                   : new QApplication(argc, argv);
    return *app;
}

} // namespace WidgetTestSupport
