/*
 * Stores an array id and object id as one pair and signals only real changes.
 */
#include "orbisk/widgets/plan/item_under_mouse.h"

void ItemUnderMouse::track(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    // Without an object the array is dropped too, matching clear().
    const Archive::ArrayId newArray = objectId == None ? None : arrayId;
    if (newArray == m_arrayId && objectId == m_objectId)
        return;
    m_arrayId = newArray;
    m_objectId = objectId;
    emit changed(m_arrayId, m_objectId);
}

void ItemUnderMouse::clear()
{
    if (m_arrayId == None && m_objectId == None)
        return;
    m_arrayId = m_objectId = None;
    emit changed(None, None);
}
