/*
 * Reads, upgrades, queries and rewrites a lighting fixture model kept in a tagged binary stream.
 * FixtureModel::read() takes the spec first, then elements, patch map, group names and hue tables,
 * and converts or skips what older stream versions stored. The write() methods have no version
 * branches, so a change of layout needs a matching version check on the read side. Function ids
 * key the parameters of an element and also tie hue tables to them. Channel offsets count from the
 * start of an element, with its patch points laid end to end, which both channel counting and
 * highlight filling rely on.
 */
#include "lx_objects/fixture_model.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <cstdlib>

namespace {

using ModelStreams::VECTOR_TAG;
using ModelStreams::LIST_TAG;
using ModelStreams::MAP_TAG;
using ModelStreams::SET_TAG;
using ModelStreams::PAIR_TAG;

// These ids are keys of an element's parameter map. Intensity has to stay 0, the smallest key,
// because hasVirtualIntensity() looks at the first map entry alone.
constexpr quint32 FN_INTENSITY = 0;
constexpr quint32 FN_RED = 1;
constexpr quint32 FN_GREEN = 2;
constexpr quint32 FN_BLUE = 3;
constexpr quint32 FN_AMBER = 5;
constexpr quint32 FN_WHITE = 6;

// Lets fields that are wider in memory be filled from one stored byte; streaming straight into
// such a field would consume the wrong number of bytes.
quint8 readByte(InStream &in)
{
    quint8 value = 0;
    in >> value;
    return value;
}

// A container element: its tag, the count, then each entry inside its own tag.
template <typename Container, typename ReadEntry>
void readTaggedEntries(InStream &in, quint32 containerTag, quint32 entryTag, const char *what, Container &out,
                       ReadEntry readEntry)
{
    in.beginTag(containerTag);
    out.clear();
    const quint32 count = StreamCount::read(in, what);
    for (quint32 i = 0; i < count; ++i) {
        // Value-initialised for each pass, so nothing carries over from the entry before.
        typename Container::value_type entry{};
        in.beginTag(entryTag);
        readEntry(entry);
        in.endTag(entryTag);
        // Inserting at the end suits vectors, lists and sets alike: sequences keep stream order,
        // while a set drops duplicates.
        out.insert(out.end(), entry);
    }
    in.endTag(containerTag);
}

// Mirror of readTaggedEntries(): tag, count, then each entry in its own tag. The container tag is
// marked compound in every case; callers pass compoundEntry as false for entries made up of plain
// values.
template <typename Container, typename WriteEntry>
void writeTaggedEntries(OutStream &out, quint32 containerTag, quint32 entryTag, bool compoundEntry,
                        const Container &entries, WriteEntry writeEntry)
{
    out.beginTag(containerTag, true);
    out << quint32(entries.size());
    for (const auto &entry : entries) {
        out.beginTag(entryTag, compoundEntry);
        writeEntry(entry);
        out.endTag(entryTag);
    }
    out.endTag(containerTag);
}

} // namespace

// ---- PatchMapEntry

void PatchMapEntry::read(InStream &in)
{
    patchGroup = readByte(in);
    in >> index;
}

// The group is stored as one byte, so only values from 0 to 255 come back unchanged.
void PatchMapEntry::write(OutStream &out) const
{
    out << quint8(patchGroup) << index;
}

// ---- Parameter

void Parameter::read(InStream &in)
{
    const quint16 v = in.version();
    type = readByte(in);
    in >> offset >> defaultValue >> highlight;
    crossfade = readByte(in);
    in >> isVirtual >> linked;
    // Streams before 62 carry one more bool here. It has to be consumed although its value is not
    // kept, or the dimmer curve and the ranges would be read from the wrong position.
    if (v < 62) {
        bool dropped = false;
        in >> dropped;
    }
    in >> dimmerCurve;
    readTaggedEntries(in, VECTOR_TAG, ParamRange::TYPE_CODE, "parameter ranges", ranges,
                      [&](ParamRange &range) { range.read(in); });
}

void Parameter::write(OutStream &out) const
{
    out << quint8(type) << offset << defaultValue << highlight << quint8(crossfade) << isVirtual << linked
        << dimmerCurve;
    writeTaggedEntries(out, VECTOR_TAG, ParamRange::TYPE_CODE, true, ranges,
                       [&](const ParamRange &range) { range.write(out); });
}

// Covers the same fields that write() stores. A newly stored field belongs here too, or parameters
// that differ in it would compare equal.
bool Parameter::operator==(const Parameter &o) const
{
    return type == o.type && offset == o.offset && defaultValue == o.defaultValue &&
           highlight == o.highlight && crossfade == o.crossfade && isVirtual == o.isVirtual &&
           linked == o.linked && dimmerCurve == o.dimmerCurve && ranges == o.ranges;
}

