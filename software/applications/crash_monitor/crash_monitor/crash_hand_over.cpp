/*
 * Writes and reads the record that the monitor hands to the reporter: dump path, crash time, a
 * 32-bit count and that many log lines. Writer and reader share one stream version and one field
 * order, so a change to either must be made in both. The folder functions tell whether a path is a
 * file of the private crash folder.
 */
#include "crash_monitor/crash_hand_over.h"

#include "crash_monitor/crash_tool_constants.h"
#include "os/process.h"

#include <QDataStream>
#include <QFileInfo>
#include <QIODevice>

namespace {

QDataStream::Version handOverStreamVersion()
{
    return QDataStream::Qt_5_15;
}

} // namespace

bool writeCrashHandOver(QIODevice& device, const CrashHandOver& handOver)
{
    QDataStream out(&device);
    out.setVersion(handOverStreamVersion());
    out << handOver.dumpPath << handOver.crashTime;
    out << quint32(handOver.outputLog.size());
    for (const QString& line : handOver.outputLog)
        out << line;
    return out.status() == QDataStream::Ok;
}

bool readCrashHandOver(QIODevice& device, CrashHandOver& handOver)
{
    QDataStream in(&device);
    in.setVersion(handOverStreamVersion());
    in >> handOver.dumpPath >> handOver.crashTime;
    if (in.status() != QDataStream::Ok) {
        handOver.dumpPath.clear();
        handOver.crashTime = QDateTime();
        return false;
    }
    handOver.outputLog.clear();
    quint32 count = 0;
    in >> count;
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        // Every entry takes at least its 4-byte length: a count beyond that is damage.
        if (device.bytesAvailable() < 4 && !device.isSequential())
            break;
        QString line;
        in >> line;
        if (in.status() != QDataStream::Ok)
            break;
        handOver.outputLog.append(line);
    }
    // A failed read drops all lines, while a list that merely ends early on a random-access device
    // keeps those already read. Either way the path and time are good, so the result is true.
    if (in.status() != QDataStream::Ok)
        handOver.outputLog.clear();
    return true;
}

QString crashToolsFolder()
{
    return QString::fromStdString(Os::privateCrashFolder(CrashTools::CRASH_SERVICES_NAME.toStdString()));
}

bool isInCrashToolsFolder(const QString& path)
{
    const QString folder = crashToolsFolder();
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    // Both sides are canonical, so a link on the way to the folder does not matter, and a file in
    // a subfolder does not match.
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    return !parent.isEmpty() && parent == QFileInfo(folder).canonicalFilePath();
}
