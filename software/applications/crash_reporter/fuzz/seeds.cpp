// Writes the seed corpus of the reporter's hand-over and project-pack targets
// with the monitor's own hand-over writer and the crash client's block
// fields: seeds <corpus folder>.
#include "crash_fuzz_folders.h"

#include "crash_monitor/crash_hand_over.h"
#include "crash_monitor/crash_tool_constants.h"
#include "tarnix_core/util/crash_client.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <algorithm>
#include <cstring>

namespace {

// Lays out one input for the pack target: the raw block, the limit byte, then the contents of the
// array file. The target reads the byte n as a limit of (n + 1) * 256 bytes, so char(15) allows
// 4096 bytes and char(3) allows 1024.
void writeBlock(const QString& path, const SharedClientInfo& info, char limit, const QByteArray& tail)
{
    QByteArray bytes(reinterpret_cast<const char*>(&info), int(sizeof info));
    bytes.append(limit).append(tail);
    CrashFuzz::writeFile(path, bytes);
}

// Clears the whole field first, because main reuses one block and a shorter text would otherwise
// keep the end of the one before. A text of N bytes or more is cut at N and then has no closing
// zero.
template <size_t N>
void setText(char (&field)[N], const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::memset(field, 0, N);
    std::memcpy(field, bytes.constData(), size_t(std::min<int>(bytes.size(), int(N))));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    const QString handOvers = corpus + QStringLiteral("/hand_over_fuzz");
    QDir().mkpath(handOvers);
    // The targets' crash folder, as the runtime folder gives it.
    const QString crashes = CrashFuzz::runtimeFolder() + QLatin1Char('/') + CrashTools::CRASH_SERVICES_NAME;
    const QDateTime time(QDate(2026, 1, 2), QTime(3, 4, 5));
    // In order: a dump inside the crash folder, one outside it, a hand-over without dump or time,
    // and a path that starts with the crash folder but leaves it through "..".
    const CrashHandOver seeds[] = {
        {crashes + QStringLiteral("/crash.dmp"), time, {}},
        {QStringLiteral("/d.dmp"), time, {QStringLiteral("first line"), QStringLiteral("second")}},
        {QString(), QDateTime(), {}},
        {crashes + QStringLiteral("/../outside.dmp"), time, {QStringLiteral("escape")}},
    };
    int index = 0;
    for (const CrashHandOver& seed : seeds) {
        QFile file(handOvers + QStringLiteral("/seed_%1").arg(index++));
        if (!file.open(QIODevice::WriteOnly) || !writeCrashHandOver(file, seed))
            return 1;
    }

    const QString packs = corpus + QStringLiteral("/pack_crash_project_fuzz");
    QDir().mkpath(packs);
    const CrashInfoFields fields;
    SharedClientInfo info;
    // The block is written out as raw bytes, so whatever no line below sets must be zero to give
    // the same seed on each run.
    std::memset(&info, 0, sizeof info);
    setText(info.applicationName, fields.applicationName);
    setText(info.productName, fields.productName);
    setText(info.projectExtension, fields.projectExtension);
    setText(info.databaseName, fields.databaseName);
    std::memcpy(&info.formatTag, "Wrel", 4);
    info.projectKind = fields.projectKind;
    for (int i = 0; i < 16; ++i)
        info.projectUuid[i] = uint8_t(i * 17);
    const QString project = CrashFuzz::runtimeFolder() + QStringLiteral("/projects/show");
    setText(info.projectPath, project);
    writeBlock(packs + QStringLiteral("/folder"), info, char(15), QByteArray("array objects", 13));
    // Bytes that do not compress, so the packed project passes the limit.
    QByteArray noise(2000, 0);
    // A fixed start value gives the same noise on each run. The high byte is taken because the low
    // bits of such a generator repeat after short periods. 2000 such bytes exceed the 1024 allowed
    // by char(3).
    uint32_t state = 1;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    writeBlock(packs + QStringLiteral("/too_large"), info, char(3), noise);
    // From here on the seeds build on the same block: what is not set again, such as the project
    // path, carries over from the seed before.
    std::memcpy(&info.formatTag, "Olvo", 4);
    setText(info.databaseName, QStringLiteral("single.wrel"));
    writeBlock(packs + QStringLiteral("/single_other_format"), info, char(15), QByteArray());
    std::memcpy(&info.formatTag, "none", 4);
    setText(info.databaseName, QStringLiteral("up.wrel"));
    writeBlock(packs + QStringLiteral("/link_up"), info, char(40), QByteArray());
    setText(info.databaseName, QStringLiteral(".."));
    writeBlock(packs + QStringLiteral("/dot_dot"), info, char(15), QByteArray());
    setText(info.databaseName, QStringLiteral("archive.wrel"));
    // This path leads back to the same folder, so it differs from a plain one in its spelling
    // alone.
    setText(info.projectPath, project + QStringLiteral("/../show"));
    writeBlock(packs + QStringLiteral("/parent_in_path"), info, char(15), QByteArray());
    return 0;
}
