#pragma once

#include <QtGlobal>

class InStream;
class OutStream;

// The text settings of a dynamic-text element. As a change, a field that
// holds its unset marker leaves the target's field alone.
struct TextProperties
{
    static constexpr quint32 TYPE_CODE = 195;

    static constexpr quint32 UNSET_FONT = 0xFFFFFFF8;
    static constexpr qint32 UNSET_SETTING1 = 5;
    static constexpr quint8 UNSET_SETTING2 = 2;
    static constexpr qint32 UNSET_SETTING3 = 3;
    static constexpr qint32 UNSET_SETTING4 = 2;
    static constexpr quint8 UNSET_SETTING5 = 2;
    static constexpr quint8 UNSET_SETTING6 = 2;
    static constexpr qint32 UNSET_SETTING7 = 2147483647;
    static constexpr qint32 UNSET_SETTING8 = 3;
    static constexpr quint16 UNSET_SETTING9 = 0xFFFF;

    // ObjectId of a dynamic-text font; all ones for none.
    quint32 font = 0xFFFFFFFF;
    qint32 setting1 = 0;
    quint8 setting2 = 0;
    qint32 setting3 = 0;
    qint32 setting4 = 0;
    quint8 setting5 = 0;
    quint8 setting6 = 0;
    qint32 setting7 = 0;
    qint32 setting8 = 0;
    quint16 setting9 = 4;

    // A change whose every field is unset.
    static TextProperties unsetChange();
    void merge(const TextProperties &change);

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const TextProperties &o) const;
    bool operator!=(const TextProperties &o) const { return !(*this == o); }
};
