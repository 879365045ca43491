/*
 * Gives the tests a zeroed and filled crash block, a way to run a program with input and collect
 * its exit code and output, and a small file writer.
 */
#pragma once

#include "tarnix_core/util/crash_client.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QSettings>
#include <QStringList>

#include <cstring>
#include <ostream>

namespace ReporterTest {

// One application for the whole test program, with its settings in a folder of its own.
QApplication& application();

// A filled block as the desktop writes it.
inline SharedClientInfo filledInfo(const QString& projectPath = QString())
{
    SharedClientInfo info;
    // Clears padding and unset fields too, so that two blocks filled alike are the same byte for
    // byte.
    std::memset(&info, 0, sizeof info);
    writeCrashInfoText(info.applicationName, sizeof info.applicationName, QStringLiteral("Orbisk"));
    writeCrashInfoText(info.productName, sizeof info.productName, QStringLiteral("Tirnel Orbisk"));
    writeCrashInfoText(info.brandName, sizeof info.brandName, QStringLiteral("Tirnel"));
    writeCrashInfoText(info.projectExtension, sizeof info.projectExtension, QStringLiteral("kmproj"));
    writeCrashInfoText(info.databaseName, sizeof info.databaseName, QStringLiteral("archive.wrel"));
    const uint8_t version[4] = {4, 2, 7, 0};
    std::memcpy(info.softwareVersion, version, 4);
    writeCrashInfoText(info.sourceRevision, sizeof info.sourceRevision, QStringLiteral("abc123"));
    const uint8_t tag[4] = {'l', 'e', 'r', 'W'}; // "Wrel" as a big-endian number, stored little-endian
    std::memcpy(&info.formatTag, tag, 4);
    // The bytes run from 0xA0 to 0xAF and all differ, so a swapped or shifted byte shows up.
    for (int i = 0; i < 16; ++i)
        info.projectUuid[i] = uint8_t(0xA0 + i);
    info.projectKind = 2;
    writeCrashInfoText(info.projectPath, sizeof info.projectPath, projectPath);
    return info;
}

struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// exitCode stays -1 when the program does not start within 10 seconds, does not finish within 60,
// or crashes. In the first two cases out and err stay empty as well.
inline ToolResult runTool(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray())
{
    QProcess process;
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForStarted(10000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    // Sends end of file; a program that reads its input to the end would otherwise wait until the
    // timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(2000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Replaces what the file held and hands the bytes back, so a caller can keep them for a
// comparison.
inline QByteArray writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return bytes;
}

} // namespace ReporterTest

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
