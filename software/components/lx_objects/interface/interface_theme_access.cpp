#include "lx_objects/interface/interface_theme_access.h"

namespace {

struct Hooks
{
    InterfaceThemeAccess::PropertyValue propertyValue;
    InterfaceThemeAccess::ValueToApply valueToApply;
};

Hooks &hooks()
{
    static Hooks installed;
    return installed;
}

} // namespace

void InterfaceThemeAccess::install(PropertyValue propertyValue, ValueToApply valueToApply)
{
    hooks() = {std::move(propertyValue), std::move(valueToApply)};
}

QVariant InterfaceThemeAccess::propertyValue(const InterfaceTheme &theme, quint32 kind, const QString &name)
{
    return hooks().propertyValue ? hooks().propertyValue(theme, kind, name) : QVariant();
}

bool InterfaceThemeAccess::valueToApply(const InterfaceTheme &theme, const InterfaceTheme *previousTheme,
                                        quint32 kind, const QString &name, const QVariant &currentValue,
                                        QVariant &newValue)
{
    return hooks().valueToApply &&
           hooks().valueToApply(theme, previousTheme, kind, name, currentValue, newValue);
}
