#include "lx_objects/integrations/integration_property_library.h"

#include "lx_objects/clone.h"

// The lists hold values only, so the copy is deep.
IntegrationPropertyLibrary *IntegrationPropertyLibrary::clone() const { return cloneWithoutId(*this); }

const QList<IntegrationPropertyLibrary::Entry> *IntegrationPropertyLibrary::listOf(int direction) const
{
    return direction == 0 ? &sources : direction == 1 ? &targets : nullptr;
}

QUuid IntegrationPropertyLibrary::propertyAt(int direction, int row) const
{
    const QList<Entry> *list = listOf(direction);
    return list && row >= 0 && row < list->size() ? list->at(row).property : QUuid();
}

QList<IntegrationPropertyKey> IntegrationPropertyLibrary::providerKeys(int direction, const QUuid &property) const
{
    QList<IntegrationPropertyKey> keys;
    const QList<Entry> *list = listOf(direction);
    if (!list)
        return keys;
    for (const Entry &entry : *list) {
        if (entry.property != property)
            continue;
        for (const Provider &provider : entry.providers)
            for (quint32 index : provider.indexes) {
                IntegrationPropertyKey key;
                key.propertyId = property;
                key.arrayId = provider.arrayId;
                key.objectId = provider.objectId;
                key.index = index;
                keys.append(key);
            }
        break;
    }
    return keys;
}
