#pragma once

#include "tarnix_core/util/software_version.h"

#include <QHash>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>

// The program's settings kept apart per software version: every key lives
// under a group named after the version that wrote it, so two installed
// versions never overwrite each other, while a new version starts from what
// the newest older one stored.
class VersionedSettings : public QObject
{
    Q_OBJECT
public:
    struct OlderVersion
    {
        SoftwareVersion version;
        QString group;
        bool inheritsOlder = true;
    };
    struct NewestFirst
    {
        bool operator()(const SoftwareVersion &a, const SoftwareVersion &b) const { return b < a; }
    };
    using OlderVersions = std::map<SoftwareVersion, OlderVersion, NewestFirst>;

    enum ChildKeysMode { RunningOnly = 0, FirstFound = 1, MergeInherited = 2 };

    static const QString InheritsOlderVersionsKey;
    static const QString ClearSettingsOnStartupKey;

    explicit VersionedSettings(const SoftwareVersion &version, QObject *parent = nullptr);

    // Created on first use with the running version; GUI thread only.
    static VersionedSettings &instance();

    QString versionedKey(const QString &key, const QString &group = QString()) const;
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant(), bool inherit = true);
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key, bool alsoOlderVersions);
    void clearGroup(const QString &group, bool alsoOlderVersions);
    QStringList childKeys(const QString &group, int mode);

    const SoftwareVersion &version() const { return m_version; }
    const QString &versionGroup() const { return m_versionGroup; }
    const OlderVersions &olderVersions() const { return m_olderVersions; }
    QSettings &settings() { return m_settings; }

private:
    void startUp();
    void setAsideIfUnreadable();
    void scanOlderVersions();
    void clearIfAsked();
    QStringList childKeysIn(const QString &versionGroup, const QString &group);
    QString ownKey(const QString &key);

    QSettings m_settings;
    SoftwareVersion m_version;
    QString m_versionGroup;
    OlderVersions m_olderVersions;
    QHash<QString, QString> m_ownKeys;
};
