#pragma once

#include <QMetaType>
#include <QUuid>
#include <QtGlobal>

#include <tuple>

class InStream;
class OutStream;

// One property of one project object: which property, the array and object
// that offer it and the channel within the object.
struct IntegrationPropertyKey
{
    static constexpr quint32 TYPE_CODE = 521;

    QUuid propertyId;
    quint32 arrayId = 0xFFFFFFFF;
    quint32 objectId = 0xFFFFFFFF;
    quint32 index = 0;

    bool isValid() const { return !propertyId.isNull() && arrayId != 0xFFFFFFFF && objectId != 0xFFFFFFFF; }
    bool isNull() const { return propertyId.isNull() && arrayId == 0xFFFFFFFF && objectId == 0xFFFFFFFF; }

    // The fields without a tag; one routine for both directions.
    void serialize(InStream &in);
    void serialize(OutStream &out) const;

    bool operator==(const IntegrationPropertyKey &o) const
    {
        return propertyId == o.propertyId && arrayId == o.arrayId && objectId == o.objectId && index == o.index;
    }
    bool operator!=(const IntegrationPropertyKey &o) const { return !(*this == o); }
    bool operator<(const IntegrationPropertyKey &o) const
    {
        if (propertyId != o.propertyId)
            return propertyId < o.propertyId;
        return std::tie(arrayId, objectId, index) < std::tie(o.arrayId, o.objectId, o.index);
    }
};

Q_DECLARE_METATYPE(IntegrationPropertyKey)
