#include "lx_objects/remote_device.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/out_stream.h"

using namespace RemoteDeviceBlocks;

namespace {

using ModelStreams::MAP_TAG;

int buttonCount(quint8 type)
{
    return type == 107 ? 16 : 8;
}

} // namespace

Block RemoteDeviceBlocks::defaultsFor(quint8 type)
{
    switch (type) {
    case 101:
    case 102:
    case 103: {
        TemIo io;
        for (int i = 0; i < 8; ++i) {
            const bool input = type == 101 || (type == 102 && i < 4);
            io.ports[i] = input ? RemoteIoPort{2, 0, 50} : RemoteIoPort{1, 0, 0};
        }
        return io;
    }
    case 104:
    case 107: {
        ButtonStation station;
        for (auto &button : station.buttons)
            button = {0, 255};
        return station;
    }
    case 105:
        return TemA();
    case 106:
        return TemD();
    case 109:
    case 110:
        return WvkNode();
    case 111:
    case 112:
    case 113:
        return TouchPanel();
    default:
        return std::monostate();
    }
}

RemoteDevice::RemoteDevice(const RDKey &key) : m_key(key), m_block(defaultsFor(key.type)) {}

void RemoteDevice::read(InStream &in)
{
    const quint16 v = in.version();
    in.beginTag(RDKey::TYPE_CODE);
    in >> m_key.type >> m_key.variant;
    in.endTag(RDKey::TYPE_CODE);
    m_block = defaultsFor(m_key.type);
    if (v >= 300)
        in >> m_name;
    in >> m_remoteWord;

    m_deviceAssignments.clear();
    if (v < 138) {
        m_deviceAssignments.insert(0, readStreamValue<QString>(in));
    } else {
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "device assignments");
        for (quint32 i = 0; i < count; ++i) {
            const quint32 key = readStreamValue<quint32>(in);
            m_deviceAssignments.insert(key, readStreamValue<QString>(in));
        }
        in.endTag(MAP_TAG);
    }
    if (!m_deviceAssignments.contains(0))
        m_deviceAssignments.insert(0, QString());

    readBlock(in);
}

void RemoteDevice::readBlock(InStream &in)
{
    const quint16 v = in.version();
    if (TemIo *io = block<TemIo>()) {
        in >> io->ioMode >> io->ioWord >> io->ioByte1 >> io->ioByte2 >> io->ioByte3;
        for (RemoteIoPort &port : io->ports)
            in >> port.type >> port.param1 >> port.param2;
        if (m_key.type != 103) {
            if (v >= 104)
                in >> io->ioWordA >> io->ioWordB;
            else
                io->ioWordA = io->ioWordB = 0;
            io->ioFlagA = v >= 93 ? readStreamValue<bool>(in) : true;
        }
        in >> io->ioFlagB;
        if (v >= 126) {
            in >> io->ioFlagC >> io->ioFlagD;
        } else {
            io->ioFlagC = true;
            io->ioFlagD = true;
        }
    } else if (ButtonStation *station = block<ButtonStation>()) {
        in >> station->stationMode >> station->stationWordA >> station->stationWordB;
        for (int i = 0; i < buttonCount(m_key.type); ++i)
            in >> station->buttons[i][0] >> station->buttons[i][1];
    } else if (TemA *a = block<TemA>()) {
        in >> a->gatewayMode;
        if (a->gatewayMode == 1)
            in >> a->gatewayValue >> a->gatewayByte1 >> a->gatewayByte2 >> a->gatewayByte3 >> a->gatewayByte4;
        else if (a->gatewayMode == 2)
            in >> a->gatewayByte1 >> a->gatewayValue;
        in >> a->gatewayByte5;
    } else if (TemD *d = block<TemD>()) {
        in >> d->linkedObjectId;
    } else if (TouchPanel *panel = block<TouchPanel>()) {
        in >> panel->stationId;
    } else if (WvkNode *node = block<WvkNode>()) {
        if (v >= 269)
            in >> node->nodeByte1 >> node->nodeByte2;
        if (v >= 394)
            in >> node->nodeByte3;
    }
}

