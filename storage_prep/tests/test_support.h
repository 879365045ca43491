#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace storage_prep_test {

struct ProgramRun
{
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The tools' messages are compared as text: keep them untranslated.
inline void useCLocale(QProcess &process)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C");
    process.setProcessEnvironment(environment);
}

// Runs a program to its end (bounded) and collects what it printed.
inline ProgramRun runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    useCLocale(process);
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program.toStdString();
        return run;
    }
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        ADD_FAILURE() << program.toStdString() << " did not finish";
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// A sparse image file of the given size.
inline void makeImage(const QString &path, qint64 bytes)
{
    QFile::remove(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(bytes));
}

inline QByteArray readBytes(const QString &path, qint64 offset, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) {
        return {};
    }
    return file.read(length);
}

inline void writeBytes(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline uint32_t le32(const QByteArray &b, int offset)
{
    return uint32_t(uint8_t(b[offset])) | uint32_t(uint8_t(b[offset + 1])) << 8 |
           uint32_t(uint8_t(b[offset + 2])) << 16 | uint32_t(uint8_t(b[offset + 3])) << 24;
}

inline uint64_t le64(const QByteArray &b, int offset)
{
    return uint64_t(le32(b, offset)) | uint64_t(le32(b, offset + 4)) << 32;
}

inline uint16_t le16(const QByteArray &b, int offset)
{
    return uint16_t(uint8_t(b[offset]) | uint8_t(b[offset + 1]) << 8);
}

// Writes a partition table from an sfdisk script.
inline void runSfdisk(const QString &image, const QString &script)
{
    QProcess sfdisk;
    useCLocale(sfdisk);
    sfdisk.start("sfdisk", {"-q", "--wipe", "always", image});
    ASSERT_TRUE(sfdisk.waitForStarted(10000));
    sfdisk.write(script.toUtf8());
    sfdisk.closeWriteChannel();
    ASSERT_TRUE(sfdisk.waitForFinished(60000));
    ASSERT_EQ(sfdisk.exitCode(), 0) << sfdisk.readAllStandardError().toStdString();
}

// One partition as sfdisk dumps it.
struct DumpedPartition
{
    uint64_t start = 0;
    uint64_t size = 0;
    std::string type;
    std::string name;
};

inline std::vector<DumpedPartition> sfdiskDump(const QString &image)
{
    const ProgramRun run = runProgram("sfdisk", {"-d", image});
    std::vector<DumpedPartition> parts;
    for (const QString &line : QString::fromStdString(run.out).split('\n')) {
        if (!line.contains(" : start=")) {
            continue;
        }
        DumpedPartition p;
        for (QString field : line.section(" : ", 1).split(',')) {
            field = field.trimmed();
            const QString key = field.section('=', 0, 0).trimmed();
            QString value = field.section('=', 1).trimmed();
            if (key == "start") {
                p.start = value.toULongLong();
            } else if (key == "size") {
                p.size = value.toULongLong();
            } else if (key == "type") {
                p.type = value.toStdString();
            } else if (key == "name") {
                p.name = value.remove('"').toStdString();
            }
        }
        parts.push_back(p);
    }
    return parts;
}

} // namespace storage_prep_test
