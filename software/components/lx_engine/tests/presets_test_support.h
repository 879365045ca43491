#pragma once

// Shared pieces of the effect and frame-file tests: a real project database,
// the offscreen GUI application and the Python checkers of this folder.

#include "lx_objects/tests/model_fixture.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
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

// Compares with the reference image of tests/data; with
// TIRNEL_WRITE_REFERENCES set the image becomes the new reference.
inline void expectImage(const QImage &image, const char *name)
{
    const QString path = PresetsTest::dataPath(name);
    if (qEnvironmentVariableIsSet("TIRNEL_WRITE_REFERENCES")) {
        ASSERT_TRUE(image.save(path, "PNG")) << name;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << name;
    reference = reference.convertToFormat(QImage::Format_ARGB32);
    const QImage actual = image.convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(actual.size(), reference.size()) << name;
    int differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != reference.pixel(x, y) && differing++ < 5)
                ADD_FAILURE() << name << " differs at " << x << "," << y << ": " << std::hex << actual.pixel(x, y)
                              << " against " << reference.pixel(x, y);
    EXPECT_EQ(differing, 0) << name;
}

using Database = ModelFixture::Database;

} // namespace PresetsTest
