/*
 * Turns DALI address records from four stream layouts into one ten-byte array, and writes them
 * back in the newest layout. DaliAddressStream::read picks the layout by stream version, and the
 * packed ones go through commonPart for the header and then unpack their value bytes. The kind in
 * byte 2 steers the rest: valueByteCount derives from it how many value bytes are copied, read or
 * written, so the kind has to be in place before the values are handled.
 */
#include "lx_objects/programming/dali_address.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <algorithm>

namespace {

// Bits 0-7 are the interface, 8-10 the kind, 16-23 the target; bit 11 tells whether bits 12-15
// hold a fade code, and 255 stands for none. 0x00053F01 gives interface 1, target 5, kind 7, fade
// 3.
DaliAddress commonPart(quint32 a)
{
    DaliAddress d;
    d.bytes[0] = quint8(a);
    d.bytes[1] = quint8(a >> 16);
    d.bytes[2] = quint8((a >> 8) & 7);
    d.bytes[3] = (a & 0x800) ? quint8((a >> 12) & 0x0F) : quint8(255);
    return d;
}

// Fills from byte 4 upwards, so a list may hold at most six values.
void setValues(DaliAddress &d, std::initializer_list<quint64> values)
{
    int i = 4;
    for (quint64 value : values)
        d.bytes[i++] = quint8(value & 0xFF);
}

} // namespace

int DaliAddress::valueByteCount(quint8 kind)
{
    if (kind <= 6)
        return 1;
    if (kind == 8)
        return 2;
    if (kind == 7 || kind == 9)
        return 6;
    return 0;
}

void DaliAddress::assign(const DaliAddress &other)
{
    // Bytes past this count keep their old content, which operator== still compares.
    const int count = 4 + valueByteCount(other.bytes[2]);
    std::copy(other.bytes.begin(), other.bytes.begin() + count, bytes.begin());
}

// Kind 7 takes parameters 1-4 in bytes 6-9, while kind 9 takes parameter 1 in byte 9 and 2-4 in
// bytes 4-6.
void DaliAddress::setParameter1(quint8 value)
{
    switch (bytes[2]) {
    case 0:
    case 8:
        bytes[4] = value;
        break;
    case 7:
        bytes[6] = value;
        break;
    case 9:
        bytes[9] = value;
        break;
    default:
        break;
    }
}

void DaliAddress::setParameter2(quint8 value)
{
    if (bytes[2] == 7)
        bytes[7] = value;
    else if (bytes[2] == 9)
        bytes[4] = value;
}

void DaliAddress::setParameter3(quint8 value)
{
    if (bytes[2] == 7)
        bytes[8] = value;
    else if (bytes[2] == 9)
        bytes[5] = value;
}

void DaliAddress::setParameter4(quint8 value)
{
    if (bytes[2] == 7)
        bytes[9] = value;
    else if (bytes[2] == 9)
        bytes[6] = value;
}

void DaliAddress::setKind7(quint8 a, quint8 b, quint8 c, quint8 d, quint8 e, quint8 f)
{
    bytes[2] = 7;
    bytes[4] = a, bytes[5] = b, bytes[6] = c, bytes[7] = d, bytes[8] = e, bytes[9] = f;
}

void DaliAddress::setKind8(quint8 a, quint8 b)
{
    bytes[2] = 8;
    bytes[4] = a, bytes[5] = b;
}

void DaliAddress::setKind9(quint8 a, quint8 b, quint8 c, quint8 d, quint8 e, quint8 f)
{
    bytes[2] = 9;
    bytes[4] = a, bytes[5] = b, bytes[6] = c, bytes[7] = d, bytes[8] = e, bytes[9] = f;
}

void DaliAddress::read(InStream &in)
{
    const quint16 v = in.version();
    if (v < BYTEWISE_VERSION) {
        quint32 a = 0;
        uint64_t b = 0;
        in >> a >> b;
        *this = fromPackedPair(a, b);
        return;
    }
    in >> bytes[0] >> bytes[2] >> bytes[3] >> bytes[1];
    int count = valueByteCount(bytes[2]);
    // Colour commands kept only three value bytes before 260.
    if (bytes[2] == 7 && v < 260)
        count = 3;
    // Value bytes absent from the stream keep what the record held before the read.
    for (int i = 0; i < count; ++i)
        in >> bytes[4 + i];
}

void DaliAddress::write(OutStream &out) const
{
    out << bytes[0] << bytes[2] << bytes[3] << bytes[1];
    const int count = valueByteCount(bytes[2]);
    for (int i = 0; i < count; ++i)
        out << bytes[4 + i];
}

DaliAddress DaliAddress::fromPacked32(quint32 a)
{
    DaliAddress d = commonPart(a);
    d.bytes[4] = quint8(a >> 24);
    return d;
}

DaliAddress DaliAddress::fromPacked64(quint64 v)
{
    DaliAddress d = commonPart(quint32(v));
    d.bytes[4] = quint8(v >> 32);
    // For kind 7 the low nibble of the upper half selects a sub-form: 0 stays kind 7 with three
    // values, 1 becomes kind 8 with two.
    if (d.bytes[2] == 7) {
        switch ((v >> 32) & 0x0F) {
        case 0:
            setValues(d, {v >> 52, v >> 44, v >> 36});
            break;
        case 1:
            d.bytes[2] = 8;
            setValues(d, {v >> 36, v >> 44});
            break;
        default:
            break;
        }
    }
    return d;
}

DaliAddress DaliAddress::fromPackedPair(quint32 a, quint64 b)
{
    DaliAddress d = commonPart(a);
    d.bytes[4] = quint8(b);
    if (d.bytes[2] == 7) {
        switch (b & 0x0F) {
        case 0:
            // The first value sits highest: b = 0x302010 puts 3, 2, 1 into bytes 4, 5, 6.
            setValues(d, {b >> 20, b >> 12, b >> 4});
            break;
        case 1:
            d.bytes[2] = 8;
            // Here the first value sits lowest: b = 0x2011 puts 1, 2 into bytes 4, 5.
            setValues(d, {b >> 4, b >> 12});
            break;
        case 2:
            d.bytes[2] = 9;
            setValues(d, {b >> 44, b >> 36, b >> 28, b >> 20, b >> 12, b >> 4});
            break;
        default:
            break;
        }
    }
    return d;
}

DaliAddress DaliAddressStream::read(InStream &in)
{
    const quint16 v = in.version();
    if (v < 120) {
        quint32 a = 0;
        in >> a;
        return DaliAddress::fromPacked32(a);
    }
    if (v < 177) {
        uint64_t packed = 0;
        in >> packed;
        return DaliAddress::fromPacked64(packed);
    }
    if (v < DaliAddress::BYTEWISE_VERSION) {
        quint32 a = 0;
        uint64_t b = 0;
        in >> a >> b;
        return DaliAddress::fromPackedPair(a, b);
    }
    DaliAddress address;
    // The packed forms above carry no tag, so the tag is opened just for the byte-wise body.
    in.beginTag(DaliAddress::TYPE_CODE);
    address.read(in);
    in.endTag(DaliAddress::TYPE_CODE);
    return address;
}

void DaliAddressStream::write(OutStream &out, const DaliAddress &address)
{
    out.beginTag(DaliAddress::TYPE_CODE, false);
    address.write(out);
    out.endTag(DaliAddress::TYPE_CODE);
}
