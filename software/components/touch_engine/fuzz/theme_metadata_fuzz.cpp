// The bytes of a theme's "theme.json", as an installed theme folder gives
// them to the library.

#include "touch_engine/appengine/theme_library.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Touch::ThemeInfo theme;
    const bool read =
        Touch::ThemeLibrary::readMetadata(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)), theme);
    if (!read && (!theme.skins.empty() || !theme.uuid.isNull()))
        abort();
    for (const auto &entry : theme.skinPreviews) {
        bool listed = false;
        for (const Touch::ThemeSkin &skin : theme.skins)
            listed = listed || skin.id == entry.first;
        if (!listed)
            abort();
    }
    return 0;
}
