/*
 * Looks up power-supply models by a normalised form of their names and answers names by row, with
 * an empty string for a row outside the list.
 */
#include "orbisk/project/kinet_power_supply_library.h"

QString KinetPowerSupplyLibrary::normalisedKey(const QString &text)
{
    QString key;
    for (const QChar c : text.toLower()) {
        // Only ASCII letters and digits pass, so "PDS-60ca 24V" and "pds60ca24v" give the same
        // key.
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            key += c;
    }
    return key;
}

int KinetPowerSupplyLibrary::indexForModelKey(const QString &key) const
{
    const QString wanted = normalisedKey(key);
    for (int i = 0; i < m_names.size(); ++i) {
        if (normalisedKey(m_names[i]) == wanted)
            return i;
    }
    return -1;
}

QString KinetPowerSupplyLibrary::modelName(int index) const
{
    return index >= 0 && index < m_names.size() ? m_names[index] : QString();
}
