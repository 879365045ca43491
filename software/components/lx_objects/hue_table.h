#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

class InStream;
class OutStream;

// Channel level per hue position (2048 steps round the colour wheel, 0 = red)
// for one colour of a hue-table element.
struct HueTable
{
    static constexpr quint32 TYPE_CODE = 270;
    static constexpr int SIZE = 2048;
    using Levels = std::array<quint8, SIZE>;

    enum BuiltIn
    {
        Red,
        Green,
        Blue,
        RedWithAmber,
        GreenWithAmber,
        Amber
    };

    quint32 functionId = 0;
    QString name;
    quint8 whiteLevel = 255;
    Levels levels{};

    static const Levels &builtIn(BuiltIn table);

    // The fields inside tag 270; `version` selects the fields older streams lack.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const HueTable &o) const;
};
