// A disk image whose partition table the tool checks before it formats
// anything: the table is validated, read and compared with a layout.

#include "storage_prep/gpt.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::string imagePath()
{
    static std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        return std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz-XXXXXX"));
    }();
    return dir->filePath(QStringLiteral("disk.img")).toStdString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    const std::string path = imagePath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
        if (!out)
            abort();
    }
    const std::vector<storage_prep::PartitionSpec> expected = {{u"boot", 8}, {u"data", 16}};
    storage_prep::checkPartitionTable(path, expected, storage_prep::openImageBlockDevice);
    return 0;
}
