#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/station.h"

// A physical button station; its own fields are carried unchanged.
class PhysicalStation : public Station
{
public:
    static constexpr quint32 TYPE_CODE = 455;
    // Only stations of this model class store the extra word.
    static constexpr quint8 EXTRA_WORD_CLASS = 103;

    PhysicalStation() = default;
    explicit PhysicalStation(const StationModel &stationModel) : Station(stationModel) {}

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    PhysicalStation *clone() const override { return cloneWithoutId(*this); }

    quint32 reference1 = 0xFFFFFFFF;
    qint32 number = 500;
    quint32 value = 0;
    quint32 reference2 = 0xFFFFFFFF;
    quint32 extra = 0;
};
