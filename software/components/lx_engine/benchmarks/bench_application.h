#pragma once

// The one application object of a benchmark process, made on first use.

#include <QCoreApplication>

namespace LxEngineBench {

inline QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "lx_engine_bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *app;
}

} // namespace LxEngineBench
