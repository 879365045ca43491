/*
 * Holds a controller's settings as a common part plus one variant block chosen by the kind, and
 * carries both through loading, saving, kind changes and the accessors. Kinds 4 and 5 share a
 * block type, as do 6, 8 and 9. The kind number and the block have to agree: reading and setKind
 * set them together, and the writer and the accessors test both before they touch a block. Reading
 * accepts many stream versions and fills in what old ones lack, while writing emits the newest
 * layout only. Settings that a kind does not have read as a neutral value such as 0, 255 or
 * 0xFFFFFFFF, and setting them does nothing.
 */
#include "lx_objects/controller.h"
#include "lx_objects/stream_values.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/device_model_tables.h"
#include "lx_objects/legacy_output_settings.h"
#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QCoreApplication>

using namespace ControllerBlocks;

namespace {

using ModelStreams::MAP_TAG;

// These three kinds have a display and a touch object but no network settings, which is why the
// network accessors leave them out.
bool isTouchKind(quint8 kind)
{
    return kind == 6 || kind == 8 || kind == 9;
}

// The same three kinds also have the alternate address switch, so its accessors use this test too.
bool hasVlan(quint8 kind)
{
    return kind == 1 || kind == 3 || kind == 7;
}

// Kinds whose block survives a change between them.
int familyOf(quint8 kind)
{
    // The result is the lowest kind of the family: 8 and 9 both give 6, so a change between them
    // keeps the block, while 6 to 3 builds a new one.
    if (kind == 5)
        return 4;
    if (kind == 8 || kind == 9)
        return 6;
    return kind;
}

// A word of the layouts before 112 and of 120-124 that nothing uses.
void skipLegacyWord(InStream &in)
{
    // The value is dropped, but it must be taken from the stream, or each later field would be
    // read four bytes too early.
    const quint16 v = in.version();
    if (v < 112 || (v >= 120 && v <= 124))
        readStreamValue<quint32>(in);
}

// Kind 3 and the touch kinds share this run of fields, so a change here alters the layout of both
// and must be made in writeDisplay as well.
void readDisplay(InStream &in, TouchDisplaySettings &d)
{
    in >> d.normalBrightness >> d.inactiveBrightness >> d.inactiveTimeout >> d.offTimeout >> d.displayFlagA >>
        d.displayFlagB;
}

void writeDisplay(OutStream &out, const TouchDisplaySettings &d)
{
    out << d.normalBrightness << d.inactiveBrightness << d.inactiveTimeout << d.offTimeout << d.displayFlagA
        << d.displayFlagB;
}

// What a change of kind takes over from the old family's block.
struct Carried
{
    // These defaults reach the new block wherever the old one has no such setting: a touch kind
    // turned into kind 1 gets address 0 and option word 0xFFFF.
    bool alternateAddress = false;
    quint32 ipAddress = 0, subnetMask = 0;
    quint16 wordA = 0, wordB = 0;
    bool flagA = false, flagB = false;
    quint8 optionByte = 0;
    quint16 optionWord = 0xFFFF;
    TouchDisplaySettings display;
    quint32 touchObjectId = 0xFFFFFFFF;
};

// Works for K1, K3 and K7, which name these seven members alike. K2 has an inverted address switch
// instead and is handled in setKind.
template <typename B> void carryAddress(Carried &c, const B &b)
{
    c.alternateAddress = b.useAlternateIpAddress;
    c.ipAddress = b.ipAddress;
    c.subnetMask = b.subnetMask;
    c.wordA = b.k1WordA;
    c.wordB = b.k1WordB;
    c.flagA = b.k1FlagA;
    c.flagB = b.k1FlagB;
}

} // namespace

// Only kinds 3 and 6 start with displayFlagB set; kinds 8 and 9 start without it although they
// share the block type of 6.
TouchDisplaySettings TouchDisplaySettings::defaultsFor(quint8 kind)
{
    TouchDisplaySettings d;
    d.displayFlagB = kind == 3 || kind == 6;
    return d;
}

