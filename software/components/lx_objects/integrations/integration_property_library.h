#pragma once

#include "lx_objects/integrations/integration_property_key.h"

#include "tarnix_core/archive/object_base.h"

#include <QList>
#include <QUuid>
#include <QtGlobal>

// The project's catalogue of the integration properties that exist: per
// property type, the objects (and indexes on them) that offer it as a source
// or as a target. Rebuilt whenever a project opens; never stored.
class IntegrationPropertyLibrary : public Archive::ObjectBase
{
public:
    static constexpr quint32 ARRAY_ID = 37;
    static constexpr quint32 OBJECT_ID = 33;

    struct Provider
    {
        quint32 arrayId = 0;
        quint32 objectId = 0;
        // Ascending.
        QList<quint32> indexes;
        bool operator==(const Provider &o) const
        {
            return arrayId == o.arrayId && objectId == o.objectId && indexes == o.indexes;
        }
    };
    struct Entry
    {
        QUuid property;
        QList<Provider> providers;
        bool operator==(const Entry &o) const { return property == o.property && providers == o.providers; }
    };

    QList<Entry> sources;
    QList<Entry> targets;

    IntegrationPropertyLibrary *clone() const override;

    // Direction 0 lists the sources, 1 the targets; a null QUuid past the end.
    QUuid propertyAt(int direction, int row) const;
    // One key per provider and index of that property, in the list's order.
    QList<IntegrationPropertyKey> providerKeys(int direction, const QUuid &property) const;

private:
    const QList<Entry> *listOf(int direction) const;
};
