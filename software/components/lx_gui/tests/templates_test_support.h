#pragma once

#include <QCoreApplication>
#include <QGuiApplication>

namespace TemplatesTest {

// Pixmaps and icons need a GUI application; one for the whole program.
inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "lx_gui_tests";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

} // namespace TemplatesTest
