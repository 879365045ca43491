/*
 * Maintains a bounded list of file paths, newest first, and a variant that keeps it in numbered
 * settings entries. Paths are normalised before they are compared, so different spellings of one
 * existing file share an entry. The persistent variant lets the base class change the list and
 * then rewrites its entries.
 */
#include "tarnix_core/settings/recent_files.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QDir>
#include <QFileInfo>

RecentFiles::RecentFiles(int capacity, QObject *parent) : QObject(parent), m_capacity(capacity)
{
}

// An existing file gets its absolute path with links resolved. A missing one is only tidied as
// text, "a/../b.txt" to "b.txt", and stays relative.
QString RecentFiles::normalisedPath(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    return QDir::cleanPath(path);
}

int RecentFiles::indexOf(const QString &path) const
{
    for (int i = 0; i < m_files.size(); ++i) {
        if (m_files.at(i).compare(path, m_caseSensitivity) == 0)
            return i;
    }
    return -1;
}

// With capacity 3, adding D to [A, B, C] gives [D, A, B], while adding B gives [B, A, C] and needs
// no trimming.
bool RecentFiles::add(const QString &path)
{
    const QString normalised = normalisedPath(path);
    const int index = indexOf(normalised);
    if (index >= 0) {
        m_files.removeAt(index);
        m_files.prepend(normalised);
    } else {
        m_files.prepend(normalised);
        while (m_files.size() > m_capacity)
            m_files.removeLast();
    }
    emit changed();
    return true;
}

bool RecentFiles::remove(const QString &path)
{
    const int index = indexOf(normalisedPath(path));
    if (index < 0)
        return false;
    m_files.removeAt(index);
    emit changed();
    return true;
}

void RecentFiles::clear()
{
    if (m_files.isEmpty())
        return;
    m_files.clear();
    emit changed();
}

// Reads nothing yet: call load() before the first change, or save() replaces the stored entries
// with the short list in memory.
PersistentRecentFiles::PersistentRecentFiles(const QString &key, int capacity, QObject *parent)
    : RecentFiles(capacity, parent), m_key(key)
{
}

QString PersistentRecentFiles::entryKey(int index) const
{
    return tr("%1%2").arg(m_key).arg(index);
}

bool PersistentRecentFiles::add(const QString &path)
{
    // The base call emits changed(), so listeners run before the list is saved.
    const bool added = RecentFiles::add(path);
    save();
    return added;
}

bool PersistentRecentFiles::remove(const QString &path)
{
    if (!RecentFiles::remove(path))
        return false;
    save();
    return true;
}

void PersistentRecentFiles::clear()
{
    // save() follows even when the list was empty, which removes entries that load() had skipped.
    RecentFiles::clear();
    save();
}

// Skips files that no longer exist and closes the gap, without emitting changed() or touching the
// settings.
void PersistentRecentFiles::load()
{
    m_files.clear();
    VersionedSettings &settings = VersionedSettings::instance();
    for (int i = 1; i <= capacity(); ++i) {
        const QVariant stored = settings.value(entryKey(i), QVariant(), true);
        if (stored.userType() != QMetaType::QString)
            continue;
        const QString path = stored.toString();
        if (!path.isEmpty() && QFileInfo::exists(path))
            m_files.append(path);
    }
}

void PersistentRecentFiles::save()
{
    VersionedSettings &settings = VersionedSettings::instance();
    for (int i = 0; i < m_files.size(); ++i)
        settings.setValue(entryKey(i + 1), m_files.at(i));
    // Removes the entries past the end; otherwise a shortened list would get its old tail back on
    // the next load().
    for (int i = m_files.size() + 1; i <= capacity(); ++i)
        settings.remove(entryKey(i), true);
}
