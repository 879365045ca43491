#pragma once

#include "tarnix_core/util/bitvector.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <map>
#include <vector>

class InStream;
class OutStream;

// The strip form fonts were kept in before glyphs were stored one by one:
// one pixel strip for the characters 32 to 255, column by column.
struct LegacyBitmapFontMetrics
{
    static constexpr quint32 TYPE_CODE = 205;
    static constexpr int FIRST_CHARACTER = 32;
    static constexpr int CHARACTERS = 224;

    struct Entry
    {
        qint32 column = 0;
        qint32 width = 0;
        qint32 metricA = 0;
        qint32 metricB = 0;
        qint32 metricC = 0;
    };

    qint32 height = 0;
    qint32 metric = 0;
    std::array<Entry, CHARACTERS> entries{};

    // The fields inside tag 205.
    void read(InStream &in);
};

// The rendered form of a font for dynamic text: one anti-aliased bitmap per
// character, keeping only the pixels that are not blank.
struct BitmapFont
{
    static constexpr quint32 TYPE_CODE = 204;
    static constexpr quint16 REPLACEMENT_CHARACTER = 0xFFFD;

    // Pixels are numbered column by column: pixel k lies in column k / height,
    // row k mod height. A set mask bit takes the next coverage value.
    struct Glyph
    {
        static constexpr quint32 TYPE_CODE = 335;

        qint32 width = 0;
        qint32 glyphMetricA = 0;
        qint32 glyphMetricB = 0;
        qint32 glyphMetricC = 0;
        std::vector<quint8> coverage;
        bitvector mask;

        // From width times height pixel values in pixel order.
        static Glyph fromPixels(qint32 width, qint32 height, const quint8 *pixels);
        // The value of every pixel in pixel order.
        QByteArray pixels() const;

        // The fields inside tag 335.
        void read(InStream &in);
        void write(OutStream &out) const;

        bool operator==(const Glyph &o) const
        {
            return width == o.width && glyphMetricA == o.glyphMetricA && glyphMetricB == o.glyphMetricB &&
                   glyphMetricC == o.glyphMetricC && coverage == o.coverage && mask == o.mask;
        }
    };

    qint32 metricA = 0;
    qint32 height = 0;
    qint32 metricB = 0;
    quint16 replacementCharacter = REPLACEMENT_CHARACTER;
    std::map<quint16, Glyph> glyphs;

    // The fields inside tag 204; files below version 137 hold the strip form.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const BitmapFont &o) const
    {
        return metricA == o.metricA && height == o.height && metricB == o.metricB && glyphs == o.glyphs;
    }

private:
    void readStrips(InStream &in);
};
