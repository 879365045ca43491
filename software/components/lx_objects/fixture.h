#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/bitvector.h"

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>

// The 64-bit key of a programming target: byte 0 the kind, bytes 1-2 the
// target's ObjectId high byte first, byte 3 a sub-number.
struct FixOrGroupKey
{
    static constexpr quint32 TYPE_CODE = 127;
    quint64 value = 0;

    FixOrGroupKey() = default;
    explicit FixOrGroupKey(quint64 v) : value(v) {}
    FixOrGroupKey(quint8 kind, quint16 id, quint8 sub = 0)
        : value(quint64(kind) | quint64(id >> 8) << 8 | quint64(id & 0xFF) << 16 | quint64(sub) << 24)
    {}

    quint8 byte(int i) const { return quint8(value >> (8 * i)); }
    quint8 kind() const { return byte(0); }
    quint16 id() const { return quint16(byte(1) << 8 | byte(2)); }
    quint8 subNumber() const { return byte(3); }

    bool operator<(const FixOrGroupKey &o) const { return value < o.value; }
    bool operator==(const FixOrGroupKey &o) const { return value == o.value; }
    bool operator!=(const FixOrGroupKey &o) const { return value != o.value; }
};

struct DaliFixtureProperties
{
    static constexpr quint32 TYPE_CODE = 199;
    quint8 settings[7] = {0, 254, 1, 255, 0, 7, 0};
    bool flag = false;

    // Fields inside tag 199, with the legacy prefix of older streams.
    void read(InStream &in);
    void write(OutStream &out) const;
    bool operator==(const DaliFixtureProperties &o) const;
};

// One patched light: an instance of a fixture model with its elements.
class Fixture : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 120;
    static constexpr quint32 ARRAY_ID = 2;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Fixture *clone() const override { return cloneWithoutId(*this); }

    const UserObjectId &userObjectId() const { return m_userObjectId; }
    void setUserObjectId(const UserObjectId &id) { m_userObjectId = id; }
    // The fixture's own name; empty when the user gave none.
    QString name() const { return m_userObjectId.name(); }
    void setName(const QString &name) { m_userObjectId.setName(name); }
    quint32 fixtureModelId() const { return m_fixtureModelId; }
    // The link alone, for models built from what old files kept per fixture.
    void setFixtureModelId(quint32 modelId) { m_fixtureModelId = modelId; }
    const QVector<quint32> &elementIds() const { return m_elementIds; }
    const QVector<quint32> &visibleElementIds() const { return m_visibleElementIds; }
    const QVector<PatchMapEntry> &patchMap() const { return m_patchMap; }
    quint32 fixtureWord() const { return m_fixtureWord; }
    void setFixtureWord(quint32 word) { m_fixtureWord = word; }
    bool fixtureFlagA() const { return m_fixtureFlagA; }
    bool fixtureFlagB() const { return m_fixtureFlagB; }
    bool fixtureFlagC() const { return m_fixtureFlagC; }
    quint16 dimmerCurve() const { return m_dimmerCurve; }
    void setDimmerCurve(quint16 curve) { m_dimmerCurve = curve; }
    quint8 daliColourKind() const { return m_daliColourKind; }
    void setDaliColourKind(quint8 kind) { m_daliColourKind = kind; }
    const DaliFixtureProperties &daliProperties() const { return m_daliProperties; }
    quint32 fixtureLastWord() const { return m_fixtureLastWord; }
    void setFixtureLastWord(quint32 word) { m_fixtureLastWord = word; }
    // The settings a fixture takes from its creation template: intensity
    // scale (16.16), invert pan, invert tilt, swap pan and tilt, curve, DALI.
    void setFixtureFlags(bool a, bool b, bool c)
    {
        m_fixtureFlagA = a;
        m_fixtureFlagB = b;
        m_fixtureFlagC = c;
    }
    void setDaliProperties(const DaliFixtureProperties &properties) { m_daliProperties = properties; }

    // These run inside the caller's edit transaction of the database.
    void setFixtureModel(quint32 modelId, quint32 dbId = 0);
    void reassignFixtureModel(quint32 modelId, quint32 dbId = 0);
    void changeFixtureModel(quint32 modelId, quint32 dbId = 0);

    QList<qint32> patchGroupIds(quint32 dbId = 0) const;
    int elementIndex(quint32 elementId) const { return m_elementIds.indexOf(elementId); }
    int channelOffset(quint32 elementId, int patchGroup, quint32 dbId = 0) const;
    int latestChannelOffset(quint32 elementId, int patchGroup, quint32 dbId = 0) const;
    FixOrGroupKey fixOrGroupKey() const;

private:
    void takeModelSettings(const FixtureModel &model);
    int channelOffsetIn(const FixtureModel *model, quint32 elementId, int patchGroup) const;
    void readLegacyModelHeader(InStream &in);
    void readLegacyNameMap(InStream &in);

    UserObjectId m_userObjectId;
    quint32 m_fixtureModelId = 0xFFFFFFFF;
    QVector<quint32> m_elementIds;
    QVector<quint32> m_visibleElementIds;
    QVector<PatchMapEntry> m_patchMap;
    quint32 m_fixtureWord = 65536;
    bool m_fixtureFlagA = false;
    bool m_fixtureFlagB = false;
    bool m_fixtureFlagC = false;
    quint16 m_dimmerCurve = 0;
    quint8 m_daliColourKind = 255;
    DaliFixtureProperties m_daliProperties;
    quint32 m_fixtureLastWord = 0xFFFFFFFF;
};

// What fixtures of very old streams carried of their own models, parked by
// ObjectId for the project upgrade to turn into real models.
namespace LegacyFixtureTables {
struct Entry
{
    FixtureModelSpec header;
    QMap<quint32, QString> names;
};
void storeHeader(quint32 fixtureId, const FixtureModelSpec &header);
void storeNames(quint32 fixtureId, const QMap<quint32, QString> &names);
QMap<quint32, Entry> takeAll();

void markDali(quint32 fixtureId);
bool isDali(quint32 fixtureId);
bitvector takeDaliSet();
} // namespace LegacyFixtureTables

template <> struct Archive::ArrayOf<Fixture>
{
    static constexpr ArrayId value = Fixture::ARRAY_ID;
};
