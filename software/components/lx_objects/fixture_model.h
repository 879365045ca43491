/*
 * Describes a lighting fixture model as value structs gathered in one archived FixtureModel: a
 * spec, its elements, an optional patch map and hue tables. An element maps function ids to
 * Parameters and adds constant and duplicate channels, which together must fill the footprint of
 * its patch points. Several fields start at sentinels such as 65535 or 256, which the validate()
 * methods reject where a real value is needed. FixtureModel::validate() also copies the patch
 * map's groups into the elements, so run it before relying on the patch groups of a model that has
 * a map.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/fixture_model_key.h"
#include "lx_objects/hue_table.h"
#include "lx_objects/param_range.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QBitArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <QVector>

#include <set>
#include <tuple>

struct RdmKey
{
    static constexpr quint32 TYPE_CODE = 297;
    quint16 estaId = 65535;
    quint16 rdmModelId = 65535;
    quint8 personality = 255;

    bool operator<(const RdmKey &o) const
    {
        // Compares the same three fields as operator==, so std::set drops a key as a duplicate
        // exactly when it equals one already held. Leaving a field out here would make the set
        // lose distinct keys.
        return std::tie(estaId, rdmModelId, personality) < std::tie(o.estaId, o.rdmModelId, o.personality);
    }
    bool operator==(const RdmKey &o) const
    {
        return estaId == o.estaId && rdmModelId == o.rdmModelId && personality == o.personality;
    }
};

struct PatchPointData
{
    static constexpr quint32 TYPE_CODE = 116;
    // Marks a patch point that has no group yet; FixtureModelElement::validate() rejects both this
    // value and -1.
    static constexpr qint32 UNSET_GROUP = 256;
    qint32 patchGroup = UNSET_GROUP;
    quint16 channelCount = 0;
    bool operator==(const PatchPointData &o) const
    {
        return patchGroup == o.patchGroup && channelCount == o.channelCount;
    }
};

struct ConstChanInfo
{
    static constexpr quint32 TYPE_CODE = 115;
    quint16 offset = 0;
    quint8 value = 0;
    bool operator==(const ConstChanInfo &o) const { return offset == o.offset && value == o.value; }
};

struct DuplicateChanInfo
{
    static constexpr quint32 TYPE_CODE = 299;
    quint16 offset = 0;
    quint16 sourceOffset = 0;
    bool operator==(const DuplicateChanInfo &o) const
    {
        return offset == o.offset && sourceOffset == o.sourceOffset;
    }
};

// FixtureModel::validate() takes the group for elements[k] from entry k. The index only has to be
// unique and below the element count: for three elements, 2, 0, 1 passes.
struct PatchMapEntry
{
    static constexpr quint32 TYPE_CODE = 124;
    qint32 patchGroup = PatchPointData::UNSET_GROUP;
    quint16 index = 65535;

    // Fields only: callers frame them in tag 124.
    void read(InStream &in);
    void write(OutStream &out) const;
    bool operator==(const PatchMapEntry &o) const { return patchGroup == o.patchGroup && index == o.index; }
};

struct Parameter
{
    static constexpr quint32 TYPE_CODE = 114;
    enum Type : qint32
    {
        Ltp8 = 0,
        Htp8 = 1,
        Ltp16 = 2,
        Htp16 = 3
    };

    qint32 type = -1;
    // May stay at 65535 only for a virtual parameter, which takes up no channel; validate()
    // rejects it otherwise.
    quint16 offset = 65535;
    quint16 defaultValue = 0;
    quint16 highlight = 0;
    qint32 crossfade = 1;
    bool isVirtual = false;
    bool linked = false;
    quint16 dimmerCurve = 0;
    ParamRangeList ranges;

    // Restores the member defaults rather than zeros: type returns to -1, offset to 65535 and
    // crossfade to 1.
    void clear() { *this = Parameter(); }
    bool isSixteenBit() const { return type == Ltp16 || type == Htp16; }
    // Gives 65535 for Ltp16 and Htp16 and 255 for everything else, including the unset type -1.
    quint16 fullScale() const { return isSixteenBit() ? 65535 : 255; }

    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const Parameter &o) const;
    bool operator!=(const Parameter &o) const { return !(*this == o); }

    // Checks of a complete parameter from a fixture definition; the message
    // is set only when false is returned.
    bool validate(quint32 functionId, QString &message) const;
};

using ParameterMap = QMap<quint32, Parameter>;

// Indices of the ranges of one parameter that can be offered as fixed options.
QVector<int> selectableRanges(const ParameterMap &parameters, quint32 functionId, bool includeOpen);

struct FixtureModelElement
{
    static constexpr quint32 TYPE_CODE = 130;

    // Separate bits of the 16-bit flags word, so they can be combined: 0x0401 means ColourMixing
    // and HasWhite.
    enum Flag : quint16
    {
        ColourMixing = 0x0001,
        HasOtherFunctions = 0x0002,
        GeneratedColour = 0x0004,
        Hidden = 0x0010,
        WarmCoolWhite = 0x0020,
        WhiteSubtractive = 0x0040,
        WhiteAdditive = 0x0080,
        InvertIntensity = 0x0100,
        HueSaturationBrightness = 0x0200,
        HasWhite = 0x0400,
        HasAmber = 0x0800,
        HueTableElement = 0x1000,
        // Exempts the element from the check of its channels against its footprint. This bit is
        // set per element and is unrelated in value to FixtureModel::Dali, which is a model class.
        Dali = 0x2000,
    };

    QString name;
    quint16 index = 0;
    quint16 secondWord = 1;
    ParameterMap parameters;
    QVector<ConstChanInfo> constantChannels;
    QVector<DuplicateChanInfo> duplicateChannels;
    // The patch map overwrites the group of the first point only; later points keep their own
    // groups.
    QList<PatchPointData> patchPoints;
    quint16 panDeflection = 360;
    quint16 panOffset = 0;
    quint16 tiltDeflection = 220;
    quint16 tiltOffset = 0;
    bool flag = false;
    quint16 flags = 0;

    void clear() { *this = FixtureModelElement(); }
    bool hasFlag(Flag f) const { return flags & f; }
    bool hasFunction(quint32 functionId) const { return parameters.contains(functionId); }

    int channelCount(int patchGroup, bool withConstants) const;
    bool hasVirtualIntensity() const;
    bool intensityFlag() const;
    void collectFunctions(QBitArray &functions) const;

    const ParamRange *defaultRange(quint32 functionId) const;
    quint16 defaultValueAt(quint32 functionId, quint32 fraction) const;
    int defaultLevel(quint32 functionId, quint32 fraction) const;
    QVector<int> optionRanges(quint32 functionId) const;
    QVector<int> optionRangesWithOpen(quint32 functionId) const;

    // Fields inside tag 130, with the upgrades of older streams.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const FixtureModelElement &o) const;
    bool validate(QString &message) const;

private:
    void upgradeAfterRead(quint16 version);
};

struct FixtureModelSpec
{
    static constexpr quint32 TYPE_CODE = 121;
    static constexpr const char *LEGACY_SUFFIX = " (Legacy)";

    FixtureModelKey key;
    std::set<RdmKey> rdmKeys;
    QUuid uuid;
    bool legacy = false;
    QString name;
    qint32 modelClass = 0;
    // The value 1 stands for round. FixtureModel::validate() refuses it for Fountain, allows any
    // shape for Led and requires it for the other classes.
    qint32 shape = 1;
    quint16 elementWidth = 65535;
    quint16 elementHeight = 65535;
    quint16 personality = 65535;
    quint16 generator = 65535;
    // Needs one entry for each element without the Hidden flag, so the default single entry fits a
    // model with one visible element.
    QVector<QPair<qint32, qint32>> geometry{qMakePair(0, 0)};
    uint64_t reserved = 0;
    qint32 dimmerCurve = 0;

    void clear();
    void setElementSize(int width, int height);
    QSizeF geometrySize() const;

    // Fields inside tag 121.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const FixtureModelSpec &o) const;
};

class FixtureModel : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 230;
    enum ModelClass : qint32
    {
        Led = 4,
        Dali = 9,
        Fountain = 10
    };

    FixtureModelSpec spec;
    QVector<FixtureModelElement> elements;
    // When empty, the elements keep the groups in their own patch points; otherwise it needs
    // exactly as many entries as there are elements.
    QVector<PatchMapEntry> patchMap;
    QMap<quint32, QString> patchGroupNames;
    QVector<HueTable> hueTables;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    FixtureModel *clone() const override { return cloneWithoutId(*this); }

    void clear();
    // Also applies the patch map to the elements' first patch points.
    bool validate(QString &message);

    const QList<QPair<qint32, qint32>> &patchGroups() const;
    // A group without a stored name gives an empty string, because QMap::value() falls back to a
    // default QString.
    QString patchGroupName(quint32 patchGroup) const { return patchGroupNames.value(patchGroup); }
    int channelCount(int patchGroup, bool withConstants) const;
    // Writes the highlight levels of one patch group into buffer[start .. end).
    int fillHighlights(int patchGroup, int start, quint8 *buffer, int end) const;

    bool hasFunction(quint32 functionId) const;
    bool hasVirtualIntensity() const;
    bool needsHueConversion() const;
    quint8 daliColourKind() const;
    bool isSinglePatchGroup() const;
    bool isSimpleLedModel() const;

    bool hasHueTable(quint32 functionId) const;
    QString hueTableName(quint32 functionId) const;
    bool convertToHueTables(const QMap<QString, quint32> &functionIdsByName);

    void remapFunctionIds(const QMap<quint32, quint32> &newIds);

private:
    bool qualifiesForHueConversion(const FixtureModelElement &element) const;
    bool convertElementToHueTables(FixtureModelElement &element,
                                   const QMap<QString, quint32> &functionIdsByName);

    // Mutable so that const methods can fill it. validate() clears it after rewriting patch
    // groups, and other code that changes those groups must not leave an old list here.
    mutable QList<QPair<qint32, qint32>> m_patchGroups;
};

template <> struct Archive::ArrayOf<FixtureModel>
{
    static constexpr ArrayId value = 34;
};
