/*
 * Reads and writes settings under the running version's group and lets older versions' groups fill
 * in what that group lacks. Construction sets a damaged file aside, works out the group name,
 * lists the older versions newest first and then wipes the running group if its flag asks for it.
 * Later lookups walk that list, which is not refreshed. What they find in an older group is copied
 * into the running one, so reading can write.
 */
#include "tarnix_core/settings/versioned_settings.h"

#include "tarnix_core/util/running_version.h"

#include <QFile>
#include <QFileInfo>

#include <exception>


const QString VersionedSettings::InheritsOlderVersionsKey = QStringLiteral("InheritsOlderVersions");
const QString VersionedSettings::ClearSettingsOnStartupKey = QStringLiteral("ClearSettingsOnStartup");

namespace {

// A hand-edited flag such as "maybe" would read as true through QVariant's
// own conversion; only a real boolean counts, anything else is absent.
bool versionedSettingsFlag(const QVariant &stored, bool absent)
{
    if (!stored.isValid())
        return absent;
    // A flag set by this process is still a bool, while one read back from an INI file arrives as
    // text: " TRUE " and "1" both give true, "0" gives false.
    if (stored.userType() == QMetaType::Bool)
        return stored.toBool();
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return absent;
}

} // namespace

VersionedSettings::VersionedSettings(const SoftwareVersion &version, QObject *parent)
    : QObject(parent), m_version(version)
{
    startUp();
}

VersionedSettings &VersionedSettings::instance()
{
    static VersionedSettings *settings = new VersionedSettings(runningSoftwareVersion());
    return *settings;
}

void VersionedSettings::startUp()
{
    setAsideIfUnreadable();
    // With a null version the group name stays empty and no older version is listed, so
    // versionedKey returns keys unprefixed.
    if (m_version.isNull())
        return;
    m_versionGroup = m_version.toString(true);
    scanOlderVersions();
    clearIfAsked();
}

// Some damaged values (a stored list claiming billions of entries) make Qt
// throw from inside its INI reader, and again at every later read of that
// file. Such a file is moved aside, kept for whoever wants it back, and the
// program starts from empty settings.
void VersionedSettings::setAsideIfUnreadable()
{
    // The returned keys do not matter: the call serves to bring on the exception here, where it is
    // caught.
    try {
        (void)m_settings.allKeys();
        return;
    } catch (const std::exception &) {
    }
    const QString name = m_settings.fileName();
    QString aside = name + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = name + QStringLiteral(".damaged-%1").arg(n);
    if (QFile::rename(name, aside))
        qWarning("The settings file %s could not be read and was moved to %s", qUtf8Printable(name),
                 qUtf8Printable(aside));
    else
        qWarning("The settings file %s could not be read nor moved aside", qUtf8Printable(name));
    // What was read of the file goes with it.
    m_settings.sync();
}

void VersionedSettings::scanOlderVersions()
{
    m_olderVersions.clear();
    const QStringList groups = m_settings.childGroups();
    for (const QString &name : groups) {
        const SoftwareVersion version = SoftwareVersion::fromString(name);
        if (version.isNull() || !(version < m_version))
            continue;
        if (m_olderVersions.count(version))
            continue;
        OlderVersion entry;
        entry.version = version;
        entry.group = version.toString(true);
        // A missing or unclear flag counts as true, so an older version passes on the values of
        // those before it unless it says otherwise.
        entry.inheritsOlder = versionedSettingsFlag(m_settings.value(versionedKey(InheritsOlderVersionsKey, entry.group)), true);
        m_olderVersions.emplace(version, entry);
    }
}

void VersionedSettings::clearIfAsked()
{
    const QVariant flag = m_settings.value(versionedKey(ClearSettingsOnStartupKey));
    if (!versionedSettingsFlag(flag, false))
        return;
    // Removing the empty key inside a group deletes all the keys in that group.
    m_settings.beginGroup(m_versionGroup);
    m_settings.remove(QString());
    m_settings.endGroup();
    // Written after the wipe, since the wipe deletes both flags as well. The first keeps the next
    // start from wiping again; the second is what a newer version reads in scanOlderVersions,
    // ending its walk at this group.
    m_settings.setValue(versionedKey(ClearSettingsOnStartupKey), false);
    m_settings.setValue(versionedKey(InheritsOlderVersionsKey), false);
}

