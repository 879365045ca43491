#pragma once

#include <QMap>
#include <QtGlobal>

class InStream;
class OutStream;

// What a DALI output element is set to: a level per DALI channel.
struct DaliEl
{
    static constexpr quint32 TYPE_CODE = 275;
    QMap<quint8, quint8> levels;
    quint8 option = 255;
    bool colourChannels = false;

    void read(InStream &in);
    void write(OutStream &out) const;
    bool operator==(const DaliEl &o) const
    {
        return levels == o.levels && option == o.option && colourChannels == o.colourChannels;
    }
};
