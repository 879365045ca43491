/*
 * Keeps one pane size per registered splitter in memory between restore() and save(). A splitter
 * is registered first; restore() then takes its stored size and lays out the panes, handle moves
 * update the size, and save() writes the sizes out. These steps share m_registrations, keyed by
 * the splitter's address, so an entry must not outlive its splitter.
 */
#include "orbisk/appengine/splitter_geometry_manager.h"

#include "tarnix_core/settings/versioned_settings.h"

#include <QSplitter>

SplitterGeometryManager &SplitterGeometryManager::instance()
{
    static auto *manager = new SplitterGeometryManager;
    return *manager;
}

void SplitterGeometryManager::registerSplitter(QSplitter *splitter, int paneIndex, const QString &key,
                                               int initialSize)
{
    if (!splitter || m_registrations.count(splitter))
        return;
    m_registrations.emplace(splitter, Registration{paneIndex, key, initialSize});
    connect(splitter, &QSplitter::splitterMoved, this, &SplitterGeometryManager::onSplitterMoved);
    // A window built again must not meet its predecessor's splitter: the
    // registration goes with the splitter, its size already saved.
    connect(splitter, &QObject::destroyed, this,
            [this, splitter] { m_registrations.erase(static_cast<QSplitter *>(splitter)); });
}

const SplitterGeometryManager::Registration *SplitterGeometryManager::registration(QSplitter *splitter) const
{
    const auto found = m_registrations.find(splitter);
    return found == m_registrations.end() ? nullptr : &found->second;
}

void SplitterGeometryManager::onSplitterMoved()
{
    // sender() is set only while a signal is being delivered. Called in any other way, the cast
    // gives null, which registerSplitter() keeps out of the map, so nothing happens.
    auto *splitter = qobject_cast<QSplitter *>(sender());
    const auto found = m_registrations.find(splitter);
    if (found == m_registrations.end())
        return;
    const QList<int> sizes = splitter->sizes();
    const int pane = found->second.paneIndex == 0 ? 0 : 1;
    if (pane < sizes.size())
        found->second.size = sizes.at(pane);
}

void SplitterGeometryManager::restore()
{
    for (auto &[splitter, entry] : m_registrations)
        restore(splitter, entry);
}

void SplitterGeometryManager::restore(QSplitter *splitter)
{
    const auto found = m_registrations.find(splitter);
    if (found != m_registrations.end())
        restore(splitter, found->second);
}

void SplitterGeometryManager::restore(QSplitter *splitter, Registration &entry)
{
    bool ok = false;
    // The entry's size doubles as the default, so a splitter with nothing stored opens at its
    // initial size. A stored 0 is accepted below.
    const int size = VersionedSettings::instance().value(entry.key, entry.size, true).toInt(&ok);
    // A stored value that is no size keeps the registration's own.
    if (ok && size >= 0)
        entry.size = size;
    // With a size of 240, pane index 0 gives {240, 1} and any other index gives {1, 240}.
    splitter->setSizes(entry.paneIndex == 0 ? QList<int>{entry.size, 1} : QList<int>{1, entry.size});
}

void SplitterGeometryManager::save()
{
    VersionedSettings &settings = VersionedSettings::instance();
    // Splitters that were not moved are written too, with their restored or initial size.
    for (const auto &[splitter, entry] : m_registrations)
        settings.setValue(entry.key, entry.size);
}
