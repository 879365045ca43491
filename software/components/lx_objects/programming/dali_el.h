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

    // The given level, else the channel's default: full for red, green and
    // blue, the middle for colour temperature, off otherwise.
    quint8 level(quint8 channel) const;
    // 255 means "no change" on the bus, so it goes out as 254.
    quint8 outputLevel(quint8 channel, bool invert) const;
    bool hasChannel(quint8 channel) const { return levels.contains(channel); }
    void setLevel(quint8 channel, quint8 value) { levels[channel] = value; }
    void mergeFrom(const DaliEl &other);
    bool isPlainLevel() const { return levels.size() == 1 && levels.contains(0); }

    void read(InStream &in);
    void write(OutStream &out) const;
    bool operator==(const DaliEl &o) const
    {
        return levels == o.levels && option == o.option && colourChannels == o.colourChannels;
    }
};
