// Palette files as a theme may bring them.
#include "lumek_style/lumek_style.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

// Reads the input as a palette file from memory, then looks up one disabled colour so that the
// parsed result is used too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LumekStyle::Palette palette;
    palette.read(buffer);
    (void)palette.groupColour(QPalette::Disabled, LumekStyle::BackText);
    return 0;
}
