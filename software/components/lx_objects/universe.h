#pragma once

#include "lx_objects/clone.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>

#include <array>
#include <set>
#include <tuple>

class InStream;
class OutStream;

// The address of an output universe: protocol kind and the numbers that
// address it on that protocol.
struct UniverseKey
{
    static constexpr quint32 TYPE_CODE = 190;
    enum Kind : quint16
    {
        Dmx = 1,
        Pathport = 2,
        ArtNet = 4,
        Kinet = 8,
        Sacn = 16,
        Dvi = 32,
        TemDmx = 64,
        WvkDmx = 128,
        WvkSdi = 256,
        Dali = 512
    };

    quint16 kind = 0;
    quint32 number = 0;
    quint16 port = 0;

    int channelCount() const;
    quint32 deviceId() const;
    // The DALI kind reads its interface from the committed view of the database.
    quint16 universeNumber(quint32 dbId = 0) const;
    quint16 portNumber() const;
    QString label(bool alternate = false) const;

    // Fields inside tag 190.
    void read(InStream &in);
    void write(OutStream &out) const;

    bool operator==(const UniverseKey &o) const { return kind == o.kind && number == o.number && port == o.port; }
    // The order of the usage index: kind, then the fields the kind addresses by.
    static bool less(const UniverseKey &a, const UniverseKey &b);
};

// A patch record of a universe; the order ignores the last field.
struct PatchRecord
{
    static constexpr quint32 TYPE_CODE = 510;
    quint32 first = 0xFFFFFFFF;
    quint32 second = 256;
    quint16 third = 0;
    quint16 fourth = 1;

    void stream(InStream &in);
    void stream(OutStream &out) const;
    bool operator<(const PatchRecord &o) const
    {
        return std::tie(first, third, second) < std::tie(o.first, o.third, o.second);
    }
};

struct DruPatchRecord : PatchRecord
{
    static constexpr quint32 TYPE_CODE = 252;
};

// One output universe of a controller.
class Universe : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 189;
    static constexpr quint32 ARRAY_ID = 30;
    static constexpr int PRIORITY_COUNT = 512;

    Universe(quint32 controllerId = 0xFFFFFFFF, const UniverseKey &key = UniverseKey());

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    Universe *clone() const override { return cloneWithoutId(*this); }

    quint32 controllerId() const { return m_controllerId; }
    // The caller keeps the usage index in step.
    void setControllerId(quint32 controllerId) { m_controllerId = controllerId; }
    const UniverseKey &key() const { return m_key; }
    quint8 protocolOption() const { return m_protocolOption; }
    void setProtocolOption(quint8 option) { m_protocolOption = option; }
    quint8 channelPriority(int index) const { return index >= 0 && index < PRIORITY_COUNT ? m_priorities[index] : 0; }
    void setChannelPriority(int index, quint8 value);
    quint8 sacnOption() const { return m_sacnOption; }
    const std::set<quint32> &memberIds() const { return m_memberIds; }
    std::set<quint32> &memberIds() { return m_memberIds; }
    const std::set<PatchRecord> &patchRecords() const { return m_patchRecords; }
    const std::set<DruPatchRecord> &druPatchRecords() const { return m_druPatchRecords; }

    quint16 displayNumber(quint32 dbId = 0) const;
    void addPatchRecord(const PatchRecord &record) { m_patchRecords.insert(record); }
    void addDruPatchRecord(const DruPatchRecord &record) { m_druPatchRecords.insert(record); }
    const PatchRecord *findPatchRecord(const PatchRecord &record) const;
    int removePatchRecord(const PatchRecord &record) { return int(m_patchRecords.erase(record)); }
    int removeDruPatchRecord(const DruPatchRecord &record) { return int(m_druPatchRecords.erase(record)); }

private:
    quint32 m_controllerId;
    UniverseKey m_key;
    quint8 m_protocolOption = 0;
    std::array<quint8, PRIORITY_COUNT> m_priorities{};
    quint8 m_sacnOption = 0;
    std::set<quint32> m_memberIds;
    std::set<PatchRecord> m_patchRecords;
    std::set<DruPatchRecord> m_druPatchRecords;
};

// Net/sub-net/universe of an Art-Net port address and the address itself.
QString artNetAddressText(quint16 address);

template <> struct Archive::ArrayOf<Universe>
{
    static constexpr ArrayId value = Universe::ARRAY_ID;
};