bool TouchDisplaySettings::operator==(const TouchDisplaySettings &o) const
{
    return normalBrightness == o.normalBrightness && inactiveBrightness == o.inactiveBrightness &&
           inactiveTimeout == o.inactiveTimeout && offTimeout == o.offTimeout &&
           displayFlagA == o.displayFlagA && displayFlagB == o.displayFlagB;
}

// ---- stream

void Controller::read(InStream &in)
{
    // The fields have no names or offsets in the stream, so the order of the reads is the format.
    // Each field that a version lacks gets a fixed value, so that nothing survives from an earlier
    // use of the object.
    const quint16 v = in.version();
    in >> m_kind >> m_channelCapacity;
    m_secondWord = v >= 135 ? readStreamValue<quint32>(in) : 0xFFFFFFFF;

    if (v >= 300) {
        m_userObjectId.readTagged(in);
    } else {
        // The old number has 16 bits and stands before the name.
        const quint16 number = readStreamValue<quint16>(in);
        const QString name = readStreamValue<QString>(in);
        m_userObjectId = UserObjectId(number, name);
    }

    // Must come before the kind block: it clears the map, and the block of a stream from 153 to
    // 185 then puts its VLAN tag into entry 0.
    readDeviceAssignments(in);

    m_serialMode = v >= 81 ? readStreamValue<quint32>(in) : 2;
    in >> m_serialBaudRate >> m_serialDataBits >> m_serialStopBits;
    m_serialParity = readStreamValue<quint8>(in);
    in >> m_serialLinkId;
    // The number of ports is not stored, so resizing the array would change the stream layout.
    for (GpioInputPort &port : m_gpioInputs)
        in >> port.type >> port.param1 >> port.param2;

    // The block has no tag or length of its own. Its reader must take exactly the fields of this
    // kind and version, or the flags below are read from the wrong place.
    readKindBlock(in);

    in >> m_artNetBroadcastDisabled;
    m_artPollDisabled = v >= 257 ? readStreamValue<bool>(in) : false;
    if (v >= 78) {
        in >> m_artSyncEnabled >> m_kinetSyncEnabled;
    } else {
        m_artSyncEnabled = false;
        m_kinetSyncEnabled = false;
    }
    m_trailingWord = v >= 302 ? readStreamValue<quint16>(in) : 0;
}

// Knows three layouts: below 138 a single serial, kept under key 0; from 138 to 185 a map of
// serials that is read and dropped; from 186 on tagged entries with serial and VLAN tag.
void Controller::readDeviceAssignments(InStream &in)
{
    const quint16 v = in.version();
    m_deviceAssignments.clear();
    if (v < 138) {
        m_deviceAssignments[0].serial = readStreamValue<QString>(in);
    } else {
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "device assignments");
        for (quint32 i = 0; i < count; ++i) {
            const quint32 key = readStreamValue<quint32>(in);
            if (v < 186) {
                // This layout's serials belong to no replication any more.
                readStreamValue<QString>(in);
                continue;
            }
            ControllerDeviceAssignment assignment;
            in.beginTag(ControllerDeviceAssignment::TYPE_CODE);
            in >> assignment.serial >> assignment.vlanTag;
            in.endTag(ControllerDeviceAssignment::TYPE_CODE);
            // If a key occurs twice, the later entry replaces the earlier one.
            m_deviceAssignments.insert(key, assignment);
        }
        in.endTag(MAP_TAG);
    }
    // Entry 0 exists after every complete read, even when the stream had no usable assignment.
    if (!m_deviceAssignments.contains(0))
        m_deviceAssignments.insert(0, ControllerDeviceAssignment());
}

