#pragma once

#include <QVector>
#include <QtGlobal>

#include <array>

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

    // Compact times: four bands of resolution in 16 bits, hundredths of a second.
    static int decodeTime(quint16 code);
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

    // Skew timing of one element at position p among a elements.
    static void spreadTiming(int skewType, int skewDirection, int &fade, int &delay, int p, int a,
                             const QVector<int> &order, int groupCount, int groupSize);
    // The order of the skew groups for the shuffled direction; the same for a
    // seed on every platform.
    static QVector<int> shuffledOrder(int a, quint32 seed, int groupCount, int groupSize);

    bool operator==(const Lkel &o) const { return m_words == o.m_words; }

private:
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