// Returns indices into the parameter's full range list, not positions in the filtered result. With
// visible mode 0 ranges "open", "red", "slow rnd", "blue" and includeOpen false the result is 1,
// 3. A missing function gives an empty list.
QVector<int> selectableRanges(const ParameterMap &parameters, quint32 functionId, bool includeOpen)
{
    QVector<int> result;
    const auto it = parameters.constFind(functionId);
    if (it == parameters.constEnd())
        return result;
    const ParamRangeList &ranges = it->ranges;
    for (int i = 0; i < ranges.size(); ++i) {
        const ParamRange &r = ranges[i];
        if (r.mode != 0 || (r.flags & ParamRange::HiddenMarker))
            continue;
        // The match is exact and case-sensitive, so a range called "Slow rnd" stays selectable.
        if (r.name == QLatin1String("slow rnd") || r.name == QLatin1String("med rnd") ||
            r.name == QLatin1String("fast rnd"))
            continue;
        if (!includeOpen && r.name == QLatin1String("open"))
            continue;
        result.append(i);
    }
    return result;
}

// ---- FixtureModelElement

int FixtureModelElement::channelCount(int patchGroup, bool withConstants) const
{
    // A patchGroup of -1 counts the channels of all groups.
    int total = 0;
    for (const PatchPointData &point : patchPoints) {
        if (patchGroup == -1 || point.patchGroup == patchGroup)
            total += point.channelCount;
    }
    if (withConstants)
        return total;
    // Constant channels are taken off the total. For a single group the owning patch point must be
    // found first: with points of 4 channels in group 0 and 2 in group 1, a constant at offset 5
    // lies in the second point, so group 1 counts 1 and group 0 still 4.
    for (const ConstChanInfo &constant : constantChannels) {
        if (patchGroup == -1) {
            --total;
            continue;
        }
        int group = PatchPointData::UNSET_GROUP;
        int pointStart = 0;
        for (const PatchPointData &point : patchPoints) {
            if (constant.offset >= pointStart && constant.offset < pointStart + point.channelCount) {
                group = point.patchGroup;
                break;
            }
            pointStart += point.channelCount;
        }
        if (group == patchGroup)
            --total;
    }
    return total;
}

// The map is sorted by id, so an intensity parameter is the first entry if there is one. The empty
// check must come first, since firstKey() needs a non-empty map.
bool FixtureModelElement::hasVirtualIntensity() const
{
    return !parameters.isEmpty() && parameters.firstKey() == FN_INTENSITY && parameters.first().isVirtual;
}

// Which flags decide depends on the intensity parameter: a virtual one asks for colour mixing or
// hue tables, a real one for generated colour. Without intensity the answer is false.
bool FixtureModelElement::intensityFlag() const
{
    const auto it = parameters.constFind(FN_INTENSITY);
    if (it == parameters.constEnd())
        return false;
    if (it->isVirtual)
        return flags & (ColourMixing | HueTableElement);
    return flags & GeneratedColour;
}

// Sets bits and clears none, so one array can gather the functions of several elements in turn. Id
// 27 on an empty array grows it to 28 bits.
void FixtureModelElement::collectFunctions(QBitArray &functions) const
{
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        // Function ids are array slots, far below this; larger ids cannot be real.
        if (it.key() >= StreamCount::MAX_ENTRIES)
            continue;
        const int bit = int(it.key());
        if (bit >= functions.size())
            functions.resize(bit + 1);
        functions.setBit(bit);
    }
}

// Null when the element lacks the function; defaultValueAt() and defaultLevel() turn a null range
// into 0.
const ParamRange *FixtureModelElement::defaultRange(quint32 functionId) const
{
    const auto it = parameters.constFind(functionId);
    return it == parameters.constEnd() ? nullptr : findDefault(it->ranges);
}

quint16 FixtureModelElement::defaultValueAt(quint32 functionId, quint32 fraction) const
{
    const ParamRange *range = defaultRange(functionId);
    return range ? range->valueAt(fraction) : 0;
}

// Scales the distance from the reference end of the default range to 255. A range that is not
// inverted, from 0 to 200, with value 100 gives 100 * 255 / 200 = 127, rounded down. A range of
// equal ends returns 0 early, which avoids a division by zero.
int FixtureModelElement::defaultLevel(quint32 functionId, quint32 fraction) const
{
    const ParamRange *range = defaultRange(functionId);
    if (!range || range->low == range->high)
        return 0;
    const int reference = range->isInverted() ? range->high : range->low;
    const int value = range->valueAt(fraction);
    return std::abs(value - reference) * 255 / (int(range->high) - int(range->low));
}

QVector<int> FixtureModelElement::optionRanges(quint32 functionId) const
{
    return selectableRanges(parameters, functionId, false);
}

QVector<int> FixtureModelElement::optionRangesWithOpen(quint32 functionId) const
{
    return selectableRanges(parameters, functionId, true);
}