void Controller::readKindBlock(InStream &in)
{
    const quint16 v = in.version();
    // From 153 to 185 the tag was part of the block of kinds 1 and 3. It goes to entry 0, where
    // the newer layout keeps it too.
    const auto readLegacyVlan = [&] {
        if (v >= 153 && v <= 185)
            m_deviceAssignments[0].vlanTag = readStreamValue<quint16>(in);
    };
    switch (m_kind) {
    case 1: {
        K1 b;
        in >> b.refreshRate >> b.secondByte;
        if (v >= 104)
            in >> b.k1WordA >> b.k1WordB;
        in >> b.k1FlagA;
        // Kind 3 got this flag at 129 and not at 126, so the two version tests must not be merged.
        // Older streams count as having it set.
        b.k1FlagB = v >= 126 ? readStreamValue<bool>(in) : true;
        in >> b.useAlternateIpAddress >> b.ipAddress >> b.subnetMask;
        skipLegacyWord(in);
        readLegacyVlan();
        in >> b.auxObjectId >> b.auxModeA.mode >> b.auxModeA.word >> b.auxModeB.mode >> b.auxModeB.word >>
            b.auxModeB.second >> b.k1OptionByte >> b.k1OptionWord;
        b.k1Counter = readStreamValue<quint8>(in);
        m_block = b;
        break;
    }
    case 2: {
        K2 b;
        in >> b.refreshRate;
        // Version 62 lacks the flag although 61 and 63 have it; without the exception every later
        // field of such a stream would shift by one byte.
        b.secondFlag = (v > 55 && v != 62) ? readStreamValue<bool>(in) : true;
        in >> b.serialBaudRate >> b.serialDataBits >> b.serialStopBits;
        // Read as a plain byte and then converted, to match the cast in writeKindBlock.
        b.serialParity = readStreamValue<quint8>(in);
        in >> b.ipAddress >> b.subnetMask;
        skipLegacyWord(in);
        in >> b.defaultAddressInUse >> b.pixelMatrixId >> b.valueA >> b.valueB >> b.count;
        if (v >= 134)
            in >> b.byteA;
        in >> b.optionByte >> b.optionWord;
        if (v >= 192)
            in >> b.byteB;
        if (v >= 69)
            in >> b.customResolution >> b.width >> b.height;
        if (v >= 483)
            in >> b.trailing[0] >> b.trailing[1] >> b.trailing[2];
        m_block = b;
        break;
    }
    case 3: {
        K3 b;
        in >> b.refreshRate >> b.useAlternateIpAddress >> b.ipAddress >> b.subnetMask;
        skipLegacyWord(in);
        readLegacyVlan();
        in >> b.k3OptionByte >> b.k3OptionWord;
        // Kind 3 fills auxModeA with its second value, whereas kind 1 stores that value for
        // auxModeB only.
        if (v >= 10)
            in >> b.auxModeA.mode >> b.auxModeA.word >> b.auxModeA.second;
        readDisplay(in, b.display);
        in >> b.k3Flag >> b.linkedUniverseId;
        if (v >= 104)
            in >> b.k1WordA >> b.k1WordB;
        in >> b.k1FlagA;
        b.k1FlagB = v >= 129 ? readStreamValue<bool>(in) : true;
        in >> b.touchObjectId;
        m_block = b;
        break;
    }
    case 4:
    case 5: {
        K45 b;
        // Below 66 there are no network fields here, just the unused word, so the block keeps its
        // defaults for them.
        if (v >= 66) {
            in >> b.refreshRate >> b.ipAddress >> b.subnetMask;
            skipLegacyWord(in);
            in >> b.defaultAddressInUse;
        } else {
            skipLegacyWord(in);
        }
        if (v >= 124)
            in >> b.k45Flag >> b.valueA >> b.valueB >> b.count >> b.byteA;
        if (v >= 66)
            in >> b.optionByte >> b.optionWord;
        if (v >= 192)
            in >> b.byteB;
        in >> b.layoutId;
        // The outputs of these versions no longer belong to the controller; they are read here
        // because they stand in the middle of its data.
        if (v >= 62 && v <= 171)
            readLegacyOutputs(in);
        m_block = b;
        break;
    }
    case 7: {
        K7 b;
        in >> b.refreshRate;
        // Mirroring came with 400 but the four fields further down with 366, so a stream of 380
        // has those four and no mirroring.
        if (v >= 400)
            in >> b.dmxMirrored;
        in >> b.useAlternateIpAddress >> b.ipAddress >> b.subnetMask >> b.linkedUniverseId;
        if (v >= 366)
            in >> b.k1WordA >> b.k1WordB >> b.k1FlagA >> b.k1FlagB;
        m_block = b;
        break;
    }
    case 6:
    case 8:
    case 9: {
        KT b;
        readDisplay(in, b.display);
        in >> b.touchObjectId;
        m_block = b;
        break;
    }
    default:
        // An unknown kind gets an empty block and takes nothing from the stream, which matches the
        // writer, where such a kind adds nothing.
        m_block = Block();
        break;
    }
}

