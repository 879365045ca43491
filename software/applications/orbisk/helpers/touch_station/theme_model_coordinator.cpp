/*
 * Holds the theme, default skin, tag set and skin per tag being chosen for a group of stations. It
 * starts from the values the stations have; the setters ignore an unchanged value and store a new
 * one before they signal. The theme also goes to the station model at once, while the default skin
 * and the tag skins wait for commit(). TaggedSkinsModel lays the tag skins over the tag model and
 * calls back into the coordinator for the theme and default skin.
 */
#include "orbisk/helpers/touch_station/theme_model_coordinator.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/models/theme_library_model.h"
#include "orbisk/property_models/touch_station_property_model.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/models/tag_model.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/set_property_command.h"
#include "touch_engine/appengine/theme_library.h"

#include <QCoreApplication>

namespace {

// Marks the absence of a tag set, and also the case where the stations do not agree on one.
const Archive::ObjectId NoObject = Archive::ObjectId(-1);

Archive::ObjectPtr<TouchStation> committedTouchStation(size_t id)
{
    return Archive::getObject<TouchStation>(Archive::ObjectId(id), 0);
}

} // namespace

ThemeModelCoordinator::ThemeModelCoordinator(const bitvector &stationIds, TouchStationPropertyModel *stationModel,
                                             LumekAppEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine), m_stationIds(stationIds), m_stationModel(stationModel)
{
    m_theme = stationModel ? stationModel->themeOrDefault() : QUuid();
    bool ok = false;
    const uint skin = stationModel ? stationModel->value(TouchStationPropertyModel::DefaultSkin).toUInt(&ok) : 0;
    m_defaultSkin = ok ? quint8(skin) : quint8(0);
    m_skinTagset = stationsSkinTagset();
    // The model is created after the theme and default skin are set, because it reads both from
    // this object, and before reloadTaggedSkins(), which fills it.
    m_taggedSkins = new TaggedSkinsModel(engine, this, this);
    reloadTaggedSkins();
}

ThemeModelCoordinator::~ThemeModelCoordinator() = default;

// Works out the tag set and tag skins again for the new stations; the theme and default skin
// already chosen stay.
void ThemeModelCoordinator::setStations(const bitvector &stationIds)
{
    m_stationIds = stationIds;
    m_skinTagset = stationsSkinTagset();
    reloadTaggedSkins();
}

ThemeLibraryModel *ThemeModelCoordinator::themeLibraryModel() const
{
    return m_engine ? m_engine->themeLibraryModel() : nullptr;
}

// Returns the tag set all readable stations share. Sets 5 and 5 give 5, while 5 and 9, or 5 and a
// station without tag skins, give NoObject. Once the state is Mixed nothing sets it back. A
// station's set is taken from its first tag, which relies on all its tags belonging to one set.
Archive::ObjectId ThemeModelCoordinator::stationsSkinTagset() const
{
    enum { None, One, Mixed } state = None;
    Archive::ObjectId value = NoObject;
    for (auto id = m_stationIds.find_first(); id != bitvector::npos; id = m_stationIds.find_next(id)) {
        const auto station = committedTouchStation(id);
        if (!station)
            continue;
        const Archive::ObjectId own = station->taggedSkins.empty()
                                          ? NoObject
                                          : UsageTracker::tagSetOfTag(station->taggedSkins.begin()->first, 0);
        if (state == None) {
            state = One;
            value = own;
        } else if (value != own) {
            state = Mixed;
        }
    }
    return state == One ? value : NoObject;
}

// Starts with the first readable station's map and removes what the others do not confirm. With
// tag 10 on skin 1 and tag 11 on skin 2, a second station with 10 on 1 and 11 on 3 leaves only tag
// 10.
ThemeModelCoordinator::TaggedSkins ThemeModelCoordinator::commonTaggedSkins() const
{
    TaggedSkins common;
    bool first = true;
    for (auto id = m_stationIds.find_first(); id != bitvector::npos; id = m_stationIds.find_next(id)) {
        const auto station = committedTouchStation(id);
        if (!station)
            continue;
        if (first) {
            common = station->taggedSkins;
            first = false;
            continue;
        }
        for (auto entry = common.begin(); entry != common.end();) {
            const auto other = station->taggedSkins.find(entry->first);
            // erase returns the next entry, so the loop advances only when nothing was removed.
            if (other == station->taggedSkins.end() || other->second != entry->second)
                entry = common.erase(entry);
            else
                ++entry;
        }
    }
    return common;
}

