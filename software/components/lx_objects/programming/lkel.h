#pragma once

#include "tarnix_core/util/debug.h"

#include <QVector>
#include <QtGlobal>

#include <array>
#include <utility>
#include <vector>

class InStream;
class OutStream;

// The packed 20-byte programming element of looks: five 32-bit words of bit
// fields (see the accessors for the layout).
class Lkel
{
public:
    static constexpr quint32 TYPE_CODE = 171;
    enum Type : quint8
    {
        LKEL_REFERENCE = 2,
        LKEL_FRAME_REF = 3,
        LKEL_SEQUENCE_REF = 5,
        LKEL_FLICKER_COLOUR = 7,
        LKEL_PREPARED_FRAMES = 11
    };

    Lkel() = default;
    // A direct level (type 0) of one function, for elements the engine makes
    // itself rather than reading them from a look.
    Lkel(quint8 functionId, quint16 level)
    {
        setChannel(functionId);
        setValue(level);
    }

    // Compact times: four bands of resolution in 16 bits, hundredths of a second.
    static int decodeTime(quint16 n)
    {
        if (n & 0x8000)
            return (n & 0x7FFF) * 1000 + 1728090;
        if (n & 0x4000)
            return (n & 0x3FFF) * 100 + 90090;
        if (n & 0x2000)
            return (n & 0x1FFF) * 10 + 8190;
        return n & 0x1FFF;
    }
    static quint16 encodeTime(int time);

    void clear() { m_words.fill(0); }

    quint16 fixelId() const { return quint16(field(0, 0, 16)); }
    void setFixelId(quint16 id) { setField(0, 0, 16, id); }
    quint16 sourceIndex() const { return quint16(field(0, 16, 12)); }
    void setSourceIndex(quint16 index) { setField(0, 16, 12, index); }
    quint8 channel() const { return quint8(field(1, 0, 8)); }
    void setChannel(quint8 channel) { setField(1, 0, 8, channel); }
    quint8 getType() const { return quint8(field(1, 8, 4)); }
    void setType(quint8 type) { setField(1, 8, 4, type); }
    quint16 rawValue() const { return quint16(field(1, 16, 16)); }
    void setValue(quint16 value) { setField(1, 16, 16, value); }
    quint8 sourceFlags() const { return quint8(field(0, 28, 4)); }
    void setSourceFlags(quint8 flags) { setField(0, 28, 4, flags); }
    quint8 lowBits() const { return quint8(field(2, 0, 5)); }
    void setLowBits(quint8 bits) { setField(2, 0, 5, bits); }
    void setFiveBitField(quint8 value) { setField(2, 8, 5, value); }
    void setSmallField(quint8 value) { setField(2, 5, 3, value); }
    void setNibble(quint8 value) { setField(1, 12, 4, value); }
    // Word 2 bits 16-19, between the scaled values: the flicker level's top random bits.
    void setWordTwoNibble(quint8 value) { setField(2, 16, 4, value); }
    // Bytes 12-15 of the flicker and text kinds: voice amplitudes, or the
    // text coordinates in its two 16-bit halves.
    void setPlainWordThree(quint32 value) { m_words[3] = value; }

    // The level or parameter value; the reference types keep an id there and
    // must be read through their own accessors.
    // Inline, with the other getters: a look's build reads them for each of
    // its thousands of elements.
    quint16 getValue() const
    {
        TARNIX_TRAP(getType() == LKEL_REFERENCE || getType() == LKEL_FRAME_REF || getType() == LKEL_SEQUENCE_REF ||
                    getType() == LKEL_FLICKER_COLOUR);
        return rawValue();
    }
    quint16 getReferenceId() const
    {
        TARNIX_ASSERT(getType() == LKEL_REFERENCE);
        return rawValue();
    }
    quint16 getFrameRefId() const
    {
        TARNIX_ASSERT(getType() == LKEL_FRAME_REF);
        return rawValue();
    }
    quint16 getSequenceRefId() const
    {
        TARNIX_ASSERT(getType() == LKEL_SEQUENCE_REF || getType() == LKEL_FLICKER_COLOUR);
        return rawValue();
    }