// Passes the per-output settings to LegacyOutputTable under the pair of object id and output
// number, for use outside the controller.
void Controller::readLegacyOutputs(InStream &in)
{
    in.beginTag(MAP_TAG);
    // Gathered first and stored after the closing tag, so an exception on the way leaves the table
    // as it was.
    QMap<quint8, LegacyOutputSettings> outputs;
    const quint32 count = StreamCount::read(in, "legacy outputs");
    for (quint32 i = 0; i < count; ++i) {
        const quint8 output = readStreamValue<quint8>(in);
        LegacyOutputSettings settings;
        in.beginTag(LegacyOutputSettings::FRAME_TAG);
        settings.read(in);
        in.endTag(LegacyOutputSettings::FRAME_TAG);
        outputs.insert(output, settings);
    }
    in.endTag(MAP_TAG);
    bool ok = false;
    // The controller does not get its own id from its fields; the id comes from context value 0 of
    // the stream. Without a usable number there, the entries are filed under 0xFFFFFFFF.
    const quint32 objectId = in.contextValue(0).toUInt(&ok);
    for (auto it = outputs.constBegin(); it != outputs.constEnd(); ++it)
        LegacyOutputTable::store({ok ? objectId : 0xFFFFFFFFu, it.key()}, it.value());
}

// Writes the newest layout with no version tests, so a new field must be added here and, behind a
// version test, at the same place in read.
void Controller::write(OutStream &out) const
{
    out << m_kind << m_channelCapacity << m_secondWord;
    m_userObjectId.writeTagged(out);

    out.beginTag(MAP_TAG, true);
    out << quint32(m_deviceAssignments.size());
    for (auto it = m_deviceAssignments.constBegin(); it != m_deviceAssignments.constEnd(); ++it) {
        out << it.key();
        out.beginTag(ControllerDeviceAssignment::TYPE_CODE, false);
        out << it->serial << it->vlanTag;
        out.endTag(ControllerDeviceAssignment::TYPE_CODE);
    }
    out.endTag(MAP_TAG);

    // Parity is cast to one byte because read expects exactly one, whatever the width of the
    // member's type.
    out << m_serialMode << m_serialBaudRate << m_serialDataBits << m_serialStopBits << quint8(m_serialParity)
        << m_serialLinkId;
    for (const GpioInputPort &port : m_gpioInputs)
        out << port.type << port.param1 << port.param2;

    writeKindBlock(out);

    out << m_artNetBroadcastDisabled << m_artPollDisabled << m_artSyncEnabled << m_kinetSyncEnabled
        << m_trailingWord;
}

