#pragma once

#include <QObject>
#include <QString>

namespace Tarnix {

// The length units the user interface shows; the application supplies the implementation.
// setUnit answers false and emits nothing when the unit does not change.
class LengthStrategy : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int unit() const = 0;
    virtual bool setUnit(int unit) = 0;
    virtual int decimals() const = 0;
    virtual QString unitSuffix() const = 0;

signals:
    void unitChanged();
};

} // namespace Tarnix
