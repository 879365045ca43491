/*
 * Describes one controller as an archive object, split into settings common to every kind and a
 * block of settings for one model family. The common settings are plain members of Controller,
 * while the family settings sit in a std::variant that holds one block or none. Getters such as
 * refreshRate() offer block values at controller level, and block() hands an editor the block
 * itself. Serials and VLAN tags live in a separate map with one entry per key, so a controller can
 * have several assignments at once.
 */
#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/user_object_id.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"

#include <QMap>
#include <QString>

#include <array>
#include <variant>

// The device assigned to a controller in one project replication.
struct ControllerDeviceAssignment
{
    static constexpr quint32 TYPE_CODE = 407;
    QString serial;
    quint16 vlanTag = 0;
    bool operator==(const ControllerDeviceAssignment &o) const
    {
        return serial == o.serial && vlanTag == o.vlanTag;
    }
};

// K3 and KT both embed this struct, so a changed default here reaches both families.
struct TouchDisplaySettings
{
    quint8 normalBrightness = 50;
    quint8 inactiveBrightness = 25;
    quint32 inactiveTimeout = 1;
    quint32 offTimeout = 3;
    bool displayFlagA = true;
    bool displayFlagB = true;

    static TouchDisplaySettings defaultsFor(quint8 kind);
    bool operator==(const TouchDisplaySettings &o) const;
};

struct GpioInputPort
{
    quint8 type = 2;
    quint8 param1 = 0;
    quint8 param2 = 50;
    bool operator==(const GpioInputPort &o) const
    {
        return type == o.type && param1 == o.param1 && param2 == o.param2;
    }
};

// The settings that only one model family has.
namespace ControllerBlocks {

// K1 holds two of these and K3 holds one, so a field added here changes both blocks.
struct AuxMode
{
    quint8 mode = 0;
    quint16 word = 0xFFFF;
    quint16 second = 0;
};

struct K1
{
    quint8 refreshRate = 1;
    quint8 secondByte = 0;
    quint16 k1WordA = 0, k1WordB = 0;
    bool k1FlagA = false, k1FlagB = false;
    bool useAlternateIpAddress = false;
    quint32 ipAddress = 0, subnetMask = 0;
    quint32 auxObjectId = 0xFFFFFFFF;
    AuxMode auxModeA;
    AuxMode auxModeB;
    quint8 k1OptionByte = 0;
    quint16 k1OptionWord = 0xFFFF;
    qint32 k1Counter = 1;
};

// Carries its own serial settings beside those of Controller, with equal defaults (38400, 8, 1,
// 0). They are separate storage: setSerialBaudRate() on the controller changes only
// m_serialBaudRate, never this copy.
struct K2
{
    quint8 refreshRate = 1;
    bool secondFlag = false;
    quint32 serialBaudRate = 38400;
    quint8 serialDataBits = 8, serialStopBits = 1;
    qint32 serialParity = 0;
    quint32 ipAddress = 0, subnetMask = 0;
    // K2 and K45 have this flag where K1, K3 and K7 have useAlternateIpAddress. Code that handles
    // addresses for several families has to check which block is held before it picks a flag.
    bool defaultAddressInUse = true;
    quint32 pixelMatrixId = 0xFFFFFFFF;
    qint32 valueA = 0, valueB = 0;
    quint16 count = 1;
    quint8 byteA = 0;
    quint8 optionByte = 0;
    quint16 optionWord = 0xFFFF;
    quint8 byteB = 100;
    bool customResolution = false;
    quint16 width = 1920, height = 1080;
    quint8 trailing[3] = {0, 0, 0};
};

struct K3
{
    quint8 refreshRate = 1;
    bool useAlternateIpAddress = false;
    quint32 ipAddress = 0, subnetMask = 0;
    quint8 k3OptionByte = 0;
    quint16 k3OptionWord = 0xFFFF;
    AuxMode auxModeA;
    TouchDisplaySettings display;
    bool k3Flag = false;
    // Shared by two uses: setDaliInterfaceId() stores through the same setter as a universe id, so
    // writing one replaces the other. The number alone does not tell which of the two it is.
    quint32 linkedUniverseId = 0xFFFFFFFF;
    quint16 k1WordA = 0, k1WordB = 0;
    bool k1FlagA = false, k1FlagB = false;
    // All bits set stands for no touch object, and hasTouchObject() compares with exactly this
    // value. An id of 0 therefore counts as an object.
    quint32 touchObjectId = 0xFFFFFFFF;
};

// Largely the layout of K2 without the serial and resolution fields, and with a layoutId in place
// of the pixelMatrixId.
struct K45
{
    quint8 refreshRate = 1;
    quint32 ipAddress = 0, subnetMask = 0;
    bool defaultAddressInUse = true;
    bool k45Flag = false;
    qint32 valueA = 0, valueB = 0;
    quint16 count = 1;
    quint8 byteA = 0;
    quint8 optionByte = 0;
    quint16 optionWord = 0xFFFF;
    quint8 byteB = 100;
    quint32 layoutId = 0xFFFFFFFF;
};

struct K7
{
    quint8 refreshRate = 1;
    bool dmxMirrored = false;
    bool useAlternateIpAddress = false;
    quint32 ipAddress = 0, subnetMask = 0;
    quint16 k1WordA = 0, k1WordB = 0;
    bool k1FlagA = false, k1FlagB = false;
    quint32 linkedUniverseId = 0xFFFFFFFF;
};

// The one block without a refresh rate, IP address or subnet mask, so code that expects these in
// whatever block is held must allow for KT.
struct KT
{
    TouchDisplaySettings display;
    quint32 touchObjectId = 0xFFFFFFFF;
};

using Block = std::variant<std::monostate, K1, K2, K3, K45, K7, KT>;

} // namespace ControllerBlocks