void FixtureModelElement::read(InStream &in)
{
    const quint16 v = in.version();
    in >> name >> index >> secondWord;

    // The map is read by hand because each function id stands in front of the parameter's tag, not
    // inside it. If an id occurs twice, the later parameter replaces the earlier one.
    in.beginTag(MAP_TAG);
    parameters.clear();
    quint32 count = StreamCount::read(in, "element parameters");
    for (quint32 i = 0; i < count; ++i) {
        quint32 functionId = 0;
        in >> functionId;
        Parameter parameter;
        in.beginTag(Parameter::TYPE_CODE);
        parameter.read(in);
        in.endTag(Parameter::TYPE_CODE);
        parameters.insert(functionId, parameter);
    }
    in.endTag(MAP_TAG);

    readTaggedEntries(in, VECTOR_TAG, ConstChanInfo::TYPE_CODE, "constant channels", constantChannels,
                      [&](ConstChanInfo &constant) { in >> constant.offset >> constant.value; });

    // Cleared here because versions without this list, such as 130, skip the read below, and
    // entries from an earlier read would otherwise remain.
    duplicateChannels.clear();
    if ((v >= 114 && v <= 119) || v >= 144) {
        readTaggedEntries(in, VECTOR_TAG, DuplicateChanInfo::TYPE_CODE, "duplicate channels",
                          duplicateChannels, [&](DuplicateChanInfo &d) { in >> d.offset >> d.sourceOffset; });
    }

    // Versions 73 to 167 hold a list of 16-bit values that the model no longer keeps. It is read
    // through to the end so that the patch points start at the right place.
    if (v >= 73 && v <= 167) {
        in.beginTag(VECTOR_TAG);
        count = StreamCount::read(in, "obsolete element list");
        for (quint32 i = 0; i < count; ++i) {
            quint16 dropped = 0;
            in >> dropped;
        }
        in.endTag(VECTOR_TAG);
    }

    readTaggedEntries(in, LIST_TAG, PatchPointData::TYPE_CODE, "patch points", patchPoints,
                      [&](PatchPointData &point) {
                          point.patchGroup = readByte(in);
                          if (v < 120) {
                              qint16 dropped = 0;
                              in >> dropped;
                          }
                          in >> point.channelCount;
                      });

    in >> panDeflection >> panOffset >> tiltDeflection >> tiltOffset >> flag >> flags;
    if (v < 62) {
        quint16 dropped = 0;
        in >> dropped >> dropped;
    }
    // Has to come last: the upgrade depends on the flags, which follow the parameters in the
    // stream.
    upgradeAfterRead(v);
}

// The steps run from the oldest version to the newest and build on each other, so their order
// matters. An element from version 20 passes through all the version checks.
void FixtureModelElement::upgradeAfterRead(quint16 v)
{
    if (v < 36) {
        // Functions 23, 24 and 25 become 25, 26 and 27, and only when all three are present.
        if (flags & HueSaturationBrightness) {
            if (parameters.contains(23) && parameters.contains(24) && parameters.contains(25)) {
                // Highest first, so that no move lands on a function still to move.
                for (quint32 from : {25u, 24u, 23u})
                    parameters.insert(from + 2, parameters.take(from));
            }
        } else if (flags & WarmCoolWhite) {
            // With the subtractive flag set, clearing that flag is the whole conversion; otherwise
            // the parameters of functions 23 and 24 trade places.
            if (flags & WhiteSubtractive) {
                flags &= ~WhiteSubtractive;
            } else {
                // Both are copied out first, because the first insert overwrites function 23
                // before its old value has been stored under 24.
                const Parameter warm = parameters.value(23);
                const Parameter cool = parameters.value(24);
                parameters.insert(23, cool);
                parameters.insert(24, warm);
            }
        }
    }
    // Highlights are derived anew for versions up to 255: full scale for intensity, function 27
    // and the warm/cool white functions, the default value for the rest. This uses the ids after
    // the renumbering above, so a function moved from 25 to 27 gets full scale.
    if (v <= 255) {
        for (auto it = parameters.begin(); it != parameters.end(); ++it) {
            Parameter &p = it.value();
            if (p.isVirtual)
                continue;
            const quint32 id = it.key();
            const bool fullScale = id == FN_INTENSITY || id == 27 ||
                                   ((flags & WarmCoolWhite) && (id == FN_WHITE || id == 23 || id == 24));
            p.highlight = fullScale ? p.fullScale() : p.defaultValue;
        }
    }
    // An element flagged for both colour mixing and hue tables becomes a pure hue table element.
    // Its white and amber parameters go, and it ends with the same flags that
    // convertElementToHueTables() leaves.
    if (v < 270 && (flags & ColourMixing) && (flags & HueTableElement)) {
        for (quint32 id : {FN_RED, FN_GREEN, FN_BLUE}) {
            auto it = parameters.find(id);
            if (it != parameters.end())
                it->linked = false;
        }
        parameters.remove(FN_WHITE);
        parameters.remove(FN_AMBER);
        flags &= ~ColourMixing;
        flags |= HueTableElement | GeneratedColour;
    }
}

