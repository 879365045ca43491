#pragma once

// The live-output record for the patch view's universe with the selected
// fixtures' channels at their highlight values.

#include "orbisk/appengine/array_changes.h"
#include "orbisk/models/patch_model.h"

#include "lx_engine/playback/output_live.h"

#include <QObject>

#include <array>
#include <cstdint>

class KinetPowerSupply;

class DmxChannelHighlightBuffer : public QObject
{
    Q_OBJECT

public:
    using Record = std::array<uint8_t, OutputLive::PACKET_SIZE>;

    explicit DmxChannelHighlightBuffer(PatchModel *patchModel);
    ~DmxChannelHighlightBuffer() override;

    const Record &record() const { return m_record; }
    // -1 while no universe takes highlights.
    int32_t universe() const { return m_universe; }

    void clearChannels();
    void setChannels(const PatchModel::PatchRecord &record, bool on);
    void onKinetSupplyChanged(const ArrayChanges<KinetPowerSupply> &changes);
    void onArrayChanged(const Archive::ArrayChangeSignal &signal);

    void onUniverseAboutToChange();
    void onUniverseChanged();

signals:
    void bufferChanged();

private:
    uint16_t kind() const;

    PatchModel *m_patchModel;
    int32_t m_universe = -1;
    Record m_record{};
};
