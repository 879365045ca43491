#pragma once

#include <QApplication>

namespace OrbiskTest {

// The run's widget application (made by the test environment, offscreen),
// named so that the data location is the program's own.
inline QApplication &application()
{
    return *qobject_cast<QApplication *>(QCoreApplication::instance());
}

} // namespace OrbiskTest
