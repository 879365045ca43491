#pragma once

// The model's readers take files, so each input is written to one scratch
// file (in memory-backed /dev/shm where there is one) and read from there.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace FuzzInput {

// Binary streams open with the writer's 8-byte magic; anything else is
// given to the text reader.
inline bool isBinaryStream(const uint8_t *data, size_t size)
{
    static const uint8_t magic[8] = {0x5C, 0x5C, 0xFF, 0x33, 0x5C, 0x5C, 0x33, 0xFF};
    return size >= 8 && std::equal(magic, magic + 8, data);
}

inline QString scratchFolder()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    return dir->path();
}

// Writes the input to <scratch>/<name> and answers its path.
inline QString write(const uint8_t *data, size_t size, const QString &name)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        abort();
    if (size > 0 && file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        abort();
    return path;
}

} // namespace FuzzInput
