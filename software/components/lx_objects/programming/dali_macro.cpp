/*
 * Converts a DALI command value between its packed integer forms and a ten-byte array, and streams
 * its body. The packed factories start from a default macro, let setCommon decode the header, then
 * unpack the values. Kind 7 in packed data can turn into kind 8 or 9, so the final kind is known
 * after unpacking.
 */
#include "lx_objects/programming/dali_macro.h"

#include "lx_objects/programming/dali_address.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

DaliMacro::DaliMacro()
{
    m_bytes.fill(0);
    m_bytes[0] = m_bytes[1] = m_bytes[2] = m_bytes[3] = 0xFF;
    m_bytes[4] = 0xFF;
}

// A macro's kinds are the address record's command kinds.
int DaliMacro::valueCount(quint8 kind)
{
    return DaliAddress::valueByteCount(kind);
}

void DaliMacro::setCommon(quint32 a)
{
    m_bytes[0] = quint8(a);
    m_bytes[1] = quint8(a >> 16);
    m_bytes[2] = quint8((a >> 8) & 7);
    // Bit 11 marks a fade code as present; without it the byte is 0xFF, whatever bits 12-15 hold.
    m_bytes[3] = (a & 0x800) ? quint8((a >> 12) & 0x0F) : 0xFF;
}

DaliMacro DaliMacro::fromPacked32(quint32 a)
{
    DaliMacro m;
    m.setCommon(a);
    m.m_bytes[4] = quint8(a >> 24);
    return m;
}

DaliMacro DaliMacro::fromPackedPair(quint32 a, quint64 b)
{
    DaliMacro m;
    m.setCommon(a);
    // For kinds other than 7 this low byte is the whole value; for kind 7 its low nibble is a
    // selector and the cases below overwrite it.
    m.m_bytes[4] = quint8(b);
    if (m.kind() == 7) {
        switch (b & 0x0F) {
        case 0:
            m.m_bytes[4] = quint8(b >> 20);
            m.m_bytes[5] = quint8(b >> 12);
            m.m_bytes[6] = quint8(b >> 4);
            break;
        case 1:
            m.m_bytes[2] = 8;
            m.m_bytes[4] = quint8(b >> 4);
            m.m_bytes[5] = quint8(b >> 12);
            break;
        case 2: {
            m.m_bytes[2] = 9;
            // First value highest: b = 0x102030405062 has selector 2 and gives 1 to 6 in bytes
            // 4-9.
            const int shifts[] = {44, 36, 28, 20, 12, 4};
            for (int i = 0; i < 6; ++i)
                m.m_bytes[size_t(4 + i)] = quint8(b >> shifts[i]);
            break;
        }
        default:
            break;
        }
    }
    return m;
}

DaliMacro DaliMacro::fromPacked64(quint64 v)
{
    DaliMacro m;
    m.setCommon(quint32(v));
    m.m_bytes[4] = quint8(v >> 32);
    if (m.kind() == 7) {
        // The selector scheme of the pair form, shifted up by 32 bits; there is no kind 9 form
        // here.
        switch ((v >> 32) & 0x0F) {
        case 0:
            m.m_bytes[4] = quint8(v >> 52);
            m.m_bytes[5] = quint8(v >> 44);
            m.m_bytes[6] = quint8(v >> 36);
            break;
        case 1:
            m.m_bytes[2] = 8;
            m.m_bytes[4] = quint8(v >> 36);
            m.m_bytes[5] = quint8(v >> 44);
            break;
        default:
            break;
        }
    }
    return m;
}

void DaliMacro::read(InStream &in)
{
    if (in.version() < 255) {
        quint32 a = 0;
        uint64_t b = 0;
        in >> a >> b;
        *this = fromPackedPair(a, b);
        return;
    }
    in >> m_bytes[0] >> m_bytes[2] >> m_bytes[3] >> m_bytes[1];
    int count = valueCount(m_bytes[2]);
    // Kind 7 gained its last three values in version 260.
    if (m_bytes[2] == 7 && in.version() < 260)
        count = 3;
    for (int i = 0; i < count; ++i)
        in >> m_bytes[size_t(4 + i)];
}

void DaliMacro::write(OutStream &out) const
{
    // The kind goes out ahead of the values because read needs it to know how many follow.
    out << m_bytes[0] << m_bytes[2] << m_bytes[3] << m_bytes[1];
    for (int i = 0; i < valueCount(m_bytes[2]); ++i)
        out << m_bytes[size_t(4 + i)];
}
