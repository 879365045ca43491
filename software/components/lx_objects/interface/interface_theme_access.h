#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>

class InterfaceTheme;

// The two theme operations the themed objects call, reached through hooks so
// that objects need not see the theme class. The theme installs them once at
// start-up; until then no theme holds a value and nothing is applied.
namespace InterfaceThemeAccess {
// InterfaceTheme::propertyValue (kind, name): invalid when the theme has none.
using PropertyValue = std::function<QVariant(const InterfaceTheme &theme, quint32 kind, const QString &name)>;
// InterfaceTheme::valueToApply (previousTheme, kind, name, currentValue, out newValue).
using ValueToApply =
    std::function<bool(const InterfaceTheme &theme, const InterfaceTheme *previousTheme, quint32 kind,
                       const QString &name, const QVariant &currentValue, QVariant &newValue)>;

void install(PropertyValue propertyValue, ValueToApply valueToApply);

QVariant propertyValue(const InterfaceTheme &theme, quint32 kind, const QString &name);
bool valueToApply(const InterfaceTheme &theme, const InterfaceTheme *previousTheme, quint32 kind,
                  const QString &name, const QVariant &currentValue, QVariant &newValue);
} // namespace InterfaceThemeAccess