    // Mantissas times ten to the shared exponent; 64 bits, as a 12-bit
    // mantissa with exponent 7 exceeds 32.
    quint64 getScaledValue() const { return scaled(field(2, 20, 12)); }
    quint64 getPrimaryScaled() const
    {
        if (usesPlainWordThree())
            return getScaledValue();
        if (getType() == LKEL_SEQUENCE_REF)
            return field(3, 20, 12);
        return scaled(field(3, 20, 12));
    }
    quint64 getSecondaryScaled() const { return usesPlainWordThree() ? 0 : scaled(field(3, 8, 12)); }
    quint8 getSmallField() const { return usesPlainWordThree() ? 0 : quint8(field(2, 5, 3)); }
    quint8 getNibble() const { return usesPlainWordThree() ? 0 : quint8(field(1, 12, 4)); }
    quint8 getFiveBitField() const { return packsParamInNibbles() ? 0 : quint8(field(2, 8, 5)); }
    quint8 getParam() const
    {
        if (packsParamInNibbles())
            return quint8(field(2, 16, 4) | field(1, 12, 4) << 4);
        return quint8(field(3, 0, 8));
    }
    void setParam(quint32 param);
    // Stores the values as 12-bit mantissas with one decimal exponent; the
    // parameter byte is kept.
    void setScaledValues(quint32 a, quint32 b, quint32 c);

    quint16 firstTimeCode() const { return quint16(field(4, 0, 16)); }
    quint16 secondTimeCode() const { return quint16(field(4, 16, 16)); }
    int getFirstTime() const { return decodeTime(firstTimeCode()); }
    int getSecondTime() const { return decodeTime(secondTimeCode()); }
    void setFirstTime(int time) { setField(4, 0, 16, encodeTime(time)); }
    void setSecondTime(int time) { setField(4, 16, 16, encodeTime(time)); }

    quint32 word(int i) const { return m_words[i]; }

    // The body inside tag 171, with the conversions of older streams.
    void read(InStream &in);
    void write(OutStream &out) const;

    // The fade time and start delay of the element at `position` among `total`
    // elements when a look-wide fade is spread over them; unsigned 32-bit
    // arithmetic throughout, so stored settings give the same times everywhere.
    static void spreadTiming(quint32 spreadKind, quint32 spreadMode, quint32 &fadeTime, quint32 &delay,
                             quint32 position, quint32 total, const std::vector<quint16> &order,
                             quint32 spreadSteps, quint32 groupSize);
    // The random order of the spread positions for mode 4; a stored seed gives
    // the same order with every standard library. The last position keeps its place.
    static void buildRandomSpreadOrder(std::vector<quint16> &order, quint32 total, quint32 seed,
                                       quint32 spreadSteps, quint32 groupSize);
    template <typename Iterator, typename Generator>
    static void shuffleSpreadOrder(Iterator first, Iterator last, Generator &generator)
    {
        const auto length = quint32(last - first);
        for (quint32 i = 1; i < length; ++i) {
            const quint32 range = i + 1;
            quint32 w;
            do {
                w = quint32(generator());
            } while (!(w / range < 0xFFFFFFFFu / range || 0xFFFFFFFFu % range == i));
            const quint32 j = w % range;
            if (j != i)
                std::swap(first[i], first[j]);
        }
    }

    bool operator==(const Lkel &o) const { return m_words == o.m_words; }

private:
    bool usesPlainWordThree() const
    {
        const quint8 type = getType();
        return type == 6 || type == 9 || type == 10;
    }
    bool packsParamInNibbles() const { return getType() == 9 || getType() == 10; }
    // The exponent has three bits: a table of its eight powers.
    quint64 scaled(quint32 mantissa) const
    {
        static constexpr quint64 POWERS[8] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        return quint64(mantissa) * POWERS[field(2, 13, 3)];
    }

    quint32 field(int word, int shift, int width) const
    {
        return (m_words[word] >> shift) & (width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1));
    }
    void setField(int word, int shift, int width, quint32 value)
    {
        const quint32 mask = (width == 32 ? 0xFFFFFFFFu : ((1u << width) - 1)) << shift;
        m_words[word] = (m_words[word] & ~mask) | ((value << shift) & mask);
    }

    std::array<quint32, 5> m_words{};
};
