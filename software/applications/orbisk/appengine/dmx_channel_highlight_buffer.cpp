#include "orbisk/appengine/dmx_channel_highlight_buffer.h"


#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <cstring>

DmxChannelHighlightBuffer::DmxChannelHighlightBuffer(PatchModel *patchModel) : m_patchModel(patchModel)
{
    if (m_patchModel) {
        connect(m_patchModel, &PatchModel::universeAboutToChange, this,
                &DmxChannelHighlightBuffer::onUniverseAboutToChange);
        connect(m_patchModel, &PatchModel::universeChanged, this, &DmxChannelHighlightBuffer::onUniverseChanged);
    }
}

DmxChannelHighlightBuffer::~DmxChannelHighlightBuffer() = default;

uint16_t DmxChannelHighlightBuffer::kind() const
{
    return uint16_t((m_record[0] << 8) | m_record[1]);
}

void DmxChannelHighlightBuffer::clearChannels()
{
    if (m_universe < 0)
        return;
    int offset = 0;
    int length = 0;
    if (!OutputLive::slotArea(kind(), offset, length))
        return;
    // The whole 512-byte area, also for the shorter DVI kind; it fits the record.
    std::memset(m_record.data() + offset, 0, size_t(std::min(512, int(m_record.size()) - offset)));
    emit bufferChanged();
}

void DmxChannelHighlightBuffer::setChannels(const PatchModel::PatchRecord &record, bool on)
{
    if (m_universe < 0)
        return;
    int offset = 0;
    int length = 0;
    if (!OutputLive::slotArea(kind(), offset, length))
        return;
    // A damaged patch entry must not reach past the kind's slots.
    const qint64 first = std::max<qint64>(0, record.startChannel);
    const qint64 last = std::min<qint64>(length, qint64(record.startChannel) + record.channelCount);
    for (qint64 slot = first; slot < last; ++slot) {
        const size_t channel = size_t(slot - record.startChannel);
        uint8_t value = 0;
        if (on && channel < record.defaultValues.size())
            value = record.defaultValues[channel];
        m_record[size_t(offset + slot)] = value;
    }
    emit bufferChanged();
}

void DmxChannelHighlightBuffer::onUniverseAboutToChange()
{
    if (m_universe < 0)
        return;
    std::memset(m_record.data() + OutputLive::MASK_OFFSET, 0, OutputLive::MASK_BYTES);
    emit bufferChanged();
    m_universe = -1;
}

void DmxChannelHighlightBuffer::onUniverseChanged()
{
    const Archive::ObjectId shown = m_patchModel ? m_patchModel->universeId() : Archive::INVALID_OBJECT;
    const int32_t id = shown == Archive::INVALID_OBJECT ? -1 : int32_t(shown);
    int outputKind = -1;
    if (id >= 0) {
        const Archive::ObjectPtr<Universe> universe = Archive::getObject<Universe>(quint32(id), 0);
        if (universe.isValid())
            outputKind = universe->key().kind;
    }
    if (outputKind == UniverseKey::Dali || outputKind < 0) {
        m_universe = -1;
        OutputLive::initPacket(m_record.data(), 0xFFFF, true);
        return;
    }
    m_universe = id;
    OutputLive::initPacket(m_record.data(), uint16_t(outputKind), true);
    OutputLive::setAddress(m_record.data(), uint32_t(id), 0);
}

void DmxChannelHighlightBuffer::onKinetSupplyChanged(const ArrayChanges<KinetPowerSupply> &changes)
{
    if (m_universe < 0 || kind() != UniverseKey::Kinet)
        return;
    const Archive::ObjectPtr<Universe> universe = Archive::getObject<Universe>(quint32(m_universe), 0);
    if (!universe.isValid())
        return;
    // A KiNET key holds its supply's ObjectId in its number field.
    const quint32 supplyId = universe->key().number;
    for (const auto &change : changes.modified) {
        if (change.first->objectId() != supplyId)
            continue;
        if (change.first->address != change.second->address) {
            std::memset(m_record.data() + OutputLive::MASK_OFFSET, 0, OutputLive::MASK_BYTES);
            emit bufferChanged();
            OutputLive::setAddress(m_record.data(), uint32_t(m_universe), 0);
        }
        return;
    }
}

void DmxChannelHighlightBuffer::onArrayChanged(const Archive::ArrayChangeSignal &signal)
{
    const ArrayChanges<KinetPowerSupply> changes(signal);
    onKinetSupplyChanged(changes);
}