// A lighting controller or touch device of the project (array 19).
class Controller : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 111;
    static constexpr quint32 ARRAY_ID = 19;
    // Default edition for both displayName() overloads, so a caller that has no edition to give
    // can leave the argument out.
    static constexpr quint8 NO_EDITION = 4;

    Controller() = default;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    // The return type is narrowed from the base class, so callers holding a Controller get a
    // Controller back without a cast.
    Controller *clone() const override { return cloneWithoutId(*this); }

    static QString displayName(quint32 objectId, bool numberPrefix, quint8 edition = NO_EDITION,
                               bool *generated = nullptr, quint32 dbId = 0);
    QString displayName(bool numberPrefix, quint8 edition = NO_EDITION, bool *generated = nullptr) const;

    quint8 kind() const { return m_kind; }
    void setKind(quint8 kind);
    quint32 channelCapacity() const { return m_channelCapacity; }
    void setChannelCapacity(quint32 capacity) { m_channelCapacity = capacity; }
    quint32 secondWord() const { return m_secondWord; }
    void setSecondWord(quint32 value) { m_secondWord = value; }

    const UserObjectId &userObjectId() const { return m_userObjectId; }
    void setUserObjectId(const UserObjectId &id) { m_userObjectId = id; }

    // Gives read access only. Changes go through setNameFor() and setVlanTag(), which address an
    // entry by its key.
    const QMap<quint32, ControllerDeviceAssignment> &deviceAssignments() const { return m_deviceAssignments; }
    QString nameFor(quint32 key) const;
    void setNameFor(quint32 key, const QString &serial);
    quint16 vlanTag(quint32 key) const;
    void setVlanTag(quint32 key, quint16 tag);

    quint32 serialMode() const { return m_serialMode; }
    void setSerialMode(quint32 mode) { m_serialMode = mode; }
    bool transientFlag() const { return m_transientFlag; }
    void setTransientFlag(bool flag) { m_transientFlag = flag; }
    quint32 serialBaudRate() const { return m_serialBaudRate; }
    void setSerialBaudRate(quint32 rate) { m_serialBaudRate = rate; }
    quint8 serialDataBits() const { return m_serialDataBits; }
    void setSerialDataBits(quint8 bits) { m_serialDataBits = bits; }
    quint8 serialStopBits() const { return m_serialStopBits; }
    void setSerialStopBits(quint8 bits) { m_serialStopBits = bits; }
    qint32 serialParity() const { return m_serialParity; }
    void setSerialParity(qint32 parity) { m_serialParity = parity; }
    quint32 serialLinkId() const { return m_serialLinkId; }

    // Returns a copy, so editing the result leaves the controller unchanged; the three setters
    // below do the storing. There are eight ports, which makes 0 to 7 the range of index.
    GpioInputPort gpioInputPort(int index) const;
    void setGpioInputType(int index, quint8 type);
    void setGpioInputParam1(int index, quint8 value);
    void setGpioInputParam2(int index, quint8 value);

    // From here to k3Flag() the values have no member in Controller and exist only inside the
    // family blocks. A refresh rate, for instance, is a field of five of the six blocks.
    quint8 refreshRate() const;
    void setRefreshRate(quint8 rate);
    quint32 ipAddress() const;
    void setIpAddress(quint32 address);
    quint32 subnetMask() const;
    void setSubnetMask(quint32 mask);
    bool useAlternateIpAddress() const;
    void setUseAlternateIpAddress(bool use);
    bool dmxMirrored() const;
    void setDmxMirrored(bool mirrored);
    quint32 linkedUniverseId() const;
    void setLinkedUniverseId(quint32 id);
    // Kinds 3 and 7 name the DALI interface they host in the same field.
    void setDaliInterfaceId(quint32 interfaceId) { setLinkedUniverseId(interfaceId); }
    quint32 pixelMatrixId() const;
    quint32 layoutId() const;
    bool layoutInUse() const;
    quint32 auxObjectId() const;
    quint8 auxModeA() const;
    quint8 auxModeB() const;
    quint32 touchObjectId() const;
    bool hasTouchObject() const { return touchObjectId() != 0xFFFFFFFF; }
    bool k3Flag() const;

    bool artNetBroadcastDisabled() const { return m_artNetBroadcastDisabled; }
    void setArtNetBroadcastDisabled(bool disabled) { m_artNetBroadcastDisabled = disabled; }
    bool artPollDisabled() const { return m_artPollDisabled; }
    void setArtPollDisabled(bool disabled) { m_artPollDisabled = disabled; }
    bool artSyncEnabled() const { return m_artSyncEnabled; }
    void setArtSyncEnabled(bool enabled) { m_artSyncEnabled = enabled; }
    bool kinetSyncEnabled() const { return m_kinetSyncEnabled; }
    void setKinetSyncEnabled(bool enabled) { m_kinetSyncEnabled = enabled; }
    quint16 trailingWord() const { return m_trailingWord; }

    // The family block, for the editors of one family; null for other kinds.
    template <typename Block> Block *block() { return std::get_if<Block>(&m_block); }
    // Yields null unless the held block is exactly the requested type: with a KT block held,
    // block<K3>() is null. The pointer leads into m_block itself, so it must not be kept across a
    // change to another family.
    template <typename Block> const Block *block() const { return std::get_if<Block>(&m_block); }

