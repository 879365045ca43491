#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

namespace Tarnix {

// How plan lengths (millimetres) are shown: "None", "Millimeters",
// "Centimeters", "Meters", "Feet", "Inches".
enum LengthUnit : quint16
{
    UnitNone,
    UnitMillimeters,
    UnitCentimeters,
    UnitMeters,
    UnitFeet,
    UnitInches
};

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

Q_DECLARE_METATYPE(Tarnix::LengthUnit)