void ThemeModelCoordinator::reloadTaggedSkins()
{
    m_taggedSkins->clear();
    for (const auto &entry : commonTaggedSkins())
        m_taggedSkins->setSkin(entry.first, entry.second);
}

void ThemeModelCoordinator::setThemeId(const QUuid &theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    if (m_stationModel)
        m_stationModel->setValue(TouchStationPropertyModel::Theme, QVariant(theme));
    // Reading the theme back tells whether the station model took it. If so, the stations' tag
    // skins are loaded again; if not, a tag set in use is dropped, and that is announced before
    // the theme change.
    if (m_stationModel && m_stationModel->themeOrDefault() == m_theme) {
        reloadTaggedSkins();
    } else if (m_skinTagset != NoObject) {
        m_skinTagset = NoObject;
        if (stationsSkinTagset() == NoObject)
            reloadTaggedSkins();
        else
            m_taggedSkins->clear();
        emit currentSkinTagsetChanged(m_skinTagset);
    }
    emit currentThemeIdChanged(theme);
}

void ThemeModelCoordinator::setDefaultSkin(quint8 skin)
{
    if (skin == m_defaultSkin)
        return;
    m_defaultSkin = skin;
    emit currentDefaultSkinChanged(skin);
}

void ThemeModelCoordinator::setCurrentTag(Archive::ObjectId tag)
{
    if (tag == m_currentTag)
        return;
    m_currentTag = tag;
    emit currentTagChanged(tag);
}

// If the stations use set 5, choosing 9 empties the skins and going back to 5 reloads them. The
// model is up to date before the signal, so listeners read the new skins.
void ThemeModelCoordinator::setSkinTagset(Archive::ObjectId tagSet)
{
    if (tagSet == m_skinTagset)
        return;
    m_skinTagset = tagSet;
    // A new tag set starts without skins; the stations' own brings theirs back.
    if (stationsSkinTagset() == tagSet)
        reloadTaggedSkins();
    else
        m_taggedSkins->clear();
    emit currentSkinTagsetChanged(tagSet);
}

// Writes in three steps: theme, default skin, tag skins. Without an undo manager nothing is
// written and the result is false; otherwise the result is that of the last push, the tag skins.
bool ThemeModelCoordinator::commit()
{
    LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr;
    if (!undo)
        return false;
    const Touch::ThemeLibrary *library = m_engine->themeLibrary();
    const Touch::ThemeInfo *theme = library ? library->find(m_theme) : nullptr;
    // A theme the library lacks has no revision to write: the stations keep
    // the theme they have.
    if (theme) {
        const QPair<QUuid, quint32> pair(m_theme, quint32(theme->revision));
        std::vector<Archive::ObjectId> ids;
        for (auto id = m_stationIds.find_first(); id != bitvector::npos; id = m_stationIds.find_next(id)) {
            const auto station = committedTouchStation(id);
            // The pair includes the revision, so a station with the same theme at revision 3 is
            // written again when the library has 4. Stations that already match are left out, and
            // with none left no command is pushed.
            if (station && station->theme != pair)
                ids.push_back(Archive::ObjectId(id));
        }
        if (!ids.empty())
            undo->push(std::make_unique<SetPropertyCommand<TouchStation, QPair<QUuid, quint32>>>(
                tr("Set Theme"), std::move(ids), pair, &TouchStation::setTheme,
                [](const TouchStation &station) { return station.theme; }, true, -1));
    }
    if (m_stationModel)
        m_stationModel->setValue(TouchStationPropertyModel::DefaultSkin, QVariant(int(m_defaultSkin)));
    return undo->push(std::make_unique<SetTouchStationTaggedSkinMapCommand>(m_stationIds, m_taggedSkins->skinsByTag()));
}

