#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QtGlobal>

#include <variant>
#include <vector>

namespace PresetTemplates {

struct DiscreteOption {
    qint32 value;
    const char *name; // translated in the context "PresetTemplates" when shown
};

// One editable parameter of a template; the alternative's index is its kind
// number, which selects the editor widget.
struct BooleanProperty {
    quint16 propertyId;
};
struct ColourProperty {
    quint16 propertyId;
    qint32 flags; // bit 0 goes to the colour step editor
};
struct ColourTemperatureProperty {
    quint16 propertyId;
};
struct DiscreteProperty {
    quint16 propertyId;
    std::vector<DiscreteOption> options; // display order
};
struct FloatingPointProperty {
    quint16 propertyId;
    double minimum;
    double maximum;
    double singleStep;
    qint32 decimals;
};
struct IntensityProperty {
    quint16 propertyId;
};
struct TimeProperty {
    quint16 propertyId;
    qint64 minimumMs;
    qint64 maximumMs;
};
struct UnsignedIntegerProperty {
    quint16 propertyId;
    qint32 minimum;
    qint32 maximum;
    bool wrapping;
};

using PropertyDescriptor =
    std::variant<BooleanProperty, ColourProperty, ColourTemperatureProperty, DiscreteProperty, FloatingPointProperty,
                 IntensityProperty, TimeProperty, UnsignedIntegerProperty>;

int kindOf(const PropertyDescriptor &descriptor);
quint16 propertyIdOf(const PropertyDescriptor &descriptor);
// Source text of a property id's label; empty for an id without one.
const char *propertyLabelText(quint16 propertyId);
// The label translated in the context "PresetTemplates".
QString propertyLabel(quint16 propertyId);
// The editor widget class that shows a kind; empty outside 0 to 7.
QString editorWidgetName(int kind);
// The value a typed entry is set as: times are clamped into their range.
QVariant clampedValue(const PropertyDescriptor &descriptor, const QVariant &value);

class BuiltInTemplateInterface
{
public:
    virtual ~BuiltInTemplateInterface() = default;
    virtual QUuid identifier() const = 0;
    virtual const std::vector<PropertyDescriptor> &staticParameterList() const = 0;
    virtual QVariant get(quint16 propertyId, int index) const = 0;
    virtual void set(quint16 propertyId, int index, const QVariant &value) = 0;
};

// A built-in template's constants, in the order of the template sources.
struct BuiltInTemplate {
    const char *className;
    QUuid identifier; // null for the media template: each clip gives its own
    std::vector<PropertyDescriptor> parameters;
};
const std::vector<BuiltInTemplate> &builtInTemplates();
// Null when no built-in template has the class name.
const BuiltInTemplate *findBuiltInTemplate(const char *className);

// A template over one built-in entry. Values are kept per (property id, index);
// a value for a property the template lacks is ignored.
class BuiltInPresetTemplate : public BuiltInTemplateInterface
{
public:
    explicit BuiltInPresetTemplate(const BuiltInTemplate &entry, const QUuid &clipIdentifier = QUuid());

    QUuid identifier() const override;
    const std::vector<PropertyDescriptor> &staticParameterList() const override;
    QVariant get(quint16 propertyId, int index) const override;
    void set(quint16 propertyId, int index, const QVariant &value) override;

private:
    const BuiltInTemplate &m_entry;
    QUuid m_clipIdentifier;
    QMap<QPair<quint16, int>, QVariant> m_values;
};

} // namespace PresetTemplates
