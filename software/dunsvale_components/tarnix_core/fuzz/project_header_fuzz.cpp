// The fixed header in front of a project file, and the creator block of an
// array file: whatever a header reads as is written back in the current form,
// which must read again as the same header.

#include "tarnix_core/archive/project_file_header.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    CreatorBlock::read(bytes);

    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    ProjectFileHeader header;
    QString error;
    const int length = header.read(device, error);
    if (length == ProjectFileHeader::Truncated || length == -1)
        return 0;
    if (length < 22 || length > ProjectFileHeader::CurrentLength || device.pos() != length)
        abort();

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    if (!header.write(out) || written.size() != ProjectFileHeader::CurrentLength)
        abort();
    QBuffer again(&written);
    again.open(QIODevice::ReadOnly);
    ProjectFileHeader reread;
    if (reread.read(again, error) != ProjectFileHeader::CurrentLength || reread.uuid != header.uuid
        || reread.flags != header.flags || reread.revision != header.revision || reread.kind != header.kind
        || reread.edition != header.edition)
        abort();
    return 0;
}
