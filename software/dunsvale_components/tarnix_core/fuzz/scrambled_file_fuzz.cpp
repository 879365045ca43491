// A scrambled file read through the unscrambling wrapper in uneven pieces;
// scrambling what came out must give the file back.

#include "tarnix_core/util/encrypted_file.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    QBuffer device(&bytes);
    BasicEncryptedFile file(&device);
    if (!file.open())
        abort();
    QByteArray plain;
    qint64 piece = 1;
    for (;;) {
        const QByteArray got = file.read(piece);
        if (got.isEmpty())
            break;
        plain += got;
        piece = piece * 3 + 1;
    }
    BasicEncryptedFile again(nullptr);
    if (again.encode(plain) != bytes)
        abort();
    return 0;
}