// The field order must match read() for the newest version; duplicate channels are written even
// when there are none, as an empty list.
void FixtureModelElement::write(OutStream &out) const
{
    out << name << index << secondWord;

    out.beginTag(MAP_TAG, true);
    out << quint32(parameters.size());
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it) {
        out << it.key();
        out.beginTag(Parameter::TYPE_CODE, true);
        it->write(out);
        out.endTag(Parameter::TYPE_CODE);
    }
    out.endTag(MAP_TAG);

    writeTaggedEntries(out, VECTOR_TAG, ConstChanInfo::TYPE_CODE, false, constantChannels,
                       [&](const ConstChanInfo &constant) { out << constant.offset << constant.value; });
    writeTaggedEntries(out, VECTOR_TAG, DuplicateChanInfo::TYPE_CODE, false, duplicateChannels,
                       [&](const DuplicateChanInfo &d) { out << d.offset << d.sourceOffset; });
    writeTaggedEntries(
        out, LIST_TAG, PatchPointData::TYPE_CODE, false, patchPoints,
        [&](const PatchPointData &point) { out << quint8(point.patchGroup) << point.channelCount; });

    out << panDeflection << panOffset << tiltDeflection << tiltOffset << flag << flags;
}

bool FixtureModelElement::operator==(const FixtureModelElement &o) const
{
    return name == o.name && index == o.index && secondWord == o.secondWord && parameters == o.parameters &&
           constantChannels == o.constantChannels && duplicateChannels == o.duplicateChannels &&
           patchPoints == o.patchPoints && panDeflection == o.panDeflection && panOffset == o.panOffset &&
           tiltDeflection == o.tiltDeflection && tiltOffset == o.tiltOffset && flag == o.flag &&
           flags == o.flags;
}

// ---- FixtureModelSpec

void FixtureModelSpec::clear()
{
    // The assignment resets every field to its default, so the legacy mark has to be saved and put
    // back around it.
    const bool keepLegacy = legacy;
    *this = FixtureModelSpec();
    legacy = keepLegacy;
}

// Limits both sides to 40 through 10240 before narrowing to 16 bits: 20000 becomes 10240 and -5
// becomes 40, where a bare cast would wrap.
void FixtureModelSpec::setElementSize(int width, int height)
{
    elementWidth = quint16(qBound(40, width, 10240));
    elementHeight = quint16(qBound(40, height, 10240));
}

// Size in cells, with 65536 coordinate units to a cell. A model without points counts as one cell.
QSizeF FixtureModelSpec::geometrySize() const
{
    if (geometry.isEmpty())
        return QSizeF(1, 1);
    // 64-bit arithmetic, since the distance between two extreme 32-bit coordinates does not fit in
    // 32 bits.
    qint64 minX = geometry.first().first, maxX = minX;
    qint64 minY = geometry.first().second, maxY = minY;
    for (const auto &point : geometry) {
        minX = std::min<qint64>(minX, point.first);
        maxX = std::max<qint64>(maxX, point.first);
        minY = std::min<qint64>(minY, point.second);
        maxY = std::max<qint64>(maxY, point.second);
    }
    // Points mark cells, so one cell is added to the distance between the outermost ones: x values
    // 0 and 131072 give (131072 + 65536) / 65536 = 3 cells.
    return QSizeF(double(maxX - minX + 65536) / 65536.0, double(maxY - minY + 65536) / 65536.0);
}

void FixtureModelSpec::read(InStream &in)
{
    const quint16 v = in.version();
    // From version 264 the key sits in its own tag; before that it is an untagged run of fields
    // with its own reader.
    if (v >= 264) {
        in.beginTag(FixtureModelKey::TYPE_CODE);
        key.read(in);
        in.endTag(FixtureModelKey::TYPE_CODE);
    } else {
        key.readLegacy(in);
    }

    rdmKeys.clear();
    // Older streams hold exactly one RDM key without tag or count, which becomes a set of one
    // entry.
    if (v >= 110) {
        readTaggedEntries(in, SET_TAG, RdmKey::TYPE_CODE, "RDM keys", rdmKeys,
                          [&](RdmKey &rdm) { in >> rdm.estaId >> rdm.rdmModelId >> rdm.personality; });
    } else {
        RdmKey rdm;
        in >> rdm.estaId >> rdm.rdmModelId >> rdm.personality;
        rdmKeys.insert(rdm);
    }

    if (v >= 7)
        in >> uuid;

    in >> name;
    // The legacy mark has no field of its own in the stream. It travels as a suffix of the name,
    // which is cut off here and put back by write(), so name in memory is free of it.
    const QLatin1String suffix(LEGACY_SUFFIX);
    legacy = name.endsWith(suffix, Qt::CaseSensitive);
    if (legacy)
        name.chop(suffix.size());

    modelClass = readByte(in);
    shape = readByte(in);
    in >> elementWidth >> elementHeight;
    // Sizes before version 300 are stored in units ten times as coarse, so 102 becomes 1020.
    if (v < 300) {
        elementWidth = quint16(elementWidth * 10);
        elementHeight = quint16(elementHeight * 10);
    }

    // Version 62 stores whole cells like 54 and earlier, although the versions between them do
    // not.
    const bool wholeCells = v <= 54 || v == 62;
    readTaggedEntries(in, VECTOR_TAG, PAIR_TAG, "geometry points", geometry,
                      [&](QPair<qint32, qint32> &point) {
                          if (wholeCells) {
                              quint16 cellX = 0, cellY = 0;
                              in >> cellX >> cellY;
                              // Moves the cell number into the upper 16 bits, so cell 3 becomes
                              // 196608. The shift is done unsigned because a cell number of 32768
                              // or more would overflow a signed int.
                              point = qMakePair(qint32(quint32(cellX) << 16), qint32(quint32(cellY) << 16));
                          } else {
                              in >> point.first >> point.second;
                          }
                      });

    in >> reserved;
    dimmerCurve = readByte(in);
    in >> personality >> generator;
}