// Relies on the block matching the kind. On a mismatch nothing is written, while readKindBlock
// would still expect the fields of that kind.
void Controller::writeKindBlock(OutStream &out) const
{
    switch (m_kind) {
    case 1:
        if (const K1 *b = block<K1>()) {
            out << b->refreshRate << b->secondByte << b->k1WordA << b->k1WordB << b->k1FlagA << b->k1FlagB
                << b->useAlternateIpAddress << b->ipAddress << b->subnetMask << b->auxObjectId
                << b->auxModeA.mode << b->auxModeA.word << b->auxModeB.mode << b->auxModeB.word
                << b->auxModeB.second << b->k1OptionByte << b->k1OptionWord << quint8(b->k1Counter);
        }
        break;
    case 2:
        if (const K2 *b = block<K2>()) {
            out << b->refreshRate << b->secondFlag << b->serialBaudRate << b->serialDataBits
                << b->serialStopBits << quint8(b->serialParity) << b->ipAddress << b->subnetMask
                << b->defaultAddressInUse << b->pixelMatrixId << b->valueA << b->valueB << b->count
                << b->byteA << b->optionByte << b->optionWord << b->byteB << b->customResolution << b->width
                << b->height << b->trailing[0] << b->trailing[1] << b->trailing[2];
        }
        break;
    case 3:
        if (const K3 *b = block<K3>()) {
            out << b->refreshRate << b->useAlternateIpAddress << b->ipAddress << b->subnetMask
                << b->k3OptionByte << b->k3OptionWord << b->auxModeA.mode << b->auxModeA.word
                << b->auxModeA.second;
            writeDisplay(out, b->display);
            out << b->k3Flag << b->linkedUniverseId << b->k1WordA << b->k1WordB << b->k1FlagA << b->k1FlagB
                << b->touchObjectId;
        }
        break;
    case 4:
    case 5:
        if (const K45 *b = block<K45>()) {
            out << b->refreshRate << b->ipAddress << b->subnetMask << b->defaultAddressInUse << b->k45Flag
                << b->valueA << b->valueB << b->count << b->byteA << b->optionByte << b->optionWord
                << b->byteB << b->layoutId;
        }
        break;
    case 7:
        if (const K7 *b = block<K7>()) {
            out << b->refreshRate << b->dmxMirrored << b->useAlternateIpAddress << b->ipAddress
                << b->subnetMask << b->linkedUniverseId << b->k1WordA << b->k1WordB << b->k1FlagA
                << b->k1FlagB;
        }
        break;
    case 6:
    case 8:
    case 9:
        if (const KT *b = block<KT>()) {
            writeDisplay(out, b->display);
            out << b->touchObjectId;
        }
        break;
    default:
        break;
    }
}

// ---- kind changes

