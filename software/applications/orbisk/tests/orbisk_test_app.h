#pragma once

#include <QApplication>

namespace OrbiskTest {

// One widget application for the executable (offscreen, set by the test
// build), named so that the data location is the program's own.
inline QApplication &application()
{
    static int argc = 1;
    static char name[] = "orbisk_tests";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        auto *created = qobject_cast<QApplication *>(QCoreApplication::instance());
        if (!created)
            created = new QApplication(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tirnel Controls"));
        QCoreApplication::setApplicationName(QStringLiteral("Orbisk"));
        return created;
    }();
    return *app;
}

} // namespace OrbiskTest