void RemoteDevice::write(OutStream &out) const
{
    out.beginTag(RDKey::TYPE_CODE, false);
    out << m_key.type << m_key.variant;
    out.endTag(RDKey::TYPE_CODE);
    out << m_name << m_remoteWord;
    out.beginTag(MAP_TAG, true);
    out << quint32(m_deviceAssignments.size());
    for (auto it = m_deviceAssignments.cbegin(); it != m_deviceAssignments.cend(); ++it)
        out << it.key() << it.value();
    out.endTag(MAP_TAG);
    writeBlock(out);
}

void RemoteDevice::writeBlock(OutStream &out) const
{
    if (const TemIo *io = block<TemIo>()) {
        out << io->ioMode << io->ioWord << io->ioByte1 << io->ioByte2 << io->ioByte3;
        for (const RemoteIoPort &port : io->ports)
            out << port.type << port.param1 << port.param2;
        if (m_key.type != 103)
            out << io->ioWordA << io->ioWordB << io->ioFlagA;
        out << io->ioFlagB << io->ioFlagC << io->ioFlagD;
    } else if (const ButtonStation *station = block<ButtonStation>()) {
        out << station->stationMode << station->stationWordA << station->stationWordB;
        for (int i = 0; i < buttonCount(m_key.type); ++i)
            out << station->buttons[i][0] << station->buttons[i][1];
    } else if (const TemA *a = block<TemA>()) {
        out << a->gatewayMode;
        if (a->gatewayMode == 1)
            out << a->gatewayValue << a->gatewayByte1 << a->gatewayByte2 << a->gatewayByte3 << a->gatewayByte4;
        else if (a->gatewayMode == 2)
            out << a->gatewayByte1 << a->gatewayValue;
        out << a->gatewayByte5;
    } else if (const TemD *d = block<TemD>()) {
        out << d->linkedObjectId;
    } else if (const TouchPanel *panel = block<TouchPanel>()) {
        out << panel->stationId;
    } else if (const WvkNode *node = block<WvkNode>()) {
        out << node->nodeByte1 << node->nodeByte2 << node->nodeByte3;
    }
}

bool RemoteDevice::hasInput(int port) const
{
    if (m_key.type == 101)
        return port >= 0 && port < 8;
    if (m_key.type == 102)
        return port >= 0 && port < 4;
    return false;
}

quint8 RemoteDevice::gatewayValue() const
{
    const TemA *a = block<TemA>();
    return a ? a->gatewayValue : 0;
}

quint32 RemoteDevice::linkedObjectId() const
{
    const TemD *d = block<TemD>();
    return d ? d->linkedObjectId : 0xFFFFFFFF;
}

void RemoteDevice::setLinkedObjectId(quint32 id)
{
    if (TemD *d = block<TemD>())
        d->linkedObjectId = id;
}

quint32 RemoteDevice::stationId() const
{
    const TouchPanel *panel = block<TouchPanel>();
    return panel ? panel->stationId : 0xFFFFFFFF;
}

void RemoteDevice::setStationId(quint32 id)
{
    if (TouchPanel *panel = block<TouchPanel>())
        panel->stationId = id;
}

void DaliScene::read(InStream &in)
{
    in >> name;
    in.beginTag(MAP_TAG);
    levels.clear();
    const quint32 count = StreamCount::read(in, "scene levels");
    for (quint32 i = 0; i < count; ++i) {
        const quint32 key = readStreamValue<quint32>(in);
        levels.insert(key, readStreamValue<quint8>(in));
    }
    in.endTag(MAP_TAG);
}

void DaliScene::write(OutStream &out) const
{
    out << name;
    out.beginTag(MAP_TAG, true);
    out << quint32(levels.size());
    for (auto it = levels.cbegin(); it != levels.cend(); ++it)
        out << it.key() << it.value();
    out.endTag(MAP_TAG);
}

quint8 RemoteDevice::outputProtocol() const
{
    const WvkNode *node = block<WvkNode>();
    return node ? node->nodeByte1 : 0;
}