void Controller::setKind(quint8 kind)
{
    // Works in stages: settings worth keeping are copied out of the old block, a new block is
    // built if the family changes, and then leftovers are cleared. The old kind is saved first
    // because it decides which block type to look for.
    const quint8 old = m_kind;
    m_kind = kind;
    if (old == kind)
        return;

    Carried c;
    // Starts from the new kind's display defaults, which stay unless the old block has a display:
    // 2 to 6 uses them, 3 to 6 keeps the settings of kind 3.
    c.display = TouchDisplaySettings::defaultsFor(kind);
    // These pointers lead into m_block, so everything needed is copied to c before the switch
    // assigns a new block.
    if (const K1 *b = (old == 1 ? block<K1>() : nullptr)) {
        carryAddress(c, *b);
        c.optionByte = b->k1OptionByte;
        c.optionWord = b->k1OptionWord;
    } else if (const K3 *b = (old == 3 ? block<K3>() : nullptr)) {
        carryAddress(c, *b);
        c.optionByte = b->k3OptionByte;
        c.optionWord = b->k3OptionWord;
        c.display = b->display;
        c.touchObjectId = b->touchObjectId;
    } else if (const K7 *b = (old == 7 ? block<K7>() : nullptr)) {
        carryAddress(c, *b);
    } else if (const K2 *b = (old == 2 ? block<K2>() : nullptr)) {
        // Kind 2 states the choice the other way round. Its address is taken only when it is in
        // use: with the default address active, a change to kind 1 gives no alternate address and
        // address 0.
        c.alternateAddress = !b->defaultAddressInUse;
        if (!b->defaultAddressInUse) {
            c.ipAddress = b->ipAddress;
            c.subnetMask = b->subnetMask;
        }
        c.optionByte = b->optionByte;
        c.optionWord = b->optionWord;
    } else if (const KT *b = (isTouchKind(old) ? block<KT>() : nullptr)) {
        c.display = b->display;
        c.touchObjectId = b->touchObjectId;
    }

    if (!hasVlan(old))
        m_gpioInputs.fill(GpioInputPort());

    // Within a family the block stays untouched, yet the switch still runs, because it also sets
    // the channel capacity.
    const bool sameFamily = familyOf(old) == familyOf(kind);
    switch (kind) {
    case 1:
        if (!sameFamily) {
            K1 b;
            b.k1WordA = c.wordA;
            b.k1WordB = c.wordB;
            b.k1FlagA = c.flagA;
            b.k1FlagB = c.flagB;
            b.useAlternateIpAddress = c.alternateAddress;
            b.ipAddress = c.ipAddress;
            b.subnetMask = c.subnetMask;
            b.k1OptionByte = c.optionByte;
            b.k1OptionWord = c.optionWord;
            m_block = b;
        }
        m_channelCapacity = 1024;
        break;
    case 2:
        if (!sameFamily) {
            K2 b;
            // Without an alternate address the new block keeps its own built-in address instead of
            // receiving zeros.
            if (c.alternateAddress) {
                b.ipAddress = c.ipAddress;
                b.subnetMask = c.subnetMask;
            }
            b.defaultAddressInUse = !c.alternateAddress;
            b.optionByte = c.optionByte;
            b.optionWord = c.optionWord;
            m_block = b;
        }
        m_channelCapacity = 10240;
        break;
    case 3:
        if (!sameFamily) {
            K3 b;
            b.useAlternateIpAddress = c.alternateAddress;
            b.ipAddress = c.ipAddress;
            b.subnetMask = c.subnetMask;
            // Option byte 1 is not taken over by kind 3, and its word goes with it: byte 1 with
            // word 7 becomes 0 and 0xFFFF, while byte 2 with word 7 passes unchanged.
            b.k3OptionByte = c.optionByte == 1 ? 0 : c.optionByte;
            b.k3OptionWord = c.optionByte == 1 ? 0xFFFF : c.optionWord;
            b.display = c.display;
            b.k1WordA = c.wordA;
            b.k1WordB = c.wordB;
            b.k1FlagA = c.flagA;
            b.k1FlagB = c.flagB;
            b.touchObjectId = c.touchObjectId;
            m_block = b;
        }
        m_channelCapacity = 512;
        break;
    case 4:
    case 5:
        // Kinds 4 and 5 differ only in the kind number, so a change between them has nothing to
        // rebuild.
        if (!sameFamily) {
            K45 b;
            if (c.alternateAddress) {
                b.ipAddress = c.ipAddress;
                b.subnetMask = c.subnetMask;
            }
            b.defaultAddressInUse = !c.alternateAddress;
            b.optionByte = c.optionByte;
            b.optionWord = c.optionWord;
            m_block = b;
        }
        break;
    case 7:
        if (!sameFamily) {
            K7 b;
            b.useAlternateIpAddress = c.alternateAddress;
            b.ipAddress = c.ipAddress;
            b.subnetMask = c.subnetMask;
            b.k1WordA = c.wordA;
            b.k1WordB = c.wordB;
            b.k1FlagA = c.flagA;
            b.k1FlagB = c.flagB;
            m_block = b;
        }
        m_channelCapacity = 512;
        break;
    case 6:
    case 8:
    case 9:
        if (!sameFamily) {
            KT b;
            b.display = c.display;
            b.touchObjectId = c.touchObjectId;
            m_block = b;
        }
        // Touch kinds have no channels of their own.
        m_channelCapacity = 0;
        break;
    default:
        break;
    }

    if (hasVlan(old) && kind != 1 && kind != 3) {
        for (ControllerDeviceAssignment &assignment : m_deviceAssignments)
            assignment.vlanTag = 0;
    }
}

// ---- accessors

QString Controller::nameFor(quint32 key) const
{
    // Returns the serial of the entry. An unknown key gives an empty string and, unlike
    // operator[], adds no entry to the map.
    return m_deviceAssignments.value(key).serial;
}

// Creates the entry if the key is new, so setting a serial is also the way to add an assignment.
void Controller::setNameFor(quint32 key, const QString &serial)
{
    m_deviceAssignments[key].serial = serial;
}

// A tag that is still in the map stays hidden while the kind has no VLAN, and the setter below
// ignores the call in that case.
quint16 Controller::vlanTag(quint32 key) const
{
    return hasVlan(m_kind) ? m_deviceAssignments.value(key).vlanTag : 0;
}

void Controller::setVlanTag(quint32 key, quint16 tag)
{
    if (hasVlan(m_kind))
        m_deviceAssignments[key].vlanTag = tag;
}

// Reads any of the ports for every kind, while the setters below accept just the first two for
// kind 7.
GpioInputPort Controller::gpioInputPort(int index) const
{
    // Outside the eight ports there is nothing to read.
    if (index < 0 || index >= int(m_gpioInputs.size()))
        return GpioInputPort{0, 0, 0};
    return m_gpioInputs[size_t(index)];
}

