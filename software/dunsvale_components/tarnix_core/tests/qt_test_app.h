#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace TestSupport {

// One application object for every test of the executable that needs an event loop.
inline QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "tarnix_core_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance()
                                                                 : new QCoreApplication(argc, argv);
    return *app;
}

// Runs the event loop until done() holds or the time is up; answers done().
inline bool spinUntil(const std::function<bool()>& done, int timeoutMs = 10000)
{
    application();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    poll.start(5);
    if (!done())
        loop.exec();
    return done();
}

} // namespace TestSupport
