#pragma once

#include "lx_objects/clone.h"
#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QMap>
#include <QString>

#include <array>
#include <variant>

struct RDKey
{
    static constexpr quint32 TYPE_CODE = 162;
    quint8 type = 255;
    quint8 variant = 0;
    bool operator==(const RDKey &o) const { return type == o.type && variant == o.variant; }
};

struct RemoteIoPort
{
    quint8 type = 1;
    quint8 param1 = 0;
    quint8 param2 = 0;
};

// The settings that only one model family has.
namespace RemoteDeviceBlocks {

struct TemIo
{
    quint8 ioMode = 1;
    quint8 ioByte1 = 8;
    quint8 ioByte2 = 1;
    quint8 ioByte3 = 0;
    qint32 ioWord = 9830400;
    std::array<RemoteIoPort, 8> ports{};
    quint16 ioWordA = 0;
    quint16 ioWordB = 0;
    bool ioFlagA = false;
    bool ioFlagB = false;
    bool ioFlagC = false;
    bool ioFlagD = false;
};

struct ButtonStation
{
    quint8 stationMode = 0;
    quint16 stationWordA = 500;
    quint16 stationWordB = 200;
    // Types 104 use the first 8 entries, 107 all 16.
    std::array<std::array<quint8, 2>, 16> buttons{};
};

struct TemA
{
    quint8 gatewayMode = 1;
    quint8 gatewayByte1 = 5;
    quint8 gatewayByte2 = 255;
    quint8 gatewayByte3 = 5;
    quint8 gatewayByte4 = 1;
    quint8 gatewayByte5 = 0;
    quint8 gatewayValue = 0;
};

struct TemD
{
    quint32 linkedObjectId = 0xFFFFFFFF;
};

struct WvkNode
{
    quint8 nodeByte1 = 0;
    quint8 nodeByte2 = 0;
    quint8 unstreamedByte = 0;
    quint8 nodeFlag = 1;
    quint8 nodeByte3 = 0;
};

struct TouchPanel
{
    quint32 stationId = 0xFFFFFFFF;
};

using Block = std::variant<std::monostate, TemIo, ButtonStation, TemA, TemD, WvkNode, TouchPanel>;
Block defaultsFor(quint8 type);

} // namespace RemoteDeviceBlocks

// A device beside the controllers: extenders, button stations, gateways,
// nodes and touch panels.
class RemoteDevice : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 166;
    static constexpr quint32 ARRAY_ID = 20;

    explicit RemoteDevice(const RDKey &key = RDKey());

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    RemoteDevice *clone() const override { return cloneWithoutId(*this); }

    const RDKey &key() const { return m_key; }
    quint32 remoteWord() const { return m_remoteWord; }
    void setRemoteWord(quint32 word) { m_remoteWord = word; }
    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    const QMap<quint32, QString> &deviceAssignments() const { return m_deviceAssignments; }

    QString nameFor(quint32 replicationId) const { return m_deviceAssignments.value(replicationId); }
    void setNameFor(quint32 replicationId, const QString &serial) { m_deviceAssignments[replicationId] = serial; }
    bool hasInput(int port) const;
    quint8 gatewayValue() const;
    quint32 linkedObjectId() const;
    void setLinkedObjectId(quint32 id);
    quint32 stationId() const;
    void setStationId(quint32 id);
    // The output protocol of a node's SDI outputs (11 is UltraDMX); 0 for other kinds.
    quint8 outputProtocol() const;

    template <typename B> B *block() { return std::get_if<B>(&m_block); }
    template <typename B> const B *block() const { return std::get_if<B>(&m_block); }

    quint32 transientWord() const { return m_transientWord; }
    void setTransientWord(quint32 word) { m_transientWord = word; }

private:
    void readBlock(InStream &in);
    void writeBlock(OutStream &out) const;

    RDKey m_key;
    quint32 m_remoteWord = 0xFFFFFFFF;
    QString m_name;
    QMap<quint32, QString> m_deviceAssignments;
    RemoteDeviceBlocks::Block m_block;
    quint32 m_transientWord = 0;
};

// A named DALI scene: a level per target.
class DaliScene : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 133;
    static constexpr quint32 ARRAY_ID = 13;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    DaliScene *clone() const override { return cloneWithoutId(*this); }

    QString name;
    QMap<quint32, quint8> levels;

    quint8 levelFor(quint32 target) const { return levels.value(target, 255); }
};

template <> struct Archive::ArrayOf<RemoteDevice>
{
    static constexpr ArrayId value = RemoteDevice::ARRAY_ID;
};
template <> struct Archive::ArrayOf<DaliScene>
{
    static constexpr ArrayId value = DaliScene::ARRAY_ID;
};