void Controller::setGpioInputType(int index, quint8 type)
{
    // For kind 7 indexes 0 and 1 are valid and index 2 is ignored without notice; the other kinds
    // accept 0 to 7.
    const int ports = m_kind == 7 ? 2 : 8;
    if (index >= 0 && index < ports)
        m_gpioInputs[size_t(index)].type = type;
}

void Controller::setGpioInputParam1(int index, quint8 value)
{
    const int ports = m_kind == 7 ? 2 : 8;
    if (index >= 0 && index < ports)
        m_gpioInputs[size_t(index)].param1 = value;
}

void Controller::setGpioInputParam2(int index, quint8 value)
{
    const int ports = m_kind == 7 ? 2 : 8;
    if (index >= 0 && index < ports)
        m_gpioInputs[size_t(index)].param2 = value;
}

namespace {

// Calls `f` with the block of the current kind when it is one of `Blocks`.
template <typename... Blocks, typename Variant, typename F> bool visitFamily(Variant &block, F &&f)
{
    // The fold tries the types from left to right and stops at the first match, so f runs at most
    // once; the result is false if none fits. The function is compiled for each listed type, so
    // all of them need the members it uses under the same name.
    return ((std::holds_alternative<Blocks>(block) ? (f(std::get<Blocks>(block)), true) : false) || ...);
}

// Kinds 1 to 5 and 7, the families with network settings.
template <typename Variant, typename F> void withNetworkBlock(quint8 kind, Variant &block, F &&f)
{
    // The block type alone is not enough: setKind leaves the old block in place when it gets an
    // unknown kind, and without this test that block would still answer.
    if (kind >= 1 && kind <= 7 && !isTouchKind(kind))
        visitFamily<K1, K2, K3, K45, K7>(block, f);
}

} // namespace

// 255 means that the kind has no refresh rate, so callers have to tell it from a real one.
quint8 Controller::refreshRate() const
{
    quint8 rate = 255;
    withNetworkBlock(m_kind, m_block, [&](const auto &b) { rate = b.refreshRate; });
    return rate;
}

void Controller::setRefreshRate(quint8 rate)
{
    withNetworkBlock(m_kind, m_block, [&](auto &b) { b.refreshRate = rate; });
}

quint32 Controller::ipAddress() const
{
    quint32 address = 0;
    withNetworkBlock(m_kind, m_block, [&](const auto &b) { address = b.ipAddress; });
    return address;
}

// Stores the address only. Whether it is used depends on a separate switch in the block, which
// stays as it is.
void Controller::setIpAddress(quint32 address)
{
    withNetworkBlock(m_kind, m_block, [&](auto &b) { b.ipAddress = address; });
}

quint32 Controller::subnetMask() const
{
    quint32 mask = 0;
    withNetworkBlock(m_kind, m_block, [&](const auto &b) { mask = b.subnetMask; });
    return mask;
}

void Controller::setSubnetMask(quint32 mask)
{
    withNetworkBlock(m_kind, m_block, [&](auto &b) { b.subnetMask = mask; });
}

// The type list is shorter here because K2 and K45 have no member of this name; they record
// defaultAddressInUse instead, and the answer for them is false.
bool Controller::useAlternateIpAddress() const
{
    bool use = false;
    if (hasVlan(m_kind))
        visitFamily<K1, K3, K7>(m_block, [&](const auto &b) { use = b.useAlternateIpAddress; });
    return use;
}

void Controller::setUseAlternateIpAddress(bool use)
{
    if (hasVlan(m_kind))
        visitFamily<K1, K3, K7>(m_block, [&](auto &b) { b.useAlternateIpAddress = use; });
}

bool Controller::dmxMirrored() const
{
    const K7 *b = m_kind == 7 ? block<K7>() : nullptr;
    return b ? b->dmxMirrored : false;
}

void Controller::setDmxMirrored(bool mirrored)
{
    if (K7 *b = m_kind == 7 ? block<K7>() : nullptr)
        b->dmxMirrored = mirrored;
}