QString VersionedSettings::versionedKey(const QString &key, const QString &group) const
{
    if (!group.isEmpty())
        return group + QLatin1Char('/') + key;
    if (!m_versionGroup.isEmpty())
        return m_versionGroup + QLatin1Char('/') + key;
    return key;
}

QString VersionedSettings::ownKey(const QString &key)
{
    // The program reads a small fixed set of keys over and over.
    auto found = m_ownKeys.constFind(key);
    if (found == m_ownKeys.constEnd())
        found = m_ownKeys.insert(key, versionedKey(key));
    return found.value();
}

// With the key missing from the running group, tries the older groups from the newest down. If the
// second of three holds it, the third is not read and the value is stored under the running group,
// so the next call ends at its first lookup. A returned default is not stored.
QVariant VersionedSettings::value(const QString &key, const QVariant &defaultValue, bool inherit)
{
    const QString ownKey = this->ownKey(key);
    QVariant found = m_settings.value(ownKey);
    if (!found.isValid() && inherit) {
        for (const auto &older : m_olderVersions) {
            found = m_settings.value(versionedKey(key, older.second.group));
            if (found.isValid()) {
                m_settings.setValue(ownKey, found);
                break;
            }
            // Checked after the group's own lookup: a version that inherits nothing still supplies
            // what it holds itself.
            if (!older.second.inheritsOlder)
                break;
        }
    }
    return found.isValid() ? found : defaultValue;
}

void VersionedSettings::setValue(const QString &key, const QVariant &value)
{
    m_settings.setValue(ownKey(key), value);
}

// Without alsoOlderVersions an older group may still hold the key, and the next inheriting value()
// call can copy it back.
void VersionedSettings::remove(const QString &key, bool alsoOlderVersions)
{
    m_settings.remove(versionedKey(key));
    if (!alsoOlderVersions)
        return;
    for (const auto &older : m_olderVersions)
        m_settings.remove(versionedKey(key, older.second.group));
}

void VersionedSettings::clearGroup(const QString &group, bool alsoOlderVersions)
{
    auto clear = [this](const QString &path) {
        m_settings.beginGroup(path);
        m_settings.remove(QString());
        m_settings.endGroup();
    };
    clear(versionedKey(group));
    if (!alsoOlderVersions)
        return;
    for (const auto &older : m_olderVersions)
        clear(versionedKey(group, older.second.group));
}

QStringList VersionedSettings::childKeysIn(const QString &versionGroup, const QString &group)
{
    m_settings.beginGroup(versionGroup.isEmpty() ? versionedKey(group) : versionedKey(group, versionGroup));
    const QStringList names = m_settings.childKeys();
    m_settings.endGroup();
    return names;
}

// Returns keys with their group prefix but compares bare names, so a name already listed hides the
// same one in older groups. If the running group holds a and an older one a and b, MergeInherited
// gives both, with b copied over, while FirstFound gives a alone.
QStringList VersionedSettings::childKeys(const QString &group, int mode)
{
    QStringList result;
    QStringList found;
    for (const QString &name : childKeysIn(QString(), group)) {
        result.append(group + QLatin1Char('/') + name);
        found.append(name);
    }
    if (mode == MergeInherited || (mode == FirstFound && result.isEmpty())) {
        for (const auto &older : m_olderVersions) {
            for (const QString &name : childKeysIn(older.second.group, group)) {
                if (found.contains(name))
                    continue;
                const QString key = group + QLatin1Char('/') + name;
                const QVariant stored = m_settings.value(versionedKey(key, older.second.group));
                // A null value is not marked as found, so a still older group can supply the name.
                if (stored.isNull())
                    continue;
                m_settings.setValue(versionedKey(key), stored);
                result.append(key);
                found.append(name);
            }
            if (mode == FirstFound && !result.isEmpty())
                break;
            if (!older.second.inheritsOlder)
                break;
        }
    }
    return result;
}
