#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>

class InStream;
class OutStream;

// A DALI target with its command kind, fade code and value bytes: byte 0 the
// DALI interface, 1 the address byte, 2 the kind, 3 the fade code, 4-9 the
// values the kind uses.
struct DaliAddress
{
    static constexpr quint32 TYPE_CODE = 403;
    static constexpr quint16 BYTEWISE_VERSION = 255;

    std::array<quint8, 10> bytes{{255, 255, 255, 255, 255, 0, 0, 0, 0, 0}};

    quint8 interfaceId() const { return bytes[0]; }
    quint8 target() const { return bytes[1]; }
    quint8 kind() const { return bytes[2]; }
    quint8 fade() const { return bytes[3]; }

    // How many value bytes from byte 4 a kind uses.
    static int valueByteCount(quint8 kind);

    // The header bytes, then only the value bytes the other record's kind uses.
    void assign(const DaliAddress &other);

    // Trigger actions fill values from variables; where a value lands depends
    // on the kind, and kinds without that value ignore it.
    void setParameter1(quint8 value);
    void setParameter2(quint8 value);
    void setParameter3(quint8 value);
    void setParameter4(quint8 value);
    void setByte5(quint8 value) { bytes[5] = value; }
    void setByte7(quint8 value) { bytes[7] = value; }
    void setByte8(quint8 value) { bytes[8] = value; }
    void setKind7(quint8 a, quint8 b, quint8 c, quint8 d, quint8 e, quint8 f);
    void setKind8(quint8 a, quint8 b);
    void setKind9(quint8 a, quint8 b, quint8 c, quint8 d, quint8 e, quint8 f);

    // The body without its tag.
    void read(InStream &in);
    void write(OutStream &out) const;

    static DaliAddress fromPacked32(quint32 a);
    static DaliAddress fromPacked64(quint64 v);
    static DaliAddress fromPackedPair(quint32 a, quint64 b);

    bool operator==(const DaliAddress &o) const { return bytes == o.bytes; }
    bool operator!=(const DaliAddress &o) const { return !(*this == o); }
};

// How trigger records hold an address: tagged in current files, packed in
// files below BYTEWISE_VERSION.
namespace DaliAddressStream {
DaliAddress read(InStream &in);
void write(OutStream &out, const DaliAddress &address);
} // namespace DaliAddressStream
