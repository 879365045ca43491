/*
 * Stores each glyph as a mask of its nonzero pixels plus the values of just those pixels, and
 * converts to and from plain pixel bytes. Reading branches on the stream version: older streams
 * hold one pixel strip shared by all characters, which is cut into glyphs on load. Writing has a
 * single layout, the per-glyph one, so an old font changes format once it is saved.
 */
#include "lx_objects/bitmap_font.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

using ModelStreams::MAP_TAG;
using ModelStreams::VECTOR_TAG;
// Pixel data is bounded by what the stream holds; this only keeps counts sane.
constexpr quint32 MAX_PIXEL_BYTES = 1u << 26;

std::vector<quint8> readBytes(InStream &in, const char *what)
{
    in.beginTag(VECTOR_TAG);
    const quint32 count = StreamCount::read(in, what, MAX_PIXEL_BYTES);
    std::vector<quint8> bytes(count);
    for (quint8 &byte : bytes)
        in >> byte;
    in.endTag(VECTOR_TAG);
    return bytes;
}

} // namespace

void LegacyBitmapFontMetrics::read(InStream &in)
{
    in >> height >> metric;
    for (Entry &entry : entries)
        in >> entry.column >> entry.width >> entry.metricA >> entry.metricB >> entry.metricC;
}

// The pixels 0, 7, 0, 9 become a mask with bits 1 and 3 set and the coverage 7, 9. The pointer may
// be null only when width or height is not positive, as nothing is read then. The height is not
// kept in the glyph.
BitmapFont::Glyph BitmapFont::Glyph::fromPixels(qint32 width, qint32 height, const quint8 *pixels)
{
    Glyph glyph;
    glyph.width = width;
    const quint64 count = quint64(std::max(width, 0)) * quint64(std::max(height, 0));
    glyph.mask = bitvector(count);
    for (quint64 k = 0; k < count; ++k) {
        if (pixels[k] != 0) {
            glyph.mask.set(k);
            glyph.coverage.push_back(pixels[k]);
        }
    }
    return glyph;
}

// Walks the mask and takes the next coverage value for each set bit, so the order must be the one
// fromPixels used. If the coverage runs out early, the remaining pixels stay 0.
QByteArray BitmapFont::Glyph::pixels() const
{
    QByteArray values(int(mask.size()), '\0');
    size_t next = 0;
    for (size_t k = 0; k < mask.size() && next < coverage.size(); ++k) {
        if (mask.test(k))
            values[int(k)] = char(coverage[next++]);
    }
    return values;
}

void BitmapFont::Glyph::read(InStream &in)
{
    in >> width >> glyphMetricA >> glyphMetricB >> glyphMetricC;
    coverage = readBytes(in, "glyph coverage");
    in >> mask;
}

void BitmapFont::Glyph::write(OutStream &out) const
{
    out << width << glyphMetricA << glyphMetricB << glyphMetricC;
    out.beginTag(VECTOR_TAG, false);
    out << quint32(coverage.size());
    for (quint8 value : coverage)
        out << value;
    out.endTag(VECTOR_TAG);
    out << mask;
}

void BitmapFont::read(InStream &in)
{
    if (in.version() < 137) {
        readStrips(in);
        return;
    }
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "bitmap font glyphs");
    // Glyphs gather in a local map, so an exception during the loop leaves the font's present
    // glyphs untouched.
    std::map<quint16, Glyph> read;
    for (quint32 i = 0; i < count; ++i) {
        quint16 code = 0;
        in >> code;
        Glyph glyph;
        in.beginTag(Glyph::TYPE_CODE);
        glyph.read(in);
        in.endTag(Glyph::TYPE_CODE);
        // A code that occurs twice keeps the later glyph.
        read[code] = std::move(glyph);
    }
    in.endTag(MAP_TAG);
    in >> metricB >> height >> metricA;
    glyphs = std::move(read);
}

void BitmapFont::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(glyphs.size());
    for (const auto &entry : glyphs) {
        out << entry.first;
        out.beginTag(Glyph::TYPE_CODE, true);
        entry.second.write(out);
        out.endTag(Glyph::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
    out << metricB << height << metricA;
}

// The strip is stored column by column with one byte per pixel, so a glyph's pixels are one
// contiguous run starting at its column times the height.
void BitmapFont::readStrips(InStream &in)
{
    LegacyBitmapFontMetrics metrics;
    in.beginTag(LegacyBitmapFontMetrics::TYPE_CODE);
    metrics.read(in);
    in.endTag(LegacyBitmapFontMetrics::TYPE_CODE);
    const std::vector<quint8> strip = readBytes(in, "bitmap font strip");
    // Two stored values are read and dropped to reach metricA; the other font metric comes from
    // the legacy metrics record.
    qint32 obsolete = 0;
    in >> obsolete >> obsolete >> metricA;
    if (metrics.height < 0)
        throw std::runtime_error("Bitmap font height " + std::to_string(metrics.height) + " is negative");

    const qint64 rows = metrics.height;
    std::map<quint16, Glyph> converted;
    for (int i = 0; i < LegacyBitmapFontMetrics::CHARACTERS; ++i) {
        const LegacyBitmapFontMetrics::Entry &entry = metrics.entries[size_t(i)];
        // The strip stores no lengths of its own: a glyph reaching past it keeps
        // only the columns the strip holds.
        qint64 columns = std::max<qint64>(entry.width, 0);
        if (rows > 0) {
            // A strip of 100 bytes at height 10 holds 10 columns, so a glyph at column 8 with
            // width 5 keeps 2. A negative column keeps none. At height 0 the division is skipped
            // and the width stays, but the mask is empty.
            const qint64 held = entry.column < 0 ? 0 : qint64(strip.size()) / rows - entry.column;
            columns = std::min(columns, std::max<qint64>(held, 0));
        }
        const quint8 *pixels = columns > 0 ? strip.data() + entry.column * rows : nullptr;
        Glyph glyph = Glyph::fromPixels(qint32(columns), metrics.height, pixels);
        glyph.glyphMetricA = entry.metricA;
        glyph.glyphMetricB = entry.metricB;
        glyph.glyphMetricC = entry.metricC;
        // Table positions become character codes by adding the first character's code, and
        // characters without columns still get an entry with their metrics.
        converted[quint16(LegacyBitmapFontMetrics::FIRST_CHARACTER + i)] = std::move(glyph);
    }
    height = metrics.height;
    metricB = metrics.metric;
    glyphs = std::move(converted);
}
