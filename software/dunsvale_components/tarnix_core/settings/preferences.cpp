/*
 * Holds preference values in memory and mirrors them to versioned settings, converting between the
 * type in use and the type written. addPreference() has to come first for an id, since it loads
 * the stored value, and other calls ignore an unknown id or return an empty value or the default.
 */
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
    // The key and types must be in place before load(), which finds them through the id. Adding an
    // id again overwrites its entry.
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
    // Stored before the entry changes, so a store() override still reads the old value through
    // value(); listeners see the new one.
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
    // A bool kept as int is written as 1 for true, and readStored() turns that 1 back into true.
    QVariant converted = value;
    converted.convert(found->second.storedType);
    m_settings.setValue(found->second.key, converted);
}

QVariant Preferences::load(unsigned id, const QVariant &defaultValue)
{
    const auto found = m_entries.find(id);
    if (found == m_entries.end())
        return defaultValue;
    return readStored(m_settings.value(found->second.key, defaultValue, true), found->second.valueType, defaultValue);
}

QVariant Preferences::readStored(QVariant stored, int valueType, const QVariant &defaultValue)
{
    if (stored.userType() == valueType)
        return stored;
    // A settings file stores texts; Qt would read every text but "false" and
    // "0" as true, so anything else written there counts as unset.
    if (valueType == QMetaType::Bool && stored.userType() == QMetaType::QString) {
        // Case and outer blanks are ignored: " TRUE " reads as true, but "yes" gives the default.
        const QString text = stored.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("1"))
            return QVariant(true);
        if (text == QLatin1String("false") || text == QLatin1String("0"))
            return QVariant(false);
        return defaultValue;
    }
    // For an int preference the text "12" becomes 12, while "abc" fails to convert and gives the
    // default.
    if (!stored.convert(valueType))
        return defaultValue;
    return stored;
}
