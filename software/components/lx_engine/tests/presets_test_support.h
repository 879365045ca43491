#pragma once

// Shared pieces of the effect and frame-file tests: a real project database,
// the offscreen GUI application and the Python checkers of this folder.

#include "lx_objects/tests/model_fixture.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace PresetsTest {

inline QString scriptPath(const char *name) { return QStringLiteral(TIRNEL_SOURCE_DIR "/software/components/lx_engine/tests/") + name; }
inline QString dataPath(const char *name) { return QStringLiteral(TIRNEL_TEST_DATA_DIR "/") + name; }

// Runs a Python checker of this folder; its standard output, or a failure.
inline QByteArray runPython(const char *script, const QStringList &arguments, bool *ok)
{
    QProcess process;
    process.start(QStringLiteral("python3"), QStringList{scriptPath(script)} + arguments);
    *ok = process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok)
        ADD_FAILURE() << script << ": " << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}

inline void ensureGuiApplication()
{
    if (QCoreApplication::instance())
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "lx_engine_tests";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    (void)app;
}

using Database = ModelFixture::Database;

} // namespace PresetsTest
