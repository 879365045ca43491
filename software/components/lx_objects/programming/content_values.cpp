#include "lx_objects/programming/content_values.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/out_stream.h"

#include <algorithm>

namespace {

using ModelStreams::LIST_TAG;
using ModelStreams::MAP_TAG;

bool wideKind(quint16 kind)
{
    return kind <= 3 || kind == 6 || kind == 8;
}

} // namespace

void DynamicText::read(InStream &in)
{
    text = readStreamValue<QString>(in);
    parts.clear();
    in.beginTag(LIST_TAG);
    const quint32 count = StreamCount::read(in, "text parts");
    for (quint32 i = 0; i < count; ++i) {
        in.beginTag(PART_TAG);
        const quint8 kind = readStreamValue<quint8>(in);
        parts.emplace_back(kind, readStreamValue<QString>(in));
        in.endTag(PART_TAG);
    }
    in.endTag(LIST_TAG);
}

void DynamicText::write(OutStream &out) const
{
    out << text;
    out.beginTag(LIST_TAG, true);
    out << quint32(parts.size());
    for (const auto &part : parts) {
        out.beginTag(PART_TAG, true);
        out << part.first << part.second;
        out.endTag(PART_TAG);
    }
    out.endTag(LIST_TAG);
}

bool CustomPresetValue::operator==(const CustomPresetValue &o) const
{
    if (parameterId != o.parameterId || kind != o.kind)
        return false;
    switch (kind) {
    case BoolValue:
        return boolValue == o.boolValue;
    case IntQuadValue:
        return std::equal(ints, ints + 4, o.ints);
    case RealTripleValue:
        return std::equal(reals, reals + 3, o.reals) && realByte == o.realByte;
    case ByteTripleValue:
        return std::equal(bytes, bytes + 3, o.bytes);
    case GradientValue:
        return gradient == o.gradient;
    default:
        return false;
    }
}

void CustomPresetValue::read(InStream &in)
{
    parameterId = readStreamValue<quint16>(in);
    kind = readStreamValue<quint16>(in);
    gradient.clear();
    switch (kind) {
    case BoolValue:
        boolValue = readStreamValue<bool>(in);
        break;
    case IntQuadValue:
        for (qint32 &v : ints)
            v = readStreamValue<qint32>(in);
        break;
    case RealTripleValue:
        for (double &v : reals)
            v = readStreamValue<double>(in);
        realByte = readStreamValue<quint8>(in);
        break;
    case ByteTripleValue:
        for (quint8 &v : bytes)
            v = readStreamValue<quint8>(in);
        break;
    case GradientValue:
        in.beginTag(ColourGradient::TYPE_CODE);
        gradient.read(in);
        in.endTag(ColourGradient::TYPE_CODE);
        break;
    default:
        break;
    }
}

void CustomPresetValue::write(OutStream &out) const
{
    out << parameterId << kind;
    switch (kind) {
    case BoolValue:
        out << boolValue;
        break;
    case IntQuadValue:
        for (qint32 v : ints)
            out << v;
        break;
    case RealTripleValue:
        for (double v : reals)
            out << v;
        out << realByte;
        break;
    case ByteTripleValue:
        for (quint8 v : bytes)
            out << v;
        break;
    case GradientValue:
        out.beginTag(ColourGradient::TYPE_CODE, true);
        gradient.write(out);
        out.endTag(ColourGradient::TYPE_CODE);
        break;
    default:
        break;
    }
}

void CustomPresetMap::mergeFrom(const CustomPresetMap &change)
{
    std::map<QString, CustomPresetValue> merged;
    for (const auto &entry : change.values) {
        const auto old = values.find(entry.first);
        merged[entry.first] = entry.second.isSet || old == values.end() ? entry.second : old->second;
    }
    values = merged;
}

void CustomPresetMap::read(InStream &in)
{
    values.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "custom preset values");
    for (quint32 i = 0; i < count; ++i) {
        const QString key = readStreamValue<QString>(in);
        CustomPresetValue value;
        value.isSet = true;
        in.beginTag(CustomPresetValue::TYPE_CODE);
        value.read(in);
        in.endTag(CustomPresetValue::TYPE_CODE);
        values[key] = value;
    }
    in.endTag(MAP_TAG);
}

void CustomPresetMap::write(OutStream &out) const
{
    out.beginTag(MAP_TAG, true);
    out << quint32(values.size());
    for (const auto &entry : values) {
        out << entry.first;
        out.beginTag(CustomPresetValue::TYPE_CODE, true);
        entry.second.write(out);
        out.endTag(CustomPresetValue::TYPE_CODE);
    }
    out.endTag(MAP_TAG);
}

bool ContourParameters::operator==(const ContourParameters &o) const
{
    if (contourKind != o.contourKind || contourKind > 8)
        return false;
    if (contourKind == 7)
        return value() == o.value();
    return angle == o.angle && paramB == o.paramB && paramC == o.paramC && paramD == o.paramD;
}

void ContourParameters::merge(const ContourParameters &partial)
{
    if (partial.contourKind != KIND_NOT_GIVEN)
        contourKind = partial.contourKind;
    if (wideKind(contourKind)) {
        if (partial.angle != 0xFFFF)
            angle = partial.angle;
        if (partial.paramB != 0x7FFF)
            paramB = partial.paramB;
        if (partial.paramD != 3)
            paramD = partial.paramD;
        if (partial.paramC != 0)
            paramC = partial.paramC;
    } else if (contourKind == 4 || contourKind == 5) {
        if (partial.angle != 0xFFFF)
            angle = partial.angle;
        if (partial.paramB != 0xFFFF)
            paramB = partial.paramB;
        if (quint16(partial.paramC) != 0xFFFF)
            paramC = quint16(partial.paramC);
        if (partial.paramD != 0xFFFF)
            paramD = partial.paramD;
    } else if (contourKind == 7 && partial.value() != 0x20000) {
        setValue(partial.value());
    }
}

void ContourParameters::read(InStream &in)
{
    contourKind = readStreamValue<quint16>(in);
    if (wideKind(contourKind)) {
        angle = readStreamValue<quint16>(in);
        paramB = quint16(readStreamValue<qint16>(in));
        paramC = readStreamValue<quint32>(in);
        paramD = readStreamValue<quint16>(in);
    } else if (contourKind == 4 || contourKind == 5) {
        // The repeat count's upper half is the generator seed of these kinds.
        angle = readStreamValue<quint16>(in);
        paramB = readStreamValue<quint16>(in);
        quint32 lower = readStreamValue<quint16>(in);
        const quint32 upper = readStreamValue<quint16>(in);
        if (in.version() < 84 && lower > 8)
            lower = 8;
        paramC = lower | upper << 16;
    } else if (contourKind == 7) {
        setValue(readStreamValue<quint32>(in));
    }
}

void ContourParameters::write(OutStream &out) const
{
    out << contourKind;
    if (wideKind(contourKind))
        out << angle << qint16(paramB) << paramC << paramD;
    else if (contourKind == 4 || contourKind == 5)
        out << angle << paramB << quint16(paramC) << quint16(paramC >> 16);
    else if (contourKind == 7)
        out << value();
}
