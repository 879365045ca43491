#pragma once

#include <QString>
#include <QStringList>

// The KiNET power-supply models the editor knows, by name, in list order.
class KinetPowerSupplyLibrary
{
public:
    KinetPowerSupplyLibrary() = default;
    explicit KinetPowerSupplyLibrary(const QStringList &modelNames) : m_names(modelNames) {}

    // The row whose name matches the key once both are lower case with
    // everything but letters and digits removed; -1 when none does.
    int indexForModelKey(const QString &key) const;
    QString modelName(int index) const;
    int size() const { return m_names.size(); }

    static QString normalisedKey(const QString &text);

private:
    QStringList m_names;
};