// Kinds 3 and 7 link to a universe; 0xFFFFFFFF stands for no link and for any other kind alike.
quint32 Controller::linkedUniverseId() const
{
    quint32 id = 0xFFFFFFFF;
    if (m_kind == 3 || m_kind == 7)
        visitFamily<K3, K7>(m_block, [&](const auto &b) { id = b.linkedUniverseId; });
    return id;
}

void Controller::setLinkedUniverseId(quint32 id)
{
    if (m_kind == 3 || m_kind == 7)
        visitFamily<K3, K7>(m_block, [&](auto &b) { b.linkedUniverseId = id; });
}

quint32 Controller::pixelMatrixId() const
{
    const K2 *b = m_kind == 2 ? block<K2>() : nullptr;
    return b ? b->pixelMatrixId : 0xFFFFFFFF;
}

// Kinds 4 and 5 both use K45, so testing for one of them alone would lose the layout of the other.
quint32 Controller::layoutId() const
{
    const K45 *b = (m_kind == 4 || m_kind == 5) ? block<K45>() : nullptr;
    return b ? b->layoutId : 0xFFFFFFFF;
}

bool Controller::layoutInUse() const
{
    const K45 *b = (m_kind == 4 || m_kind == 5) ? block<K45>() : nullptr;
    return b ? b->k45Flag : false;
}

quint32 Controller::auxObjectId() const
{
    const K1 *b = m_kind == 1 ? block<K1>() : nullptr;
    return b ? b->auxObjectId : 0xFFFFFFFF;
}

// Kinds 1 and 3 both have this mode, but auxModeB exists for kind 1 alone; 255 marks a kind
// without it.
quint8 Controller::auxModeA() const
{
    quint8 mode = 255;
    if (m_kind == 1 || m_kind == 3)
        visitFamily<K1, K3>(m_block, [&](const auto &b) { mode = b.auxModeA.mode; });
    return mode;
}

quint8 Controller::auxModeB() const
{
    const K1 *b = m_kind == 1 ? block<K1>() : nullptr;
    return b ? b->auxModeB.mode : 255;
}

// Kind 3 has a touch object beside its network settings, so it is asked here together with the
// touch kinds.
quint32 Controller::touchObjectId() const
{
    quint32 id = 0xFFFFFFFF;
    if (m_kind == 3 || isTouchKind(m_kind))
        visitFamily<K3, KT>(m_block, [&](const auto &b) { id = b.touchObjectId; });
    return id;
}

bool Controller::k3Flag() const
{
    const K3 *b = m_kind == 3 ? block<K3>() : nullptr;
    return b ? b->k3Flag : false;
}

// ---- names

QString Controller::displayName(quint32 objectId, bool numberPrefix, quint8 edition, bool *generated,
                                quint32 dbId)
{
    // Both an invalid id and an id with no controller behind it give an empty string. In these
    // cases generated is not written, so the caller should set it beforehand.
    if (objectId == Archive::INVALID_OBJECT)
        return QString();
    const Archive::ObjectPtr<Controller> controller = Archive::getObject<Controller>(objectId, dbId);
    if (!controller)
        return QString();
    return controller->displayName(numberPrefix, edition, generated);
}

// Builds the text from the inside out: name, number prefix, then model. An unnamed controller of
// kind 1 with number 12 gives "Controller 12", and with the prefix "12: Controller 12".
QString Controller::displayName(bool numberPrefix, quint8 edition, bool *generated) const
{
    const quint32 number = m_userObjectId.number();
    QString text = m_userObjectId.name();
    // Noted before the text is filled in, since afterwards a made-up name could not be told from a
    // stored one.
    const bool made = text.isEmpty();
    if (made) {
        const char *base = isTouchKind(m_kind) ? "Touch Device" : "Controller";
        text = QCoreApplication::translate("QObject", base) + QLatin1Char(' ') + QString::number(number);
    }
    // The pointer is optional and may be null.
    if (generated)
        *generated = made;
    if (numberPrefix)
        text = QString::number(number) + QStringLiteral(": ") + text;
    // NO_EDITION leaves out the model; any other edition is looked up together with the kind and
    // added in brackets.
    if (edition != NO_EDITION)
        text += QStringLiteral(" (") + deviceModelName(m_kind, edition, false) + QLatin1Char(')');
    return text;
}
