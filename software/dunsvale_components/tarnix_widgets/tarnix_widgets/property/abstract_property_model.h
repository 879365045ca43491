#pragma once

#include <QFlags>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <vector>

class QAction;

namespace Tarnix {

// Owns a few properties of whatever is edited, each addressed by a small id
// of the subclass's own enumeration.
class AbstractPropertyModel : public QObject
{
    Q_OBJECT

public:
    enum Flag : uint32_t {
        Enabled = 1,
        Visible = 2,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    explicit AbstractPropertyModel(QObject *parent = nullptr);

    virtual QString text() const;
    // An invalid value means the property has no single value.
    virtual QVariant value(int32_t propertyId) const;
    virtual bool setValue(int32_t propertyId, const QVariant &value);
    virtual bool offsetValue(int32_t propertyId, const QVariant &offset);
    virtual Flags flags(int32_t propertyId) const;
    virtual QAction *action(int32_t propertyId) const;
    virtual std::vector<int32_t> properties() const;
    virtual void retranslateActions();
    virtual void emitValueChanged(int32_t propertyId);
    virtual void emitFlagsChanged(int32_t propertyId);

signals:
    void valueChanged(int propertyId, const QVariant &value);
    void flagsChanged(int propertyId, Tarnix::AbstractPropertyModel::Flags flags);
};

} // namespace Tarnix

Q_DECLARE_OPERATORS_FOR_FLAGS(Tarnix::AbstractPropertyModel::Flags)
Q_DECLARE_METATYPE(Tarnix::AbstractPropertyModel::Flags)

using Tarnix::AbstractPropertyModel;