void FixtureModelSpec::write(OutStream &out) const
{
    out.beginTag(FixtureModelKey::TYPE_CODE, false);
    key.write(out);
    out.endTag(FixtureModelKey::TYPE_CODE);

    writeTaggedEntries(out, SET_TAG, RdmKey::TYPE_CODE, false, rdmKeys,
                       [&](const RdmKey &rdm) { out << rdm.estaId << rdm.rdmModelId << rdm.personality; });

    out << uuid << (legacy ? name + QLatin1String(LEGACY_SUFFIX) : name);
    out << quint8(modelClass) << quint8(shape) << elementWidth << elementHeight;

    writeTaggedEntries(out, VECTOR_TAG, PAIR_TAG, false, geometry,
                       [&](const QPair<qint32, qint32> &point) { out << point.first << point.second; });

    out << reserved << quint8(dimmerCurve) << personality << generator;
}

// Compares legacy as well as name, since two specs can share a name and differ in the suffix they
// are written with.
bool FixtureModelSpec::operator==(const FixtureModelSpec &o) const
{
    return key == o.key && rdmKeys == o.rdmKeys && uuid == o.uuid && legacy == o.legacy && name == o.name &&
           modelClass == o.modelClass && shape == o.shape && elementWidth == o.elementWidth &&
           elementHeight == o.elementHeight && personality == o.personality && generator == o.generator &&
           geometry == o.geometry && reserved == o.reserved && dimmerCurve == o.dimmerCurve;
}

// ---- FixtureModel

void FixtureModel::clear()
{
    spec.clear();
    elements.clear();
    patchMap.clear();
    // The cached group totals come from the elements, so they must go whenever the elements do.
    m_patchGroups.clear();
    patchGroupNames.clear();
    hueTables.clear();
}

void FixtureModel::read(InStream &in)
{
    const quint16 v = in.version();

    in.beginTag(FixtureModelSpec::TYPE_CODE);
    spec.read(in);
    in.endTag(FixtureModelSpec::TYPE_CODE);

    readTaggedEntries(in, VECTOR_TAG, FixtureModelElement::TYPE_CODE, "model elements", elements,
                      [&](FixtureModelElement &element) { element.read(in); });
    readTaggedEntries(in, VECTOR_TAG, PatchMapEntry::TYPE_CODE, "patch map", patchMap,
                      [&](PatchMapEntry &entry) { entry.read(in); });

    in.beginTag(MAP_TAG);
    patchGroupNames.clear();
    const quint32 count = StreamCount::read(in, "patch group names");
    for (quint32 i = 0; i < count; ++i) {
        quint32 group = 0;
        QString groupName;
        in >> group >> groupName;
        patchGroupNames.insert(group, groupName);
    }
    in.endTag(MAP_TAG);

    // Streams before 73 have no hue tables and skip the read, so tables from an earlier read are
    // removed here.
    hueTables.clear();
    if (v >= 73) {
        readTaggedEntries(in, VECTOR_TAG, HueTable::TYPE_CODE, "hue tables", hueTables,
                          [&](HueTable &table) { table.read(in); });
    }
    // Forces patchGroups() to add up the newly read elements on its next call.
    m_patchGroups.clear();

    // Completes the highlight upgrade of FixtureModelElement::upgradeAfterRead(). It cannot happen
    // there, because the hue tables follow the elements in the stream and are not known until now.
    if (!hueTables.isEmpty() && v <= 255) {
        for (FixtureModelElement &element : elements) {
            for (auto it = element.parameters.begin(); it != element.parameters.end(); ++it) {
                if (hasHueTable(it.key()))
                    it->highlight = it->fullScale();
            }
        }
    }
    // Generic models from before version 266 get their key replaced when isGenericKey() recognises
    // it; other keys stay as read.
    if (v < 266 && spec.key.manufacturerId() == FixtureModelKey::GENERIC_MANUFACTURER) {
        FixtureModelKey current;
        if (FixtureModelKey::isGenericKey(spec.key, current))
            spec.key = current;
    }
}

