#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QtGlobal>

#include <array>

// The project's pool of four audio buses; a remote device that supplies
// audio holds one while it is in the project.
class AudioBuses : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 105;
    static constexpr quint32 OBJECT_ID = 4;
    static constexpr int BUS_COUNT = 4;

    struct Setting
    {
        bool isUsed = false;
        quint8 channels = 0;
    };

    quint8 channels(quint32 index) const;
    void setChannels(quint32 index, quint8 channels);
    bool isUsed(quint32 index) const { return index < BUS_COUNT && settings[index].isUsed; }
    void acquire(quint32 index);
    void release(quint32 index);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    AudioBuses *clone() const override { return cloneWithoutId(*this); }

    std::array<Setting, BUS_COUNT> settings{};
};
