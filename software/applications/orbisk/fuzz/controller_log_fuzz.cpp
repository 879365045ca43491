// A controller's log stream: the first byte picks the chunk length, the rest
// arrives in chunks of that length through a small buffer and is rendered.

#include "orbisk/devices/controller_log_records.h"

#include <QLocale>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int chunk = 1 + data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    // A small cap so that dropping old records is reached too.
    ControllerLogBuffer buffer(4096);
    for (int at = 0; at < bytes.size(); at += chunk)
        buffer.append(bytes.mid(at, chunk));
    if (buffer.bytes().size() > 4096)
        __builtin_trap();
    buffer.render(QLocale::c());
    return 0;
}