void FixtureModel::write(OutStream &out) const
{
    out.beginTag(FixtureModelSpec::TYPE_CODE, true);
    spec.write(out);
    out.endTag(FixtureModelSpec::TYPE_CODE);

    writeTaggedEntries(out, VECTOR_TAG, FixtureModelElement::TYPE_CODE, true, elements,
                       [&](const FixtureModelElement &element) { element.write(out); });
    writeTaggedEntries(out, VECTOR_TAG, PatchMapEntry::TYPE_CODE, false, patchMap,
                       [&](const PatchMapEntry &entry) { entry.write(out); });

    out.beginTag(MAP_TAG, true);
    out << quint32(patchGroupNames.size());
    for (auto it = patchGroupNames.constBegin(); it != patchGroupNames.constEnd(); ++it)
        out << it.key() << it.value();
    out.endTag(MAP_TAG);

    writeTaggedEntries(out, VECTOR_TAG, HueTable::TYPE_CODE, true, hueTables,
                       [&](const HueTable &table) { table.write(out); });
}

// Totals the channels per group, in order of first appearance, on the first call and then returns
// the stored list. Points (group 0, 4 channels), (1, 2) and (0, 3) give (0, 7), (1, 2). Totals
// follow later edits to patch points only after clear() or read() has dropped the list.
const QList<QPair<qint32, qint32>> &FixtureModel::patchGroups() const
{
    if (!m_patchGroups.isEmpty())
        return m_patchGroups;
    for (const FixtureModelElement &element : elements) {
        for (const PatchPointData &point : element.patchPoints) {
            auto it =
                std::find_if(m_patchGroups.begin(), m_patchGroups.end(),
                             [&](const QPair<qint32, qint32> &g) { return g.first == point.patchGroup; });
            if (it == m_patchGroups.end())
                m_patchGroups.append(qMakePair(point.patchGroup, qint32(point.channelCount)));
            else
                it->second += point.channelCount;
        }
    }
    return m_patchGroups;
}

int FixtureModel::channelCount(int patchGroup, bool withConstants) const
{
    int total = 0;
    for (const FixtureModelElement &element : elements)
        total += element.channelCount(patchGroup, withConstants);
    return total;
}

// Writes the highlight levels of one patch group, element after element. start may be negative and
// end is an exclusive buffer index, so the buffer can be a slice of the whole: with start -2, a
// point of 4 channels skips its first two and writes the others to buffer[0] and buffer[1].
int FixtureModel::fillHighlights(int patchGroup, int start, quint8 *buffer, int end) const
{
    int position = start;
    for (const FixtureModelElement &element : elements) {
        // Elements with this flag write nothing and take up no channels in the slice.
        if (element.hasFlag(FixtureModelElement::Dali))
            continue;
        // Sums the channels of the points before the wanted one, which gives the element offset
        // where that point begins.
        int pointStart = 0;
        const PatchPointData *point = nullptr;
        for (const PatchPointData &candidate : element.patchPoints) {
            if (candidate.patchGroup == patchGroup) {
                point = &candidate;
                break;
            }
            pointStart += candidate.channelCount;
        }
        if (!point)
            continue;
        // Only the point's own channels, and only those inside the slice.
        const int pointEnd = pointStart + point->channelCount;
        const auto lands = [&](int offset) {
            const int relative = offset - pointStart;
            return offset < pointEnd && relative >= 0 && relative < end - position &&
                   position + relative >= 0;
        };
        // Does no range check of its own, so each use has to be preceded by lands() for the same
        // offset.
        const auto at = [&](int offset) -> quint8 & { return buffer[position + offset - pointStart]; };
        for (const Parameter &p : element.parameters) {
            if (p.isVirtual)
                continue;
            if (!p.isSixteenBit()) {
                if (lands(p.offset))
                    at(p.offset) = quint8(p.highlight);
            } else if (lands(p.offset) && lands(p.offset + 1)) {
                // Coarse byte first, as the outputs send a 16-bit level, so a
                // highlight taken from a default lights where playback would.
                at(p.offset) = quint8(p.highlight >> 8);
                at(p.offset + 1) = quint8(p.highlight & 0xFF);
            }
        }
        // Runs after the parameters, so a constant wins where both name the same channel.
        for (const ConstChanInfo &constant : element.constantChannels) {
            if (lands(constant.offset))
                at(constant.offset) = constant.value;
        }
        // Duplicates come last in order to copy final levels, constants included. The source has
        // to lie inside the slice too, because it is read from the buffer.
        for (const DuplicateChanInfo &duplicate : element.duplicateChannels) {
            if (lands(duplicate.offset) && lands(duplicate.sourceOffset))
                at(duplicate.offset) = at(duplicate.sourceOffset);
        }
        position += point->channelCount;
    }
    // Counts the channels passed over, including those clipped at either end of the slice, so a
    // caller can add it to start to reach what follows.
    return position - start;
}

