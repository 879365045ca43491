#pragma once

#include "lx_objects/programming/colour_gradient.h"

#include <QString>
#include <QtGlobal>

#include <map>
#include <utility>
#include <vector>

class InStream;
class OutStream;

// The text of a dynamic-text element and its parts (a kind and a text each).
struct DynamicText
{
    static constexpr quint32 TYPE_CODE = 197;
    static constexpr quint32 PART_TAG = 198;

    QString text;
    std::vector<std::pair<quint8, QString>> parts;

    bool isEmpty() const { return text.isEmpty() && parts.empty(); }
    // A first part of kind 0 marks a change that gives no text.
    bool isUnset() const { return !parts.empty() && parts.front().first == 0; }
    bool operator==(const DynamicText &o) const { return text == o.text && parts == o.parts; }
    bool operator!=(const DynamicText &o) const { return !(*this == o); }
    void read(InStream &in);
    void write(OutStream &out) const;
};

// One value of a custom preset's parameter map: one of a few alternatives.
struct CustomPresetValue
{
    static constexpr quint32 TYPE_CODE = 184;
    enum Kind : quint16 { BoolValue, IntQuadValue, RealTripleValue, ByteTripleValue, GradientValue, NoValue };

    quint16 parameterId = 0;
    quint16 kind = NoValue;
    bool boolValue = false;
    qint32 ints[4] = {0, 0, 0, 0};
    double reals[3] = {0, 0, 0};
    quint8 realByte = 0;
    quint8 bytes[3] = {0, 0, 0};
    ColourGradient gradient;
    // Only set values are taken by a merge; not streamed.
    bool isSet = false;

    // Compares the alternative's data; a value without data is never equal.
    bool operator==(const CustomPresetValue &o) const;
    bool operator!=(const CustomPresetValue &o) const { return !(*this == o); }
    void read(InStream &in);
    void write(OutStream &out) const;
};

// Parameter key to value, ordered by key.
class CustomPresetMap
{
public:
    static constexpr quint32 PRESET_TAG = 183;

    std::map<QString, CustomPresetValue> values;

    bool operator==(const CustomPresetMap &o) const { return values == o.values; }
    bool operator!=(const CustomPresetMap &o) const { return !(*this == o); }
    // The result holds exactly the change's keys: set values are taken, the others keep the old value.
    void mergeFrom(const CustomPresetMap &change);
    void read(InStream &in);
    void write(OutStream &out) const;
};

// The shape of an effect's wave across a canvas: a small value tagged by its kind.
class ContourParameters
{
public:
    static constexpr quint32 TYPE_CODE = 194;
    // Only in a partial value: the kind is not given.
    static constexpr quint16 KIND_NOT_GIVEN = 9;

    quint16 contourKind = 0;
    quint16 angle = 0;
    quint16 paramB = 0;
    quint32 paramC = 0;
    quint16 paramD = 0;
    quint16 scratch = 0;

    // Kind 7's only parameter lies where the angle and the second parameter are.
    quint32 value() const { return quint32(angle) | quint32(paramB) << 16; }
    void setValue(quint32 v)
    {
        angle = quint16(v);
        paramB = quint16(v >> 16);
    }

    bool operator==(const ContourParameters &o) const;
    bool operator!=(const ContourParameters &o) const { return !(*this == o); }
    void merge(const ContourParameters &partial);

    void read(InStream &in);
    void write(OutStream &out) const;
};
