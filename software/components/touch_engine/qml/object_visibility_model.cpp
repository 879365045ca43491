/*
 * Answers one extra role by looking up each row's object id in a bit set; other roles go to the
 * source model.
 */
#include "touch_engine/qml/object_visibility_model.h"

namespace Touch::V1 {

QmlObjectVisibilityModel::QmlObjectVisibilityModel(QObject *parent) : QIdentityProxyModel(parent) {}

QVariant QmlObjectVisibilityModel::visibleObjects() const
{
    return QVariant::fromValue(m_visible);
}

void QmlObjectVisibilityModel::setVisibleObjects(const QVariant &objects)
{
    const int type = qMetaTypeId<bitvector>();
    // A value of an unsuitable type leaves the present set and the views untouched.
    if (!objects.canConvert(type))
        return;
    beginResetModel();
    if (objects.userType() == type) {
        m_visible = objects.value<bitvector>();
    } else {
        QVariant converted = objects;
        // A conversion that is possible in principle can still fail on this value; the set is then
        // replaced by an empty one.
        m_visible = converted.convert(type) ? converted.value<bitvector>() : bitvector();
    }
    endResetModel();
}

QVariant QmlObjectVisibilityModel::data(const QModelIndex &index, int role) const
{
    if (role != IsVisibleRole)
        return QIdentityProxyModel::data(index, role);
    if (!index.isValid() || !sourceModel())
        return QVariant();
    const QModelIndex source = sourceModel()->index(index.row(), 0);
    // A row with no id under that role reads as 0 and so tests bit 0.
    return m_visible.testBit(source.data(int(m_objectIdRole)).toUInt());
}

QHash<int, QByteArray> QmlObjectVisibilityModel::roleNames() const
{
    QHash<int, QByteArray> names = sourceModel() ? sourceModel()->roleNames() : QHash<int, QByteArray>();
    names.insert(IsVisibleRole, "isVisible");
    return names;
}

} // namespace Touch::V1