bool FixtureModel::hasFunction(quint32 functionId) const
{
    return std::any_of(elements.begin(), elements.end(),
                       [&](const FixtureModelElement &e) { return e.hasFunction(functionId); });
}

bool FixtureModel::hasVirtualIntensity() const
{
    return std::any_of(elements.begin(), elements.end(),
                       [](const FixtureModelElement &e) { return e.hasVirtualIntensity(); });
}

// Accepts elements that mix colours and have white or amber. Conversion clears ColourMixing and
// sets GeneratedColour, so a converted element does not qualify again.
bool FixtureModel::qualifiesForHueConversion(const FixtureModelElement &e) const
{
    return e.hasFlag(FixtureModelElement::ColourMixing) && !e.hasFlag(FixtureModelElement::GeneratedColour) &&
           !e.hasFlag(FixtureModelElement::WarmCoolWhite) &&
           (e.hasFlag(FixtureModelElement::HasWhite) || e.hasFlag(FixtureModelElement::HasAmber)) &&
           spec.modelClass != Dali;
}

bool FixtureModel::needsHueConversion() const
{
    return std::any_of(elements.begin(), elements.end(),
                       [&](const FixtureModelElement &e) { return qualifiesForHueConversion(e); });
}

// The order of the tests decides mixed cases: colour mixing without amber or white gives 1 even if
// function 4 exists, but mixing with white and function 4 gives 2. 255 means the model is not of
// the Dali class.
quint8 FixtureModel::daliColourKind() const
{
    if (spec.modelClass != Dali)
        return 255;
    const bool mixing = std::any_of(elements.begin(), elements.end(), [](const FixtureModelElement &e) {
        return e.hasFlag(FixtureModelElement::ColourMixing);
    });
    const bool amberOrWhite = hasFunction(FN_AMBER) || hasFunction(FN_WHITE);
    if (mixing && !amberOrWhite)
        return 1;
    if (hasFunction(4))
        return 2;
    if (mixing || amberOrWhite)
        return 3;
    return 0;
}

bool FixtureModel::isSinglePatchGroup() const
{
    return spec.modelClass != Dali && elements.size() == 1 && patchGroups().size() == 1;
}

// Every element must pass; an LED model without elements passes as well. A function other than
// intensity, red, green, blue, amber or white rules the model out, even when it is virtual.
bool FixtureModel::isSimpleLedModel() const
{
    if (spec.modelClass != Led)
        return false;
    for (const FixtureModelElement &element : elements) {
        if (element.parameters.isEmpty())
            return false;
        int realColours = 0;
        bool realIntensity = false;
        for (auto it = element.parameters.constBegin(); it != element.parameters.constEnd(); ++it) {
            const quint32 id = it.key();
            if (id != FN_INTENSITY && id != FN_RED && id != FN_GREEN && id != FN_BLUE && id != FN_AMBER &&
                id != FN_WHITE)
                return false;
            if (it->isVirtual)
                continue;
            if (id == FN_INTENSITY)
                realIntensity = true;
            else if (id == FN_RED || id == FN_GREEN || id == FN_BLUE)
                ++realColours;
        }
        // Real red, green and blue with virtual intensity pass, as does real intensity with white
        // alone. All three colours together with real intensity fail. Amber and white are allowed
        // but not counted.
        const bool rgbOnly = realColours == 3 && !realIntensity;
        const bool dimmerDriven = realColours < 3 && realIntensity;
        if (!rgbOnly && !dimmerDriven)
            return false;
    }
    return true;
}

bool FixtureModel::hasHueTable(quint32 functionId) const
{
    return std::any_of(hueTables.begin(), hueTables.end(),
                       [&](const HueTable &t) { return t.functionId == functionId; });
}

// Returns the first table's name for the function, or a null string when there is none.
QString FixtureModel::hueTableName(quint32 functionId) const
{
    for (const HueTable &table : hueTables) {
        if (table.functionId == functionId)
            return table.name;
    }
    return QString();
}

// Converts the first qualifying element and then stops. With no such element the result is still
// true.
bool FixtureModel::convertToHueTables(const QMap<QString, quint32> &functionIdsByName)
{
    bool result = true;
    for (FixtureModelElement &element : elements) {
        if (qualifiesForHueConversion(element)) {
            result = convertElementToHueTables(element, functionIdsByName);
            break;
        }
    }
    // The converted model answers to its own key.
    spec.key.setModeId(spec.key.modeId() | 0x40);
    return result;
}