private:
    void readDeviceAssignments(InStream &in);
    void readKindBlock(InStream &in);
    void writeKindBlock(OutStream &out) const;
    void readLegacyOutputs(InStream &in);

    // Stored separately from m_block, and the variant does not follow this number by itself. Code
    // that changes one has to keep the other in step.
    quint8 m_kind = 0;
    quint32 m_channelCapacity = 512;
    quint32 m_secondWord = 0xFFFFFFFF;
    UserObjectId m_userObjectId;
    QMap<quint32, ControllerDeviceAssignment> m_deviceAssignments;
    quint32 m_serialMode = 2;
    bool m_transientFlag = true;
    quint32 m_serialBaudRate = 38400;
    quint8 m_serialDataBits = 8;
    quint8 m_serialStopBits = 1;
    qint32 m_serialParity = 0;
    quint32 m_serialLinkId = 0xFFFFFFFF;
    // The empty braces still run the member initialisers of GpioInputPort, so each of the eight
    // ports starts as type 2 with parameters 0 and 50.
    std::array<GpioInputPort, 8> m_gpioInputs{};
    // Starts as std::monostate, so on a default-constructed controller block() returns null for
    // every family.
    ControllerBlocks::Block m_block;
    bool m_artNetBroadcastDisabled = false;
    bool m_artPollDisabled = false;
    bool m_artSyncEnabled = false;
    bool m_kinetSyncEnabled = false;
    quint16 m_trailingWord = 0;
};

// Ties the type to its array number at compile time, so generic archive code can get 19 from the
// type alone.
template <> struct Archive::ArrayOf<Controller>
{
    static constexpr ArrayId value = Controller::ARRAY_ID;
};
