/*
 * Describes how a parameter's channel values are split into ranges and how a position in a range
 * maps to a value. valueAt goes from fraction to value and fractionOf goes back, while the free
 * functions choose a range from a ParamRangeList.
 */
#pragma once

#include <QString>
#include <QVector>
#include <QtGlobal>

class InStream;
class OutStream;

// One named band of channel values of a parameter. Positions within a range
// are 17-bit fractions: 0 .. FULL_FRACTION.
struct ParamRange
{
    static constexpr quint32 TYPE_CODE = 113;
    static constexpr quint32 FULL_FRACTION = 65536;

    // Bits that can be combined in flags.
    enum Flag : quint16
    {
        SingleValue = 0x0001,
        Proportional = 0x0002,
        Centre = 0x0004,
        Inverted = 0x0008,
        HiddenMarker = 0x0010,
        Wrap = 0x0020,
    };

    // Both bounds belong to the range.
    quint16 low = 65535;
    quint16 high = 65535;
    QString name;
    quint16 flags = 0;
    quint16 mode = 0;

    bool isInverted() const { return flags & Inverted; }
    quint16 valueAt(quint32 fraction) const { return valueAtBounds(fraction, low, high, isInverted()); }
    // Static so that a caller can scale between bounds that are not stored in a range.
    static quint16 valueAtBounds(quint32 fraction, quint16 low, quint16 high, bool inverted);
    // Values outside the range are clamped to the nearer end's fraction.
    quint32 fractionOf(quint16 value) const;
    QString displayName() const;

    // The range element inside its tag 113.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const ParamRange &o) const;
    bool operator!=(const ParamRange &o) const { return !(*this == o); }
};

using ParamRangeList = QVector<ParamRange>;

// Null when no range contains the value; it never falls back to the nearest one.
const ParamRange *findRange(const ParamRangeList &ranges, quint16 value);
int findRangeIndex(const ParamRangeList &ranges, quint16 value, bool nearest);
const ParamRange *findDefault(const ParamRangeList &ranges);