bool FixtureModel::convertElementToHueTables(FixtureModelElement &element,
                                             const QMap<QString, quint32> &functionIdsByName)
{
    using E = FixtureModelElement;
    // 255 when the element has no white or its white is additive, otherwise 0. White's own table
    // does not receive this value and keeps its defaults.
    const quint8 colourWhiteLevel =
        (!element.hasFlag(E::HasWhite) || element.hasFlag(E::WhiteAdditive)) ? 255 : 0;
    const bool virtualIntensity = element.hasVirtualIntensity();
    const bool withAmber = element.hasFlag(E::HasAmber);

    struct Colour
    {
        quint32 functionId;
        const char *name;
        const HueTable::Levels *levels;
    };
    const Colour colours[] = {
        {FN_RED, "Red", &HueTable::builtIn(withAmber ? HueTable::RedWithAmber : HueTable::Red)},
        {FN_GREEN, "Green", &HueTable::builtIn(withAmber ? HueTable::GreenWithAmber : HueTable::Green)},
        {FN_BLUE, "Blue", &HueTable::builtIn(HueTable::Blue)},
        {FN_WHITE, "White", nullptr},
        {FN_AMBER, "Amber", &HueTable::builtIn(HueTable::Amber)},
    };

    // Keyed by channel offset, so the finished tables come out in channel order and not in the
    // order of the colours above.
    QMap<quint16, HueTable> pending;
    int converted = 0;
    for (const Colour &colour : colours) {
        auto it = element.parameters.find(colour.functionId);
        if (it == element.parameters.end())
            continue;
        // A colour split into several ranges cannot be replaced by the single proportional range
        // built below.
        if (it->ranges.size() > 1)
            return false;
        // Numbers count the colours found, not their rows in the list: with red, green, blue and
        // amber but no white, amber gets "Hue Table 3".
        const QString hueName = QStringLiteral("Hue Table %1").arg(converted);
        const auto idIt = functionIdsByName.constFind(hueName);
        if (idIt == functionIdsByName.constEnd())
            return false;
        const quint32 hueId = idIt.value();

        HueTable table;
        table.functionId = hueId;
        table.name = QString::fromLatin1(colour.name);
        if (colour.levels) {
            table.whiteLevel = colourWhiteLevel;
            table.levels = *colour.levels;
        }
        pending.insert(it->offset, table);

        // A copy, because the parameter map is changed below while the old type and offset are
        // still needed.
        const Parameter old = *it;
        // The new parameter drives the same channel as the old colour, over its full range. An
        // existing parameter under that id is left alone.
        if (!element.parameters.contains(hueId)) {
            Parameter hue;
            hue.type = old.type;
            hue.offset = old.offset;
            hue.defaultValue = 0;
            hue.highlight = hue.fullScale();
            hue.crossfade = 1;
            hue.isVirtual = false;
            hue.linked = virtualIntensity;
            hue.dimmerCurve = 0;
            ParamRange range;
            range.low = 0;
            range.high = hue.fullScale();
            range.name = table.name;
            range.flags = ParamRange::Proportional;
            range.mode = 0;
            hue.ranges.append(range);
            element.parameters.insert(hueId, hue);
        }
        // The hue parameter now owns the channel. Amber and white disappear, while red, green and
        // blue stay as virtual functions, which fillHighlights() skips.
        if (colour.functionId == FN_AMBER || colour.functionId == FN_WHITE)
            element.parameters.remove(colour.functionId);
        else
            element.parameters[colour.functionId].isVirtual = true;
        ++converted;
    }

    // Replaces whatever tables the model had before.
    hueTables = pending.values().toVector();
    element.flags &= ~E::ColourMixing;
    element.flags |= E::HueTableElement | E::GeneratedColour;
    return true;
}

// Moves parameters and hue tables to new function ids. Parameters without a mapping are dropped,
// whereas a hue table without one keeps its old id.
void FixtureModel::remapFunctionIds(const QMap<quint32, quint32> &newIds)
{
    for (FixtureModelElement &element : elements) {
        ParameterMap old;
        // Building a fresh map keeps new ids from colliding with old ones still to be moved, so a
        // mapping that swaps 1 and 2 works.
        old.swap(element.parameters);
        for (auto it = old.constBegin(); it != old.constEnd(); ++it) {
            const auto mapped = newIds.constFind(it.key());
            if (mapped == newIds.constEnd()) {
                Tarnix::debugPrintf("Function not mapped, internal error\n");
                continue;
            }
            // If two old ids map to the same new one, the lower old id wins, because the old map
            // is walked in ascending order.
            if (!element.parameters.contains(mapped.value()))
                element.parameters.insert(mapped.value(), it.value());
        }
    }
    for (HueTable &table : hueTables) {
        const auto mapped = newIds.constFind(table.functionId);
        if (mapped == newIds.constEnd())
            Tarnix::debugPrintf("Function not mapped, internal error\n");
        else
            table.functionId = mapped.value();
    }
}
