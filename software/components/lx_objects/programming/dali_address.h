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
