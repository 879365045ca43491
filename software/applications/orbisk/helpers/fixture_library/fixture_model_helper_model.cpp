/*
 * Keeps the pending fixture selection as a map from type id to flags. A flag value of 0 means a
 * type the project has and does not use, Used marks one that is in use, Added one the project
 * lacks, and Removed one that is to be dropped. Reloading from the project builds the base state,
 * the selection methods change flags or entries and emit changed(), and keys() yields the result
 * for a commit. The same selection can also be written to settings and read back.
 */
#include "orbisk/helpers/fixture_library/fixture_model_helper_model.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/fixture_library/fixture_library.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/latest_walk.h"
#include "tarnix_core/settings/versioned_settings.h"

QString FixtureTypeId::toString() const
{
    if (!isKey())
        return uuid().toString(QUuid::WithBraces);
    return key().toString();
}

// The kinds must be compared first: key() on a UUID id gives a default key, so mixed ids compared
// by key would break the ordering the map relies on.
bool FixtureTypeId::operator<(const FixtureTypeId &o) const
{
    if (m_id.index() != o.m_id.index())
        return m_id.index() < o.m_id.index();
    return isKey() ? key() < o.key() : uuid() < o.uuid();
}

namespace {

QString trimmedPath(QString path)
{
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

FixtureModelHelperModel::FixtureModelHelperModel(LumekAppEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
}

// Discards pending choices: the map is rebuilt with Used or 0, so no Added or Removed flag
// survives.
void FixtureModelHelperModel::reloadFromProject()
{
    m_entries.clear();
    const Archive::ArrayId models = Archive::ArrayOf<FixtureModel>::value;
    std::vector<FixtureModelKey> keys;
    Archive::forEachLatestObject(models, 0, [&](const Archive::ObjectPtr<Archive::ObjectBase> &object) {
        if (const auto *model = dynamic_cast<const FixtureModel *>(object.get()))
            keys.push_back(model->spec.key);
    });
    for (const FixtureModelKey &key : keys) {
        const Archive::ObjectId id = UsageTracker::fixtureModelForKey(key.word(), 0);
        // A key that resolves to no object counts as unused and can therefore be deselected.
        const bool used = id != Archive::INVALID_OBJECT && UsageTracker::isReferenced(models, id, 0);
        m_entries[key] = used ? quint32(Used) : 0u;
    }
    emit changed();
}

// An entry with flags 0 is selected; a type is unselected when it is missing from the map or
// marked Removed.
bool FixtureModelHelperModel::isSelected(const FixtureTypeId &id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() && !(it->second & Removed);
}

bool FixtureModelHelperModel::isUsed(const FixtureTypeId &id) const
{
    const auto it = m_entries.find(id);
    return it != m_entries.end() && (it->second & Used);
}

// Calls that change nothing return before the signal, so listeners may call this from a changed()
// handler with the same value without looping.
void FixtureModelHelperModel::setSelected(const FixtureTypeId &id, bool on)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) {
        if (!on)
            return;
        m_entries.emplace(id, Added);
    } else if (on) {
        if (!(it->second & Removed))
            return;
        // Selecting a dropped project type again just clears the mark, so 4 becomes 0 and the
        // commit sees no change.
        it->second &= ~quint32(Removed);
    } else {
        // A type in use cannot be dropped, and one already dropped needs no second mark.
        if (it->second & (Used | Removed))
            return;
        // An added type is unknown to the project, so its entry simply goes. A project type must
        // stay in the map as Removed, or the commit would not know to remove it.
        if (it->second & Added)
            m_entries.erase(it);
        else
            it->second |= Removed;
    }
    emit changed();
}

void FixtureModelHelperModel::deselectAllUnused()
{
    bool any = false;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second & (Used | Removed)) {
            ++it;
            continue;
        }
        any = true;
        if (it->second & Added) {
            // erase() returns the next valid iterator, which is why the loop header does not
            // advance.
            it = m_entries.erase(it);
        } else {
            it->second |= Removed;
            ++it;
        }
    }
    if (any)
        emit changed();
}

