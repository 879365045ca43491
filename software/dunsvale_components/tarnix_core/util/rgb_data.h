#pragma once

#include <QMetaType>
#include <QVector>
#include <QtGlobal>

class InStream;
class OutStream;

// A colour with a presence mask (bit 0 red .. bit 4 temperature). The
// default value, alpha and temperature known but not the colour itself,
// stands for no colour or for several colours that disagree.
struct RGBData
{
    enum ValidBits : quint8 { Red = 0x01, Green = 0x02, Blue = 0x04, Alpha = 0x08, Temperature = 0x10, All = 0x1F };

    quint8 red = 0, green = 0, blue = 0, alpha = 255, temperature = 128, mask = 0x18;

    static RGBData blockDefault() { return RGBData(); }
    bool isComplete() const { return (mask & All) == All; }
    bool hasRgb() const { return (mask & (Red | Green | Blue)) == (Red | Green | Blue); }
    quint64 packed() const;
    static RGBData unpacked(quint64 bits);
    void read(InStream &in);
    void write(OutStream &out) const;
    bool operator==(const RGBData &o) const { return packed() == o.packed(); }
    bool operator!=(const RGBData &o) const { return !(*this == o); }
};
Q_DECLARE_METATYPE(RGBData)
Q_DECLARE_METATYPE(QVector<RGBData>)
