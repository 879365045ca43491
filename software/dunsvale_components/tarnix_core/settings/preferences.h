#pragma once

#include "tarnix_core/settings/versioned_settings.h"

#include <QObject>
#include <QVariant>

#include <map>

// Typed preference values addressed by number, each bound to a versioned
// settings key. The application registers its preferences at construction.
class Preferences : public QObject
{
    Q_OBJECT
public:
    struct Entry
    {
        QString key;
        QVariant value;
        QVariant defaultValue;
        int valueType = QMetaType::UnknownType;
        int storedType = QMetaType::UnknownType;
    };

    explicit Preferences(const SoftwareVersion &version, QObject *parent = nullptr);

    void addPreference(unsigned id, const QString &key, const QVariant &defaultValue);
    void addPreference(unsigned id, const QString &key, const QVariant &defaultValue, int storedType);
    QVariant value(unsigned id) const;
    void setValue(unsigned id, const QVariant &value);

    virtual void store(unsigned id, const QVariant &value);
    virtual QVariant load(unsigned id, const QVariant &defaultValue);

    VersionedSettings &settings() { return m_settings; }

    // A stored value as the declared type; one that does not convert reads
    // as the default.
    static QVariant readStored(QVariant stored, int valueType, const QVariant &defaultValue);

signals:
    void valueChanged(int id, const QVariant &value);
    void enabledChanged(int id, bool enabled);

private:
    std::map<unsigned, Entry> m_entries;
    VersionedSettings m_settings;
};
