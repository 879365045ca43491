#pragma once

// The member keys that the fixture and group operations build.

#include "lx_objects/fixture.h"

namespace VastelOperations {

inline FixOrGroupKey groupKey(quint32 groupId)
{
    return FixOrGroupKey(3, quint16(groupId));
}

// One element of a fixture: the element id in bytes 3 and 4, high byte first.
inline FixOrGroupKey fixtureElementKey(quint32 fixtureId, quint32 elementId)
{
    const quint16 element = quint16(elementId);
    return FixOrGroupKey(FixOrGroupKey(2, quint16(fixtureId)).value | quint64(element >> 8) << 24 |
                         quint64(element & 0xFF) << 32);
}

// A DALI fixture's model target: one per patch group of its model.
inline FixOrGroupKey modelTargetKey(quint32 fixtureId, qint32 number)
{
    return FixOrGroupKey(20, quint16(fixtureId), quint8(number));
}

} // namespace VastelOperations
