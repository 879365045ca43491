#include "tarnix_core/settings/preferences.h"

Preferences::Preferences(const SoftwareVersion &version, QObject *parent)
    : QObject(parent), m_settings(version)
{
}

void Preferences::addPreference(unsigned id, const QString &key, const QVariant &defaultValue)
{
    addPreference(id, key, defaultValue, defaultValue.userType());
}

void Preferences::addPreference(unsigned id, const QString &key, const QVariant &defaultValue, int storedType)
{
    Entry &entry = m_entries[id];
    entry.key = key;
    entry.defaultValue = defaultValue;
    entry.valueType = defaultValue.userType();
    entry.storedType = storedType;
    entry.value = load(id, defaultValue);
}

QVariant Preferences::value(unsigned id) const
{
    const auto found = m_entries.find(id);
    return found == m_entries.end() ? QVariant() : found->second.value;
}

void Preferences::setValue(unsigned id, const QVariant &value)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end() || value == found->second.value)
        return;
    store(id, value);
    found->second.value = value;
    found->second.valueType = value.userType();
    emit valueChanged(int(id), value);
}

void Preferences::store(unsigned id, const QVariant &value)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return;
    if (value.userType() == found->second.storedType) {
        m_settings.setValue(found->second.key, value);
        return;
    }
    QVariant converted = value;
    converted.convert(found->second.storedType);
    m_settings.setValue(found->second.key, converted);
}

QVariant Preferences::load(unsigned id, const QVariant &defaultValue)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return defaultValue;
    QVariant loaded = m_settings.value(found->second.key, defaultValue, true);
    if (loaded.userType() != found->second.valueType)
        loaded.convert(found->second.valueType);
    return loaded;
}