TaggedSkinsModel::TaggedSkinsModel(LumekAppEngine *engine, ThemeModelCoordinator *coordinator, QObject *parent)
    : QIdentityProxyModel(parent), m_engine(engine), m_coordinator(coordinator)
{
    if (engine && engine->tagModel())
        setSourceModel(engine->tagModel());
}

// The skin is stored even if the tag has no row at the moment; only the signal needs one. The
// empty role list tells views that any role may have changed.
void TaggedSkinsModel::setSkin(Archive::ObjectId tag, quint8 skin)
{
    m_skins[tag] = skin;
    const QModelIndex row = indexForTag(tag);
    if (row.isValid())
        emit dataChanged(row, row, {});
}

// The map is emptied before the signals, so views that read back at once get the default skin.
// Looping over the moved copy also keeps the loop intact if a listener calls setSkin. The explicit
// clear() is needed because a moved-from map is not guaranteed to be empty.
void TaggedSkinsModel::clear()
{
    const ThemeModelCoordinator::TaggedSkins had = std::move(m_skins);
    m_skins.clear();
    for (const auto &entry : had) {
        const QModelIndex row = indexForTag(entry.first);
        if (row.isValid())
            emit dataChanged(row, row, {});
    }
}

QModelIndex TaggedSkinsModel::indexForTag(Archive::ObjectId tag) const
{
    const auto *tags = qobject_cast<TagModel *>(sourceModel());
    return tags ? mapFromSource(tags->indexForTag(tag)) : QModelIndex();
}

// Adds the two skin roles and leaves the others to the tag model. With tag 12 on skin 3 and
// default 1, tag 12 gives 3 and its skin's name, while a tag without an entry gives 1 and "Default
// (...)" with the name of skin 1. Names come from the theme chosen in the coordinator, which the
// stations may not have yet. Without a default skin such a tag has no name.
QVariant TaggedSkinsModel::data(const QModelIndex &index, int role) const
{
    if (role != SkinRole && role != SkinNameRole)
        return QIdentityProxyModel::data(index, role);
    if (!index.isValid())
        return QVariant();
    const quint32 tag = QIdentityProxyModel::data(index, TagModel::ObjectIdRole).toUInt();
    const auto chosen = m_skins.find(tag);
    const quint8 defaultSkin = m_coordinator ? m_coordinator->defaultSkin() : ThemeModelCoordinator::NoSkin;
    if (role == SkinRole)
        return chosen != m_skins.end() ? QVariant::fromValue<uchar>(chosen->second) : QVariant(int(defaultSkin));
    const Touch::ThemeLibrary *library = m_engine ? m_engine->themeLibrary() : nullptr;
    const QUuid theme = m_coordinator ? m_coordinator->themeId() : QUuid();
    if (chosen != m_skins.end())
        return library ? library->skinName(theme, chosen->second) : QString();
    if (defaultSkin == ThemeModelCoordinator::NoSkin)
        return QVariant();
    return QCoreApplication::translate("QIdentityProxyModel", "Default (%1)")
        .arg(library ? library->skinName(theme, defaultSkin) : QString(), 0, QLatin1Char(' '));
}

// Changes only the rows of tag sets: a set that is disabled or cannot be loaded loses the enabled
// flag, and SelectTagsetPage then ignores clicks on it.
Qt::ItemFlags TaggedSkinsModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    if (index.isValid() && QIdentityProxyModel::data(index, TagModel::ArrayIdRole).toUInt() == TagSet::ARRAY_ID) {
        const auto tagSet =
            Archive::getObject<TagSet>(QIdentityProxyModel::data(index, TagModel::ObjectIdRole).toUInt(), 0);
        flags.setFlag(Qt::ItemIsEnabled, tagSet && tagSet->enabled);
    }
    return flags;
}
