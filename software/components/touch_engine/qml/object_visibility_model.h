/*
 * Declares a proxy that joins a source model's rows with a set of ids held as bits.
 */
#pragma once

#include "tarnix_core/util/bitvector.h"

#include <QIdentityProxyModel>

namespace Touch::V1 {

// Adds whether each row's object is in a set of visible ids.
class QmlObjectVisibilityModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(QVariant visibleObjects READ visibleObjects WRITE setVisibleObjects)
    Q_PROPERTY(uint objectIdRole READ objectIdRole WRITE setObjectIdRole)
public:
    enum Roles { IsVisibleRole = 356 };

    explicit QmlObjectVisibilityModel(QObject *parent = nullptr);

    QVariant visibleObjects() const;
    void setVisibleObjects(const QVariant &objects);
    uint objectIdRole() const { return m_objectIdRole; }
    void setObjectIdRole(uint role) { m_objectIdRole = role; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bitvector m_visible;
    // The source model's role that yields a row's id, to be set to match that model. Setting it
    // sends no signal, so it is best done before views read the rows.
    uint m_objectIdRole = 0;
};

} // namespace Touch::V1