// Matches entries that have at least one bit of the mask: Added | Removed is 6 and collects both
// kinds, while a mask of 0 collects nothing.
QList<FixtureTypeId> FixtureModelHelperModel::collectIds(quint32 mask) const
{
    QList<FixtureTypeId> ids;
    for (const auto &entry : m_entries)
        if (entry.second & mask)
            ids.append(entry.first);
    return ids;
}

QList<FixtureModelKey> FixtureModelHelperModel::keys(quint32 mask) const
{
    QList<FixtureModelKey> keys;
    for (const FixtureTypeId &id : collectIds(mask))
        if (id.isKey())
            keys.append(id.key());
    return keys;
}

int FixtureModelHelperModel::selectedCount() const
{
    int n = 0;
    for (const auto &entry : m_entries)
        n += !(entry.second & Removed);
    return n;
}

int FixtureModelHelperModel::usedCount() const
{
    int n = 0;
    for (const auto &entry : m_entries)
        n += (entry.second & Used) != 0;
    return n;
}

// Applies the same filter as deselectAllUnused(), so it names what that call would drop. Types the
// library does not find are left out, so the list can be shorter than the number dropped.
QStringList FixtureModelHelperModel::unusedTypeNames() const
{
    QStringList names;
    const FixtureLibrary *library = m_engine ? m_engine->fixtureLibrary() : nullptr;
    if (!library)
        return names;
    for (const auto &entry : m_entries) {
        if (entry.second & (Used | Removed))
            continue;
        const FixtureModel *data = entry.first.isKey() ? library->findModelData(entry.first.key())
                                                       : library->findModelDataByUuid(entry.first.uuid());
        if (data)
            names.append(data->spec.name);
    }
    return names;
}

// Replaces the whole map, project types included, and marks what it loads as Added. Types the
// current library lacks are skipped, and without a library nothing is loaded.
void FixtureModelHelperModel::loadFromSettings(QString path)
{
    m_entries.clear();
    path = trimmedPath(path);
    VersionedSettings &settings = VersionedSettings::instance();
    const FixtureLibrary *library = m_engine ? m_engine->fixtureLibrary() : nullptr;
    // The keys come back whole, inherited ones copied to this version.
    for (const QString &stored : settings.childKeys(path, VersionedSettings::MergeInherited)) {
        const QString text = settings.value(stored).toString();
        // toString() writes UUIDs with braces and keys without, so the first character tells which
        // parser to use.
        if (text.startsWith(QLatin1Char('{'))) {
            const QUuid uuid(text);
            if (!uuid.isNull() && library && library->findModelDataByUuid(uuid))
                m_entries[uuid] = Added;
            continue;
        }
        FixtureModelKey key;
        if (FixtureModelKey::fromString(text, key) && library && library->findModelData(key))
            m_entries[key] = Added;
    }
    emit changed();
}

void FixtureModelHelperModel::saveToSettings(QString path) const
{
    path = trimmedPath(path);
    VersionedSettings &settings = VersionedSettings::instance();
    // Without this, values from a longer earlier save would remain: after five entries, saving
    // three would leave /3 and /4 behind.
    settings.clearGroup(path, false);
    if (m_entries.empty()) {
        // Leaves a value in the group, so a saved empty selection differs from a group that was
        // not written.
        settings.setValue(path + QStringLiteral("/0"), QStringLiteral("None"));
        return;
    }
    int i = 0;
    for (const auto &entry : m_entries) {
        if (!(entry.second & Removed))
            settings.setValue(path + QLatin1Char('/') + QString::number(i), entry.first.toString());
        // Counts removed entries too, so the numbers can have gaps: with the second of three
        // removed, /0 and /2 are written. Loading goes through the child keys and does not need
        // them to be consecutive.
        ++i;
    }
}
