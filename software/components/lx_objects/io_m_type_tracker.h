#pragma once

#include "lx_objects/clone.h"
#include "lx_objects/value_records.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <map>

// Numbers of the trigger, condition and action types that IO modules offer,
// and per object kind the bits of the objects that use them.
class IoMTypeTracker : public Archive::ObjectBase
{
public:
    static constexpr quint32 TYPE_CODE = 284;
    static constexpr quint32 OBJECT_ID = 14;

    std::map<IoMTypeKey, quint32> typeNumbers;
    std::map<quint32, bitvector> usage;

    // Adds clear bit vectors under the trigger, condition and action arrays.
    void initialise(quint32 triggerBits, quint32 conditionBits, quint32 actionBits);
    int numberFor(const IoMTypeKey &key) const;

    void read(InStream &in) override;
    void write(OutStream &out) const override;
    quint32 typeCode() const override { return TYPE_CODE; }
    IoMTypeTracker *clone() const override { return cloneWithoutId(*this); }
};
