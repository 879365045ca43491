/*
 * Supplies the defaults of a property model: it lists no properties, gives invalid values, refuses
 * every write and reports each id as enabled and visible. Subclasses override what they support.
 */
#include "tarnix_widgets/property/abstract_property_model.h"

namespace Tarnix {

AbstractPropertyModel::AbstractPropertyModel(QObject *parent) : QObject(parent) {}

QString AbstractPropertyModel::text() const
{
    return QString();
}

QVariant AbstractPropertyModel::value(int32_t) const
{
    return QVariant();
}

bool AbstractPropertyModel::setValue(int32_t, const QVariant &)
{
    return false;
}

bool AbstractPropertyModel::offsetValue(int32_t, const QVariant &)
{
    return false;
}

AbstractPropertyModel::Flags AbstractPropertyModel::flags(int32_t) const
{
    return Flags(Enabled | Visible);
}

QAction *AbstractPropertyModel::action(int32_t) const
{
    return nullptr;
}

std::vector<int32_t> AbstractPropertyModel::properties() const
{
    return {};
}

void AbstractPropertyModel::retranslateActions() {}

void AbstractPropertyModel::emitValueChanged(int32_t propertyId)
{
    // The value is read back through the virtual getter, so a subclass must store a new value
    // before calling this.
    emit valueChanged(propertyId, value(propertyId));
}

void AbstractPropertyModel::emitFlagsChanged(int32_t propertyId)
{
    emit flagsChanged(propertyId, flags(propertyId));
}

} // namespace Tarnix
