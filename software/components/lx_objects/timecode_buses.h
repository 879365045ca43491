#pragma once

#include "lx_objects/clone.h"

#include "tarnix_core/archive/object_base.h"

#include <QtGlobal>

#include <vector>

// The project's pool of timecode buses (at least twelve).
class TimecodeBuses : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 104;
    // The record of one bus is registered under the same name.
    static constexpr quint32 SETTING_TAG = 117;
    static constexpr quint32 OBJECT_ID = 3;
    static constexpr quint32 MIN_BUS_COUNT = 12;

    struct Setting
    {
        bool isUsed = false;
        quint16 valueA = 0;
        quint16 valueB = 0;
    };

    bool isUsed(quint32 index) const { return index < MIN_BUS_COUNT && settings[index].isUsed; }
    void acquire(quint32 index);
    void release(quint32 index);

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    TimecodeBuses *clone() const override { return cloneWithoutId(*this); }

    std::vector<Setting> settings = std::vector<Setting>(MIN_BUS_COUNT);
};
