#include "orbisk/appengine/dmx_channel_highlight_buffer.h"

#include "orbisk/appengine/engine_stand_ins.h"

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

void DmxChannelHighlightBuffer::setChannels(const PatchModelEntry &entry, bool on)
{
    if (m_universe < 0)
        return;
    int offset = 0;
    int length = 0;
    if (!OutputLive::slotArea(kind(), offset, length))
        return;
    // A damaged patch entry must not reach past the kind's slots.
    const int first = std::max(0, entry.startOffset);
    const int last = std::min(length, entry.startOffset + std::max(0, entry.channelCount));
    for (int slot = first; slot < last; ++slot) {
        const size_t channel = size_t(slot - entry.startOffset);
        uint8_t value = 0;
        if (on && channel < entry.highlightValues.size())
            value = entry.highlightValues[channel];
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
    const int32_t id = m_patchModel ? m_patchModel->currentUniverse() : -1;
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
