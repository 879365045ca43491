#pragma once

#include <QtGlobal>

#include <array>

class InStream;
class OutStream;

// A DALI command value: byte 0 interface, 1 target, 2 command kind, 3 fade
// code, 4-9 the values the kind uses.
class DaliMacro
{
public:
    static constexpr quint32 TYPE_CODE = 403;

    DaliMacro();
    // The packed forms of older files.
    static DaliMacro fromPacked32(quint32 a);
    static DaliMacro fromPacked64(quint64 v);
    static DaliMacro fromPackedPair(quint32 a, quint64 b);

    quint8 byte(int i) const { return m_bytes[size_t(i)]; }
    void setByte(int i, quint8 value) { m_bytes[size_t(i)] = value; }
    quint8 kind() const { return m_bytes[2]; }
    // How many value bytes from byte 4 the kind uses.
    static int valueCount(quint8 kind);

    // The body inside the owner's begin tag 403 / end tag 403.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const DaliMacro &o) const { return m_bytes == o.m_bytes; }
    bool operator!=(const DaliMacro &o) const { return !(*this == o); }

private:
    void setCommon(quint32 a);
    std::array<quint8, 10> m_bytes;
};
