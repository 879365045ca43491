// A dynamic-text font from outside, as a project stores it, rendered and
// sampled as the text elements do. The first four bytes choose the display
// settings and the element size; the rest is the stored font object.

#include "fuzz_scratch.h"

#include "lx_engine/playback/text_renderer.h"

#include "lx_objects/interface/font_data.h"

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/binary_in_stream.h"

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    const uint32_t choice = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                            uint32_t(data[3]) << 24;
    const QString path = FuzzScratch::folder() + QStringLiteral("font.wrel");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        if (file.write(reinterpret_cast<const char *>(data + 4), qint64(size - 4)) != qint64(size - 4))
            abort();
    }
    auto font = std::make_shared<FontData>();
    try {
        BinaryInStream in;
        in.open(path, CurrentStreamVersion);
        in.beginTag(FontData::TYPE_CODE);
        font->read(in);
        in.endTag(FontData::TYPE_CODE);
    } catch (const std::exception &) {
        return 0;
    }

    TextDefinition definition;
    definition.font = std::shared_ptr<const BitmapFont>(font, &font->glyphs);
    TextDisplaySettings &s = definition.settings;
    s.direction = int32_t(choice % 6);
    s.wrap = choice & 0x8;
    s.alignment = int32_t((choice >> 4) % 3);
    s.orientation = (choice >> 6) & 1;
    s.flipVertically = choice & 0x80;
    s.flipHorizontally = choice & 0x100;
    s.verticalAdjustment = int32_t(int8_t(choice >> 9));
    s.edgeFadeWidth = uint16_t((choice >> 17) & 0x7);
    definition.width = uint16_t(1 + ((choice >> 20) & 0x1F));
    definition.height = uint16_t(1 + ((choice >> 25) & 0x1F));

    // Every character the font has (up to a bound), line breaks, tabs, a
    // right-to-left run and a character it may lack.
    QString text;
    int taken = 0;
    for (const auto &glyph : font->glyphs.glyphs) {
        if (++taken > 64)
            break;
        text += QChar(glyph.first);
    }
    text += QString::fromUtf8("\r\n\t\xd9\x84\xd8\xa7 12 (\xd7\x90)\n\r\xef\xbf\xbe");
    definition.segments = {{TextRenderer::LITERAL, text}};

    TextRenderer renderer;
    renderer.setDefinition(definition);
    renderer.rebuild(TextComposeContext{});
    volatile uint32_t sum = 0;
    for (const uint32_t phase : {0u, 0x4000u, 0xFFFFu})
        for (const uint32_t cycles : {0u, 3u})
            for (int y = -1; y <= definition.height; ++y)
                for (int x = -1; x <= definition.width; ++x)
                    sum = sum + renderer.sample(phase, cycles, x, y);
    (void)sum;
    return 0;
}
